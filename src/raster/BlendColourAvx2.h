// AVX2 form of Hue, Saturation, Color and Lightness sixteen pixels at a
// time, giving the bytes of BlendOne. The channels are held as 16-bit planes
// (sixteen values per instruction where float lanes hold eight); only the
// divisions go through float lanes. Each colour is handled by rank: its
// largest, middle and smallest channel, with masks saying which channel
// holds which, since stretching the chroma and moving the luminosity both
// keep the channels' order. Internal to the raster engine; callers check
// CpuHasAvx2() first.
#pragma once

#include "raster/BlendNormalAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

template <int Mode>
constexpr bool kColourSixteen = kHasSse2Colour<Mode>;

namespace colour16 {

using V = __m256i;

[[gnu::always_inline]] inline V Words(int v)
{
    return _mm256_set1_epi16(static_cast<short>(v));
}

// The constant factors 30, 59, 11 and 100, sixteen of each, defined in
// BlendColourAvx2.cpp: out of the compiler's sight, the multiplies by them
// stay multiplies (cheaper here than the shifts and adds they would become)
// and take their factor straight from memory.
enum FactorIndex { kBy30, kBy59, kBy11, kBy100 };
extern const int16_t kFactors[4][16];

[[gnu::always_inline]] inline V Factor(FactorIndex i)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kFactors[i]));
}

// Values 0..65535 of a plane as float lanes, the plane's low and high
// eight words of each 128-bit half (see Planes).
struct Wide {
    __m256 lo, hi;
};

[[gnu::always_inline]] inline Wide Widen(V x)
{
    const V zero = _mm256_setzero_si256();
    return Wide{_mm256_cvtepi32_ps(_mm256_unpacklo_epi16(x, zero)), _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(x, zero))};
}

// trunc(n / d) back to a plane, for quotients up to 32767. n and d are
// integers with n + d < 2^24, for which the float quotient truncates
// exactly (see BlendLanes.inc).
[[gnu::always_inline]] inline V Quotient(__m256 nLo, __m256 nHi, const Wide& d)
{
    return _mm256_packs_epi32(_mm256_cvttps_epi32(_mm256_div_ps(nLo, d.lo)),
                              _mm256_cvttps_epi32(_mm256_div_ps(nHi, d.hi)));
}

// The weighted sum 30 r + 59 g + 11 b, at most 25500.
[[gnu::always_inline]] inline V Weighted(V r, V g, V b)
{
    const V rg = _mm256_add_epi16(_mm256_mullo_epi16(r, Factor(kBy30)), _mm256_mullo_epi16(g, Factor(kBy59)));
    return _mm256_add_epi16(rg, _mm256_mullo_epi16(b, Factor(kBy11)));
}

// trunc(x / 100) for 0 <= x <= 25500: x * 41944 / 2^22 exceeds x / 100 by
// less than 0.006, too little to reach the next integer.
[[gnu::always_inline]] inline V Hundredths(V x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, Words(41944)), 6);
}

// A colour by rank: its largest, middle and smallest channel values, and
// per channel masks of whether it is (one of) the largest or the middle one
// (neither: the smallest). Equal largest channels are all "largest".
struct Ranked {
    V top, mid, bot;
    V rTop, gTop, bTop, rMid, gMid, bMid;

    // Per channel, the value at its rank. The masks of a channel exclude
    // each other, so bot3 with the differences toggled in picks one value.
    [[gnu::always_inline]] inline void Place(V top3, V mid3, V bot3, V& r, V& g, V& b) const
    {
        const V topDiff = _mm256_xor_si256(top3, bot3), midDiff = _mm256_xor_si256(mid3, bot3);
        auto one = [&](V isTop, V isMid) __attribute__((always_inline)) {
            return _mm256_xor_si256(bot3, _mm256_xor_si256(_mm256_and_si256(isTop, topDiff),
                                                           _mm256_and_si256(isMid, midDiff)));
        };
        r = one(rTop, rMid);
        g = one(gTop, gMid);
        b = one(bTop, bMid);
    }

