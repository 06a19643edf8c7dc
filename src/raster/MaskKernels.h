// Kernels over 8-bit planes (masks, selections) and mask-weighted mixes.
// Every surface is walked from its own clip start over the common clip size.
#pragma once

#include <cstdint>

#include "raster/RasterSurface.h"

// m = 0: first; m = 255: second; else ((255 - m) * first + m * second) >> 8.
void MixThroughMask8(RasterSurface* out, const RasterSurface* first, const RasterSurface* second,
                     const RasterSurface* mask);
// The same on B, G, R of 32-bit pixels; at m = 0 and 255 all four bytes are
// copied, between them the alpha byte of `out` is left alone.
void MixThroughMask32(RasterSurface* out, const RasterSurface* first, const RasterSurface* second,
                      const RasterSurface* mask);
// d = (level * w + (255 - w) * d) / 255.
void BlendValueThroughMask8(RasterSurface* dst, const RasterSurface* weights, int32_t level);
// d = d * f / 255.
void MultiplyMask8(RasterSurface* dst, const RasterSurface* factor);
