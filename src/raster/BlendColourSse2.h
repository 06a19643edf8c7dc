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
// Channel values, one pixel per lane, clamped to 0..255 and interleaved
// into pixels B, G, R, A.
[[gnu::always_inline]] inline VI PackPixels(VI b, VI g, VI r, VI a)
{
    const __m128i bg = _mm_packs_epi32(reinterpret_cast<__m128i>(b), reinterpret_cast<__m128i>(g));
    const __m128i ra = _mm_packs_epi32(reinterpret_cast<__m128i>(r), reinterpret_cast<__m128i>(a));
    const __m128i brLo = _mm_unpacklo_epi16(bg, ra), brHi = _mm_unpackhi_epi16(bg, ra);
    return reinterpret_cast<VI>(
        _mm_packus_epi16(_mm_unpacklo_epi16(brLo, brHi), _mm_unpackhi_epi16(brLo, brHi)));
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
