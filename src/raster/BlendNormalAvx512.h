// AVX-512 form of Normal over translucent destinations, thirty-two pixels
// at a time as 512-bit planes, giving the bytes of BlendOne<kBlendNormal>,
// for layers laid without a mask at full opacity (the source alpha is the
// effective one). Internal to the raster engine; callers check
// CpuHasAvx512() first.
#pragma once

#include "raster/BlendColourAvx512.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512bw")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace blendkernels {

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
    using namespace colour32;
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
        const V a = S.a, t = D.a;
        const V h = Sub(Words(255), a);
        const V A2 = Add(t, Div255x16(MulLo(a, Sub(Words(255), t))));
        V kLow, kHigh;
        PlaneMultipliers(Max(A2, Words(1)), kLow, kHigh);
        auto channel = [&](V Dc, V Sc) __attribute__((always_inline)) {
            const V kept = Div255x16(MulLo(Dc, t));
            // S a + kept (255 - a) is at most 255 * 255, and c never exceeds A2.
            const V c = Div255x16(Add(MulLo(Sc, a), MulLo(kept, h)));
            return NormaliseByAlpha(c, kHigh, kLow);
        };
        V out0, out1;
        FromPlanes(P{channel(D.b, S.b), channel(D.g, S.g), channel(D.r, S.r), A2}, out0, out1);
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
