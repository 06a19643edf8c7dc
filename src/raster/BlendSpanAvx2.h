// AVX2 form of the blend modes for eight pixels at a time over opaque (or
// protected) destinations, the same formulas as the four-pixel SSE2 form
// (the byte-lane operations work within each 128-bit half, pixels 0-3 and
// 4-7, exactly as the SSE2 form does on one group of four), and over
// destinations of any alpha. Functions here are compiled for AVX2 whatever the build's
// baseline; callers check CpuHasAvx2() first. Internal to the raster engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/BlendSpanSse2.h"
#include "raster/CpuFeatures.h"

#if defined(LUMARBO_BLEND_SSE2) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define LUMARBO_BLEND_AVX2 1

namespace blendkernels {

inline bool& CpuHasAvx2()
{
    return rastercpu::HasAvx2();
}

inline bool& CpuHasAvx512()
{
    return rastercpu::HasAvx512();
}

// Every mode with a four-pixel form but Dissolve, which draws numbers.
template <int Mode>
constexpr bool kHasAvx2Span = kHasSse2Span<Mode>;

// The modes with an eight-pixel form over destinations of any alpha.
template <int Mode>
constexpr bool kHasAvx2AnySpan = kHasSse2Span<Mode>;

// The modes done on 16-bit lanes; the others go through float lanes.
template <int Mode>
constexpr bool kAvx2ByteLanes = !kHasSse2Colour<Mode> && Mode != kBlendDodge && Mode != kBlendBurn
                               && Mode != kBlendSoftLight;

// The modes done on 16-bit lanes over destinations of any alpha (Normal has
// its own form in BlendNormalAvx2.h).
template <int Mode>
constexpr bool kAvx2AnyByteLanes = Mode == kBlendDifference || Mode == kBlendExclusion;

}  // namespace blendkernels

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

namespace lanes8 {
using VF = float __attribute__((vector_size(32)));
using VI = int32_t __attribute__((vector_size(32)));
constexpr int kLanes = 8;
[[gnu::always_inline]] inline VF Trunc(VF v)
{
    return reinterpret_cast<VF>(_mm256_round_ps(reinterpret_cast<__m256>(v), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}
// Channel values, one pixel per lane, clamped to 0..255 and interleaved
// into pixels B, G, R, A.
[[gnu::always_inline]] inline VI PackPixels(VI b, VI g, VI r, VI a)
{
    const __m256i bg = _mm256_packs_epi32(reinterpret_cast<__m256i>(b), reinterpret_cast<__m256i>(g));
    const __m256i ra = _mm256_packs_epi32(reinterpret_cast<__m256i>(r), reinterpret_cast<__m256i>(a));
    const __m256i bytes = _mm256_packus_epi16(bg, ra);
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                           13, 2, 6, 10, 14, 3, 7, 11, 15);
    return reinterpret_cast<VI>(_mm256_shuffle_epi8(bytes, order));
}
#include "raster/BlendLanes.inc"
}  // namespace lanes8

// x / 255 for 16-bit lanes 0..65535, as Div255x8.
inline __m256i Div255x16(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m256i Select256(__m256i mask, __m256i yes, __m256i no)
{
    return _mm256_or_si256(_mm256_and_si256(mask, yes), _mm256_andnot_si256(mask, no));
}

// BlendValue and BlendHalfOpaque of the modes without a division, sixteen
// channel values at a time.
template <int Mode>
inline __m256i BlendValue16(__m256i S, __m256i D)
{
    const __m256i full = _mm256_set1_epi16(255);
    if constexpr (Mode == kBlendMultiply) {
        return Div255x16(_mm256_mullo_epi16(S, D));
    } else if constexpr (Mode == kBlendScreen) {
        return _mm256_add_epi16(D, Div255x16(_mm256_mullo_epi16(_mm256_sub_epi16(full, D), S)));
    } else if constexpr (Mode == kBlendLighten) {
        return _mm256_max_epi16(S, D);
    } else if constexpr (Mode == kBlendDarken) {
        return _mm256_min_epi16(S, D);
    } else if constexpr (Mode == kBlendHardLight || Mode == kBlendOverlay) {
        const __m256i upper = _mm256_sub_epi16(
            _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(full, D), S), 7),
                             _mm256_add_epi16(D, D)),
            full);
        if constexpr (Mode == kBlendHardLight) {
            const __m256i lower = _mm256_srli_epi16(_mm256_mullo_epi16(S, D), 7);
            return Select256(_mm256_cmpgt_epi16(S, _mm256_set1_epi16(127)), upper, lower);
        } else {
            const __m256i sd = _mm256_mullo_epi16(S, D);
            const __m256i lower = Div255x16(_mm256_add_epi16(sd, sd));
            return Select256(_mm256_cmpgt_epi16(D, _mm256_set1_epi16(127)), upper, lower);
        }
    } else {
        return S;
    }
}

