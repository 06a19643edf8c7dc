// The imaging kit's colour-resolution change: depth conversion with a fixed,
// given or optimised palette and none, ordered or error-diffusion dithering.
#pragma once

#include <vector>

#include "platform/imagingkit/KitBitmap.h"

// Flags of KitColourResolution.
constexpr int KIT_CRF_OPTIMIZED_PALETTE = 0x0002;  // build a palette from the picture
constexpr int KIT_CRF_BYTE_ORDER_BGR = 0x0004;     // 24/32-bit results blue first (else the bitmap's order)
constexpr int KIT_CRF_FIXED_PALETTE = 0x0010;      // use the palette passed in (else the standard fixed one)
constexpr int KIT_CRF_DITHER_MASK = 0xF0000;
constexpr int KIT_CRF_FLOYD_STEINBERG = 0x10000;   // error diffusion
constexpr int KIT_CRF_ORDERED = 0x70000;           // 8x8 Bayer matrix

// Palette entry flags (KitRGBQuad::reserved) in a palette passed in with an
// optimised palette: 1 keeps the entry as given (never chosen for a pixel
// unless it matches exactly, used for the transparent entry); 2 or 0 lets the
// optimiser fill the entry.
constexpr uint8_t KIT_ENTRY_RESERVED = 1;
constexpr uint8_t KIT_ENTRY_OPTIMIZE = 2;

// Changes the bitmap to bitsPerPixel (1, 4, 8, 24 or 32). For 1-8 bits:
// `palette` with `colours` entries is used with KIT_CRF_FIXED_PALETTE, is the
// template of the optimised palette with KIT_CRF_OPTIMIZED_PALETTE (colours
// entries; empty means all free), and otherwise the standard palette of that
// depth is used (black/white; the 16 VGA colours; a 6x6x6 cube with greys).
// colours 0 means 2^bits. The resulting palette has exactly `colours` entries
// (padded with black up to 2^bits in the stored file). Alpha is dropped below
// 32 bits; a 32-bit result gets alpha 255 from palette depths and 24 bits.
int KitColourResolution(KitBitmap& bitmap, int bitsPerPixel, int flags,
                        const std::vector<KitRGBQuad>& palette = {}, int colours = 0);

// The standard fixed palettes.
std::vector<KitRGBQuad> KitFixedPalette(int bitsPerPixel);

// Converts to 8-bit grey (luma 0.299 R + 0.587 G + 0.114 B, rounded).
int KitGrayScale(KitBitmap& bitmap);
