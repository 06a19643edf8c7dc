// Packed device-independent bitmaps (BITMAPINFOHEADER, palette or masks,
// rows) to and from kit bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"

// BITMAPINFOHEADER compression values.
constexpr uint32_t KIT_BI_RGB = 0;
constexpr uint32_t KIT_BI_RLE8 = 1;
constexpr uint32_t KIT_BI_RLE4 = 2;
constexpr uint32_t KIT_BI_BITFIELDS = 3;

// Writes the bitmap as a packed DIB: a 40-byte header, the palette (depths
// 1-8) and bottom-up rows in blue-first order. 32-bit pixels keep their alpha
// in the fourth byte.
int KitToPackedDib(const KitBitmap& bitmap, std::vector<uint8_t>& dib);

// Writes the packed DIB KitToPackedDib gives for a 32-bit blue-first bitmap
// of this size and resolution whose rows `row(y, pixels)` makes (y = 0 is the
// top; width x 4 bytes each), without building the bitmap first.
int KitMakePackedDib32(int width, int height, int xResolution, int yResolution,
                       const std::function<void(int, uint8_t*)>& row, std::vector<uint8_t>& dib);

// Reads a packed DIB of `size` bytes. The header must be the 12-byte OS/2
// 1.x one (three-byte palette entries) or at least 40 bytes (the Windows
// forms and the 64-byte OS/2 2.x one, without its Huffman and RLE24
// compressions), planes 1, depth 1/4/8/16/24/32, compression BI_RGB, BI_BITFIELDS (16 and
// 32 bits) or RLE (8 and 4 bits), at most 2^bits palette entries, and the
// header, palette, masks and rows must lie inside the block. 16-bit DIBs
// become 24-bit bitmaps; the rest keep their depth. A positive height gives a
// bottom-up bitmap (KIT_BOTTOM_UP), a negative one a top-down bitmap.
int KitFromPackedDib(KitBitmap& bitmap, const uint8_t* dib, size_t size);

// Reads a packed DIB, as KitFromPackedDib checks it, straight into a 32-bit
// top-down bitmap of the given colour order: the pixels are those of
// KitFromPackedDib's bitmap converted row by row to 32 bits (alpha 255 unless
// the DIB has 32 bits). Uncompressed 24- and 32-bit DIBs take one pass.
int KitPackedDibTo32(KitBitmap& bitmap, const uint8_t* dib, size_t size, int colourOrder);
