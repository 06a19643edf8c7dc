/*
 * Saves a file by writing the new content to a temporary in the same folder and renaming it over
 * the target; a target with several hard links is overwritten in place instead. The order is Open,
 * any number of Write calls, then Commit; Commit and the destructor end in Abandon, which drops
 * what is left of the temporary. The first error sticks, makes later writes and the commit fail,
 * and is copied to a per-thread record for messages. Locks on temporaries tell a save in progress
 * from a leftover.
 */
#include "platform/framework/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/framework/MessageBox.h"

namespace {

bool g_namedTemporaries = false;

// One record per thread, so a failure on one thread doesn't replace the reason another is about to
// show.
thread_local SafeFileFailure t_lastFailure;

constexpr size_t kRandomChars = 6;
constexpr int kMaxLinkHops = 40;

std::string RandomChars()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (uint64_t(getpid()) << 32) ^
                                        uint64_t(time(nullptr))};
    std::string s(kRandomChars, 'A');
    for (char& c : s)
        c = kAlphabet[engine() % (sizeof kAlphabet - 1)];
    return s;
}

// Accepts the prefix followed by exactly six letters or digits, the form RandomChars gives.
// RemoveAbandonedFiles picks files to delete by this test, so both must change together.
bool MatchesPattern(const char* name, const std::string& prefix)
{
    const size_t n = std::strlen(name);
    if (n != prefix.size() + kRandomChars || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    for (size_t i = prefix.size(); i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c))
            return false;
    }
    return true;
}

// Gives "/x" for "/x/y", "/" for "/y" and "." for a bare name, so the result can be opened as a
// folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links on the last component: the file that gets replaced
// is the one the link names, and the link stays. A dangling link names the
// file to create.
bool ResolveLinks(std::string path, std::string& target, int& error)
{
    // Each round follows one link; a chain that has not ended after 40 rounds is taken for a loop
    // and gives ELOOP.
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = errno;
                return false;
            }
            target = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        // Some links report size 0, so 255 is assumed then. The spare byte shows truncation: a
        // full buffer means the link may not have fitted.
        std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0 || size_t(n) >= buffer.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string link(buffer.data(), size_t(n));
        // A relative link counts from the folder of the link itself: "b" found at /x/a leads to
        // /x/b.
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    error = ELOOP;
    return false;
}

