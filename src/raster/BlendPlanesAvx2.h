// The sixteen-pixel plane forms on AVX2: the operations the plane
// arithmetic of BlendPlanes.inc is written with, for planes of sixteen
// 16-bit values, and Normal over any destination sixteen pixels at a time.
// Internal to the raster engine; callers check CpuHasAvx2() first.
#pragma once

#include "raster/BlendNormalAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

// The constant factors 30, 59, 11 and 100, thirty-two of each, defined in
// BlendColourAvx2.cpp: out of the compiler's sight, the multiplies by them
// stay multiplies (cheaper here than the shifts and adds they would become)
// and take their factor straight from memory.
enum FactorIndex { kBy30, kBy59, kBy11, kBy100 };
extern const int16_t kColourFactors[4][32];

namespace planes16 {

// Sixteen pixels at a time: a plane of sixteen 16-bit values, masks as
// lanes of all ones or all zeros.
using V = __m256i;
using M = __m256i;
using F = __m256;
using P = Planes;

[[gnu::always_inline]] inline V Zero()
{
    return _mm256_setzero_si256();
}
[[gnu::always_inline]] inline V Words(int v)
{
    return _mm256_set1_epi16(static_cast<short>(v));
}
[[gnu::always_inline]] inline V Factor(FactorIndex i)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kColourFactors[i]));
}
[[gnu::always_inline]] inline V Add(V a, V b)
{
    return _mm256_add_epi16(a, b);
}
[[gnu::always_inline]] inline V Sub(V a, V b)
{
    return _mm256_sub_epi16(a, b);
}
[[gnu::always_inline]] inline V MulLo(V a, V b)
{
    return _mm256_mullo_epi16(a, b);
}
[[gnu::always_inline]] inline V MulHiU(V a, V b)
{
    return _mm256_mulhi_epu16(a, b);
}
[[gnu::always_inline]] inline V Max(V a, V b)
{
    return _mm256_max_epi16(a, b);
}
[[gnu::always_inline]] inline V Min(V a, V b)
{
    return _mm256_min_epi16(a, b);
}
[[gnu::always_inline]] inline V Abs(V a)
{
    return _mm256_abs_epi16(a);
}
template <int N>
[[gnu::always_inline]] inline V Shr(V a)
{
    return _mm256_srli_epi16(a, N);
}
template <int N>
[[gnu::always_inline]] inline V Shl(V a)
{
    return _mm256_slli_epi16(a, N);
}
[[gnu::always_inline]] inline V Or(V a, V b)
{
    return _mm256_or_si256(a, b);
}
[[gnu::always_inline]] inline V Xor(V a, V b)
{
    return _mm256_xor_si256(a, b);
}
// x negated where diff is negative and 0 where it is 0.
[[gnu::always_inline]] inline V Signed(V x, V diff)
{
    return _mm256_sign_epi16(x, diff);
}
[[gnu::always_inline]] inline M Eq(V a, V b)
{
    return _mm256_cmpeq_epi16(a, b);
}
[[gnu::always_inline]] inline M Gt(V a, V b)
{
    return _mm256_cmpgt_epi16(a, b);
}
[[gnu::always_inline]] inline M MaskOr(M a, M b)
{
    return _mm256_or_si256(a, b);
}
[[gnu::always_inline]] inline M NeitherOf(M a, M b)
{
    return _mm256_xor_si256(_mm256_or_si256(a, b), _mm256_cmpeq_epi16(a, a));
}
// x where the mask is set, 0 elsewhere; Drop the other way round.
[[gnu::always_inline]] inline V Pick(M m, V x)
{
    return _mm256_and_si256(m, x);
}
[[gnu::always_inline]] inline V Drop(M m, V x)
{
    return _mm256_andnot_si256(m, x);
}
[[gnu::always_inline]] inline V Select(M m, V yes, V no)
{
    return Select256(m, yes, no);
}
[[gnu::always_inline]] inline V UnpackLo16(V a, V b)
{
    return _mm256_unpacklo_epi16(a, b);
}
[[gnu::always_inline]] inline V UnpackHi16(V a, V b)
{
    return _mm256_unpackhi_epi16(a, b);
}
[[gnu::always_inline]] inline V PackS32(V a, V b)
{
    return _mm256_packs_epi32(a, b);
}
[[gnu::always_inline]] inline V PackUS32(V a, V b)
{
    return _mm256_packus_epi32(a, b);
}
[[gnu::always_inline]] inline F ToFloat(V a)
{
    return _mm256_cvtepi32_ps(a);
}
[[gnu::always_inline]] inline V Trunc(F a)
{
    return _mm256_cvttps_epi32(a);
}
[[gnu::always_inline]] inline F Div(F a, F b)
{
    return _mm256_div_ps(a, b);
}
[[gnu::always_inline]] inline F Mul(F a, F b)
{
    return _mm256_mul_ps(a, b);
}
[[gnu::always_inline]] inline F SplatF(float v)
{
    return _mm256_set1_ps(v);
}
// Whether every effective alpha of the two groups (one per 32-bit lane) is 255.
[[gnu::always_inline]] inline bool AllFull(V a0, V a1)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(a0, a1), _mm256_set1_epi32(255))) == -1;
}
// out, but the source colour at its effective alpha where dv is clear.
[[gnu::always_inline]] inline V OverClearPixels(V dv, V sv, V a32, V out)
{
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    return Select256(_mm256_cmpeq_epi32(_mm256_and_si256(dv, alphaBytes), Zero()), NormalOverClear(dv, sv, a32), out);
}
// The pixels out0, out1, but dv0, dv1 where the lane of the plane mask keep is set.
[[gnu::always_inline]] inline void Keeping(M keep, V dv0, V dv1, V& out0, V& out1)
{
    out0 = Select256(_mm256_unpacklo_epi16(keep, keep), dv0, out0);
    out1 = Select256(_mm256_unpackhi_epi16(keep, keep), dv1, out1);
}

