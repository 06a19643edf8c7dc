// SSE2 form of the blend for four pixels at a time, used where it gives the
// same bytes as the scalar formulas: modes whose result over an opaque (or
// protected) destination reduces to c = (h * D + a * X) / 255 with X <= 255.
// Over such a destination t = 255, so the coverage rule
// (255 * (h*D + a*X)) / 65025 is exactly (h*D + a*X) / 255 and the new alpha
// is 255 again, with nothing to divide. a = 0 and a = 255 fall out of the
// same formula. Internal to the raster engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/BlendModes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define LUMARBO_BLEND_SSE2 1

namespace blendkernels {

template <int Mode>
constexpr bool kHasSse2Span = Mode == kBlendNormal || Mode == kBlendMultiply || Mode == kBlendScreen
                           || Mode == kBlendLighten || Mode == kBlendDarken;

// x / 255 for 16-bit lanes 0..65535: (x * 0x8081) >> 23 is exact there.
inline __m128i Div255x8(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

template <int Mode>
inline __m128i BlendValue(__m128i S, __m128i D)
{
    if constexpr (Mode == kBlendMultiply)
        return Div255x8(_mm_mullo_epi16(S, D));
    else if constexpr (Mode == kBlendScreen)
        return _mm_add_epi16(D, Div255x8(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), D), S)));
    else if constexpr (Mode == kBlendLighten)
        return _mm_max_epi16(S, D);
    else if constexpr (Mode == kBlendDarken)
        return _mm_min_epi16(S, D);
    else
        return S;
}

// Blends four source pixels into four destination pixels whose alpha is
// 255 (or protected). m: four mask bytes or null.
template <int Mode, bool HasMask>
inline void BlendFourOpaque(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    // Effective alpha per pixel: opacity * A / 255 (* mask / 255).
    __m128i a32 = Div255x8(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), _mm_set1_epi32(opacity)));
    if constexpr (HasMask) {
        int32_t mb;
        std::memcpy(&mb, m, 4);
        const __m128i m32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(mb), zero), zero);
        a32 = Div255x8(_mm_mullo_epi16(a32, m32));
    }
    const __m128i a16 = _mm_packs_epi32(a32, a32);       // a0 a1 a2 a3 a0 a1 a2 a3
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i aLo = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i aHi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i full = _mm_set1_epi16(255);
    auto half = [&](__m128i D, __m128i S, __m128i a) {
        const __m128i X = BlendValue<Mode>(S, D);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), D), _mm_mullo_epi16(a, X));
        return Div255x8(sum);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), aLo);
    const __m128i hi = half(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), aHi);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i out = _mm_or_si128(_mm_andnot_si128(alphaBytes, _mm_packus_epi16(lo, hi)),
                                     _mm_and_si128(alphaBytes, dv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

// True when all four destination alphas are 255.
inline bool FourOpaque(const uint8_t* d)
{
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i ones = _mm_cmpeq_epi32(dv, dv);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(dv, _mm_srli_epi32(ones, 8)), ones)) == 0xFFFF;
}

}  // namespace blendkernels

#else
namespace blendkernels {
template <int Mode>
constexpr bool kHasSse2Span = false;
}
#endif
