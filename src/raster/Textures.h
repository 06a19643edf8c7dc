// Texture sampling and the colour adjustments of bitmap fills.
#pragma once

#include <cstdint>

#include "raster/Affine2D.h"
#include "raster/GradientTables.h"
#include "raster/RasterSurface.h"

// Maps the texture over the clip rectangle of the buffer: its centre to p0,
// the middle of its right edge to p1 and the middle of its top edge (bottom
// edge for a bottom-up texture) to p2. Colour buffers (32-bit) take 24- or
// 32-bit textures, level buffers (8-bit) 8-bit ones. Outside the texture it
// repeats, or with `mirrored` every other tile is mirrored.
void SampleTexture(RasterSurface* dst, const RasterSurface* texture, RasterPoint p0, RasterPoint p1,
                   RasterPoint p2, int32_t mirrored);

// Level buffer from a colour texture: its grey (blue 6, green 10, red 5 over
// 21) mapped onto the ramp l0..l1, then sampled as above.
void RasterizeBitmap8(RasterSurface* dst, const RasterSurface* texture, RasterPoint p0, RasterPoint p1,
                      RasterPoint p2, int32_t l0, int32_t l1, int32_t mirrored);

// Each pixel of the clip rectangle becomes ramp[(10 b1 + 5 b0 + 6 b2) / 21]
// of its own bytes, the ramp built through the stops with 256 entries.
void RecolourThroughRamp(RasterSurface* s, const GradientStops& stops);

// Darkens (amount < 0) or lightens (amount > 0) B, G and R of each pixel of
// the clip rectangle; amount is cut to -100..100.
void AdjustBrightness(RasterSurface* s, int32_t amount);

// The same rule on the three colour bytes of one colour word (top byte kept).
uint32_t TintColour(uint32_t colour, int32_t amount);
