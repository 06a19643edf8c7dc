// SSE2 form of the blend for four pixels at a time, used where it gives the
// same bytes as the scalar formulas: destinations whose alpha is 255 (or
// protected). There t = 255, so every coverage rule
// (255 * (h*D + a*X)) / 65025 is exactly (h*D + a*X) / 255, the new alpha
// is 255 again and normalising divides by 255 * 255 / 255, i.e. nothing.
// Internal to the raster engine.
//
// Divisions by a variable divisor go through single floats: for integers
// n and d with n + d < 2^24, trunc(n / d) computed in float is exact (a
// non-integral quotient lies at least 1/d below the next integer k, and
// rounding to nearest moves it by at most k * 2^-24 < 1/d). Every division
// below stays within that bound.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/BlendColourSse2.h"
#include "raster/BlendModes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define LUMARBO_BLEND_SSE2 1

namespace blendkernels {

template <int Mode>
constexpr bool kHasSse2Span = Mode == kBlendNormal || Mode == kBlendMultiply || Mode == kBlendScreen
                           || Mode == kBlendLighten || Mode == kBlendDarken || Mode == kBlendDodge
                           || Mode == kBlendBurn || Mode == kBlendDifference || Mode == kBlendExclusion
                           || Mode == kBlendSoftLight || Mode == kBlendHardLight || Mode == kBlendOverlay
                           || kHasSse2Colour<Mode>;

// x / 255 for 16-bit lanes 0..65535: (x * 0x8081) >> 23 is exact there.
inline __m128i Div255x8(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m128i Select16(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline __m128 LowToFloat(__m128i u16)
{
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(u16, _mm_setzero_si128()));
}

inline __m128 HighToFloat(__m128i u16)
{
    return _mm_cvtepi32_ps(_mm_unpackhi_epi16(u16, _mm_setzero_si128()));
}

// trunc(n / d) per 16-bit lane from float numerators (low and high four
// lanes) and unsigned 16-bit divisors; quotients above 32767 saturate there,
// which every caller clamps to a byte anyway. Lanes with d = 0 give junk.
inline __m128i DivFloat(__m128 nLo, __m128 nHi, __m128i d)
{
    const __m128i qLo = _mm_cvttps_epi32(_mm_div_ps(nLo, LowToFloat(d)));
    const __m128i qHi = _mm_cvttps_epi32(_mm_div_ps(nHi, HighToFloat(d)));
    return _mm_packs_epi32(qLo, qHi);
}

inline __m128i DivU16(__m128i n, __m128i d)
{
    return DivFloat(LowToFloat(n), HighToFloat(n), d);
}

// The mixed value X of the modes with the coverage rule; S, D 0..255.
template <int Mode>
inline __m128i BlendValue(__m128i S, __m128i D)
{
    const __m128i full = _mm_set1_epi16(255);
    if constexpr (Mode == kBlendMultiply) {
        return Div255x8(_mm_mullo_epi16(S, D));
    } else if constexpr (Mode == kBlendScreen) {
        return _mm_add_epi16(D, Div255x8(_mm_mullo_epi16(_mm_sub_epi16(full, D), S)));
    } else if constexpr (Mode == kBlendLighten) {
        return _mm_max_epi16(S, D);
    } else if constexpr (Mode == kBlendDarken) {
        return _mm_min_epi16(S, D);
    } else if constexpr (Mode == kBlendHardLight || Mode == kBlendOverlay) {
        // (255 - D) * S / 128 + 2 * D - 255 stays within 0..255 on the
        // branch that takes it.
        const __m128i upper = _mm_sub_epi16(
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, D), S), 7), _mm_add_epi16(D, D)), full);
        if constexpr (Mode == kBlendHardLight) {
            const __m128i lower = _mm_srli_epi16(_mm_mullo_epi16(S, D), 7);
            return Select16(_mm_cmpgt_epi16(S, _mm_set1_epi16(127)), upper, lower);
        } else {
            // 2 * S * D < 65536 wherever D < 128, the lanes that keep it.
            const __m128i sd = _mm_mullo_epi16(S, D);
            const __m128i lower = Div255x8(_mm_add_epi16(sd, sd));
            return Select16(_mm_cmpgt_epi16(D, _mm_set1_epi16(127)), upper, lower);
        }
    } else {
        return S;
    }
}

