// AVX2 form of Multiply, Screen, Lighten, Darken, Hard Light and Overlay
// over translucent destinations sixteen pixels at a time, giving the bytes
// of BlendOne: the value each mode mixes in is worked out in 16-bit planes
// (BlendValue16 works on any layout of channel values) and laid with the
// colour modes' coverage rules. Opaque destinations keep the eight-pixel
// form, which needs no planes. Internal to the raster engine; callers check
// CpuHasAvx2() first.
#pragma once

#include "raster/BlendColourAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

template <int Mode>
constexpr bool kSeparableSixteen = Mode == kBlendMultiply || Mode == kBlendScreen || Mode == kBlendLighten
                                   || Mode == kBlendDarken || Mode == kBlendHardLight || Mode == kBlendOverlay;

// One of those modes over sixteen destination pixels dv0, dv1 of any
// alpha, not all opaque and neither group all clear, at d.
template <int Mode>
[[gnu::always_inline]] inline void SeparableSixteenAny(uint8_t* d, __m256i sv0, __m256i sv1, __m256i dv0, __m256i dv1,
                                                       __m256i a0, __m256i a1)
{
    using namespace planes16;
    const Planes D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
    const V r = BlendValue16<Mode>(S.r, D.r), g = BlendValue16<Mode>(S.g, D.g), b = BlendValue16<Mode>(S.b, D.b);
    LaySixteen<Mode>(d, D, S, r, g, b, _mm256_setzero_si256(), sv0, sv1, dv0, dv1, a0, a1);
}

// One of those modes for sixteen source pixels s (and mask bytes m, when
// HasMask) into sixteen destination pixels d.
template <int Mode, bool Keep, bool HasMask>
[[gnu::always_inline]] inline void BlendSixteenSeparable(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    BlendSixteenPlanes<Mode, Keep, HasMask>(
        d, s, m, opacity,
        [d](__m256i, __m256i, __m256i sv0, __m256i sv1, __m256i a0, __m256i a1) __attribute__((always_inline)) {
            BlendEightOpaqueLoaded<Mode>(d, sv0, a0);
            BlendEightOpaqueLoaded<Mode>(d + 32, sv1, a1);
        },
        [d](__m256i dv0, __m256i dv1, __m256i sv0, __m256i sv1, __m256i a0, __m256i a1)
            __attribute__((always_inline)) { SeparableSixteenAny<Mode>(d, sv0, sv1, dv0, dv1, a0, a1); });
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kSeparableSixteen = false;
}
#endif
