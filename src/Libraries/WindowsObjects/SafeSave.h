// Saving a picture file without ever destroying the old one (CSafeFile): the
// bytes go to a temporary in the target's folder, which replaces the target
// only when every write succeeded. A read-only target is asked about first;
// the old file's mode, owner, group, links and hard links are kept.
//
// A plain record with no destructor, so that writers that run under a C
// library's setjmp error path can hold one.
#pragma once

#include <cstddef>
#include <cstdio>

class CSafeFile;

struct SafeSaveFile {
    FILE* fp;
    bool failed;                  // a write, flush or close went wrong
    CSafeFile* safe;              // owned: freed by Commit and Abandon
};

// Prepares the replacement of the file; false (nothing left behind, the
// reason in SafeFileLastFailure) when it cannot be made or the user declined.
bool SafeSaveOpen(SafeSaveFile& file, const char* path);
// Writes all bytes or marks the file failed; false on failure.
bool SafeSaveWrite(SafeSaveFile& file, const void* data, size_t size);
bool SafeSaveFlush(SafeSaveFile& file);
// Flushes, syncs and puts the new file in place of the target; on any
// failure the temporary is removed and the old target stays. False on failure.
bool SafeSaveCommit(SafeSaveFile& file);
// Drops the new bytes.
void SafeSaveAbandon(SafeSaveFile& file);
