// Packed device-independent bitmaps: one locked global-memory block holding
// a 40-byte BITMAPINFOHEADER, the colour table (RGBQUAD entries) and the
// pixel rows (bottom-up for a positive height, each row padded to 4 bytes).
// A DIB is passed around as the pointer to its header; FreeDib finds its
// block again.
#pragma once

#include "platform/framework/WinTypes.h"

#include <cstddef>

class CBitmap;
class CPalette;

// Largest packed DIB the program makes or adopts (its stored byte count is
// a signed 32-bit value).
constexpr size_t kMaxDibBytes = 0x7FFFFFFF;

size_t DibStrideFor(LONG nWidth, int nBitsPerPixel);
size_t DibStride(const BITMAPINFOHEADER* pDib);
// biClrUsed when non-zero, else 2^bits below 16 bits and 0 from 16 bits on.
DWORD DibColourCount(const BITMAPINFOHEADER* pDib);
size_t DibPaletteSize(const BITMAPINFOHEADER* pDib);
size_t DibPaletteSizeFor(int nBitsPerPixel);
RGBQUAD* DibColours(BITMAPINFOHEADER* pDib);
const RGBQUAD* DibColours(const BITMAPINFOHEADER* pDib);
BYTE* DibBits(BITMAPINFOHEADER* pDib);
const BYTE* DibBits(const BITMAPINFOHEADER* pDib);
// stride x |height| + palette size + 40, in 64 bits.
size_t DibTotalSize(const BITMAPINFOHEADER* pDib);
size_t DibSizeFor(LONG nWidth, LONG nHeight, int nBitsPerPixel);
// Pixel rows only: stride x |height|.
size_t DibImageSize(const BITMAPINFOHEADER* pDib);

// A locked block of the total size for that picture, its 40 header bytes
// zeroed (the caller fills them); null when the size is out of range or the
// memory cannot be had.
BITMAPINFOHEADER* AllocDib(LONG nWidth, LONG nHeight, int nBitsPerPixel);
BITMAPINFOHEADER* AllocDibLike(const BITMAPINFOHEADER* pDib);
BITMAPINFOHEADER* CopyDib(const BITMAPINFOHEADER* pDib);
// Unlocks and frees the DIB's block.
void FreeDib(BITMAPINFOHEADER* pDib);
// The block a DIB lives in and its size (0 when unknown).
HGLOBAL DibHandle(const BITMAPINFOHEADER* pDib);
size_t DibBlockSize(const BITMAPINFOHEADER* pDib);

// True when nBytes at p hold a packed DIB every function here can use:
// header size at least 40, one plane, 1/4/8/16/24/32 bits, BI_RGB (or bit
// fields of the standard layouts), a colour count the depth allows, a
// positive width, a non-zero height, and header, colours and rows inside
// the bytes (sizes in 64 bits).
bool DibIsAcceptable(const void* p, size_t nBytes);
// A new DIB in the canonical form (40-byte header, BI_RGB) made from the
// bytes at p; null when DibIsAcceptable fails or memory is short.
BITMAPINFOHEADER* DibFromBytes(const void* p, size_t nBytes);
// Takes over a locked block holding a DIB: the same memory when it is
// already canonical, else a canonical copy (the block is then freed). Null
// (the block left to the caller) when the bytes are not acceptable.
BITMAPINFOHEADER* AdoptDibBlock(HGLOBAL hMem);

// Reads a device bitmap into a new DIB of the requested depth (0, or a
// depth not below the bitmap's, keeps the bitmap's). Palette depths take
// the given palette, else the standard one (4 bits: the 16 standard
// colours). Null on failure.
BITMAPINFOHEADER* DibFromBitmap(const CBitmap* pBitmap, int nBitsPerPixel, const CPalette* pPalette);

// Fills nBytes from the start of the pixel rows with the brightest value:
// the brightest colour-table index for 4 and 8 bits (ties keep the higher
// index), 255 otherwise.
void ClearDibBits(BITMAPINFOHEADER* pDib, size_t nBytes);
