#include "platform/common/TCFFSafeSave.h"

#include <unistd.h>

#include <cerrno>

#include "platform/framework/Exception.h"

TCFFSafeSave::~TCFFSafeSave() { Abandon(); }

bool TCFFSafeSave::Create(const char* target, CString* error, const SafeFileStamp* seen)
{
    Abandon();
    m_strTarget = target ? target : "";
    if (m_safe.Open(target, CSafeFile::askReadOnly, seen)) {
        // The storage writes through a stream of its own over the same file.
        const int fd = dup(m_safe.GetHandle());
        m_pFile = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (m_pFile)
            return true;
        m_safe.Fail(errno);
        if (fd >= 0)
            close(fd);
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
    errno = 0;
    if (std::fflush(m_pFile) != 0)
        m_safe.Fail(errno);
    errno = 0;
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
