// AVX2 form of Dodge, Burn and Soft Light sixteen pixels at a time, giving
// the bytes of BlendOne. The channels are held as 16-bit planes (sixteen
// values per instruction where float lanes hold eight); each channel's
// numerator and divisor are formed there, and only the division itself
// goes through float lanes. One formula per mode serves destinations of
// any alpha, clear ones included; opaque (or protected) destinations skip
// the products by their alpha and the normalising. Internal to the raster
// engine; callers check CpuHasAvx2() first.
#pragma once

#include "raster/BlendColourAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

template <int Mode>
constexpr bool kDivideSixteen = Mode == kBlendDodge || Mode == kBlendBurn || Mode == kBlendSoftLight;

namespace divide16 {

using planes16::V;
using planes16::Words;

// trunc(n / d) for planes of integers n (0..65535, times the float factor
// scale) and d (0..65535), saturated at 32767; `least` raises each divisor
// to at least that much first (d must be at least 1 without it). Exact
// while n scale + d < 2^24.
[[gnu::always_inline]] inline V Quotient(V n, V d, float scale, float least = 0.0f)
{
    planes16::Wide nw = planes16::Widen(n), dw = planes16::Widen(d);
    if (least > 0.0f) {
        dw.lo = _mm256_max_ps(dw.lo, _mm256_set1_ps(least));
        dw.hi = _mm256_max_ps(dw.hi, _mm256_set1_ps(least));
    }
    if (scale != 1.0f) {
        nw.lo = _mm256_mul_ps(nw.lo, _mm256_set1_ps(scale));
        nw.hi = _mm256_mul_ps(nw.hi, _mm256_set1_ps(scale));
    }
    return planes16::Quotient(nw.lo, nw.hi, dw);
}

// One channel's division: numerator and divisor planes, and what its
// quotient needs afterwards (Soft Light's flip, and the lanes of S = 0).
struct Division {
    V n, den, flip, none;
};

// The division behind the value one channel takes before normalising. S, D
// channel planes, a the effective alphas, t the destination alphas
// (Opaque: 255, which t is not read for). FullAlpha: every a is 255.
template <int Mode, bool Opaque, bool FullAlpha>
[[gnu::always_inline]] inline Division Prepare(V S, V D, V a, V t)
{
    const V full = Words(255), zero = _mm256_setzero_si256();
    Division x{};
    if constexpr (Mode == kBlendDodge) {
        // 255 - S a / 255; only S = a = 255 leaves 0, where the rule is
        // 255 when t D > 255 and 0 otherwise: t D - 255 (not below 0) over a
        // tiny divisor gives just that. With t = 255 that is 255 (D - 1),
        // which a divisor of 1 serves as well.
        const V den = _mm256_xor_si256(FullAlpha ? S : Div255x16(_mm256_mullo_epi16(S, a)), full);
        const V none = _mm256_cmpeq_epi16(den, zero);
        if constexpr (Opaque) {
            x.den = _mm256_max_epi16(den, Words(1));
            x.n = _mm256_subs_epu16(D, _mm256_and_si256(none, Words(1)));
        } else {
            x.den = den;
            x.n = _mm256_subs_epu16(_mm256_mullo_epi16(D, t), _mm256_and_si256(none, full));
        }
    } else if constexpr (Mode == kBlendBurn) {
        // 255 - (255 - D) t 255 / (65025 - (255 - S) a), limited to 0..255.
        // The divisor is 0 only for S = 0, a = 255, where the rule gives 255
        // if (255 - D) t is 0 and 0 otherwise: a divisor of 1 does the same
        // with the factor 255, a tiny one without it. A full alpha makes the
        // divisor 255 S, which cancels that factor.
        const V dark = _mm256_xor_si256(D, full);
        x.n = Opaque ? dark : _mm256_mullo_epi16(dark, t);
        if constexpr (FullAlpha) {
            x.den = S;
        } else {
            const V den = _mm256_sub_epi16(Words(65025), _mm256_mullo_epi16(_mm256_xor_si256(S, full), a));
            x.den = _mm256_max_epu16(den, Words(1));
        }
    } else {
        static_assert(Mode == kBlendSoftLight, "not a dividing mode");
        // Below 128 the rule is 255 - (255 - D) t / (S + (255 - S) h / 255),
        // above min(255, D t / (255 - S a / 255)): with flip = 255 below
        // 128, x ^ flip is 255 - x there and x above, so one division
        // serves both. S = 0 gives 0; S = 255 gives 255 over any nonzero D,
        // whose numerator is made large enough for that.
        const V dark = _mm256_cmpgt_epi16(Words(128), S);
        x.flip = _mm256_and_si256(dark, full);
        const V keepSide = _mm256_xor_si256(x.flip, full);
        V den;
        if constexpr (FullAlpha) {
            // The part S a / 255 (or (255 - S) h / 255) is S above, 0 below.
            den = _mm256_xor_si256(S, keepSide);
        } else {
            const V part =
                Div255x16(_mm256_mullo_epi16(_mm256_xor_si256(S, x.flip), _mm256_xor_si256(a, x.flip)));
            den = _mm256_add_epi16(_mm256_and_si256(dark, S), _mm256_xor_si256(part, keepSide));
        }
        x.den = _mm256_max_epi16(den, Words(1));
        const V top = _mm256_cmpeq_epi16(S, full);
        // At S = 255 the factor 65535 wraps D to 65536 - D, at least 65281.
        x.n = _mm256_mullo_epi16(_mm256_xor_si256(D, x.flip), _mm256_or_si256(Opaque ? full : t, top));
        x.none = _mm256_cmpeq_epi16(S, zero);
    }
    return x;
}

template <int Mode, bool Opaque, bool FullAlpha>
[[gnu::always_inline]] inline V Divide(const Division& x)
{
    if constexpr (Mode == kBlendDodge)
        return Quotient(x.n, x.den, Opaque ? 255.0f : 1.0f, Opaque ? 0.0f : 1.0f / 1024);
    else if constexpr (Mode == kBlendBurn)
        return Quotient(x.n, x.den, (Opaque ? 255.0f : 1.0f) * (FullAlpha ? 1.0f : 255.0f),
                        FullAlpha ? 1.0f / 256 : 0.0f);
    else
        return Quotient(x.n, x.den, 1.0f);
}

// The channel value, 0..255, from the quotient q (Dodge's clamped there,
// which changes nothing once normalised and clamped).
template <int Mode>
[[gnu::always_inline]] inline V Finish(const Division& x, V q)
{
    const V full = Words(255);
    if constexpr (Mode == kBlendDodge)
        return _mm256_min_epu16(q, full);
    else if constexpr (Mode == kBlendBurn)
        return _mm256_subs_epu16(full, q);
    else
        return _mm256_andnot_si256(x.none, _mm256_xor_si256(_mm256_min_epu16(q, full), x.flip));
}

// The three channel values, each step done for all three before the next
// so that their independent divisions overlap.
template <int Mode, bool Opaque, bool FullAlpha>
[[gnu::always_inline]] inline void Channels(const Planes& S, const Planes& D, V a, V t, V& b, V& g, V& r)
{
    const Division xb = Prepare<Mode, Opaque, FullAlpha>(S.b, D.b, a, t);
    const Division xg = Prepare<Mode, Opaque, FullAlpha>(S.g, D.g, a, t);
    const Division xr = Prepare<Mode, Opaque, FullAlpha>(S.r, D.r, a, t);
    const V qb = Divide<Mode, Opaque, FullAlpha>(xb);
    const V qg = Divide<Mode, Opaque, FullAlpha>(xg);
    const V qr = Divide<Mode, Opaque, FullAlpha>(xr);
    b = Finish<Mode>(xb, qb);
    g = Finish<Mode>(xg, qg);
    r = Finish<Mode>(xr, qr);
}

// Sixteen pixels as planes S, D with effective alphas a (none 0) over
// destinations of alpha 255 (or protected): the new colour planes.
template <int Mode, bool FullAlpha>
[[gnu::always_inline]] inline void Opaque(const Planes& S, const Planes& D, V a, V& b, V& g, V& r)
{
    Channels<Mode, true, FullAlpha>(S, D, a, D.a, b, g, r);
}

// The same over destinations of any alpha t: the new alpha is
// t + (255 - t) a / 255, rounded, by which Dodge and Soft Light normalise
// (and clamp); Burn's colour stays as it is.
template <int Mode, bool FullAlpha>
[[gnu::always_inline]] inline void Any(const Planes& S, const Planes& D, V a, V& b, V& g, V& r, V& A2)
{
    const V t = D.a;
    if constexpr (FullAlpha) {
        // Full cover makes every pixel opaque, and dividing by 255 / 255
        // changes nothing.
        Channels<Mode, false, FullAlpha>(S, D, a, t, b, g, r);
        A2 = Words(255);
        return;
    }
    const V u = _mm256_xor_si256(t, Words(255));
    A2 = _mm256_add_epi16(t, Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(u, a), Words(127))));
    if constexpr (Mode == kBlendBurn) {
        Channels<Mode, false, FullAlpha>(S, D, a, t, b, g, r);
    } else {
        // A2 is at least 1 wherever a is (the other lanes are left as they
        // were). Its multipliers first: their divisions overlap the channels'.
        V kLow, kHigh;
        PlaneMultipliers(_mm256_max_epi16(A2, Words(1)), kLow, kHigh);
        Channels<Mode, false, FullAlpha>(S, D, a, t, b, g, r);
        auto normalise = [&](V c) __attribute__((always_inline)) {
            return _mm256_min_epu16(NormaliseByAlpha(c, kHigh, kLow), Words(255));
        };
        b = normalise(b);
        g = normalise(g);
        r = normalise(r);
    }
}

