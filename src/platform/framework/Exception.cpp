/*
 * Turns failure causes into sentences and throws them as exceptions. The GetErrorMessage that
 * returns text is the one piece each subclass supplies; the buffer version, what() and ReportError
 * all call it virtually, so an override changes them together. A failed system call takes a longer
 * path: its errno is mapped to a cause, both go into a CFileException, and the message is built
 * from them only when asked for. The AfxThrow functions are plain shorthands for throwing.
 */
#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Written before anything else, so the caller gets a 0 even when the buffer is null or has no
    // room.
    if (pnHelpContext)
        *pnHelpContext = 0;
    const CString text = GetErrorMessage();
    // The nMaxError test also keeps nMaxError - 1 from wrapping round to a huge count. With room
    // for 10, "Out of memory." (14 characters) is cut to 9 and the terminator goes at index 9.
    if (lpszError && nMaxError > 0) {
        const size_t n = std::min<size_t>(size_t(text.GetLength()), nMaxError - 1);
        std::memcpy(lpszError, text.GetString(), n);
        lpszError[n] = '\0';
    }
    // Tells whether there is a message, not whether it fitted or was copied.
    return !text.IsEmpty();
}

CString CException::GetErrorMessage() const
{
    return CString("An unknown error has occurred.");
}

const char* CException::what() const noexcept
{
    // Building the text can allocate and so throw, which a noexcept function must not let out. The
    // pointer returned is into m_strWhat, so it lasts no longer than the exception and is replaced
    // by the next call.
    try {
        m_strWhat = GetErrorMessage();
        return m_strWhat.GetString();
    } catch (...) {
        return "exception";
    }
}

CString CMemoryException::GetErrorMessage() const
{
    return CString("Out of memory.");
}

CString CResourceException::GetErrorMessage() const
{
    return CString("A required resource was unavailable.");
}

CString CUserException::GetErrorMessage() const
{
    return CString("The operation was cancelled.");
}

CString CNotSupportedException::GetErrorMessage() const
{
    return CString("The operation is not supported.");
}

CString CInvalidArgException::GetErrorMessage() const
{
    return CString("An invalid argument was encountered.");
}

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

CString CArchiveException::GetErrorMessage() const
{
    // Stays in use for genericException and for any cause outside the enum, since m_cause is a
    // plain public int.
    const char* what = "An unexpected error occurred while reading or writing";
    switch (m_cause) {
    case none: what = "No error occurred in"; break;
    case genericException: break;
    case readOnly: what = "Tried to write to a file opened for reading:"; break;
    case endOfFile: what = "Unexpected end of file while reading"; break;
    case writeOnly: what = "Tried to read from a file opened for writing:"; break;
    case badIndex: what = "Invalid file format (bad object reference) in"; break;
    case badClass: what = "Invalid file format (unexpected object type) in"; break;
    case badSchema: what = "Unsupported file version in"; break;
    case bufferFull: what = "Archive buffer full while writing"; break;
    }
    CString text(what);
    text += ' ';
    text += m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    text += '.';
    return text;
}

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

CString CFileException::GetErrorMessage() const
{
    const char* what = "An unexpected error occurred while accessing";
    switch (m_cause) {
    case none: what = "No error occurred with"; break;
    case genericException: break;
    case fileNotFound: what = "File not found:"; break;
    case badPath: what = "Invalid path:"; break;
    case tooManyOpenFiles: what = "Too many open files while opening"; break;
    case accessDenied: what = "Access denied to"; break;
    case invalidFile: what = "Invalid file handle for"; break;
    case removeCurrentDir: what = "Cannot remove the current folder"; break;
    case directoryFull: what = "The folder is full:"; break;
    case badSeek: what = "Seek failed on"; break;
    case hardIO: what = "Hardware error while accessing"; break;
    case sharingViolation: what = "Sharing violation on"; break;
    case lockViolation: what = "Lock violation on"; break;
    case diskFull: what = "The disk is full while writing"; break;
    case endOfFile: what = "Attempted to access past the end of"; break;
    }
    CString text(what);
    text += ' ';
    text += m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    text += '.';
    // An errno of 0 or the default -1 adds nothing. For accessDenied with EACCES on a.txt the
    // result is "Access denied to a.txt. (Permission denied)".
    if (m_lOsError > 0) {
        text += " (";
        text += std::strerror(m_lOsError);
        text += ')';
    }
    return text;
}

// Maps several errno values to one cause, so the result can't be turned back; ThrowOsError keeps
// the errno beside it. The causes removeCurrentDir, directoryFull and endOfFile are not produced
// here and have to be given directly.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EIO: return hardIO;
    case ESPIPE:
    case EINVAL:
    case EOVERFLOW: return badSeek;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowResourceException() { throw CResourceException(); }
void AfxThrowUserException() { throw CUserException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowInvalidArgException() { throw CInvalidArgException(); }

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw CArchiveException(cause, lpszArchiveName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw CFileException(cause, lOsError, lpszFileName);
}

int CException::ReportError(UINT nType, UINT nMessageID) const
{
    CString text = GetErrorMessage();
    // The string id is a fallback, used only when the exception's own text is empty. The classes
    // here all return text, so this serves subclasses whose override returns an empty string.
    if (text.IsEmpty() && nMessageID != 0)
        text.LoadString(nMessageID);
    if (text.IsEmpty())
        text = "An unsupported operation was attempted.";
    return AfxMessageBox(text, nType);
}
