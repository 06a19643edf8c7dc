// Global memory blocks in the platform's shape: the packed DIBs and the
// clipboard data of the picture classes travel as HGLOBAL handles. A block
// knows its size (GlobalSize), so every reader can check what it is given
// against the block it came in.
#pragma once

#include "platform/framework/WinTypes.h"

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
};

// A new block of nBytes (at least one byte is reserved); null when the
// memory cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T nBytes);
// The block's memory; counts a lock. Null for a null or foreign handle.
LPVOID GlobalLock(HGLOBAL hMem);
// Drops one lock; TRUE while locks remain.
BOOL GlobalUnlock(HGLOBAL hMem);
// Frees the block; null on success, the handle when it is not a block.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The size asked for at allocation; 0 for a null or foreign handle.
SIZE_T GlobalSize(HGLOBAL hMem);
// The handle of a block's memory pointer (from GlobalLock); null when the
// pointer does not start a block.
HGLOBAL GlobalHandle(LPCVOID pMem);
