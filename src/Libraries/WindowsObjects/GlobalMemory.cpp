/*
 * Imitates the platform's global memory on the C heap. A handle is the address of a header placed
 * directly before the caller's bytes, and the other functions recognise a block by the mark in
 * that header.
 */
#include "Libraries/WindowsObjects/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kBlockMagic = 0x474D454Du;  // "GMEM"

// The 16-byte alignment also rounds the header's size, so the data behind it stays aligned.
struct alignas(16) BlockHeader {
    uint32_t magic;
    uint32_t locks;
    size_t size;
};

BlockHeader* FromHandle(HGLOBAL hMem)
{
    auto* p = static_cast<BlockHeader*>(hMem);
    return (p && p->magic == kBlockMagic) ? p : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T nBytes)
{
    // The limit keeps the sum with the header from overflowing.
    if (nBytes > SIZE_T(-1) / 2 - sizeof(BlockHeader))
        return nullptr;
    size_t total = sizeof(BlockHeader) + (nBytes ? nBytes : 1);
    void* raw = (uFlags & GMEM_ZEROINIT) ? std::calloc(1, total) : std::malloc(total);
    if (!raw)
        return nullptr;
    auto* h = static_cast<BlockHeader*>(raw);
    h->magic = kBlockMagic;
    h->locks = 0;
    h->size = nBytes;
    return h;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    BlockHeader* h = FromHandle(hMem);
    if (!h)
        return nullptr;
    ++h->locks;
    return h + 1;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    BlockHeader* h = FromHandle(hMem);
    // FALSE therefore means either that the last lock went or that there was none to drop.
    if (!h || h->locks == 0)
        return FALSE;
    --h->locks;
    return h->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    BlockHeader* h = FromHandle(hMem);
    if (!h)
        return hMem;
    h->magic = 0;
    std::free(h);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    BlockHeader* h = FromHandle(hMem);
    return h ? h->size : 0;
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    if (!pMem)
        return nullptr;
    // Steps back over one header, the reverse of GlobalLock.
    auto* h = const_cast<BlockHeader*>(static_cast<const BlockHeader*>(pMem) - 1);
    return FromHandle(h);
}