#include "raster/BlendPlanes.inc"

// Stores the two groups of eight out0, out1 at d, except the pixels whose
// lane of the plane mask keep is set, which keep dv0, dv1.
[[gnu::always_inline]] inline void StoreKeeping(uint8_t* d, M keep, V dv0, V dv1, V out0, V out1)
{
    Keeping(keep, dv0, dv1, out0, out1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), out1);
}

}  // namespace planes16

// Normal for sixteen source pixels s (and mask bytes m, when HasMask) over
// sixteen destination pixels d of any alpha. The source alone decides the
// blocks left alone and those copied, before the destination is read;
// blocks over translucent pixels are done as planes. Plain: no mask and
// full opacity, so the source alpha is the effective one.
template <bool HasMask, bool Plain>
[[gnu::always_inline]] inline void BlendSixteenNormal(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m256i sv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i sv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i a0 = _mm256_setzero_si256(), a1 = a0, a = a0;
    if constexpr (Plain) {
        if (_mm256_testz_si256(_mm256_or_si256(sv0, sv1), alphaBytes))
            return;
        if (_mm256_testc_si256(_mm256_and_si256(sv0, sv1), alphaBytes)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), sv0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), sv1);
            return;
        }
    } else {
        a0 = EffectiveAlphaEight<HasMask>(sv0, m, opacity);
        a1 = EffectiveAlphaEight<HasMask>(sv1, HasMask ? m + 8 : m, opacity);
        a = _mm256_packus_epi32(a0, a1);
        if (_mm256_testz_si256(a, a))
            return;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(a, _mm256_set1_epi16(255))) == -1) {
            // Full cover replaces colour and alpha whatever lies below (an
            // effective alpha of 255 takes a source alpha of 255).
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), sv0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), sv1);
            return;
        }
    }
    const __m256i dv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i dv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
    __m256i out0, out1;
    // Each group of eight through one of the per-group forms.
    auto byGroup = [&](auto over) __attribute__((always_inline)) {
        if constexpr (Plain) {
            a0 = _mm256_srli_epi32(sv0, 24);
            a1 = _mm256_srli_epi32(sv1, 24);
        }
        out0 = over(dv0, sv0, a0);
        out1 = over(dv1, sv1, a1);
    };
    if (_mm256_testc_si256(_mm256_and_si256(dv0, dv1), alphaBytes)) {
        byGroup([&](__m256i dv, __m256i sv, __m256i a32)
                    __attribute__((always_inline)) { return NormalOverOpaque(dv, sv, a32); });
    } else if (_mm256_testz_si256(_mm256_or_si256(dv0, dv1), alphaBytes)) {
        byGroup([&](__m256i dv, __m256i sv, __m256i a32)
                    __attribute__((always_inline)) { return NormalOverClear(dv, sv, a32); });
    } else {
        const Planes D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
        if constexpr (Plain)
            a = S.a;
        const __m256i zero = _mm256_setzero_si256();
        // The planes take any alphas 1..255; clear pixels below, or pixels
        // left alone, go through the per-group form.
        const __m256i special = _mm256_or_si256(_mm256_cmpeq_epi16(a, zero), _mm256_cmpeq_epi16(D.a, zero));
        if (!_mm256_testz_si256(special, special)) {
            byGroup([&](__m256i dv, __m256i sv, __m256i a32)
                        __attribute__((always_inline)) { return NormalOverTranslucent(dv, sv, a32); });
        } else {
            FromPlanes(planes16::NormalOver(D, S, a), out0, out1);
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), out1);
}

}  // namespace blendkernels

#pragma GCC pop_options

#endif
