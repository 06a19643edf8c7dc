/*
 * Gives the compound-file writer a stdio stream whose bytes end up in a CSafeFile. Create opens
 * the safe file and lays the stream over it; Commit and Abandon close the stream first, because
 * its buffered bytes still pass through m_safe.
 */
#include "platform/common/TCFFSafeSave.h"

#include <unistd.h>

#include <cerrno>

#include "platform/framework/Exception.h"

namespace {

// The storage writes through a stdio stream whose writes land in the safe
// file, so that a failure (a full disk) is recorded there with its reason.
ssize_t CookieWrite(void* cookie, const char* data, size_t size)
{
    auto* file = static_cast<CSafeFile*>(cookie);
    return file->Write(data, size) ? ssize_t(size) : -1;
}

int CookieSeek(void* cookie, off64_t* offset, int whence)
{
    auto* file = static_cast<CSafeFile*>(cookie);
    // Stdio expects the new position, counted from the start, back in *offset, which is what lseek
    // returns.
    const off_t at = lseek(file->GetHandle(), off_t(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

}  // namespace

TCFFSafeSave::~TCFFSafeSave() { Abandon(); }

bool TCFFSafeSave::Create(const char* target, CString* error, const SafeFileStamp* seen)
{
    Abandon();
    m_strTarget = target ? target : "";
    if (m_safe.Open(target, CSafeFile::askReadOnly, seen)) {
        // With no close handler, fclose leaves m_safe open for Commit or Abandon to finish.
        const cookie_io_functions_t functions{nullptr, CookieWrite, CookieSeek, nullptr};
        m_pFile = fopencookie(&m_safe, "wb", functions);
        if (m_pFile)
            return true;
        m_safe.Fail(errno);
        m_safe.Abandon();
    }
    if (error)
        *error = m_safe.GetError() == ECANCELED ? std::string() : SafeFileReason(m_safe.GetError());
    return false;
}

void TCFFSafeSave::Commit()
{
    if (!m_pFile)
        AfxThrowFileException(CFileException::genericException, -1, m_strTarget);
    // Cleared so that the value given to Fail belongs to this flush and not to an earlier call.
    errno = 0;
    if (std::fflush(m_pFile) != 0)
        m_safe.Fail(errno);
    errno = 0;
    // The stream is gone even when fclose fails, so m_pFile is cleared either way and Abandon
    // cannot close it twice.
    if (std::fclose(m_pFile) != 0)
        m_safe.Fail(errno);
    m_pFile = nullptr;
    if (!m_safe.Commit())
        CFileException::ThrowErrno(m_safe.GetError(), m_strTarget);
}

void TCFFSafeSave::Abandon()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_safe.Abandon();
}
