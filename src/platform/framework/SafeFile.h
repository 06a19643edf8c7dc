// CSafeFile: replacing a file without ever destroying the old one, and
// without dropping what the user set on it.
//
// The new bytes go to a nameless file in the target's folder (O_TMPFILE)
// which gets a short name only once it is complete and is then renamed over
// the target; where the file system refuses nameless files a short named
// temporary is used, locked while it is written. A kill at any moment leaves
// the old file whole; a named leftover of a killed save is removed by a later
// save into the same folder.
//
// The replacement keeps the old file's mode, owner and group (where we may).
// A symbolic link is followed and the file it names is replaced; a file with
// more than one hard link is overwritten in place once the new content is
// complete, so that every name keeps seeing it. Temporary names never exceed
// 255 bytes, whatever the target's name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// What a file looked like when last read or written: another program changed
// it when this no longer matches.
struct SafeFileStamp {
    bool exists = false;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    bool operator==(const SafeFileStamp&) const = default;
};

// The stamp of the file a path names (links followed); exists false when there is none.
SafeFileStamp SafeFileStampOf(const char* path);

// False when the file at path is no longer what `seen` describes (another
// program changed it) and the user chose not to replace it. A file that is
// gone, or a stamp never taken, asks nothing.
bool SafeFileMayReplace(const char* path, const SafeFileStamp& seen);

class CSafeFile {
public:
    enum Flags : unsigned {
        // Ask ("name is read-only. Replace it?") before replacing a file the
        // user cannot write; No fails with ECANCELED.
        askReadOnly = 1,
    };
    // A new file gets 0666 less the process's umask.
    static constexpr mode_t kUmaskMode = mode_t(-1);

    CSafeFile() = default;
    // Abandons what was not committed.
    ~CSafeFile();
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    // Prepares the replacement of path. With `seen`, a file whose stamp no
    // longer matches it was changed by another program: the user is asked
    // before it is replaced. newMode is the mode of a file that does not
    // exist yet. False (GetError says why) when nothing can be written.
    bool Open(const char* path, unsigned flags = 0, const SafeFileStamp* seen = nullptr,
              mode_t newMode = kUmaskMode);
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor the new bytes go to (writers may also pwrite and seek).
    int GetHandle() const { return m_fd; }
    // Writes every byte; false (and the file fails) otherwise.
    bool Write(const void* data, size_t size);
    // Marks the file failed with an errno of a write made elsewhere.
    void Fail(int error);
    // Syncs the new content and puts it in place of the target. False when
    // anything failed: the target is then as it was (the temporary is gone).
    bool Commit();
    // Drops the new content; the target stays as it was.
    void Abandon();

    // errno of the first failure, 0 when none; ECANCELED when the user
    // declined to replace the file.
    int GetError() const { return m_error; }
    // The file that is replaced: the path with its symbolic links followed.
    const std::string& GetTarget() const { return m_target; }
    // The target's stamp right after a successful Commit.
    const SafeFileStamp& GetStamp() const { return m_stamp; }

    // Saves go through a named temporary, as on file systems that refuse
    // nameless files (tests).
    static void SetNamedTemporaries(bool named);

private:
    bool SetError(int error);
    bool CreateTemporary();
    bool LinkTemporary(std::string& name);
    bool WriteInPlace();

    std::string m_path;        // as the caller gave it, for messages
    std::string m_target;      // links followed
    std::string m_folder;
    std::string m_tempName;    // named temporary, inside m_folder
    int m_fd = -1;
    int m_folderFd = -1;
    mode_t m_newMode = kUmaskMode;
    int m_error = 0;
    SafeFileStamp m_stamp;
};

// The last failure of a safe save on this thread (its path as given and its
// errno), so that a caller far above a writer can say why a save failed.
struct SafeFileFailure {
    std::string path;
    int error = 0;
};
const SafeFileFailure& SafeFileLastFailure();
void SafeFileClearLastFailure();
// The system's words for an errno ("No space left on device").
std::string SafeFileReason(int error);
// The message for a failed save of path: the file, what failed and, when a
// safe save on this thread recorded a failure, the system's reason.
std::string SafeFileFailureMessage(const std::string& path, const std::string& what);

// A new file in folder named prefix + six random characters, mode 0600, held
// locked while the descriptor stays open (so RemoveAbandonedFiles knows it is
// in use). -1 (errno set) on failure.
int CreateLockedFile(const std::string& folder, const std::string& prefix, std::string& path);
// Removes this user's regular files in folder whose name is prefix + six
// characters, that are at least minAgeSeconds old and that no live process
// holds locked: what killed processes left behind.
void RemoveAbandonedFiles(const std::string& folder, const std::string& prefix, int minAgeSeconds);

// The prefix of the named temporaries of saves.
inline constexpr const char kSafeFileTempPrefix[] = ".lumarbo-save-";
