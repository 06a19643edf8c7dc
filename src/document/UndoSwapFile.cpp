#include "document/UndoSwapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/framework/SafeFile.h"

namespace {

std::string g_folder;
// The folder checked and in use, for as long as it stays ours.
std::string g_inUse;

// The swap files' names: the prefix and six random characters.
const char kPrefix[] = "VKP";

bool WriteAll(int fd, const uint8_t* data, size_t count, int64_t offset)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, count, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= size_t(n);
        offset += n;
    }
    return true;
}

bool ReadAll(int fd, uint8_t* data, size_t count, int64_t offset)
{
    while (count > 0) {
        const ssize_t n = ::pread(fd, data, count, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= size_t(n);
        offset += n;
    }
    return true;
}

// A real folder of this user: not a link, not someone else's.
bool IsOwnFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

CUndoSwapFile::~CUndoSwapFile()
{
    Remove();
}

void CUndoSwapFile::SetFolder(const std::string& folder)
{
    g_folder = folder;
    g_inUse.clear();
}

std::string CUndoSwapFile::GetFolder()
{
    if (!g_inUse.empty() && IsOwnFolder(g_inUse))
        return g_inUse;
    std::string folder = g_folder;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumarbo-" + std::to_string(::getuid());
    }
    (void)::mkdir(folder.c_str(), 0700);
    if (!IsOwnFolder(folder)) {
        // The name is taken by a link or by another user's folder: files of
        // ours go to a fresh folder instead, and nothing there is touched.
        folder += "-XXXXXX";
        if (!::mkdtemp(folder.data()))
            return std::string();
    }
    g_inUse = folder;
    return g_inUse;
}

bool CUndoSwapFile::MakeFile(int& fd, std::string& path)
{
    const std::string folder = GetFolder();
    if (folder.empty())
        return false;
    // Locked while open: a file nobody holds was left by a killed process.
    fd = CreateLockedFile(folder, kPrefix, path);
    return fd >= 0;
}

void CUndoSwapFile::RemoveLeftovers()
{
    const std::string folder = GetFolder();
    if (!folder.empty())
        RemoveAbandonedFiles(folder, kPrefix, 0);
}

bool CUndoSwapFile::Open()
{
    if (m_fd >= 0)
        return true;
    return MakeFile(m_fd, m_strPath);
}

void CUndoSwapFile::Remove()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_strPath.c_str());
    m_fd = -1;
    m_strPath.clear();
}

int64_t CUndoSwapFile::GetLength() const
{
    if (m_fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

int64_t CUndoSwapFile::Append(const std::vector<uint8_t>& bytes)
{
    const int64_t offset = GetLength();
    if (offset < 0)
        return -1;
    if (!WriteAll(m_fd, bytes.data(), bytes.size(), offset)) {
        // A full disk leaves a partial record: cut it off again.
        (void)::ftruncate(m_fd, off_t(offset));
        return -1;
    }
    return offset;
}

bool CUndoSwapFile::ReadFrom(int64_t offset, std::vector<uint8_t>& bytes) const
{
    const int64_t length = GetLength();
    if (length < 0 || offset < 0 || offset > length)
        return false;
    try {
        bytes.resize(size_t(length - offset));
    } catch (...) {
        return false;
    }
    return ReadAll(m_fd, bytes.data(), bytes.size(), offset);
}

bool CUndoSwapFile::Truncate(int64_t length)
{
    return m_fd >= 0 && length >= 0 && ::ftruncate(m_fd, off_t(length)) == 0;
}

bool CUndoSwapFile::KeepTail(int64_t offset)
{
    const int64_t length = GetLength();
    if (length < 0 || offset < 0 || offset > length)
        return false;
    int fd = -1;
    std::string path;
    if (!MakeFile(fd, path))
        return false;
    std::vector<uint8_t> block(0x80000);
    bool ok = true;
    for (int64_t at = offset; at < length && ok;) {
        const size_t n = size_t(std::min<int64_t>(int64_t(block.size()), length - at));
        ok = ReadAll(m_fd, block.data(), n, at) && WriteAll(fd, block.data(), n, at - offset);
        at += int64_t(n);
    }
    if (!ok) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    Remove();
    m_fd = fd;
    m_strPath = path;
    return true;
}
