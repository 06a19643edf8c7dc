// Hue, Saturation, Color and Lightness for four pixels at a time over
// opaque (or protected) destinations; the formulas are in
// BlendLanes.inc. Internal to the raster engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/BlendModes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace blendkernels {

template <int Mode>
constexpr bool kHasSse2Colour = Mode == kBlendHue || Mode == kBlendSaturation || Mode == kBlendColor
                             || Mode == kBlendLightness;

namespace lanes4 {
using VF = float __attribute__((vector_size(16)));
using VI = int32_t __attribute__((vector_size(16)));
constexpr int kLanes = 4;
[[gnu::always_inline]] inline VF Trunc(VF v)
{
    return __builtin_convertvector(__builtin_convertvector(v, VI), VF);
}
#include "raster/BlendLanes.inc"
}  // namespace lanes4

// Four source pixels sv into four destination pixels; a32: effective
// alphas, one per 32-bit lane.
template <int Mode>
inline void BlendColourFourOpaque(uint8_t* d, __m128i sv, __m128i a32)
{
    lanes4::BlendColourOpaque<Mode>(d, reinterpret_cast<lanes4::VI>(sv), reinterpret_cast<lanes4::VI>(a32));
}

}  // namespace blendkernels

#else
namespace blendkernels {
template <int Mode>
constexpr bool kHasSse2Colour = false;
}
#endif
