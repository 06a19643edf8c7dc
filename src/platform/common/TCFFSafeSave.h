// The file a compound document is saved into (CSafeFile): a temporary in the
// target's folder that replaces the target only after everything was written
// and synced. Until then the old file stays as it was; the replacement keeps
// its mode, owner, links and hard links, and a read-only file is asked about.
#pragma once

#include <cstdio>

#include "platform/framework/SafeFile.h"
#include "platform/framework/String.h"

class TCFFSafeSave {
public:
    TCFFSafeSave() = default;
    // Removes the temporary unless Commit succeeded.
    ~TCFFSafeSave();
    TCFFSafeSave(const TCFFSafeSave&) = delete;
    TCFFSafeSave& operator=(const TCFFSafeSave&) = delete;

    // Prepares the new file; false (with the reason) when it cannot be made
    // or the user declined (GetError is then ECANCELED and error empty).
    // With `seen`, a target changed by another program since is asked about.
    bool Create(const char* target, CString* error = nullptr, const SafeFileStamp* seen = nullptr);
    FILE* GetFile() const { return m_pFile; }

    // Flushes, syncs, closes and puts the new file in place of the target.
    // Throws a CFileException on failure (the temporary is then removed and
    // the target untouched).
    void Commit();
    // Closes and removes the temporary.
    void Abandon();

    int GetError() const { return m_safe.GetError(); }
    // The target's stamp after a successful Commit.
    const SafeFileStamp& GetStamp() const { return m_safe.GetStamp(); }

private:
    FILE* m_pFile = nullptr;
    CString m_strTarget;
    CSafeFile m_safe;
};