    // The same with 0 for the smallest.
    [[gnu::always_inline]] inline void PlaceOverZero(V top3, V mid3, V& r, V& g, V& b) const
    {
        auto one = [&](V isTop, V isMid) __attribute__((always_inline)) {
            return _mm256_or_si256(_mm256_and_si256(isTop, top3), _mm256_and_si256(isMid, mid3));
        };
        r = one(rTop, rMid);
        g = one(gTop, gMid);
        b = one(bTop, bMid);
    }
};

[[gnu::always_inline]] inline Ranked Rank(V r, V g, V b)
{
    Ranked k;
    const V hi = _mm256_max_epi16(r, g), lo = _mm256_min_epi16(r, g);
    k.top = _mm256_max_epi16(hi, b);
    k.bot = _mm256_min_epi16(lo, b);
    k.mid = _mm256_max_epi16(lo, _mm256_min_epi16(hi, b));
    const V ones = _mm256_cmpeq_epi16(r, r);
    auto masks = [&](V c, V& isTop, V& isMid) __attribute__((always_inline)) {
        isTop = _mm256_cmpeq_epi16(c, k.top);
        isMid = _mm256_xor_si256(_mm256_or_si256(isTop, _mm256_cmpeq_epi16(c, k.bot)), ones);
    };
    masks(r, k.rTop, k.rMid);
    masks(g, k.gTop, k.gMid);
    masks(b, k.bTop, k.bMid);
    return k;
}

// The middle channel's place between the smallest and the largest of a
// ranked colour as a 16-bit fraction F = floor(65536 (mid - bot) / range)
// + 1, so that trunc((mid - bot) k / range) is mulhi(k, F) for every chroma
// k <= 255 (F exceeds the exact fraction by at most 1 / 65536, which moves
// k times it by less than 1 / 255, the least distance of a non-integer
// quotient from the next integer). A middle equal to the largest is left to
// the caller (F would not fit); a grey gives 1. 65536 (mid - bot) + range
// stays below 2^24, where the float quotient truncates exactly.
[[gnu::always_inline]] inline V MiddleFraction(const Ranked& c)
{
    const V range = _mm256_max_epi16(_mm256_sub_epi16(c.top, c.bot), Words(1));
    const Wide m = Widen(_mm256_sub_epi16(c.mid, c.bot)), r = Widen(range);
    const __m256 scale = _mm256_set1_ps(65536.0f);
    const __m256i lo = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_mul_ps(m.lo, scale), r.lo));
    const __m256i hi = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_mul_ps(m.hi, scale), r.hi));
    return _mm256_add_epi16(_mm256_packus_epi32(lo, hi), Words(1));
}

// The colour c shifted down to 0 and stretched to chroma k (see SetChroma
// in BlendLanes.inc), by rank: top, mid, bot receive the result's values
// and f its weighted sum. fraction: MiddleFraction(c).
[[gnu::always_inline]] inline void SetChroma(const Ranked& c, V fraction, V k, V& top, V& mid, V& bot, V& f)
{
    const V zero = _mm256_setzero_si256();
    const V range = _mm256_sub_epi16(c.top, c.bot);
    const V kk = _mm256_andnot_si256(_mm256_cmpeq_epi16(range, zero), k);
    const V shift = _mm256_and_si256(_mm256_cmpeq_epi16(range, k), c.bot);
    const V midScaled = Select256(_mm256_cmpeq_epi16(c.mid, c.top), kk, _mm256_mulhi_epu16(kk, fraction));
    V r, g, b;
    c.PlaceOverZero(kk, midScaled, r, g, b);
    f = _mm256_add_epi16(Weighted(r, g, b), _mm256_mullo_epi16(shift, Factor(kBy100)));
    top = _mm256_add_epi16(kk, shift);
    mid = _mm256_add_epi16(midScaled, shift);
    bot = shift;
}

