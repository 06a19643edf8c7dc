// Paint and composite kernels of brush stampers, layers and the document.
// Every surface is walked from its own clip start over the common clip
// size; opacities are 0..255. Colours are 0x00BBGGRR words.
#pragma once

#include <cstdint>

#include "raster/RasterSurface.h"

// Paints the colour through `mask` at the opacity; 8-bit destinations move
// towards the colour's grey, 32-bit ones composite over with alpha.
void PaintColourOver(RasterSurface* dst, const RasterSurface* mask, uint32_t colour, int32_t opacity);
// The same weighted by two masks; keepAlpha leaves the destination alpha.
void PaintColourThroughTwoMasks(RasterSurface* dst, const RasterSurface* mask1, uint32_t colour,
                                int32_t opacity, const RasterSurface* mask2, int32_t keepAlpha);
// Source over destination weighted by opacity * m / 65025, in double
// precision; `mask` may be null (full weight). 8-bit surfaces copy every
// pixel of non-zero weight.
void CompositeThroughMask(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask,
                          int32_t opacity, int32_t keepAlpha);
// As CompositeThroughMask with the weight opacity * m1 * m2 / (65025 * 255).
void CompositeThroughTwoMasks(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask1,
                              const RasterSurface* mask2, int32_t opacity, int32_t keepAlpha);
// Plain alpha composite of B, G, R (destination alpha untouched, no blend
// mode); `mask` may be null.
void CompositeAlpha32(RasterSurface* dst, const RasterSurface* src, int32_t opacity, const RasterSurface* mask);
