// AVX2 form of Normal over destinations of any alpha, eight pixels at a
// time, giving the bytes of BlendOne<kBlendNormal>, and the planes the
// sixteen-pixel forms work on (see BlendPlanesAvx2.h). The normalisation by
// the new alpha takes two multiplies and no correction.
// Internal to the raster engine; callers check CpuHasAvx2() first.
#pragma once

#include "raster/BlendSpanAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

// Effective alpha of eight source pixels; at full opacity without a mask
// it is the source alpha itself.
template <bool HasMask>
[[gnu::always_inline]] inline __m256i NormalAlphaEight(__m256i sv, const uint8_t* m, int opacity)
{
    if (!HasMask && opacity == 255)
        return _mm256_srli_epi32(sv, 24);
    return EffectiveAlphaEight<HasMask>(sv, m, opacity);
}

// Eight source pixels sv (effective alphas a32, some nonzero) over eight
// destination pixels dv of any alpha, not all opaque.
[[gnu::always_inline]] inline __m256i NormalOverTranslucent(__m256i dv, __m256i sv, __m256i a32)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i t32 = _mm256_srli_epi32(dv, 24);
    // A2 = t + trunc(a (255 - t) / 255); the product fits 16 bits.
    const __m256i A2 =
        _mm256_add_epi32(t32, Div255x16(_mm256_mullo_epi16(a32, _mm256_sub_epi32(_mm256_set1_epi32(255), t32))));
    const __m256i K = NormaliseMultipliers(A2);
    const Halves a = SpreadWord<0>(a32), kLow = SpreadWord<0>(K), kHigh = SpreadWord<1>(K);
    auto half = [&](__m256i D, __m256i S, __m256i aH, __m256i kLowH, __m256i kHighH) {
        const __m256i kept = Div255x16(_mm256_mullo_epi16(D, SpreadAlpha16(D)));
        // S a + kept (255 - a) is at most 255 * 255.
        const __m256i c = Div255x16(
            _mm256_add_epi16(_mm256_mullo_epi16(S, aH), _mm256_mullo_epi16(kept, _mm256_sub_epi16(full, aH))));
        return NormaliseByAlpha(c, kHighH, kLowH);
    };
    // c never exceeds A2, so each value is at most 255 and packs unchanged.
    const __m256i lo = half(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), a.lo, kLow.lo, kHigh.lo);
    const __m256i hi = half(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), a.hi, kLow.hi, kHigh.hi);
    __m256i out = _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF)),
                                  _mm256_slli_epi32(A2, 24));
    // Clear pixels take the source colour at its effective alpha; pixels
    // the source does not cover stay as they are.
    const __m256i clear = _mm256_cmpeq_epi32(t32, zero), none = _mm256_cmpeq_epi32(a32, zero);
    if (!_mm256_testz_si256(_mm256_or_si256(clear, none), _mm256_or_si256(clear, none))) {
        const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        out = _mm256_blendv_epi8(out, _mm256_blendv_epi8(sv, _mm256_slli_epi32(a32, 24), alphaBytes), clear);
        out = _mm256_blendv_epi8(out, dv, none);
    }
    return out;
}

// Eight source pixels sv (effective alphas a32) over eight opaque
// destination pixels dv: the alpha stays 255.
[[gnu::always_inline]] inline __m256i NormalOverOpaque(__m256i dv, __m256i sv, __m256i a32)
{
    const __m256i zero = _mm256_setzero_si256();
    const Halves a = SpreadWord<0>(a32);
    const __m256i lo =
        BlendHalfOpaque16<kBlendNormal>(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), a.lo);
    const __m256i hi =
        BlendHalfOpaque16<kBlendNormal>(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), a.hi);
    return _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dv, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Eight source pixels sv (effective alphas a32) over eight clear
// destination pixels dv: the colour laid at its own effective alpha.
[[gnu::always_inline]] inline __m256i NormalOverClear(__m256i dv, __m256i sv, __m256i a32)
{
    const __m256i laid =
        _mm256_blendv_epi8(sv, _mm256_slli_epi32(a32, 24), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm256_blendv_epi8(laid, dv, _mm256_cmpeq_epi32(a32, _mm256_setzero_si256()));
}

// Normal for eight source pixels s (and mask bytes m, when HasMask) over
// eight destination pixels d of any alpha.
template <bool HasMask>
[[gnu::always_inline]] inline void BlendEightNormal(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i a32 = NormalAlphaEight<HasMask>(sv, m, opacity);
    if (_mm256_testz_si256(a32, a32))
        return;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i out;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255))) == -1) {
        // A fully covering group replaces colour and alpha whatever lies below.
        out = _mm256_or_si256(sv, alphaBytes);
    } else if (_mm256_testc_si256(dv, alphaBytes)) {
        out = NormalOverOpaque(dv, sv, a32);
    } else if (_mm256_testz_si256(dv, alphaBytes)) {
        out = NormalOverClear(dv, sv, a32);
    } else {
        out = NormalOverTranslucent(dv, sv, a32);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
}

// Sixteen pixels as planes of 16-bit values, blue, green, red and alpha,
// in the order pixels 0-3 of the first group, 0-3 of the second (low
// 128-bit half), then pixels 4-7 of each (high half): one plane per
// channel leaves out the alpha slots the interleaved form computes and
// throws away.
struct Planes {
    __m256i b, g, r, a;
};

[[gnu::always_inline]] inline __m256i TransposeBytes4x4(__m256i v)
{
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                           13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(v, order);
}

[[gnu::always_inline]] inline Planes ToPlanes(__m256i v0, __m256i v1)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x0 = TransposeBytes4x4(v0), x1 = TransposeBytes4x4(v1);
    const __m256i bg = _mm256_unpacklo_epi32(x0, x1), ra = _mm256_unpackhi_epi32(x0, x1);
    return Planes{_mm256_unpacklo_epi8(bg, zero), _mm256_unpackhi_epi8(bg, zero), _mm256_unpacklo_epi8(ra, zero),
                  _mm256_unpackhi_epi8(ra, zero)};
}

// Planes of values 0..255 back to the pixels of the two groups.
[[gnu::always_inline]] inline void FromPlanes(const Planes& p, __m256i& v0, __m256i& v1)
{
    const __m256i bg = _mm256_or_si256(p.b, _mm256_slli_epi16(p.g, 8));
    const __m256i ra = _mm256_or_si256(p.r, _mm256_slli_epi16(p.a, 8));
    v0 = _mm256_unpacklo_epi16(bg, ra);
    v1 = _mm256_unpackhi_epi16(bg, ra);
}

// The halves of the multipliers that normalise by the new alphas A2 (a
// plane of values 1..255) with NormaliseByAlpha, in plane order.
[[gnu::always_inline]] inline void PlaneMultipliers(__m256i A2, __m256i& kLow, __m256i& kHigh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i K0 = NormaliseMultipliers<false>(_mm256_unpacklo_epi16(A2, zero));
    const __m256i K1 = NormaliseMultipliers<false>(_mm256_unpackhi_epi16(A2, zero));
    // Low words to the low 64 bits of each 128-bit half, high words above.
    const __m256i words = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9,
                                           12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    const __m256i w0 = _mm256_shuffle_epi8(K0, words), w1 = _mm256_shuffle_epi8(K1, words);
    kLow = _mm256_unpacklo_epi64(w0, w1);
    kHigh = _mm256_unpackhi_epi64(w0, w1);
}

}  // namespace blendkernels

#pragma GCC pop_options

#endif