// The colour of ranked values top >= mid >= bot and weighted sum f moved to
// luminosity level (see SetLuminosity in BlendLanes.inc). Lightening past
// the top pins the largest at 255, darkening the smallest at 0, and the
// others move by trunc(|v - pin| * rest / w) beyond the step that fits;
// the pinned value itself moves by nothing, so two quotients serve.
[[gnu::always_inline]] inline void SetLuminosity(V& top, V& mid, V& bot, V f, V level)
{
    const V zero = _mm256_setzero_si256();
    const V diff = _mm256_sub_epi16(_mm256_mullo_epi16(level, Factor(kBy100)), f);
    const V up = _mm256_cmpgt_epi16(diff, zero);
    const V delta = _mm256_abs_epi16(diff);
    const V pin = Select256(up, top, bot);
    const V pin100 = _mm256_mullo_epi16(pin, Factor(kBy100));
    const V room = Select256(up, _mm256_sub_epi16(Words(25500), pin100), pin100);
    const V rest = _mm256_sub_epi16(delta, room);
    const V inRoom = _mm256_cmpgt_epi16(room, delta);
    // Out of room rest is 0..w; w is 0 only for a grey, which stays in room.
    const V w = _mm256_max_epi16(_mm256_abs_epi16(_mm256_sub_epi16(f, pin100)), Words(1));
    const V base = _mm256_sub_epi16(_mm256_and_si256(up, Words(255)), pin);
    // The step towards the level, signed as diff (0 where diff is 0).
    const V signedStep = _mm256_sign_epi16(Hundredths(delta), diff);
    const Wide restF = Widen(rest), wF = Widen(w);
    auto moved = [&](V u) __attribute__((always_inline)) {
        const Wide uF = Widen(u);
        return Quotient(_mm256_mul_ps(uF.lo, restF.lo), _mm256_mul_ps(uF.hi, restF.hi), wF);
    };
    const V qMid = moved(_mm256_abs_epi16(_mm256_sub_epi16(mid, pin)));
    // The unpinned end is as far from the pin as the colour is wide.
    const V qEnd = moved(_mm256_sub_epi16(top, bot));
    // Where diff is 0 the colour is in room, or out of it with rest 0.
    const V midOut = _mm256_add_epi16(base, _mm256_sign_epi16(qMid, diff));
    const V topOut = _mm256_sub_epi16(base, _mm256_andnot_si256(up, qEnd));
    top = _mm256_add_epi16(top, Select256(inRoom, signedStep, topOut));
    mid = _mm256_add_epi16(mid, Select256(inRoom, signedStep, midOut));
    bot = _mm256_add_epi16(bot, Select256(inRoom, signedStep, _mm256_add_epi16(base, _mm256_and_si256(up, qEnd))));
}

// The colour X that Hue, Saturation, Color or Lightness mixes in, as
// planes r, g, b; `keep` gains the lanes a grey destination leaves alone
// (Hue and Saturation).
template <int Mode>
[[gnu::always_inline]] inline void ColourValue(const Planes& D, const Planes& S, V& keep, V& r, V& g, V& b)
{
    V top, mid, bot, f, level;
    Ranked order;
    if constexpr (Mode == kBlendHue || Mode == kBlendSaturation) {
        const Ranked d = Rank(D.r, D.g, D.b);
        const V dRange = _mm256_sub_epi16(d.top, d.bot);
        keep = _mm256_or_si256(keep, _mm256_cmpeq_epi16(dRange, _mm256_setzero_si256()));
        level = Hundredths(Weighted(D.r, D.g, D.b));
        if constexpr (Mode == kBlendHue) {
            order = Rank(S.r, S.g, S.b);
            SetChroma(order, MiddleFraction(order), dRange, top, mid, bot, f);
        } else {
            const V sRange = _mm256_sub_epi16(_mm256_max_epi16(_mm256_max_epi16(S.r, S.g), S.b),
                                              _mm256_min_epi16(_mm256_min_epi16(S.r, S.g), S.b));
            order = d;
            SetChroma(order, MiddleFraction(order), sRange, top, mid, bot, f);
        }
    } else {
        const Planes& from = Mode == kBlendColor ? S : D;
        const Planes& lum = Mode == kBlendColor ? D : S;
        order = Rank(from.r, from.g, from.b);
        top = order.top;
        mid = order.mid;
        bot = order.bot;
        f = Weighted(from.r, from.g, from.b);
        level = Hundredths(Weighted(lum.r, lum.g, lum.b));
    }
    SetLuminosity(top, mid, bot, f, level);
    order.Place(top, mid, bot, r, g, b);
}

