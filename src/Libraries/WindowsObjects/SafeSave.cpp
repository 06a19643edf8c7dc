#include "Libraries/WindowsObjects/SafeSave.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SafeSaveOpen(SafeSaveFile& file, const char* path)
{
    file.fp = nullptr;
    file.failed = false;
    file.target[0] = file.temp[0] = '\0';
    if (!path || !*path)
        return false;
    size_t n = std::strlen(path);
    if (n + 16 >= sizeof file.target || path[n - 1] == '/')
        return false;
    std::memcpy(file.target, path, n + 1);
    std::snprintf(file.temp, sizeof file.temp, "%s.XXXXXX", path);
    int fd = mkstemp(file.temp);
    if (fd < 0) {
        file.temp[0] = '\0';
        return false;
    }
    file.fp = fdopen(fd, "wb");
    if (!file.fp) {
        close(fd);
        unlink(file.temp);
        file.temp[0] = '\0';
        return false;
    }
    return true;
}

bool SafeSaveWrite(SafeSaveFile& file, const void* data, size_t size)
{
    if (!file.fp || file.failed)
        return false;
    if (size && std::fwrite(data, 1, size, file.fp) != size)
        file.failed = true;
    return !file.failed;
}

bool SafeSaveFlush(SafeSaveFile& file)
{
    if (!file.fp || file.failed)
        return false;
    if (std::fflush(file.fp) != 0)
        file.failed = true;
    return !file.failed;
}

bool SafeSaveCommit(SafeSaveFile& file)
{
    if (!file.fp)
        return false;
    bool ok = !file.failed && std::fflush(file.fp) == 0 && fsync(fileno(file.fp)) == 0;
    // A picture file is readable like any other file the user saves.
    if (ok) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fileno(file.fp), 0666 & ~mask);
    }
    if (std::fclose(file.fp) != 0)
        ok = false;
    file.fp = nullptr;
    if (ok && std::rename(file.temp, file.target) != 0)
        ok = false;
    if (!ok)
        unlink(file.temp);
    file.temp[0] = '\0';
    return ok;
}

void SafeSaveAbandon(SafeSaveFile& file)
{
    if (file.fp) {
        std::fclose(file.fp);
        file.fp = nullptr;
    }
    if (file.temp[0])
        unlink(file.temp);
    file.temp[0] = '\0';
}
