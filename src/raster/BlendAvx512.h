// AVX-512 forms of Hue, Saturation, Color and Lightness, two blocks of
// sixteen pixels side by side in each 512-bit plane, worked through the
// plane arithmetic of BlendPlanes.inc with lane masks held in mask
// registers; and of Normal laid without a mask at full opacity over
// translucent destinations, thirty-two pixels at a time. Each gives the
// bytes of BlendOne. Internal to the raster engine; callers check
// CpuHasAvx512() first.
#pragma once

#include "raster/BlendColourAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512bw")
// GCC 12 takes the unused pass-through operand of some 512-bit intrinsics
// (inserts, broadcasts, unpacks) for an uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace blendkernels {

namespace planes32 {

// A plane of thirty-two 16-bit values: the planes of two blocks of sixteen
// (see Planes), the first block in the low 256 bits.
using V = __m512i;
using M = __mmask32;
using F = __m512;

struct Planes {
    V b, g, r, a;
};
using P = Planes;

[[gnu::always_inline]] inline V Zero()
{
    return _mm512_setzero_si512();
}
[[gnu::always_inline]] inline V Words(int v)
{
    return _mm512_set1_epi16(static_cast<short>(v));
}
[[gnu::always_inline]] inline V Factor(FactorIndex i)
{
    return _mm512_load_si512(kColourFactors[i]);
}
[[gnu::always_inline]] inline V Add(V a, V b)
{
    return _mm512_add_epi16(a, b);
}
[[gnu::always_inline]] inline V Sub(V a, V b)
{
    return _mm512_sub_epi16(a, b);
}
[[gnu::always_inline]] inline V MulLo(V a, V b)
{
    return _mm512_mullo_epi16(a, b);
}
[[gnu::always_inline]] inline V MulHiU(V a, V b)
{
    return _mm512_mulhi_epu16(a, b);
}
[[gnu::always_inline]] inline V Max(V a, V b)
{
    return _mm512_max_epi16(a, b);
}
[[gnu::always_inline]] inline V Min(V a, V b)
{
    return _mm512_min_epi16(a, b);
}
[[gnu::always_inline]] inline V Abs(V a)
{
    return _mm512_abs_epi16(a);
}
template <int N>
[[gnu::always_inline]] inline V Shr(V a)
{
    return _mm512_srli_epi16(a, N);
}
template <int N>
[[gnu::always_inline]] inline V Shl(V a)
{
    return _mm512_slli_epi16(a, N);
}
[[gnu::always_inline]] inline V Or(V a, V b)
{
    return _mm512_or_si512(a, b);
}
[[gnu::always_inline]] inline V Xor(V a, V b)
{
    return _mm512_xor_si512(a, b);
}
// x negated where diff is negative and 0 where it is 0 (no sign
// instruction at this width).
[[gnu::always_inline]] inline V Signed(V x, V diff)
{
    const V negated = _mm512_mask_sub_epi16(x, _mm512_movepi16_mask(diff), Zero(), x);
    return _mm512_maskz_mov_epi16(_mm512_test_epi16_mask(diff, diff), negated);
}
[[gnu::always_inline]] inline M Eq(V a, V b)
{
    return _mm512_cmpeq_epi16_mask(a, b);
}
[[gnu::always_inline]] inline M Gt(V a, V b)
{
    return _mm512_cmpgt_epi16_mask(a, b);
}
[[gnu::always_inline]] inline M MaskOr(M a, M b)
{
    return _kor_mask32(a, b);
}
[[gnu::always_inline]] inline M NeitherOf(M a, M b)
{
    return _knot_mask32(_kor_mask32(a, b));
}
[[gnu::always_inline]] inline V Pick(M m, V x)
{
    return _mm512_maskz_mov_epi16(m, x);
}
[[gnu::always_inline]] inline V Drop(M m, V x)
{
    return _mm512_maskz_mov_epi16(_knot_mask32(m), x);
}
[[gnu::always_inline]] inline V Select(M m, V yes, V no)
{
    return _mm512_mask_blend_epi16(m, no, yes);
}
[[gnu::always_inline]] inline V UnpackLo16(V a, V b)
{
    return _mm512_unpacklo_epi16(a, b);
}
[[gnu::always_inline]] inline V UnpackHi16(V a, V b)
{
    return _mm512_unpackhi_epi16(a, b);
}
[[gnu::always_inline]] inline V PackS32(V a, V b)
{
    return _mm512_packs_epi32(a, b);
}
[[gnu::always_inline]] inline V PackUS32(V a, V b)
{
    return _mm512_packus_epi32(a, b);
}
[[gnu::always_inline]] inline F ToFloat(V a)
{
    return _mm512_cvtepi32_ps(a);
}
[[gnu::always_inline]] inline V Trunc(F a)
{
    return _mm512_cvttps_epi32(a);
}
[[gnu::always_inline]] inline F Div(F a, F b)
{
    return _mm512_div_ps(a, b);
}
[[gnu::always_inline]] inline F Mul(F a, F b)
{
    return _mm512_mul_ps(a, b);
}
[[gnu::always_inline]] inline F SplatF(float v)
{
    return _mm512_set1_ps(v);
}
[[gnu::always_inline]] inline V Div255x16(V x)
{
    return _mm512_srli_epi16(_mm512_mulhi_epu16(x, Words(0x8081)), 7);
}
[[gnu::always_inline]] inline V NormaliseByAlpha(V c, V kHigh, V kLow)
{
    return _mm512_add_epi16(_mm512_mullo_epi16(c, kHigh), _mm512_mulhi_epu16(c, kLow));
}
// As NormaliseMultipliers<false>, sixteen lanes.
[[gnu::always_inline]] inline V NormaliseMultipliers(V A2)
{
    return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_set1_ps(16711935.0f), _mm512_cvtepi32_ps(A2)));
}
// As the sixteen-pixel PlaneMultipliers, within each 256 bits.
[[gnu::always_inline]] inline void PlaneMultipliers(V A2, V& kLow, V& kHigh)
{
    const V K0 = NormaliseMultipliers(_mm512_unpacklo_epi16(A2, Zero()));
    const V K1 = NormaliseMultipliers(_mm512_unpackhi_epi16(A2, Zero()));
    const V words =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15));
    const V w0 = _mm512_shuffle_epi8(K0, words), w1 = _mm512_shuffle_epi8(K1, words);
    kLow = _mm512_unpacklo_epi64(w0, w1);
    kHigh = _mm512_unpackhi_epi64(w0, w1);
}
// As the sixteen-pixel ToPlanes and FromPlanes, within each 256 bits: the
// groups v0 and v1 hold the first groups of eight of both blocks and the
// second ones.
[[gnu::always_inline]] inline Planes ToPlanes(V v0, V v1)
{
    const V order = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    const V x0 = _mm512_shuffle_epi8(v0, order), x1 = _mm512_shuffle_epi8(v1, order);
    const V bg = _mm512_unpacklo_epi32(x0, x1), ra = _mm512_unpackhi_epi32(x0, x1);
    return Planes{_mm512_unpacklo_epi8(bg, Zero()), _mm512_unpackhi_epi8(bg, Zero()),
                  _mm512_unpacklo_epi8(ra, Zero()), _mm512_unpackhi_epi8(ra, Zero())};
}
[[gnu::always_inline]] inline void FromPlanes(const Planes& p, V& v0, V& v1)
{
    const V bg = _mm512_or_si512(p.b, _mm512_slli_epi16(p.g, 8));
    const V ra = _mm512_or_si512(p.r, _mm512_slli_epi16(p.a, 8));
    v0 = _mm512_unpacklo_epi16(bg, ra);
    v1 = _mm512_unpackhi_epi16(bg, ra);
}
[[gnu::always_inline]] inline bool AllFull(V a0, V a1)
{
    return _mm512_cmpneq_epi32_mask(_mm512_and_si512(a0, a1), _mm512_set1_epi32(255)) == 0;
}
[[gnu::always_inline]] inline V OverClearPixels(V dv, V sv, V a32, V out)
{
    const V alphaBytes = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const V laid = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(a32, Zero()),
                                           _mm512_or_si512(_mm512_andnot_si512(alphaBytes, sv), _mm512_slli_epi32(a32, 24)),
                                           dv);
    return _mm512_mask_blend_epi32(_mm512_testn_epi32_mask(dv, alphaBytes), out, laid);
}
[[gnu::always_inline]] inline void Keeping(M keep, V dv0, V dv1, V& out0, V& out1)
{
    // The plane mask widened to the pixels of each group.
    const V lanes = _mm512_movm_epi16(keep);
    const V lo = _mm512_unpacklo_epi16(lanes, lanes), hi = _mm512_unpackhi_epi16(lanes, lanes);
    out0 = _mm512_mask_blend_epi32(_mm512_test_epi32_mask(lo, lo), out0, dv0);
    out1 = _mm512_mask_blend_epi32(_mm512_test_epi32_mask(hi, hi), out1, dv1);
}