// The effective alphas of sixteen source pixels, in plane order, from
// their alpha plane sa: opacity * sa / 255 (* mask / 255). Plain: no mask
// and full opacity, which leave sa as it is.
template <bool HasMask, bool Plain>
[[gnu::always_inline]] inline V EffectiveAlphaPlane(V sa, const uint8_t* m, int opacity)
{
    if constexpr (Plain)
        return sa;
    V a = Div255x16(_mm256_mullo_epi16(sa, Words(opacity)));
    if constexpr (HasMask) {
        // Mask bytes 0-3 and 8-11 to the low half, 4-7 and 12-15 to the high.
        const __m128i order = _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
        const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m)), order);
        a = Div255x16(_mm256_mullo_epi16(a, _mm256_cvtepu8_epi16(bytes)));
    }
    return a;
}

}  // namespace divide16

// Dodge, Burn or Soft Light for sixteen source pixels s (and mask bytes m,
// when HasMask) into sixteen destination pixels d. Plain: no mask and full
// opacity.
template <int Mode, bool Keep, bool HasMask, bool Plain>
[[gnu::always_inline]] inline void BlendSixteenDivide(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    using namespace divide16;
    const __m256i sv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i sv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (Plain && _mm256_testz_si256(_mm256_or_si256(sv0, sv1), alphaBytes))
        return;
    const Planes S = ToPlanes(sv0, sv1);
    const V a = EffectiveAlphaPlane<HasMask, Plain>(S.a, m, opacity);
    if (!Plain && _mm256_testz_si256(a, a))
        return;
    const __m256i dv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i dv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
    if (!Keep && _mm256_testz_si256(_mm256_or_si256(dv0, dv1), alphaBytes)) {
        // With nothing below, Soft Light has a short way of its own; Dodge
        // leaves every channel 0 and Burn 255, at the effective alpha.
        const __m256i a0 = EffectiveAlphaEight<HasMask>(sv0, m, opacity);
        const __m256i a1 = EffectiveAlphaEight<HasMask>(sv1, HasMask ? m + 8 : m, opacity);
        if constexpr (Mode == kBlendSoftLight) {
            SoftLightEightOntoClear(d, dv0, sv0, a0);
            SoftLightEightOntoClear(d + 32, dv1, sv1, a1);
        } else {
            const __m256i colour = _mm256_set1_epi32(Mode == kBlendBurn ? 0x00FFFFFF : 0);
            const __m256i zero = _mm256_setzero_si256();
            auto laid = [&](__m256i dv, __m256i a32) __attribute__((always_inline)) {
                return _mm256_blendv_epi8(_mm256_or_si256(colour, _mm256_slli_epi32(a32, 24)), dv,
                                          _mm256_cmpeq_epi32(a32, zero));
            };
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), laid(dv0, a0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), laid(dv1, a1));
        }
        return;
    }
    const Planes D = ToPlanes(dv0, dv1);
    const bool full = _mm256_movemask_epi8(_mm256_cmpeq_epi16(a, Words(255))) == -1;
    V b, g, r, alpha = D.a;
    if (Keep || _mm256_testc_si256(_mm256_and_si256(dv0, dv1), alphaBytes)) {
        if (full)
            Opaque<Mode, true>(S, D, a, b, g, r);
        else
            Opaque<Mode, false>(S, D, a, b, g, r);
    } else if (full) {
        Any<Mode, true>(S, D, a, b, g, r, alpha);
    } else {
        Any<Mode, false>(S, D, a, b, g, r, alpha);
    }
    __m256i out0, out1;
    FromPlanes(Planes{b, g, r, alpha}, out0, out1);
    const V none = _mm256_cmpeq_epi16(a, _mm256_setzero_si256());
    if (full || _mm256_testz_si256(none, none)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), out1);
    } else {
        planes16::StoreKeeping(d, none, dv0, dv1, out0, out1);
    }
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kDivideSixteen = false;
}
#endif
