// SSE2 form of Hue, Saturation, Color and Lightness for four pixels over
// opaque (or protected) destinations, one pixel per lane. Every value is an
// integer held exactly in a float lane (all magnitudes stay below 2^24), and
// every division is trunc(n / d) with n + d < 2^24, which float division
// gives exactly (see BlendSpanSse2.h). Internal to the raster engine.
#pragma once

#include <cstdint>

#include "raster/BlendModes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace blendkernels {

template <int Mode>
constexpr bool kHasSse2Colour = Mode == kBlendHue || Mode == kBlendSaturation || Mode == kBlendColor
                             || Mode == kBlendLightness;

struct Rgb4 {
    __m128 r, g, b;
};

inline __m128 TruncDiv(__m128 n, __m128 d)
{
    return _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(n, d)));
}

inline __m128 SelectPs(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

inline __m128 Max3(const Rgb4& c)
{
    return _mm_max_ps(c.r, _mm_max_ps(c.g, c.b));
}

inline __m128 Min3(const Rgb4& c)
{
    return _mm_min_ps(c.r, _mm_min_ps(c.g, c.b));
}

inline __m128 Weighted(const Rgb4& c)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(30), c.r), _mm_mul_ps(_mm_set1_ps(59), c.g)),
                      _mm_mul_ps(_mm_set1_ps(11), c.b));
}

// trunc(n / 100) and trunc(n / 255) for integers n held in float lanes:
// (n + 0.5) lies at least 0.5 / 100 (0.5 / 255) from the next integer
// quotient, far more than the float product can be off by for the values
// below 2^17 these are used on, so a multiply replaces the division.
inline __m128 TruncDiv100(__m128 n)
{
    return _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(n, _mm_set1_ps(0.5f)), _mm_set1_ps(0.01f))));
}

inline __m128 TruncDiv255(__m128 n)
{
    return _mm_cvtepi32_ps(
        _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(n, _mm_set1_ps(0.5f)), _mm_set1_ps(1.0f / 255.0f))));
}

inline __m128 Luminosity4(const Rgb4& c)
{
    return TruncDiv100(Weighted(c));
}

// The colour shifted down to 0 and stretched to chroma k: the largest
// channel becomes k, the smallest 0 and the middle one
// (middle - min) * k / range, so one division serves all three.
inline Rgb4 SetChroma4(const Rgb4& c, __m128 k)
{
    const __m128 mx = Max3(c);
    const __m128 mn = Min3(c);
    const __m128 range = _mm_sub_ps(mx, mn);
    const __m128 same = _mm_cmpeq_ps(range, k);
    const __m128 grey = _mm_cmpeq_ps(range, _mm_setzero_ps());
    const __m128 safe = SelectPs(grey, _mm_set1_ps(1), range);
    const __m128 mid = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(c.r, c.g), c.b), mx), mn);
    const __m128 midScaled = TruncDiv(_mm_mul_ps(_mm_sub_ps(mid, mn), k), safe);
    auto one = [&](__m128 v) {
        const __m128 scaled =
            SelectPs(_mm_cmpeq_ps(v, mx), k, SelectPs(_mm_cmpeq_ps(v, mn), _mm_setzero_ps(), midScaled));
        return SelectPs(same, v, _mm_andnot_ps(grey, scaled));
    };
    return Rgb4{one(c.r), one(c.g), one(c.b)};
}