template <int Mode>
inline __m256i BlendHalfOpaque16(__m256i D, __m256i S, __m256i a)
{
    if constexpr (Mode == kBlendDifference) {
        const __m256i sa = Div255x16(_mm256_mullo_epi16(S, a));
        return _mm256_or_si256(_mm256_subs_epu16(D, sa), _mm256_subs_epu16(sa, D));
    } else if constexpr (Mode == kBlendExclusion) {
        const __m256i sa = Div255x16(_mm256_mullo_epi16(S, a));
        return _mm256_sub_epi16(_mm256_add_epi16(D, sa), _mm256_srli_epi16(_mm256_mullo_epi16(sa, D), 7));
    } else {
        const __m256i X = BlendValue16<Mode>(S, D);
        return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), D),
                                          _mm256_mullo_epi16(a, X)));
    }
}

// True when all eight destination alphas are 255.
inline bool EightOpaque(const uint8_t* d)
{
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i ones = _mm256_cmpeq_epi32(dv, dv);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(dv, _mm256_srli_epi32(ones, 8)), ones)) == -1;
}

// Effective alpha of eight source pixels sv, one per 32-bit lane: opacity *
// A / 255 (* mask / 255); x / 255 is (x * 0x8081) >> 23 for x below 2^16.
template <bool HasMask>
inline __m256i EffectiveAlphaEight(__m256i sv, const uint8_t* m, int opacity)
{
    const __m256i div255 = _mm256_set1_epi16(static_cast<short>(0x8081));
    __m256i a32 = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi32(sv, 24), _mm256_set1_epi32(opacity)), div255), 7);
    if constexpr (HasMask) {
        const __m256i m32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
        a32 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(a32, m32), div255), 7);
    }
    return a32;
}

// Blends eight source pixels sv (effective alphas a32) into eight
// destination pixels whose alpha is 255 (or protected); pixels of effective
// alpha 0 keep their bytes.
template <int Mode>
[[gnu::always_inline]] inline void BlendEightOpaqueLoaded(uint8_t* d, __m256i sv, __m256i a32)
{
    if constexpr (Mode == kBlendNormal) {
        // A fully covering group is a copy of the colour bytes.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255))) == -1) {
            const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(sv, dv, alphaBytes));
            return;
        }
    }
    if constexpr (kAvx2ByteLanes<Mode>) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i a16 = _mm256_packs_epi32(a32, a32);
        const __m256i pairs = _mm256_unpacklo_epi16(a16, a16);
        const __m256i aLo = _mm256_unpacklo_epi32(pairs, pairs);
        const __m256i aHi = _mm256_unpackhi_epi32(pairs, pairs);
        const __m256i lo =
            BlendHalfOpaque16<Mode>(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), aLo);
        const __m256i hi =
            BlendHalfOpaque16<Mode>(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), aHi);
        const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dv, alphaBytes));
    } else {
        using lanes8::VI;
        // A fully covering group (the inside of most layers) has nothing to weigh.
        const bool full = _mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255))) == -1;
        if constexpr (kHasSse2Colour<Mode>) {
            if (full)
                lanes8::BlendColourOpaque<Mode, true>(d, reinterpret_cast<VI>(sv), reinterpret_cast<VI>(a32));
            else
                lanes8::BlendColourOpaque<Mode>(d, reinterpret_cast<VI>(sv), reinterpret_cast<VI>(a32));
        } else if (full) {
            lanes8::BlendDivideOpaque<Mode, true>(d, reinterpret_cast<VI>(sv), reinterpret_cast<VI>(a32));
        } else {
            lanes8::BlendDivideOpaque<Mode>(d, reinterpret_cast<VI>(sv), reinterpret_cast<VI>(a32));
        }
    }
}

