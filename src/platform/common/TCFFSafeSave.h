// The file a compound document is saved into: a temp file (mkstemp) in the
// target's folder, renamed over the target only after everything was written
// and synced. Until then the old file stays as it was.
#pragma once

#include <cstdio>

#include "platform/framework/String.h"

class TCFFSafeSave {
public:
    TCFFSafeSave() = default;
    // Removes the temp file unless Commit succeeded.
    ~TCFFSafeSave();
    TCFFSafeSave(const TCFFSafeSave&) = delete;
    TCFFSafeSave& operator=(const TCFFSafeSave&) = delete;

    // Creates the temp file; false (with the reason) when it cannot be made.
    bool Create(const char* target, CString* error = nullptr);
    FILE* GetFile() const { return m_pFile; }
    const CString& GetTempPath() const { return m_strTemp; }

    // Flushes, syncs, closes and renames over the target, keeping the old
    // file's permissions. Throws a CFileException on failure (the temp file
    // is then removed and the target untouched).
    void Commit();
    // Closes and removes the temp file.
    void Abandon();

private:
    FILE* m_pFile = nullptr;
    CString m_strTarget;
    CString m_strTemp;
};
