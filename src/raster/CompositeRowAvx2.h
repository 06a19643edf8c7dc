// The masked composites eight pixels at a time in float lanes, with the
// bytes of the one-pixel double form (CompositePixel.h). Compiled for AVX2
// whatever the build's baseline; callers check rastercpu::HasAvx2() first.
// Internal to the raster engine.
#pragma once

#include <cstdint>

#include "raster/CompositePixel.h"

#if defined(__GNUC__) && defined(__x86_64__)
#define LUMARBO_COMPOSITE_AVX2 1

// One row of 32-bit pixels: mask1 null stands for full coverage; mask2 non-null
// makes it the two-mask weight opacity * m1 * m2 / (65025 * 255) (mask1 then
// non-null too). opacity is 0..255.
void CompositeRow32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* mask1, const uint8_t* mask2, int width,
                        int opacity, bool keep, const UnitTable& unit);
#endif
