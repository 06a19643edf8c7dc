// Saving a picture file without ever destroying the old one: the bytes go to
// a temp file (mkstemp, mode 0600) in the target's folder, which is flushed,
// synced and renamed over the target only when every write succeeded.
//
// A plain record with no destructor, so that writers that run under a C
// library's setjmp error path can hold one.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdio>

struct SafeSaveFile {
    FILE* fp;
    bool failed;                  // a write, flush or close went wrong
    char target[PATH_MAX];
    char temp[PATH_MAX];
};

// Creates the temp file beside the target; false (nothing left behind) when
// it cannot be made.
bool SafeSaveOpen(SafeSaveFile& file, const char* path);
// Writes all bytes or marks the file failed; false on failure.
bool SafeSaveWrite(SafeSaveFile& file, const void* data, size_t size);
bool SafeSaveFlush(SafeSaveFile& file);
// Flushes, syncs, closes and renames over the target; on any failure the
// temp file is removed and the old target stays. False on failure.
bool SafeSaveCommit(SafeSaveFile& file);
// Closes and removes the temp file.
void SafeSaveAbandon(SafeSaveFile& file);