// The same for eight source pixels s (and mask bytes m, when HasMask).
template <int Mode, bool HasMask>
[[gnu::always_inline]] inline void BlendEightOpaque(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i a32 = EffectiveAlphaEight<HasMask>(sv, m, opacity);
    // Pixels with effective alpha 0 are left alone.
    if (!_mm256_testz_si256(a32, a32))
        BlendEightOpaqueLoaded<Mode>(d, sv, a32);
}

// Sixteen-bit lanes over destinations of any alpha. Eight pixels are held
// as two halves of sixteen channel values (B, G, R, A of pixels 0, 1, 4, 5
// and of 2, 3, 6, 7, the byte unpacking order); per-pixel values are spread
// over the four slots of their pixel.
struct Halves {
    __m256i lo, hi;
};

// Per-pixel values 0..65535, one per 32-bit lane, spread over both halves.
inline Halves SpreadPixels(__m256i v32)
{
    const __m256i v16 = _mm256_packus_epi32(v32, v32);
    const __m256i pairs = _mm256_unpacklo_epi16(v16, v16);
    return Halves{_mm256_unpacklo_epi32(pairs, pairs), _mm256_unpackhi_epi32(pairs, pairs)};
}

// The alpha slot of each pixel of a half, copied to its other three slots.
inline __m256i SpreadAlpha16(__m256i half)
{
    const __m256i pick = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                          7, 14, 15, 14, 15, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(half, pick);
}

// The 16-bit half Word (0 low, 1 high) of eight 32-bit lanes, spread over
// the four channel slots of its pixel in both halves (see Halves).
template <int Word>
[[gnu::always_inline]] inline Halves SpreadWord(__m256i v32)
{
    constexpr char b = 2 * Word;
    const __m256i lo = _mm256_setr_epi8(b, b + 1, b, b + 1, b, b + 1, b, b + 1, b + 4, b + 5, b + 4, b + 5, b + 4,
                                        b + 5, b + 4, b + 5, b, b + 1, b, b + 1, b, b + 1, b, b + 1, b + 4, b + 5,
                                        b + 4, b + 5, b + 4, b + 5, b + 4, b + 5);
    const __m256i hi = _mm256_add_epi8(lo, _mm256_set1_epi8(8));
    return Halves{_mm256_shuffle_epi8(v32, lo), _mm256_shuffle_epi8(v32, hi)};
}

// The per-pixel multiplier K for NormaliseByAlpha: floor(16711935 / A2)
// (16711935 = 255 * 65537), through a float division whose truncation is
// exact (16711935 + A2 < 2^24). Lanes with A2 = 0 get a harmless value when
// MayBeZero.
template <bool MayBeZero = true>
[[gnu::always_inline]] inline __m256i NormaliseMultipliers(__m256i A2)
{
    const __m256i d = MayBeZero ? _mm256_max_epi32(A2, _mm256_set1_epi32(1)) : A2;
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(16711935.0f), _mm256_cvtepi32_ps(d)));
}

// trunc(255 c / A2) for c in 0..255, as floor(c K / 65536) from the halves
// of K: K is at least 255 * 65536 / A2 and exceeds it by e <= 255 / A2,
// which adds c e / 65536 < 1 / A2 to a quotient whose fraction is at most
// 1 - 1 / A2.
[[gnu::always_inline]] inline __m256i NormaliseByAlpha(__m256i c, __m256i kHigh, __m256i kLow)
{
    return _mm256_add_epi16(_mm256_mullo_epi16(c, kHigh), _mm256_mulhi_epu16(c, kLow));
}

