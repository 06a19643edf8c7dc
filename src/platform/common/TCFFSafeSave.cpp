#include "platform/common/TCFFSafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/framework/Exception.h"

TCFFSafeSave::~TCFFSafeSave() { Abandon(); }

bool TCFFSafeSave::Create(const char* target, CString* error)
{
    Abandon();
    const std::string path = target ? target : "";
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    m_pFile = fdopen(fd, "wb");
    if (!m_pFile) {
        const int saved = errno;
        close(fd);
        unlink(pattern.c_str());
        if (error)
            *error = std::strerror(saved);
        return false;
    }
    m_strTarget = path.c_str();
    m_strTemp = pattern.c_str();
    return true;
}

void TCFFSafeSave::Commit()
{
    if (!m_pFile)
        AfxThrowFileException(CFileException::genericException, -1, m_strTarget);
    int failure = 0;
    if (std::fflush(m_pFile) != 0 || fsync(fileno(m_pFile)) != 0)
        failure = errno ? errno : EIO;
    // A new file gets the usual mode, an existing one keeps its own.
    struct stat old;
    mode_t mode;
    if (stat(m_strTarget, &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (!failure && fchmod(fileno(m_pFile), mode) != 0)
        failure = errno;
    if (std::fclose(m_pFile) != 0 && !failure)
        failure = errno ? errno : EIO;
    m_pFile = nullptr;
    if (!failure && std::rename(m_strTemp, m_strTarget) != 0)
        failure = errno;
    if (failure) {
        unlink(m_strTemp);
        m_strTemp.Empty();
        CFileException::ThrowErrno(failure, m_strTarget);
    }
    m_strTemp.Empty();
}

void TCFFSafeSave::Abandon()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_strTemp.IsEmpty()) {
        unlink(m_strTemp);
        m_strTemp.Empty();
    }
}