#include "raster/BlendPlanes.inc"

}  // namespace planes32

// Two blocks of sixteen pixels at d0 and d1 (32 bytes per group of eight)
// as the two 256-bit halves of 512-bit groups.
[[gnu::always_inline]] inline __m512i PairOfGroups(const uint8_t* d0, const uint8_t* d1)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d0))),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d1)), 1);
}

// The destination groups at offset of blocks 2p and 2p + 1 of a list, side
// by side.
[[gnu::always_inline]] inline __m512i PairBelow(const ColourRunPending& list, int p, int offset)
{
    return PairOfGroups(list.at[2 * p] + offset, list.at[2 * p + 1] + offset);
}

// The groups v kept for blocks 2p and 2p + 1 of a list, side by side.
[[gnu::always_inline]] inline __m512i KeptPair(const __m256i* v, int p)
{
    return _mm512_load_si512(v + 2 * p);
}

// Stores the pixels of two blocks, the halves of out0 and out1, at d0 and d1.
[[gnu::always_inline]] inline void StorePair(uint8_t* d0, uint8_t* d1, __m512i out0, __m512i out1)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d0), _mm512_castsi512_si256(out0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d0 + 32), _mm512_castsi512_si256(out1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d1), _mm512_extracti64x4_epi64(out0, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d1 + 32), _mm512_extracti64x4_epi64(out1, 1));
}

