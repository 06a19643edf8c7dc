/*
 * Writes a file through a stdio stream laid over a CSafeFile, whose new content replaces the
 * target on commit. SafeSaveOpen comes first; the first failed write or flush sets a flag that
 * makes later ones return false at once. An opened save must end in Commit or Abandon, which free
 * the stream and the CSafeFile.
 */
#include "Libraries/WindowsObjects/SafeSave.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/framework/SafeFile.h"

namespace {

bool MarkFailed(SafeSaveFile& file)
{
    // Passes on the first failure alone, so a follow-up error can't replace its reason; EIO stands
    // in when errno is still 0.
    if (!file.failed && file.safe)
        file.safe->Fail(errno ? errno : EIO);
    file.failed = true;
    return false;
}

void Release(SafeSaveFile& file)
{
    if (file.fp) {
        std::fclose(file.fp);
        file.fp = nullptr;
    }
    delete file.safe;
    file.safe = nullptr;
}

}  // namespace

bool SafeSaveOpen(SafeSaveFile& file, const char* path)
{
    file.fp = nullptr;
    file.failed = false;
    file.safe = new (std::nothrow) CSafeFile;
    if (!file.safe)
        return false;
    if (!file.safe->Open(path, CSafeFile::askReadOnly)) {
        Release(file);
        return false;
    }
    // A stream of its own over the same file, buffered for small writes.
    const int fd = dup(file.safe->GetHandle());
    // Because the descriptor is a duplicate, fclose can end the stream while CSafeFile's own
    // handle stays open for Commit.
    file.fp = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file.fp) {
        file.safe->Fail(errno);
        if (fd >= 0)
            close(fd);
        Release(file);
        return false;
    }
    return true;
}

bool SafeSaveWrite(SafeSaveFile& file, const void* data, size_t size)
{
    if (!file.fp || file.failed)
        return false;
    errno = 0;
    if (size && std::fwrite(data, 1, size, file.fp) != size)
        return MarkFailed(file);
    return true;
}

bool SafeSaveFlush(SafeSaveFile& file)
{
    if (!file.fp || file.failed)
        return false;
    errno = 0;
    if (std::fflush(file.fp) != 0)
        return MarkFailed(file);
    return true;
}

bool SafeSaveCommit(SafeSaveFile& file)
{
    if (!file.fp || !file.safe) {
        Release(file);
        return false;
    }
    errno = 0;
    if (!file.failed && std::fflush(file.fp) != 0)
        MarkFailed(file);
    errno = 0;
    if (std::fclose(file.fp) != 0 && !file.failed)
        MarkFailed(file);
    // fclose frees the stream even when it fails, so the pointer is cleared to keep Release from
    // closing it twice.
    file.fp = nullptr;
    const bool ok = file.safe->Commit();
    Release(file);
    return ok && !file.failed;
}

void SafeSaveAbandon(SafeSaveFile& file)
{
    Release(file);
}