// Stores the two groups of eight out0, out1 at d, except the pixels whose
// lane of the plane mask keep is set, which keep dv0, dv1.
[[gnu::always_inline]] inline void StoreKeeping(uint8_t* d, V keep, V dv0, V dv1, V out0, V out1)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), Select256(_mm256_unpacklo_epi16(keep, keep), dv0, out0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), Select256(_mm256_unpackhi_epi16(keep, keep), dv1, out1));
}

// The coverage rule over a destination of alpha t fully covered (every
// source alpha 255): trunc((t X + (255 - t) S) / 255), at most 255; the
// pixels become opaque, so nothing is left to normalise.
[[gnu::always_inline]] inline V FullCover(V t, V xc, V sc)
{
    const V u = _mm256_sub_epi16(Words(255), t);
    return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(t, xc), _mm256_mullo_epi16(u, sc)));
}

// The coverage rule over destination alphas t (1..255, or 0 where the
// source alpha a is 0 too) for source alphas a, normalised by the new
// alpha A2 = t + (255 - t) a / 255, rounded.
struct PartialCover {
    V t, u, h, a, A2, kLow, kHigh;

    [[gnu::always_inline]] PartialCover(V destAlpha, V sourceAlpha)
        : t(destAlpha), u(_mm256_sub_epi16(Words(255), destAlpha)), h(_mm256_sub_epi16(Words(255), sourceAlpha)),
          a(sourceAlpha)
    {
        A2 = _mm256_add_epi16(t, Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(u, a), Words(127))));
        // Only pixels left alone (nothing laid on a clear pixel) have A2 = 0.
        PlaneMultipliers(_mm256_max_epi16(A2, Words(1)), kLow, kHigh);
    }

    // c = trunc((t P + u Q) / 65025) with P = h D + a X and Q = a S, both
    // at most 255 * 255, normalised. Written in base-255 digits, P = 255 p1
    // + p0 and Q = 255 q1 + q0, the sum is 255 M + R with M = t p1 + u q1
    // and R = t p0 + u q0, each within 16 bits, and c = trunc((M + trunc(R
    // / 255)) / 255).
    [[gnu::always_inline]] V operator()(V dc, V xc, V sc) const
    {
        auto digits = [](V x, V& high, V& low) __attribute__((always_inline)) {
            high = Div255x16(x);
            low = _mm256_sub_epi16(_mm256_add_epi16(x, high), _mm256_slli_epi16(high, 8));
        };
        V p1, p0, q1, q0;
        digits(_mm256_add_epi16(_mm256_mullo_epi16(h, dc), _mm256_mullo_epi16(a, xc)), p1, p0);
        digits(_mm256_mullo_epi16(a, sc), q1, q0);
        const V M = _mm256_add_epi16(_mm256_mullo_epi16(t, p1), _mm256_mullo_epi16(u, q1));
        const V R = _mm256_add_epi16(_mm256_mullo_epi16(t, p0), _mm256_mullo_epi16(u, q0));
        const V c = Div255x16(_mm256_add_epi16(M, Div255x16(R)));
        // t P / 65025 <= t and u Q / 65025 <= u a / 255, so c never exceeds A2
        // and each value is at most 255.
        return NormaliseByAlpha(c, kHigh, kLow);
    }
};

}  // namespace colour16

