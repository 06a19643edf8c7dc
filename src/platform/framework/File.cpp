/*
 * Wraps a POSIX descriptor as a file object whose failing operations throw CFileException, while
 * Open and GetStatus return FALSE for a file they can't reach. An m_hFile other than hFileNull is
 * what marks the file as open, and the read, write, seek and length calls throw invalidFile
 * without it. Close reports a failing close, while Abort and the destructor drop the error, so a
 * writer that must know of late errors calls Close itself.
 */
#include "platform/framework/File.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() = default;

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw e;
}

CFile::~CFile()
{
    // Abort rather than Close, because an exception leaving a destructor would end the program.
    if (m_hFile != hFileNull)
        Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Closing the old file can throw, even though a failed open is only returned.
    if (m_hFile != hFileNull)
        Close();
    m_strFileName = lpszFileName;
    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
    }
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        // modeCreate alone empties an existing file; with modeNoTruncate its contents stay.
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    const int fd = ::open(lpszFileName ? lpszFileName : "", flags, 0666);
    if (fd < 0) {
        const int err = errno;
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    struct stat st;
    // POSIX lets a directory be opened for reading, so it is turned away here with the error a
    // write open would give.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (pError) {
            pError->m_cause = CFileException::accessDenied;
            pError->m_lOsError = EISDIR;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = fd;
    return TRUE;
}

void CFile::ThrowErrno(int nErrno) const
{
    CFileException::ThrowOsError(nErrno, m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    const int fd = m_hFile;
    // Cleared before the result is checked, so that if this throws the destructor doesn't close
    // the same number again, which may by then belong to another file.
    m_hFile = hFileNull;
    if (::close(fd) != 0)
        ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    char* p = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        // One read may deliver less than asked, so the loop goes on until the count is met or the
        // file ends. A short result therefore means end of file.
        const ssize_t n = ::read(m_hFile, p + nDone, std::min<size_t>(nCount - nDone, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        nDone += UINT(n);
    }
    return nDone;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const char* p = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = ::write(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        // Without this a write that takes nothing would loop for ever.
        if (n == 0)
            AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        nDone += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    // Any value other than begin or current counts from the end.
    const int whence = nFrom == begin ? SEEK_SET : (nFrom == current ? SEEK_CUR : SEEK_END);
    const off_t pos = ::lseek(m_hFile, off_t(lOff), whence);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(errno);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    // Extending fills with zero bytes. The position stays put, even past a new shorter end.
    if (::ftruncate(m_hFile, off_t(dwNewLen)) != 0)
        ThrowErrno(errno);
}

void CFile::Flush()
{
    // EINVAL and EROFS come from descriptors that don't support syncing, such as pipes, and don't
    // count as failures.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno);
}

CString CFile::GetFileName() const
{
    // ReverseFind gives -1 without a slash, so Mid(0) keeps the whole name.
    const int slash = m_strFileName.ReverseFind('/');
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // A leading dot is not an extension: ".profile" stays whole, while "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

namespace {

BOOL StatToStatus(const struct stat& st, CFileStatus& rStatus)
{
    rStatus.m_ctime = st.st_ctime;
    rStatus.m_mtime = st.st_mtime;
    rStatus.m_atime = st.st_atime;
    rStatus.m_size = S_ISDIR(st.st_mode) ? 0 : ULONGLONG(st.st_size);
    rStatus.m_attribute = S_ISDIR(st.st_mode) ? CFile::directory : CFile::normal;
    // Looks at the owner's write bit alone, which needn't match what this process may do.
    if (!(st.st_mode & S_IWUSR))
        rStatus.m_attribute |= CFile::readOnly;
    return TRUE;
}

} // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct stat st;
    if (m_hFile == hFileNull || ::fstat(m_hFile, &st) != 0)
        return FALSE;
    rStatus.m_szFullName = m_strFileName;
    return StatToStatus(st, rStatus);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    struct stat st;
    if (!lpszFileName || ::stat(lpszFileName, &st) != 0)
        return FALSE;
    rStatus.m_szFullName = lpszFileName;
    return StatToStatus(st, rStatus);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (::rename(lpszOldName, lpszNewName) != 0)
        CFileException::ThrowOsError(errno, lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (::unlink(lpszFileName) != 0)
        CFileException::ThrowOsError(errno, lpszFileName);
}