// The new channel values (before normalising) of one half for a
// destination of alpha t, for the modes in kAvx2AnyByteLanes. (The coverage
// rule of the other modes needs products past 16 bits; float lanes do it
// with fewer steps.)
template <int Mode>
inline __m256i AnyAlphaHalf16(__m256i D, __m256i S, __m256i a, __m256i t)
{
    static_assert(Mode == kBlendDifference || Mode == kBlendExclusion, "no 16-bit rule for this mode");
    const __m256i dd = Div255x16(_mm256_mullo_epi16(t, D));
    const __m256i ss = Div255x16(_mm256_mullo_epi16(S, a));
    if constexpr (Mode == kBlendDifference)
        return _mm256_or_si256(_mm256_subs_epu16(dd, ss), _mm256_subs_epu16(ss, dd));
    else
        return _mm256_sub_epi16(_mm256_add_epi16(dd, ss), _mm256_srli_epi16(_mm256_mullo_epi16(ss, dd), 7));
}

// Eight source pixels sv (effective alphas a32) into eight destination
// pixels of any alpha, for the modes in kAvx2AnyByteLanes: each
// channel value c is normalised to trunc(255 c / A2) by the new alpha A2.
template <int Mode>
inline void BlendEightAny16(uint8_t* d, __m256i sv, __m256i a32)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full32 = _mm256_set1_epi32(255);
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i t32 = _mm256_srli_epi32(dv, 24);
    // The new alpha adds a (255 - t) / 255, rounded.
    const __m256i grown =
        _mm256_add_epi32(_mm256_mullo_epi16(a32, _mm256_sub_epi32(full32, t32)), _mm256_set1_epi32(127));
    const __m256i div255 = _mm256_set1_epi16(static_cast<short>(0x8081));
    const __m256i A2 = _mm256_add_epi32(t32, _mm256_srli_epi16(_mm256_mulhi_epu16(grown, div255), 7));
    const __m256i K = NormaliseMultipliers(A2);
    const Halves a = SpreadPixels(a32), kLow = SpreadWord<0>(K), kHigh = SpreadWord<1>(K);
    auto half = [&](__m256i D, __m256i S, __m256i aH, __m256i kLowH, __m256i kHighH) {
        // c stays within 0..255 in both modes.
        const __m256i c = AnyAlphaHalf16<Mode>(D, S, aH, SpreadAlpha16(D));
        return NormaliseByAlpha(c, kHighH, kLowH);
    };
    const __m256i lo =
        half(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), a.lo, kLow.lo, kHigh.lo);
    const __m256i hi =
        half(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), a.hi, kLow.hi, kHigh.hi);
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), _mm256_slli_epi32(A2, 24), alphaBytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(a32, zero)));
}

// The modes for which a clear destination pixel (alpha 0) takes
// trunc(S a / 255) per channel, normalised by the new alpha, a itself,
// whatever they would mix in: the coverage rule with t = 0, and Difference
// and Exclusion with nothing below. Hue and Saturation leave a grey
// destination pixel alone.
template <int Mode>
constexpr bool kAvx2OntoClear = Mode == kBlendMultiply || Mode == kBlendScreen || Mode == kBlendLighten
                             || Mode == kBlendDarken || Mode == kBlendHardLight || Mode == kBlendOverlay
                             || Mode == kBlendDifference || Mode == kBlendExclusion || Mode == kBlendHue
                             || Mode == kBlendSaturation;