// BlendColourRun with the blocks taken two at a time through the 512-bit
// planes, those over opaque pixels and those over translucent ones apart (a
// block left over of either takes the sixteen-pixel form).
template <int Mode, bool Keep, bool HasMask>
void BlendColourRunWide(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity, int blocks)
{
    ColourRunPending pending, opaque;
    SortColourRun<Mode, Keep, HasMask>(pending, &opaque, d, s, m, opacity, blocks);
    for (int p = 0; p < opaque.count / 2; ++p) {
        const __m512i dv0 = PairBelow(opaque, p, 0), dv1 = PairBelow(opaque, p, 32);
        const __m512i sv0 = KeptPair(opaque.source0, p), sv1 = KeptPair(opaque.source1, p);
        __m512i out0, out1;
        planes32::ColourOverOpaque<Mode>(planes32::ToPlanes(dv0, dv1), planes32::ToPlanes(sv0, sv1), dv0, dv1,
                                         KeptPair(opaque.alpha0, p), KeptPair(opaque.alpha1, p), out0, out1);
        StorePair(opaque.at[2 * p], opaque.at[2 * p + 1], out0, out1);
    }
    if (opaque.count % 2 != 0) {
        const int k = opaque.count - 1;
        uint8_t* dk = opaque.at[k];
        ColourSixteenOpaque<Mode>(dk, opaque.source0[k], opaque.source1[k],
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dk)),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dk + 32)), opaque.alpha0[k],
                                  opaque.alpha1[k]);
    }
    // Over translucent pixels the colours of the whole run come first and
    // their covers after, as in BlendColourRun.
    const int pairs = pending.count / 2;
    struct Values {
        __m512i r, g, b;
        __mmask32 keep;
    } values[kColourRunBlocks / 2];
    for (int p = 0; p < pairs; ++p) {
        const planes32::Planes D = planes32::ToPlanes(PairBelow(pending, p, 0), PairBelow(pending, p, 32));
        const planes32::Planes S = planes32::ToPlanes(KeptPair(pending.source0, p), KeptPair(pending.source1, p));
        Values& x = values[p];
        x.keep = 0;
        planes32::ColourValue<Mode>(D, S, x.keep, x.r, x.g, x.b);
    }
    ColourValues last;
    if (pending.count % 2 != 0)
        ColourSixteenValue<Mode>(last, pending, pending.count - 1);
    for (int p = 0; p < pairs; ++p) {
        const __m512i dv0 = PairBelow(pending, p, 0), dv1 = PairBelow(pending, p, 32);
        const __m512i sv0 = KeptPair(pending.source0, p), sv1 = KeptPair(pending.source1, p);
        const Values& x = values[p];
        __m512i out0, out1;
        planes32::Lay<Mode>(planes32::ToPlanes(dv0, dv1), planes32::ToPlanes(sv0, sv1), x.r, x.g, x.b, x.keep, sv0,
                            sv1, dv0, dv1, KeptPair(pending.alpha0, p), KeptPair(pending.alpha1, p), out0, out1);
        StorePair(pending.at[2 * p], pending.at[2 * p + 1], out0, out1);
    }
    if (pending.count % 2 != 0)
        ColourSixteenCover<Mode>(last, pending, pending.count - 1);
}

