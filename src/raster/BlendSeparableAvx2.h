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

// One of those modes for sixteen source pixels s (and mask bytes m, when
// HasMask) into sixteen destination pixels d.
template <int Mode, bool Keep, bool HasMask>
[[gnu::always_inline]] inline void BlendSixteenSeparable(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    using namespace colour16;
    const __m256i dv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i dv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (Keep || _mm256_testc_si256(_mm256_and_si256(dv0, dv1), alphaBytes)) {
        BlendEightOpaque<Mode, HasMask>(d, s, m, opacity);
        BlendEightOpaque<Mode, HasMask>(d + 32, s + 32, HasMask ? m + 8 : m, opacity);
        return;
    }
    const __m256i sv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i sv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
    const __m256i a0 = EffectiveAlphaEight<HasMask>(sv0, m, opacity);
    const __m256i a1 = EffectiveAlphaEight<HasMask>(sv1, HasMask ? m + 8 : m, opacity);
    const __m256i any = _mm256_or_si256(a0, a1);
    if (_mm256_testz_si256(any, any))
        return;
    if (_mm256_testz_si256(dv0, alphaBytes) || _mm256_testz_si256(dv1, alphaBytes)) {
        // A clear group has a shorter way of its own.
        BlendEightAnyLoaded<Mode>(d, dv0, sv0, a0);
        BlendEightAnyLoaded<Mode>(d + 32, dv1, sv1, a1);
        return;
    }
    const Planes D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
    const V r = BlendValue16<Mode>(S.r, D.r), g = BlendValue16<Mode>(S.g, D.g), b = BlendValue16<Mode>(S.b, D.b);
    __m256i out0, out1;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(a0, a1), _mm256_set1_epi32(255))) == -1) {
        FromPlanes(Planes{FullCover(D.a, b, S.b), FullCover(D.a, g, S.g), FullCover(D.a, r, S.r), Words(255)}, out0,
                   out1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), out1);
        return;
    }
    const V a = _mm256_packus_epi32(a0, a1);
    const PartialCover cover(D.a, a);
    FromPlanes(Planes{cover(D.b, b, S.b), cover(D.g, g, S.g), cover(D.r, r, S.r), cover.A2}, out0, out1);
    StoreKeeping(d, _mm256_cmpeq_epi16(a, _mm256_setzero_si256()), dv0, dv1, out0, out1);
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kSeparableSixteen = false;
}
#endif