// Sixteen source pixels (two groups of eight, effective alphas a0 and a1)
// into sixteen destination pixels dv0, dv1 whose alpha is 255 (or
// protected): the coverage rule is trunc((h * D + a * X) / 255), and a
// fully covering block takes X itself.
template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenOpaque(uint8_t* d, __m256i sv0, __m256i sv1, __m256i dv0,
                                                       __m256i dv1, __m256i a0, __m256i a1)
{
    using namespace colour16;
    const Planes D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
    const V a = _mm256_packus_epi32(a0, a1);
    V keep = _mm256_cmpeq_epi16(a, _mm256_setzero_si256());
    V r, g, b;
    ColourValue<Mode>(D, S, keep, r, g, b);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(a, Words(255))) != -1) {
        const V h = _mm256_sub_epi16(Words(255), a);
        // h * D + a * X is at most 255 * 255.
        auto mix = [&](V dc, V xc) __attribute__((always_inline)) {
            return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(h, dc), _mm256_mullo_epi16(a, xc)));
        };
        r = mix(D.r, r);
        g = mix(D.g, g);
        b = mix(D.b, b);
    }
    __m256i out0, out1;
    FromPlanes(Planes{b, g, r, D.a}, out0, out1);
    StoreKeeping(d, keep, dv0, dv1, out0, out1);
}

// The colour a mode mixes into sixteen destination pixels dv0, dv1 of any
// alpha from sixteen source pixels sv0, sv1 (kept with it), and the lanes
// a grey destination leaves alone.
struct ColourValues {
    __m256i r, g, b, keep, sv0, sv1;
};

template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenValue(ColourValues& x, __m256i sv0, __m256i sv1, __m256i dv0,
                                                      __m256i dv1)
{
    using namespace colour16;
    const Planes D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
    x.keep = _mm256_setzero_si256();
    ColourValue<Mode>(D, S, x.keep, x.r, x.g, x.b);
    x.sv0 = sv0;
    x.sv1 = sv1;
}

// Lays the values r, g, b a mode mixes in over sixteen destination pixels
// dv0, dv1 of any alpha (neither group all clear; planes D) at d, from
// source pixels sv0, sv1 (planes S) of effective alphas a0, a1: the
// coverage rule of a destination of alpha t, normalised by the new alpha.
// Lanes set in keep stay as they are.
template <int Mode>
[[gnu::always_inline]] inline void LaySixteen(uint8_t* d, const Planes& D, const Planes& S, __m256i r, __m256i g,
                                              __m256i b, __m256i keep, __m256i sv0, __m256i sv1, __m256i dv0,
                                              __m256i dv1, __m256i a0, __m256i a1)
{
    using namespace colour16;
    const V zero = _mm256_setzero_si256();
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(a0, a1), _mm256_set1_epi32(255))) == -1) {
        // On a clear pixel full cover gives the source colour, as Color and
        // Lightness lay it.
        __m256i out0, out1;
        FromPlanes(Planes{FullCover(D.a, b, S.b), FullCover(D.a, g, S.g), FullCover(D.a, r, S.r), Words(255)}, out0,
                   out1);
        StoreKeeping(d, keep, dv0, dv1, out0, out1);
        return;
    }
    const V a = _mm256_packus_epi32(a0, a1);
    const PartialCover cover(D.a, a);
    __m256i out0, out1;
    FromPlanes(Planes{cover(D.b, b, S.b), cover(D.g, g, S.g), cover(D.r, r, S.r), cover.A2}, out0, out1);
    if constexpr (Mode == kBlendColor || Mode == kBlendLightness) {
        // These modes lay the source colour on a clear pixel at its own effective alpha.
        const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        out0 = Select256(_mm256_cmpeq_epi32(_mm256_and_si256(dv0, alphaBytes), zero), NormalOverClear(dv0, sv0, a0),
                         out0);
        out1 = Select256(_mm256_cmpeq_epi32(_mm256_and_si256(dv1, alphaBytes), zero), NormalOverClear(dv1, sv1, a1),
                         out1);
    }
    StoreKeeping(d, _mm256_or_si256(keep, _mm256_cmpeq_epi16(a, zero)), dv0, dv1, out0, out1);
}

// Lays the values x over the pixels they were worked out for, at d.
template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenCover(uint8_t* d, const ColourValues& x, __m256i sv0, __m256i sv1,
                                                      __m256i dv0, __m256i dv1, __m256i a0, __m256i a1)
{
    LaySixteen<Mode>(d, ToPlanes(dv0, dv1), ToPlanes(sv0, sv1), x.r, x.g, x.b, x.keep, sv0, sv1, dv0, dv1, a0, a1);
}