// Two groups of eight as one 512-bit group, and back.
[[gnu::always_inline]] inline __m512i Joined(__m256i lo, __m256i hi)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}
[[gnu::always_inline]] inline void StoreJoined(uint8_t* p, __m512i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_castsi512_si256(v));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm512_extracti64x4_epi64(v, 1));
}

// Normal without a mask at full opacity over the whole groups of
// thirty-two of a run of n destination pixels d from source pixels s;
// returns how many pixels it blended. Layers' rows are seldom aligned to 64
// bytes, and a 512-bit access across two cache lines costs more than two
// 256-bit ones, so the pixels are read and written in groups of eight.
inline int BlendNormalRunWide(uint8_t* d, const uint8_t* s, int n)
{
    using namespace planes32;
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 32 <= n; i += 32, d += 128, s += 128) {
        _mm_prefetch(reinterpret_cast<const char*>(s + 2048), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(s + 2048 + 64), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(d + 2048), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(d + 2048 + 64), _MM_HINT_T0);
        __m256i sv[4], dv[4];
        for (int k = 0; k < 4; ++k)
            sv[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * k));
        const __m256i some = _mm256_or_si256(_mm256_or_si256(sv[0], sv[1]), _mm256_or_si256(sv[2], sv[3]));
        if (_mm256_testz_si256(some, alphaBytes))
            continue;
        if (_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(sv[0], sv[1]), _mm256_and_si256(sv[2], sv[3])),
                               alphaBytes)) {
            // Full cover replaces colour and alpha whatever lies below.
            for (int k = 0; k < 4; ++k)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * k), sv[k]);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            dv[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32 * k));
        // Over destinations all opaque or all clear each group of eight
        // has a shorter form.
        auto byGroup = [&](auto over) __attribute__((always_inline)) {
            for (int k = 0; k < 4; ++k)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * k),
                                    over(dv[k], sv[k], _mm256_srli_epi32(sv[k], 24)));
        };
        const __m256i below = _mm256_or_si256(_mm256_or_si256(dv[0], dv[1]), _mm256_or_si256(dv[2], dv[3]));
        if (_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(dv[0], dv[1]), _mm256_and_si256(dv[2], dv[3])),
                               alphaBytes)) {
            byGroup([&](__m256i dvk, __m256i svk, __m256i a32)
                        __attribute__((always_inline)) { return NormalOverOpaque(dvk, svk, a32); });
            continue;
        }
        if (_mm256_testz_si256(below, alphaBytes)) {
            byGroup([&](__m256i dvk, __m256i svk, __m256i a32)
                        __attribute__((always_inline)) { return NormalOverClear(dvk, svk, a32); });
            continue;
        }
        const __m512i sv0 = Joined(sv[0], sv[1]), sv1 = Joined(sv[2], sv[3]);
        const __m512i dv0 = Joined(dv[0], dv[1]), dv1 = Joined(dv[2], dv[3]);
        const __m512i alpha512 = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
        const __mmask16 none0 = _mm512_testn_epi32_mask(sv0, alpha512), none1 = _mm512_testn_epi32_mask(sv1, alpha512);
        const __mmask16 clear0 = _mm512_testn_epi32_mask(dv0, alpha512);
        const __mmask16 clear1 = _mm512_testn_epi32_mask(dv1, alpha512);
        const P D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
        V out0, out1;
        FromPlanes(NormalOver(D, S, S.a), out0, out1);
        // Clear pixels take the source pixel; pixels the source does not
        // cover stay as they are.
        StoreJoined(d, _mm512_mask_blend_epi32(none0, _mm512_mask_blend_epi32(clear0, out0, sv0), dv0));
        StoreJoined(d + 64, _mm512_mask_blend_epi32(none1, _mm512_mask_blend_epi32(clear1, out1, sv1), dv1));
    }
    return i;
}

}  // namespace blendkernels

#pragma GCC diagnostic pop
#pragma GCC pop_options

#endif