// New channel values (before the byte clamp) over an opaque destination.
template <int Mode>
inline __m128i BlendHalfOpaque(__m128i D, __m128i S, __m128i a)
{
    const __m128i full = _mm_set1_epi16(255);
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Mode == kBlendDifference) {
        const __m128i sa = Div255x8(_mm_mullo_epi16(S, a));
        return _mm_or_si128(_mm_subs_epu16(D, sa), _mm_subs_epu16(sa, D));
    } else if constexpr (Mode == kBlendExclusion) {
        const __m128i sa = Div255x8(_mm_mullo_epi16(S, a));
        return _mm_sub_epi16(_mm_add_epi16(D, sa), _mm_srli_epi16(_mm_mullo_epi16(sa, D), 7));
    } else if constexpr (Mode == kBlendDodge) {
        // D = 0 gives 0; S = a = 255 (divisor 0) gives 255 when 255 * D > 255.
        const __m128i den = _mm_sub_epi16(full, Div255x8(_mm_mullo_epi16(S, a)));
        const __m128i noDen = _mm_cmpeq_epi16(den, zero);
        const __m128i q = DivU16(_mm_mullo_epi16(D, full), _mm_or_si128(den, _mm_and_si128(noDen, _mm_set1_epi16(1))));
        const __m128i special = _mm_and_si128(_mm_cmpgt_epi16(D, _mm_set1_epi16(1)), full);
        const __m128i v = Select16(noDen, special, _mm_min_epi16(q, full));
        return _mm_andnot_si128(_mm_cmpeq_epi16(D, zero), v);
    } else if constexpr (Mode == kBlendBurn) {
        // 255 - (255 - D) * 65025 / (65025 - (255 - S) * a); the divisor is 0
        // only for S = 0, a = 255, which gives 0 unless D = 255.
        const __m128i den = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(65025)),
                                          _mm_mullo_epi16(_mm_sub_epi16(full, S), a));
        const __m128i noDen = _mm_cmpeq_epi16(den, zero);
        const __m128i invD = _mm_sub_epi16(full, D);
        const __m128 k = _mm_set1_ps(65025.0f);
        const __m128i q = DivFloat(_mm_mul_ps(LowToFloat(invD), k), _mm_mul_ps(HighToFloat(invD), k),
                                   _mm_or_si128(den, _mm_and_si128(noDen, _mm_set1_epi16(1))));
        const __m128i special = _mm_and_si128(_mm_cmpeq_epi16(D, full), full);
        return Select16(noDen, special, _mm_sub_epi16(full, q));
    } else if constexpr (Mode == kBlendSoftLight) {
        const __m128i h = _mm_sub_epi16(full, a);
        const __m128i dark = _mm_cmplt_epi16(S, _mm_set1_epi16(128));
        // S >= 128: min(255, 255 * D / (255 - S * a / 255)); S = 255 gives 255
        // (also where that divisor would be 0), D = 0 gives 0.
        // 0 < S < 128: max(0, 255 - (255 - D) * 255 / (S + (255 - S) * h / 255)).
        // A lane takes one branch, so one division serves both.
        const __m128i denHi = _mm_sub_epi16(full, Div255x8(_mm_mullo_epi16(S, a)));
        const __m128i denLo = _mm_add_epi16(S, Div255x8(_mm_mullo_epi16(_mm_sub_epi16(full, S), h)));
        const __m128i den = _mm_max_epi16(Select16(dark, denLo, denHi), _mm_set1_epi16(1));
        const __m128i q = DivU16(_mm_mullo_epi16(Select16(dark, _mm_sub_epi16(full, D), D), full), den);
        __m128i hi = _mm_min_epi16(q, full);
        hi = Select16(_mm_cmpeq_epi16(S, full), full, hi);
        hi = _mm_andnot_si128(_mm_cmpeq_epi16(D, zero), hi);
        __m128i lo = _mm_sub_epi16(full, q);
        lo = _mm_andnot_si128(_mm_cmpeq_epi16(S, zero), lo);
        return Select16(dark, lo, hi);
    } else {
        const __m128i X = BlendValue<Mode>(S, D);
        return Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), D), _mm_mullo_epi16(a, X)));
    }
}

// Blends four source pixels sv into four destination pixels whose alpha is
// 255 (or protected). maskBytes: the four mask bytes, when HasMask. Pixels
// with effective alpha 0 keep their bytes, as the scalar path skips them.
template <int Mode, bool HasMask>
inline void BlendFourOpaque(uint8_t* d, __m128i sv, int32_t maskBytes, int opacity)
{
    const __m128i zero = _mm_setzero_si128();
    // Effective alpha per pixel: opacity * A / 255 (* mask / 255).
    __m128i a32 = Div255x8(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), _mm_set1_epi32(opacity)));
    if constexpr (HasMask) {
        const __m128i m32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(maskBytes), zero), zero);
        a32 = Div255x8(_mm_mullo_epi16(a32, m32));
    }
    if constexpr (kHasSse2Colour<Mode>) {
        BlendColourFourOpaque<Mode>(d, sv, a32);
        return;
    }
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i a16 = _mm_packs_epi32(a32, a32);       // a0 a1 a2 a3 a0 a1 a2 a3
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i aLo = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i aHi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i lo = BlendHalfOpaque<Mode>(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), aLo);
    const __m128i hi = BlendHalfOpaque<Mode>(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), aHi);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i out = _mm_or_si128(_mm_andnot_si128(alphaBytes, _mm_packus_epi16(lo, hi)), _mm_and_si128(alphaBytes, dv));
    // The modes without a coverage rule do not reduce to D at a = 0.
    if constexpr (Mode == kBlendSoftLight || Mode == kBlendBurn || Mode == kBlendDodge)
        out = Select16(_mm_cmpeq_epi32(a32, zero), dv, out);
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