// Lightening past the top pins the largest channel at 255 and moves the
// others by (M - c) * rest / w, w = 100 * M - f (the weighted distance of
// the channels from M, the largest contributing 0); darkening mirrors it.
// A lane goes one way or the other, so each channel needs one division.
inline Rgb4 SetLuminosity4(const Rgb4& c, __m128 level)
{
    const __m128 f = Weighted(c);
    const __m128 target = _mm_mul_ps(level, _mm_set1_ps(100));
    const __m128 hundred = _mm_set1_ps(100);
    const __m128 mx = Max3(c);
    const __m128 mn = Min3(c);
    const __m128 grey = _mm_cmpeq_ps(mx, mn);
    const __m128 up = _mm_cmpgt_ps(target, f);
    const __m128 down = _mm_cmplt_ps(target, f);
    const __m128 delta = SelectPs(up, _mm_sub_ps(target, f), _mm_sub_ps(f, target));
    const __m128 step = TruncDiv100(delta);
    // Lighten.
    const __m128 roomUp = _mm_sub_ps(_mm_set1_ps(25500), _mm_mul_ps(hundred, mx));
    const __m128 restUp = _mm_sub_ps(delta, roomUp);
    const __m128 wUp = _mm_sub_ps(_mm_mul_ps(hundred, mx), f);
    const __m128 safeUp = SelectPs(_mm_cmpgt_ps(wUp, _mm_setzero_ps()), wUp, _mm_set1_ps(1));
    const __m128 inRoomUp = _mm_cmplt_ps(delta, roomUp);
    const __m128 lift = _mm_sub_ps(_mm_set1_ps(255), mx);
    // Darken.
    const __m128 roomDown = _mm_mul_ps(hundred, mn);
    const __m128 restDown = _mm_sub_ps(delta, roomDown);
    const __m128 wDown = _mm_sub_ps(f, roomDown);
    const __m128 safeDown = SelectPs(_mm_cmpgt_ps(wDown, _mm_setzero_ps()), wDown, _mm_set1_ps(1));
    const __m128 inRoomDown = _mm_cmplt_ps(delta, roomDown);
    const __m128 divisor = SelectPs(up, safeUp, safeDown);
    auto one = [&](__m128 v) {
        const __m128 off = _mm_sub_ps(v, mn);
        const __m128 q = TruncDiv(SelectPs(up, _mm_mul_ps(_mm_sub_ps(mx, v), restUp), _mm_mul_ps(restDown, off)),
                                  divisor);
        const __m128 lighter = SelectPs(inRoomUp, _mm_add_ps(v, step), _mm_add_ps(_mm_add_ps(v, lift), q));
        const __m128 darker = SelectPs(inRoomDown, _mm_sub_ps(v, step), _mm_sub_ps(off, q));
        const __m128 moved = SelectPs(up, lighter, SelectPs(down, darker, v));
        return SelectPs(grey, level, moved);
    };
    return Rgb4{one(c.r), one(c.g), one(c.b)};
}

inline __m128 Channel(__m128i px, int shift)
{
    return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, shift), _mm_set1_epi32(0xFF)));
}

// Four source pixels sv into four destination pixels whose alpha is 255 (or
// protected); a: effective alphas, one per 32-bit lane. There the coverage
// rule is trunc((h * D + a * X) / 255), never negative, and normalising
// divides by 1.
template <int Mode>
inline void BlendColourFourOpaque(uint8_t* d, __m128i sv, __m128i a32)
{
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const Rgb4 D{Channel(dv, 16), Channel(dv, 8), Channel(dv, 0)};
    const Rgb4 S{Channel(sv, 16), Channel(sv, 8), Channel(sv, 0)};
    Rgb4 X;
    __m128i keep = _mm_cmpeq_epi32(a32, _mm_setzero_si128());
    if constexpr (Mode == kBlendHue || Mode == kBlendSaturation) {
        const __m128 dRange = _mm_sub_ps(Max3(D), Min3(D));
        // A grey destination has no hue or saturation to keep.
        keep = _mm_or_si128(keep, _mm_castps_si128(_mm_cmpeq_ps(dRange, _mm_setzero_ps())));
        if constexpr (Mode == kBlendHue)
            X = SetChroma4(S, dRange);
        else
            X = SetChroma4(D, _mm_sub_ps(Max3(S), Min3(S)));
        X = SetLuminosity4(X, Luminosity4(D));
    } else if constexpr (Mode == kBlendColor) {
        X = SetLuminosity4(S, Luminosity4(D));
    } else {
        X = SetLuminosity4(D, Luminosity4(S));
    }
    const __m128 a = _mm_cvtepi32_ps(a32);
    const __m128 h = _mm_sub_ps(_mm_set1_ps(255), a);
    auto mix = [&](__m128 dc, __m128 xc) {
        // Negative sums truncate to 0 either way.
        const __m128 n = _mm_max_ps(_mm_add_ps(_mm_mul_ps(h, dc), _mm_mul_ps(a, xc)), _mm_setzero_ps());
        return _mm_cvttps_epi32(_mm_min_ps(TruncDiv255(n), _mm_set1_ps(255)));
    };
    const __m128i out = _mm_or_si128(
        _mm_or_si128(mix(D.b, X.b), _mm_slli_epi32(mix(D.g, X.g), 8)),
        _mm_or_si128(_mm_slli_epi32(mix(D.r, X.r), 16), _mm_and_si128(dv, _mm_set1_epi32(static_cast<int>(0xFF000000u)))));
    const __m128i result = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), result);
}

}  // namespace blendkernels

#else
namespace blendkernels {
template <int Mode>
constexpr bool kHasSse2Colour = false;
}
#endif