// Sixteen source pixels s (and mask bytes m, when HasMask) into sixteen
// destination pixels d through a mode's sixteen-pixel forms, each called
// with the two groups' destination and source pixels and effective alphas:
// opaque over opaque (or protected) destinations, any over the others.
// Clear groups have a shorter way of their own.
template <int Mode, bool Keep, bool HasMask, typename Opaque, typename Any>
[[gnu::always_inline]] inline void BlendSixteenPlanes(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity,
                                                      Opaque opaque, Any any)
{
    const __m256i sv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i sv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
    const __m256i a0 = NormalAlphaEight<HasMask>(sv0, m, opacity);
    const __m256i a1 = NormalAlphaEight<HasMask>(sv1, HasMask ? m + 8 : m, opacity);
    const __m256i some = _mm256_or_si256(a0, a1);
    if (_mm256_testz_si256(some, some))
        return;
    const __m256i dv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i dv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (Keep || _mm256_testc_si256(_mm256_and_si256(dv0, dv1), alphaBytes)) {
        opaque(dv0, dv1, sv0, sv1, a0, a1);
        return;
    }
    if (_mm256_testz_si256(dv0, alphaBytes) || _mm256_testz_si256(dv1, alphaBytes)) {
        BlendEightAnyLoaded<Mode>(d, dv0, sv0, a0);
        BlendEightAnyLoaded<Mode>(d + 32, dv1, sv1, a1);
        return;
    }
    any(dv0, dv1, sv0, sv1, a0, a1);
}

// How many blocks of sixteen BlendColourRun takes at most.
constexpr int kColourRunBlocks = 8;

// Hue, Saturation, Color or Lightness for a run of blocks (1 to
// kColourRunBlocks) of sixteen source pixels s (and mask bytes m, when
// HasMask) into sixteen destination pixels d each. Over translucent pixels
// the colour values of the whole run come first and their covers after:
// each block's chain of dependent steps is long, and a run of independent
// halves lets the processor overlap them.
template <int Mode, bool Keep, bool HasMask>
[[gnu::always_inline]] inline void BlendColourRun(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity,
                                                  int blocks)
{
    ColourValues values[kColourRunBlocks];
    unsigned pending = 0;
    for (int j = 0; j < blocks; ++j) {
        uint8_t* dj = d + 64 * j;
        BlendSixteenPlanes<Mode, Keep, HasMask>(
            dj, s + 64 * j, HasMask ? m + 16 * j : m, opacity,
            [dj](__m256i dv0, __m256i dv1, __m256i sv0, __m256i sv1, __m256i a0, __m256i a1)
                __attribute__((always_inline)) { ColourSixteenOpaque<Mode>(dj, sv0, sv1, dv0, dv1, a0, a1); },
            [&values, &pending, j](__m256i dv0, __m256i dv1, __m256i sv0, __m256i sv1, __m256i, __m256i)
                __attribute__((always_inline)) {
                    ColourSixteenValue<Mode>(values[j], sv0, sv1, dv0, dv1);
                    pending |= 1u << j;
                });
    }
    // Each block's destination is still in the first level of cache, and
    // no other block writes it. The source is kept rather than read again,
    // in case it lies in the destination's rows.
    for (; pending != 0; pending &= pending - 1) {
        const int j = __builtin_ctz(pending);
        uint8_t* dj = d + 64 * j;
        const ColourValues& x = values[j];
        const __m256i dv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dj));
        const __m256i dv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dj + 32));
        const __m256i a0 = NormalAlphaEight<HasMask>(x.sv0, HasMask ? m + 16 * j : m, opacity);
        const __m256i a1 = NormalAlphaEight<HasMask>(x.sv1, HasMask ? m + 16 * j + 8 : m, opacity);
        ColourSixteenCover<Mode>(dj, x, x.sv0, x.sv1, dv0, dv1, a0, a1);
    }
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kColourSixteen = false;
}
#endif