// Reads the mask from /proc because umask() can only tell it by changing it for the whole process.
// 022 stands in when the line can't be read; a mask of 027 gives 0640.
mode_t UmaskMode()
{
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

bool InGroup(gid_t gid)
{
    if (getegid() == gid)
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether the user would call the file read-only: decided by its mode bits
// and ownership, as a file manager shows them. The superuser may write
// anything, so for it a file is read-only when no write bit is set at all.
bool LooksReadOnly(const struct stat& st)
{
    const uid_t uid = geteuid();
    if (uid == 0)
        return (st.st_mode & 0222) == 0;
    // The first class that fits decides alone, as in the kernel's mode check: the owner of a 0464
    // file counts as unable to write it even though the group can.
    if (st.st_uid == uid)
        return (st.st_mode & S_IWUSR) == 0;
    if (InGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

bool Ask(const std::string& text)
{
    return AfxMessageBox(CString(text.c_str()), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool AskReplaceChanged(const std::string& name)
{
    return Ask(name + " has been changed by another program since it was opened or saved.\nReplace it?");
}

SafeFileStamp StampOf(const struct stat& st)
{
    SafeFileStamp stamp;
    stamp.exists = true;
    stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = int64_t(st.st_size);
    return stamp;
}

// Uses positions instead of the file offset, since the temporary's offset stands at its end after
// the writes. An early end of the source is reported as EIO, and a write of nothing as ENOSPC, so
// errno is set on each failure.
bool CopyAll(int from, int to, int64_t size)
{
    std::vector<char> block(size_t(1) << 20);
    for (int64_t at = 0; at < size;) {
        const size_t want = size_t(std::min<int64_t>(int64_t(block.size()), size - at));
        const ssize_t got = pread(from, block.data(), want, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = pwrite(to, block.data() + done, size_t(got - done), off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            done += n;
        }
        at += got;
    }
    return true;
}

}  // namespace

SafeFileStamp SafeFileStampOf(const char* path)
{
    struct stat st {};
    if (!path || stat(path, &st) != 0)
        return SafeFileStamp{};
    return StampOf(st);
}

// Asks the user just when the file existed then, exists now and differs; a new or vanished file
// may be written without a question.
bool SafeFileMayReplace(const char* path, const SafeFileStamp& seen)
{
    const SafeFileStamp now = SafeFileStampOf(path);
    return !seen.exists || !now.exists || now == seen || AskReplaceChanged(NameOf(path ? path : ""));
}

const SafeFileFailure& SafeFileLastFailure() { return t_lastFailure; }

void SafeFileClearLastFailure() { t_lastFailure = SafeFileFailure{}; }

std::string SafeFileReason(int error)
{
    if (error == 0)
        return std::string();
    return std::strerror(error);
}

std::string SafeFileFailureMessage(const std::string& path, const std::string& what)
{
    std::string text = path.empty() ? what : path + "\n" + what;
    if (t_lastFailure.error && t_lastFailure.error != ECANCELED)
        text += "\n" + SafeFileReason(t_lastFailure.error);
    return text;
}

// Returns a descriptor for the new file and its name in path, or -1 with errno set. O_EXCL makes a
// taken name fail, and the loop then tries another, up to 100 times.
int CreateLockedFile(const std::string& folder, const std::string& prefix, std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/" + prefix + RandomChars();
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Locks vanish with their process: an unlocked file is a leftover.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EINVAL) {
            const int saved = errno;
            close(fd);
            unlink(name.c_str());
            errno = saved;
            return -1;
        }
        path = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Deletes leftovers in two passes: names are gathered first, so this function doesn't change the
// folder while reading it. Own, regular, old enough and unlocked files qualify; the age keeps it
// off files created a moment ago and not yet locked.
void RemoveAbandonedFiles(const std::string& folder, const std::string& prefix, int minAgeSeconds)
{
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    // From here the stream owns dfd, and closedir closes it; if fdopendir fails, it is still ours
    // to close.
    DIR* dir = fdopendir(dfd);
    if (!dir) {
        close(dfd);
        return;
    }
    const time_t now = time(nullptr);
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(dir)) {
        if (!MatchesPattern(entry->d_name, prefix))
            continue;
        struct stat st {};
        if (fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid() || now - st.st_mtime < minAgeSeconds)
            continue;
        const int fd = openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Held by a live process: a save or a swap file still in use.
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free)
            doomed.emplace_back(entry->d_name);
        close(fd);
    }
    for (const std::string& name : doomed)
        unlinkat(dfd, name.c_str(), 0);
    closedir(dir);
}

void CSafeFile::SetNamedTemporaries(bool named) { g_namedTemporaries = named; }

CSafeFile::~CSafeFile() { Abandon(); }

// Keeps the first error, since later ones may merely follow from it, and returns false so callers
// can return its result directly. A zero code becomes EIO.
bool CSafeFile::SetError(int error)
{
    if (m_error == 0)
        m_error = error ? error : EIO;
    t_lastFailure.path = m_path;
    t_lastFailure.error = m_error;
    return false;
}

// Drops any earlier save, settles the real target, asks the questions and only then creates the
// temporary, so a refusal leaves nothing behind. After a false result, Write and Commit fail too.
bool CSafeFile::Open(const char* path, unsigned flags, const SafeFileStamp* seen, mode_t newMode)
{
    Abandon();
    m_path = path ? path : "";
    m_error = 0;
    m_stamp = SafeFileStamp{};
    m_newMode = newMode;
    if (m_path.empty() || m_path.back() == '/')
        return SetError(m_path.empty() ? ENOENT : EISDIR);
    int error = 0;
    if (!ResolveLinks(m_path, m_target, error))
        return SetError(error);
    m_folder = FolderOf(m_target);
    if (NameOf(m_target).size() > NAME_MAX)
        return SetError(ENAMETOOLONG);

    struct stat st {};
    const bool exists = stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return SetError(EISDIR);
    if (exists && seen && seen->exists && !(StampOf(st) == *seen) && !AskReplaceChanged(NameOf(m_path)))
        return SetError(ECANCELED);
    if (exists && (flags & askReadOnly) && S_ISREG(st.st_mode) && LooksReadOnly(st)) {
        if (!Ask(NameOf(m_path) + " is read-only. Replace it?"))
            return SetError(ECANCELED);
    }

    // Kept open until Abandon, so link, rename and unlink act on this same folder even if its path
    // is renamed meanwhile.
    m_folderFd = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        return SetError(errno);
    RemoveAbandonedFiles(m_folder, kSafeFileTempPrefix, 60);
    if (!CreateTemporary()) {
        Abandon();
        return false;
    }
    return true;
}

// Prefers a nameless file, which vanishes by itself if the process dies. An empty m_tempName tells
// Commit that a name must still be linked.
bool CSafeFile::CreateTemporary()
{
    if (!g_namedTemporaries) {
        m_fd = open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            // The lock passes to the name the file gets before the rename,
            // so a cleanup never takes a save in progress for a leftover.
            flock(m_fd, LOCK_EX | LOCK_NB);
            return true;
        }
        // Only a file system without nameless files falls back on a name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return SetError(errno);
    }
    std::string path;
    m_fd = CreateLockedFile(m_folder, kSafeFileTempPrefix, path);
    if (m_fd < 0)
        return SetError(errno);
    m_tempName = NameOf(path);
    return true;
}

// Loops because write may take part of the data; after an earlier error it writes nothing and
// returns false.
bool CSafeFile::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_error)
        return SetError(m_error ? m_error : EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return SetError(n == 0 ? ENOSPC : errno);
        p += n;
        size -= size_t(n);
    }
    return true;
}

void CSafeFile::Fail(int error) { SetError(error); }

// Gives the nameless file a temporary name, as rename needs one and linkat can't replace an
// existing file. If the name is already taken, another is drawn.
bool CSafeFile::LinkTemporary(std::string& name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(kSafeFileTempPrefix) + RandomChars();
        // AT_EMPTY_PATH needs a capability most users lack; /proc works for all.
        if (linkat(m_fd, "", m_folderFd, name.c_str(), AT_EMPTY_PATH) == 0 ||
            linkat(AT_FDCWD, self, m_folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return SetError(errno);
    }
    return SetError(EEXIST);
}

// Copies the temporary over the old file and keeps its inode, so the other hard links still share
// it.
bool CSafeFile::WriteInPlace()
{
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        return SetError(errno);
    const int out = open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (out < 0)
        return SetError(errno);
    // Claim the room first: a full disk must fail before any old byte goes.
    if (fallocate(out, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 && errno == ENOSPC) {
        close(out);
        return SetError(ENOSPC);
    }
    bool ok = CopyAll(m_fd, out, int64_t(st.st_size)) && ftruncate(out, st.st_size) == 0 && fsync(out) == 0;
    const int saved = errno;
    ok = close(out) == 0 && ok;
    if (!ok)
        return SetError(saved);
    return true;
}

// Flushes the temporary before the rename, so that after a crash the name doesn't lead to content
// that never reached the disk. Ends in Abandon whatever happens, so another save needs Open again.
bool CSafeFile::Commit()
{
    if (m_fd < 0) {
        SetError(m_error ? m_error : EBADF);
        Abandon();
        return false;
    }
    bool ok = m_error == 0;
    if (ok && fsync(m_fd) != 0)
        ok = SetError(errno);

    struct stat old {};
    const bool exists = stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (ok && exists && old.st_nlink > 1) {
        // Every other name of the file keeps seeing the new content.
        ok = WriteInPlace();
    } else if (ok) {
        if (exists) {
            // Owner and group where we may; the mode after, since a change of
            // owner clears the set-id bits.
            if (fchown(m_fd, old.st_uid, old.st_gid) != 0)
                (void)fchown(m_fd, uid_t(-1), old.st_gid);
            if (fchmod(m_fd, old.st_mode & 07777) != 0)
                ok = SetError(errno);
        } else if (fchmod(m_fd, m_newMode == kUmaskMode ? UmaskMode() : (m_newMode & 07777)) != 0) {
            ok = SetError(errno);
        }
        std::string name = m_tempName;
        if (ok && name.empty())
            ok = LinkTemporary(name);
        if (ok) {
            // Renaming within one folder swaps the content in one step; whoever opens the name
            // gets the old file or the new.
            if (renameat(m_folderFd, name.c_str(), m_folderFd, NameOf(m_target).c_str()) != 0) {
                ok = SetError(errno);
                unlinkat(m_folderFd, name.c_str(), 0);
            }
            // The name has been dealt with after either outcome, so Abandon must not try to delete
            // it.
            m_tempName.clear();
        }
        if (ok)
            fsync(m_folderFd);   // makes the rename itself durable
    }
    if (ok) {
        struct stat now {};
        if (stat(m_target.c_str(), &now) == 0)
            m_stamp = StampOf(now);
    }
    Abandon();
    return ok;
}

// Can be called repeatedly, since each member is reset after use. The folder is closed last
// because unlinkat needs it.
void CSafeFile::Abandon()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.empty()) {
        if (m_folderFd >= 0)
            unlinkat(m_folderFd, m_tempName.c_str(), 0);
        m_tempName.clear();
    }
    if (m_folderFd >= 0) {
        close(m_folderFd);
        m_folderFd = -1;
    }
}
