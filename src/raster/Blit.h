// Blended copies of one 32-bit surface onto another: straight and through
// an affine matrix (nearest neighbour), the path of every layer composite.
#pragma once

#include <cstdint>

#include "raster/Affine2D.h"
#include "raster/RasterSurface.h"

// BlitTransformed with the translation between the two clip origins.
void BlitSurface(RasterSurface* dst, const RasterSurface* src, int32_t opacity,
                 const RasterSurface* mask, int32_t mode, int32_t keepAlpha);

// For every pixel of the destination clip, `matrix` (destination to source
// coordinates, stepped in 22.10 fixed point) picks a source pixel; pixels
// mapping outside the source, with source alpha 0, or with an effective
// alpha opacity * A / 255 (* mask / 255) of 0 are left alone, the rest get
// BlendPixel. `mask` (optional, 8-bit) is addressed in source coordinates.
// A singular or non-finite matrix leaves the destination unchanged.
void BlitTransformed(RasterSurface* dst, const RasterSurface* src, const Affine2D& matrix,
                     int32_t opacity, const RasterSurface* mask, int32_t mode, int32_t keepAlpha);
