#pragma once
// The packed 32-bit DIB the host hands the plug-in: a 40-byte header directly
// followed by W x |height| words, no palette, no row padding.

#include "platform/framework/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace warpix {

inline int DibWidth(const BITMAPINFOHEADER* dib) { return int(dib->biWidth); }
inline int DibHeight(const BITMAPINFOHEADER* dib)
{
    return dib->biHeight < 0 ? int(-int64_t(dib->biHeight)) : int(dib->biHeight);
}
inline uint32_t* DibPixels(BITMAPINFOHEADER* dib)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(dib) + sizeof(BITMAPINFOHEADER));
}
inline const uint32_t* DibPixels(const BITMAPINFOHEADER* dib)
{
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(dib) + sizeof(BITMAPINFOHEADER));
}
// Byte count of the pixels (H x bits/8 x W), in 64 bits.
inline uint64_t DibPixelBytes(const BITMAPINFOHEADER* dib)
{
    return uint64_t(DibHeight(dib)) * (dib->biBitCount / 8u) * uint64_t(dib->biWidth < 0 ? 0 : dib->biWidth);
}
// What the plug-in accepts from a host: a 40-byte header, 32 bits, W > 0,
// height != 0 and a pixel block whose size fits the address space.
inline bool IsUsableDib(const BITMAPINFOHEADER* dib)
{
    if (!dib || dib->biSize != sizeof(BITMAPINFOHEADER) || dib->biBitCount != 32)
        return false;
    if (dib->biWidth <= 0 || dib->biHeight == 0)
        return false;
    const uint64_t bytes = uint64_t(DibHeight(dib)) * 4u * uint64_t(dib->biWidth);
    return bytes / 4u / uint64_t(dib->biWidth) == uint64_t(DibHeight(dib)) && bytes <= uint64_t(PTRDIFF_MAX) - 40u;
}

} // namespace warpix
