// Kernels that put a fill (one colour or a 32-bit colour buffer), weighted
// by a transparency (a level or an 8-bit alpha buffer), through the 8-bit
// coverage of a shape into a 32-bit destination.
//
// `out` is written and `in` read (usually the same surface); every surface
// is walked from its own clip start over the common clip size. Pixels with
// coverage 0 are never touched. The destination alpha byte is left alone
// unless said otherwise. Colours are 0x00BBGGRR words.
#pragma once

#include <cstdint>

#include "raster/RasterSurface.h"

// Full coverage: B, G, R become the colour and the alpha byte becomes 0.
// Partial: c = (255 - m) * d / 255 + m * C / 255.
void PaintColourThroughMask(RasterSurface* out, const RasterSurface* in, uint32_t colour,
                            const RasterSurface* coverage);
// Full coverage: c = ((d * (255 - L)) >> 8) + L * C / 255 (level 0 darkens
// by one step). Partial, w = L * m: c = (C * w + d * (65535 - w)) >> 16.
void PaintColourWithLevel(RasterSurface* out, const RasterSurface* in, uint32_t colour, int32_t level,
                          const RasterSurface* coverage);
// Pixels with alpha 0 are skipped too.
void PaintColourWithAlpha(RasterSurface* out, const RasterSurface* in, uint32_t colour,
                          const RasterSurface* alpha, const RasterSurface* coverage);
void CopyBufferThroughMask(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                           const RasterSurface* coverage);
void CopyBufferWithLevel(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                         int32_t level, const RasterSurface* coverage);
void CopyBufferWithAlpha(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                         const RasterSurface* alpha, const RasterSurface* coverage);
// Colour over with alpha: also updates the destination alpha.
void CompositeFillOver(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                       const RasterSurface* alpha, const RasterSurface* coverage);
// 32-bit destination: the coverage is written into the buffer's alpha bytes
// and the buffer is blitted through the alpha buffer with the blend mode.
// 8-bit destination (a layer mask): each covered level moves towards the
// buffer pixel's grey by the coverage; the alpha buffer is not used.
void CompositeFillBlended(RasterSurface* dst, RasterSurface* buffer, const RasterSurface* alpha,
                          const RasterSurface* coverage, int32_t mode, int32_t keepAlpha);
