// Pixels of the layer effects (drop shadow or glow, bevel) and the plane
// queries locked bitmaps use: grey ramp conversion and content bounds.
#pragma once

#include <cstdint>

#include "raster/BlurKernels.h"
#include "raster/RasterSurface.h"

// Fills a (2R + 1) x (2R + 1) kernel of -1, 0, +1 for a light from `angle`
// degrees; returns half the sum of its positive entries.
int32_t BuildBevelKernel(int32_t* kernel, int32_t radius, int32_t angle);

// Convolves every pixel at least R from each edge with the bevel kernel,
// divided by the kernel's result (0 when that is 0); the border becomes 0.
// The callback receives each finished row index.
bool ConvolveInt32(int32_t* pixels, int32_t width, int32_t height, int32_t radius, int32_t angle,
                   const RasterProgress& progress);

// Shadow or glow: for each pixel of the source's clip rectangle, the colour
// of `colour` (0x00BBGGRR) with the alpha of the source moved by (dx, dy)
// and blurred by `spread`. `out` has the source's width x height pixels,
// stored B, G, R, A; pixels outside the clip are not written.
bool RenderShadowEffect(const RasterSurface* source, uint32_t* out, int32_t spread, int32_t dx, int32_t dy,
                        uint32_t colour);

// Bevel: the source alpha convolved with the bevel kernel; positive values
// give the highlight colour, negative ones the shadow colour, with alpha
// min(255, |depth * value / 100|). The callback receives each output row.
bool RenderBevelEffect(const RasterSurface* source, uint32_t* out, int32_t radius, int32_t depth,
                       int32_t angle, uint32_t highlight, uint32_t shadow, const RasterProgress& progress);

// Grey plane of a 24 or 32-bit picture mapped onto the ramp low..high, for
// each pixel of the 8-bit destination's clip rectangle.
bool ConvertToGreyRamp(RasterSurface* dest, const RasterSurface* source, int32_t low, int32_t high);

// Bounds of the content inside the clip (8-bit: pixels other than 255;
// 32-bit: alpha other than 0), relative to the clip's top-left corner and
// with exclusive right and bottom; all 0 when nothing counts.
RasterRect GetContentBounds(const RasterSurface* surface);
