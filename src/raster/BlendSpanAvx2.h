// AVX2 form of the blend modes for eight pixels at a time over opaque (or
// protected) destinations, the same formulas as the four-pixel SSE2 form
// (the byte-lane operations work within each 128-bit half, pixels 0-3 and
// 4-7, exactly as the SSE2 form does on one group of four). Functions here are compiled for AVX2 whatever the build's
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

// Blends eight source pixels s (and mask bytes m, when HasMask) into eight
// destination pixels whose alpha is 255 (or protected).
template <int Mode, bool HasMask>
inline void BlendEightOpaque(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i a32 = EffectiveAlphaEight<HasMask>(sv, m, opacity);
    // Pixels with effective alpha 0 are left alone.
    if (_mm256_testz_si256(a32, a32))
        return;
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
    } else if constexpr (kHasSse2Colour<Mode>)
        lanes8::BlendColourOpaque<Mode>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
    else
        lanes8::BlendDivideOpaque<Mode>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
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
    if constexpr (Mode == kBlendNormal || Mode == kBlendColor || Mode == kBlendLightness) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        if (_mm256_testz_si256(dv, alphaBytes)) {
            // These modes lay the colour on clear pixels at its own effective alpha.
            const __m256i laid = _mm256_blendv_epi8(sv, _mm256_slli_epi32(a32, 24), alphaBytes);
            const __m256i none = _mm256_cmpeq_epi32(a32, _mm256_setzero_si256());
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(laid, dv, none));
            return;
        }
    }
    if constexpr (Mode == kBlendNormal)
        lanes8::BlendNormalAny(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
    else
        lanes8::BlendAny<Mode>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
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
