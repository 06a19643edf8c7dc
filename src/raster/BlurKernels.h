// Blurs of 8-bit and 32-bit planes: the radial blur kernel, the feather of a
// coverage mask, the separable blurs and the coarse-grid blur used for
// shadows.
//
// Every function allocates all of its work memory before it writes anything:
// when an allocation fails (or a size is beyond reason) it returns false and
// the plane is left exactly as it was.
#pragma once

#include <cstdint>
#include <functional>

#include "raster/RasterSurface.h"

// Progress report: percent done for the blurs, the current row for the bevel.
using RasterProgress = std::function<void(int32_t)>;

// Falloff exponent of the feather and of the shadow blur.
constexpr float kFeatherExponent = 1.953f;

// Fills a (2R + 1) x (2R + 1) byte kernel, row by row, with the radial
// weights trunc(255 * 0.918 * (1 - (1 - e^(-k (r/R)^2)) / (1 - e^(-k)))),
// negative values as 0, and returns the sum of all weights. A radius below
// 1 gives an all-zero kernel (one byte for R = 0) and 0.
int64_t BuildBlurKernel(uint8_t* kernel, int32_t radius, float exponent);

// Blurs the clip rectangle of an 8-bit surface with the feather kernel
// (weights scaled to 100). Taps outside the clip are left out of both sums.
// Pixels outside the clip become 0. A radius below 1 changes nothing.
bool FeatherMask8(RasterSurface* surface, int32_t radius);

// Separable blur of [x0, x1) x [y0, y1) of a width x height plane with the
// centre row and column of the blur kernel; taps reach pixels outside the
// rectangle but not outside the plane. The 32-bit form blurs B, G, R and A
// independently. The rectangle is cut to the plane; a radius below 1 changes
// nothing and returns false.
bool BlurPlane32(uint32_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                 int32_t height, int32_t radius, const RasterProgress& progress, float exponent);
bool BlurPlaneCircular(uint8_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                       int32_t height, int32_t radius, const RasterProgress& progress, float exponent);

// Approximate blur: the full kernel (exponent 1.953) is evaluated on a grid
// of step G and the pixels between grid nodes are interpolated bilinearly.
bool BlurPlaneCoarse(uint8_t* pixels, int32_t width, int32_t height, int32_t radius, int32_t step);
