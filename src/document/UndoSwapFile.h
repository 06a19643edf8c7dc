// CUndoSwapFile: one side's swap file of an undo stack. Created (mode 0600)
// in a per-user folder under the temporary folder, kept open and locked while
// in use, removed when the stack no longer needs it; the files of killed
// processes are removed at start-up (RemoveLeftovers). Steps are
// appended at the end and read back from their starting offset; every
// failure is reported by the return value, never thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CUndoSwapFile {
public:
    CUndoSwapFile() = default;
    ~CUndoSwapFile();
    CUndoSwapFile(const CUndoSwapFile&) = delete;
    CUndoSwapFile& operator=(const CUndoSwapFile&) = delete;

    // Creates the file when it is not open yet.
    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // Closes and deletes the file.
    void Remove();
    // -1 when not open.
    int64_t GetLength() const;
    // Writes the bytes at the end; the starting offset, or -1 (the file is
    // cut back to its old length).
    int64_t Append(const std::vector<uint8_t>& bytes);
    // The bytes from offset to the end.
    bool ReadFrom(int64_t offset, std::vector<uint8_t>& bytes) const;
    bool Truncate(int64_t length);
    // Keeps only the bytes from offset on, in a new file that replaces this
    // one; copies in blocks of 512 KiB.
    bool KeepTail(int64_t offset);
    const std::string& GetPath() const { return m_strPath; }

    // The folder that holds the swap files (made 0700 when missing); tests
    // point it elsewhere. Empty: $TMPDIR or /tmp, subfolder lumarbo-<uid>.
    static void SetFolder(const std::string& folder);
    // The folder in use: the one set when it is a real folder of this user,
    // else a fresh one beside it (made with mkdtemp). Empty when neither
    // can be had.
    static std::string GetFolder();
    // Removes the swap files that no running process holds, in the folder
    // in use only.
    static void RemoveLeftovers();

private:
    static bool MakeFile(int& fd, std::string& path);

    int m_fd = -1;
    std::string m_strPath;
};