// Eight source pixels sv (effective alphas a32) onto eight clear
// destination pixels dv at d, for the modes in kAvx2OntoClear.
template <int Mode>
inline void BlendEightOntoClear(uint8_t* d, __m256i dv, __m256i sv, __m256i a32)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i K = NormaliseMultipliers(a32);
    const Halves a = SpreadPixels(a32), kLow = SpreadWord<0>(K), kHigh = SpreadWord<1>(K);
    auto half = [&](__m256i S, __m256i aH, __m256i kLowH, __m256i kHighH) {
        return NormaliseByAlpha(Div255x16(_mm256_mullo_epi16(S, aH)), kHighH, kLowH);
    };
    const __m256i lo = half(_mm256_unpacklo_epi8(sv, zero), a.lo, kLow.lo, kHigh.lo);
    const __m256i hi = half(_mm256_unpackhi_epi8(sv, zero), a.hi, kLow.hi, kHigh.hi);
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), _mm256_slli_epi32(a32, 24), alphaBytes);
    __m256i keep = _mm256_cmpeq_epi32(a32, zero);
    if constexpr (Mode == kBlendHue || Mode == kBlendSaturation) {
        // Grey: blue and green equal green and red.
        const __m256i low = _mm256_set1_epi32(0xFFFF);
        keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(_mm256_and_si256(dv, low),
                                                        _mm256_and_si256(_mm256_srli_epi32(dv, 8), low)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(out, dv, keep));
}

// Soft Light onto eight clear destination pixels: with nothing below, a
// channel comes out 255 where its source value is 1..127, or 255 over a
// nonzero destination value, and 0 elsewhere (any nonzero value normalises
// past 255); the alpha becomes the effective alpha.
inline void SoftLightEightOntoClear(uint8_t* d, __m256i dv, __m256i sv, __m256i a32)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_cmpgt_epi8(sv, zero);  // 1..127 as signed bytes
    const __m256i top = _mm256_andnot_si256(_mm256_cmpeq_epi8(dv, zero),
                                            _mm256_cmpeq_epi8(sv, _mm256_set1_epi8(static_cast<char>(0xFF))));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i out = _mm256_blendv_epi8(_mm256_or_si256(low, top), _mm256_slli_epi32(a32, 24), alphaBytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(a32, zero)));
}

// BlendEightAny for source pixels sv of effective alphas a32 (some
// nonzero) over destination pixels dv, loaded from d.
template <int Mode>
inline void BlendEightAnyLoaded(uint8_t* d, __m256i dv, __m256i sv, __m256i a32)
{
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if constexpr (Mode == kBlendColor || Mode == kBlendLightness) {
        if (_mm256_testz_si256(dv, alphaBytes)) {
            // These modes lay the colour on clear pixels at its own effective alpha.
            const __m256i laid = _mm256_blendv_epi8(sv, _mm256_slli_epi32(a32, 24), alphaBytes);
            const __m256i none = _mm256_cmpeq_epi32(a32, _mm256_setzero_si256());
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(laid, dv, none));
            return;
        }
    }
    if constexpr (kAvx2OntoClear<Mode> || Mode == kBlendSoftLight) {
        if (_mm256_testz_si256(dv, alphaBytes)) {
            if constexpr (Mode == kBlendSoftLight)
                SoftLightEightOntoClear(d, dv, sv, a32);
            else
                BlendEightOntoClear<Mode>(d, dv, sv, a32);
            return;
        }
    }
    if constexpr (kAvx2AnyByteLanes<Mode>)
        BlendEightAny16<Mode>(d, sv, a32);
    else if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255))) == -1)
        // A fully covering group (the inside of most layers) leaves the
        // pixels opaque, with nothing to weigh or normalise by.
        lanes8::BlendAny<Mode, true>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
    else
        lanes8::BlendAny<Mode>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
}

// Blends eight source pixels into eight destination pixels of any alpha,
// for the modes with kHasAvx2AnySpan.
template <int Mode, bool HasMask>
inline void BlendEightAny(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i a32 = EffectiveAlphaEight<HasMask>(sv, m, opacity);
    if (_mm256_testz_si256(a32, a32))
        return;
    BlendEightAnyLoaded<Mode>(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)), sv, a32);
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kHasAvx2Span = false;
template <int Mode>
constexpr bool kHasAvx2AnySpan = false;
}
#endif
