// Per-pixel blend formulas, one instantiation per mode and protect setting,
// shared by BlendPixel and the blits so that the mode is chosen once per
// call, outside the pixel loops. Internal to the raster engine.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/framework/Random.h"
#include "raster/BlendModes.h"

namespace blendkernels {

// Integer division of a non-negative value below 2^24 by d in 1..255,
// exact: q = (n * (floor(2^32 / d) + 1)) >> 32 equals n / d whenever
// n * (error of the reciprocal) < 2^32, and that error is at most d.
constexpr std::array<uint64_t, 256> MakeReciprocals()
{
    // Entry 0 keeps the value 0, so DivSmall by 0 yields 0. The entry for 1 is 2^32 + 1, which no
    // longer fits 32 bits, hence the 64-bit elements.
    std::array<uint64_t, 256> r{};
    for (uint64_t d = 1; d < 256; ++d)
        r[d] = (uint64_t(1) << 32) / d + 1;
    return r;
}
inline constexpr std::array<uint64_t, 256> kReciprocal = MakeReciprocals();

inline int DivSmall(int n, int d)
{
    // n must not be negative: the cast to unsigned would turn it into a value near 2^32, far
    // outside the exact range. For n = 65025 and d = 255 the multiplier is 16843010 and the shift
    // leaves 255.
    return static_cast<int>((static_cast<uint64_t>(static_cast<uint32_t>(n)) * kReciprocal[d]) >> 32);
}

// Constant divisions of values known to be non-negative: unsigned lets the
// compiler drop the sign fix-up of the multiply-shift.
inline int Div255(int n) { return static_cast<int>(static_cast<uint32_t>(n) / 255u); }
// Takes out two factors of 255 with a single truncation. The largest sum BlendOne passes is 255 *
// 65025, which still fits an int.
inline int Div65025(int n) { return static_cast<int>(static_cast<uint32_t>(n) / 65025u); }

inline uint8_t Saturate(int v)
{
    // A bare cast would wrap, turning 256 into 0; Dodge can go above 255, while Burn and the
    // colour modes can go below 0.
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline int Luminosity(int r, int g, int b)
{
    // The weights add up to 100, so a grey of value v comes back as exactly v.
    return (30 * r + 59 * g + 11 * b) / 100;
}

// Channels are ranked red, green, blue when equal.
inline void SetLuminosityInline(int& r, int& g, int& b, int level)
{
    // Greys must leave here: all distances from the largest or smallest channel are 0, and the
    // weight w used as divisor below would be 0 too.
    if (r == g && g == b) {
        r = g = b = level;
        return;
    }
    // Both sides are kept at 100 times the luminosity, so the fraction that Luminosity cuts off
    // still counts. If they are equal, the colour stays unchanged.
    const int f = 30 * r + 59 * g + 11 * b;
    const int target = 100 * level;
    if (target > f) {
        const int delta = target - f;
        const int mx = r >= g ? (r >= b ? r : b) : (g >= b ? g : b);
        // The right side is 100 times the room above the largest channel. With less than that to
        // add, one equal step for all three stays below 255 and keeps their differences.
        if (delta < 25500 - 100 * mx) {
            const int step = delta / 100;
            r += step;
            g += step;
            b += step;
            return;
        }
        // All channels first rise by 255 - mx; what is still lacking goes to the other two in
        // proportion to their distance from the largest. For 200, 100, 50 (R, G, B) at level 200,
        // delta is 7550, rest 2050 and w 7550, giving 255, 182, 145. With level at most 255, rest
        // cannot exceed w, so neither channel passes 255.
        const int rest = delta - (25500 - 100 * mx);
        if (r >= g && r >= b) {
            const int w = 59 * (mx - g) + 11 * (mx - b);
            g = g + (255 - mx) + (mx - g) * rest / w;
            b = b + (255 - mx) + (mx - b) * rest / w;
            r = 255;
        } else if (g >= b) {
            const int w = 30 * (mx - r) + 11 * (mx - b);
            r = r + (255 - mx) + (mx - r) * rest / w;
            b = b + (255 - mx) + (mx - b) * rest / w;
            g = 255;
        } else {
            const int w = 59 * (mx - g) + 30 * (mx - r);
            r = r + (255 - mx) + (mx - r) * rest / w;
            g = g + (255 - mx) + (mx - g) * rest / w;
            b = 255;
        }
    } else if (target < f) {
        const int delta = f - target;
        const int mn = r <= g ? (r <= b ? r : b) : (g <= b ? g : b);
        // The mirror of the upward case: an equal step down is enough while it stays smaller than
        // the smallest channel.
        if (delta < 100 * mn) {
            const int step = delta / 100;
            r -= step;
            g -= step;
            b -= step;
            return;
        }
        // The smallest channel lands on 0 and the others give up the rest in proportion to their
        // height above it. For 50, 100, 200 at level 40, delta is 5600, rest 600 and w 4600,
        // giving 0, 44, 131.
        const int rest = delta - 100 * mn;
        if (r <= g && r <= b) {
            const int w = 59 * (g - mn) + 11 * (b - mn);
            g = (g - mn) - rest * (g - mn) / w;
            b = (b - mn) - rest * (b - mn) / w;
            r = 0;
        } else if (g <= b) {
            const int w = 30 * (r - mn) + 11 * (b - mn);
            r = (r - mn) - rest * (r - mn) / w;
            b = (b - mn) - rest * (b - mn) / w;
            g = 0;
        } else {
            const int w = 59 * (g - mn) + 30 * (r - mn);
            r = (r - mn) - rest * (r - mn) / w;
            g = (g - mn) - rest * (g - mn) / w;
            b = 0;
        }
    }
}

// The colour shifted down to 0 and stretched to chroma k. A grey has no hue
// to stretch and stays at 0 in all three channels.
inline void SetChroma(int& r, int& g, int& b, int k)
{
    const int mx = r >= g ? (r >= b ? r : b) : (g >= b ? g : b);
    const int mn = r <= g ? (r <= b ? r : b) : (g <= b ? g : b);
    const int range = mx - mn;
    // A range that is already k returns before the shift, so the colour keeps its offset. BlendOne
    // sets the luminosity right afterwards, which moves the level in any case.
    if (range == k)
        return;
    r -= mn;
    g -= mn;
    b -= mn;
    // Must come before the scaling, which divides by range.
    if (range == 0)
        return;
    // The largest becomes k; the larger of the other two scales with it, the
    // smaller is the minimum and stays 0. Two equal others are both 0.
    auto scaleMiddle = [&](int& p, int& q) {
        if (p == q)
            return;
        int& middle = p > q ? p : q;
        middle = middle * k / range;
    };
    // r has been lowered by mn already, so mn is added back for the comparison with the old
    // maximum. For 200, 100, 50 and k = 75 the range is 150, and the result is 75, 25, 0.
    if (r + mn == mx) {
        r = k;
        scaleMiddle(g, b);
    } else if (g + mn == mx) {
        g = k;
        scaleMiddle(r, b);
    } else {
        b = k;
        scaleMiddle(r, g);
    }
}

// Blends the source colour s (bytes B, G, R) with effective alpha a into d
// (bytes B, G, R, A).
template <int Mode, bool Keep>
inline void BlendOne(uint8_t* d, const uint8_t* s, int a)
{
    const int A = d[3];
    if constexpr (Mode == kBlendDissolve) {
        // The pixel is either replaced whole or left alone, with a chance that grows with a: a =
        // 128 gives a threshold of 16447. The number is drawn even for a = 0, so the generator
        // advances on every call.
        if (CrtRand() < a * 32767 / 255) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (!Keep)
                d[3] = 255;
        }
        return;
    } else if constexpr (Mode == kBlendNormal) {
        if (a == 0)
            return;
        if (a == 255) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (!Keep)
                d[3] = 255;
            return;
        }
        const int h = 255 - a;
        if (Keep || A == 255) {
            for (int i = 0; i < 3; ++i)
                d[i] = static_cast<uint8_t>(Div255(s[i] * a + d[i] * h));
            return;
        }
        // The colour under a clear pixel must not show through, and the source is copied rather
        // than computed: for s = 200 and a = 10 the general path would round down to 7 and come
        // back as 178.
        if (A == 0) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = static_cast<uint8_t>(a);
            return;
        }
        // A is at least 1 here, so A2 is a valid divisor. The sum c below is weighted by coverage,
        // and dividing by A2 turns it back into a plain colour.
        const int A2 = A + Div255(a * (255 - A));
        for (int i = 0; i < 3; ++i) {
            const int c = Div255(s[i] * a + Div255(d[i] * A) * h);
            d[i] = Saturate(DivSmall(c * 255, A2));
        }
        d[3] = static_cast<uint8_t>(A2);
        return;
    } else {
        const int t = Keep ? 255 : A;
        const int h = 255 - a;
        int c[3];
        if constexpr (Mode == kBlendHue || Mode == kBlendSaturation || Mode == kBlendColor
                      || Mode == kBlendLightness) {
            int dr = d[2], dg = d[1], db = d[0];
            int sr = s[2], sg = s[1], sb = s[0];
            if constexpr (Mode == kBlendHue || Mode == kBlendSaturation) {
                const int dmx = dr >= dg ? (dr >= db ? dr : db) : (dg >= db ? dg : db);
                const int dmn = dr <= dg ? (dr <= db ? dr : db) : (dg <= db ? dg : db);
                // The return skips the alpha step too, so a grey pixel keeps its alpha whatever a
                // is.
                if (dmx == dmn)
                    return;  // a grey destination has no hue or saturation to keep
                int xr, xg, xb;
                if constexpr (Mode == kBlendHue) {
                    xr = sr, xg = sg, xb = sb;
                    SetChroma(xr, xg, xb, dmx - dmn);
                } else {
                    const int smx = sr >= sg ? (sr >= sb ? sr : sb) : (sg >= sb ? sg : sb);
                    const int smn = sr <= sg ? (sr <= sb ? sr : sb) : (sg <= sb ? sg : sb);
                    xr = dr, xg = dg, xb = db;
                    SetChroma(xr, xg, xb, smx - smn);
                }
                // Stretching the chroma disturbs the brightness, so the destination's luminosity
                // is restored last. A grey source ends as a grey of that luminosity in both modes.
                SetLuminosityInline(xr, xg, xb, Luminosity(dr, dg, db));
                c[0] = xb, c[1] = xg, c[2] = xr;
            } else {
                if (!Keep && A == 0) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = static_cast<uint8_t>(a);
                    return;
                }
                int xr, xg, xb;
                if constexpr (Mode == kBlendColor) {
                    xr = sr, xg = sg, xb = sb;
                    SetLuminosityInline(xr, xg, xb, Luminosity(dr, dg, db));
                } else {
                    xr = dr, xg = dg, xb = db;
                    SetLuminosityInline(xr, xg, xb, Luminosity(sr, sg, sb));
                }
                c[0] = xb, c[1] = xg, c[2] = xr;
            }
            // X may be negative here: signed division, floored below.
            for (int i = 0; i < 3; ++i)
                c[i] = (t * (h * d[i] + a * c[i]) + (255 - t) * a * s[i]) / 65025;
        } else {
            for (int i = 0; i < 3; ++i) {
                const int S = s[i];
                const int D = d[i];
                int v;
                if constexpr (Mode == kBlendDodge) {
                    // The general divisor is at least 1, because S * a / 255 reaches 255 only when
                    // both are 255. The quotient still carries the factor t, which the normalising
                    // at the end removes.
                    if (D == 0)
                        v = 0;
                    else if (S == 255 && a == 255)
                        v = t * D > 255 ? 255 : 0;
                    else
                        v = t * D / (255 - Div255(S * a));
                } else if constexpr (Mode == kBlendBurn) {
                    // The divisor is 0 only for S = 0 with a = 255, which takes the other branch.
                    // Over an opaque D = 200, S = 128 at full alpha gives 255 - 109 = 146.
                    if (S > 0 || a < 255)
                        v = 255 - (255 - D) * t * 255 / (65025 - (255 - S) * a);
                    else
                        v = 255 - (255 - t) * (255 - D) / 255 - D > 0 ? 0 : 255;
                } else if constexpr (Mode == kBlendDifference) {
                    v = std::abs(Div255(t * D) - Div255(S * a));
                } else if constexpr (Mode == kBlendExclusion) {
                    // Each side is weighted by its own alpha first. White on white at full alpha
                    // gives 255 + 255 - 508 = 2, not 0, because the divisor is 128.
                    const int dd = Div255(t * D);
                    const int ss = Div255(S * a);
                    v = dd + ss - ss * dd / 128;
                } else if constexpr (Mode == kBlendSoftLight) {
                    // The upper half divides as Dodge does, the lower half much like Burn. Neither
                    // divisor can be 0: above, S = 255 is handled separately; below, S itself is
                    // at least 1.
                    if (S >= 128) {
                        if (D == 0)
                            v = 0;
                        else if (S == 255)
                            v = 255;
                        else {
                            v = D * t / (255 - Div255(S * a));
                            if (v > 255)
                                v = 255;
                        }
                    } else if (S > 0) {
                        v = 255 - (255 - D) * t / (S + Div255((255 - S) * h));
                        if (v < 0)
                            v = 0;
                    } else {
                        v = 0;
                    }
                } else {
                    int X;
                    // X is the blended colour as if both pixels were opaque. It is not negative in
                    // any of these modes, as Div65025 requires. Hard Light's two halves meet at S
                    // = 128, where X is just D.
                    if constexpr (Mode == kBlendMultiply)
                        X = Div255(S * D);
                    else if constexpr (Mode == kBlendScreen)
                        X = D + Div255((255 - D) * S);
                    else if constexpr (Mode == kBlendLighten)
                        X = S > D ? S : D;
                    else if constexpr (Mode == kBlendDarken)
                        X = S < D ? S : D;
                    else if constexpr (Mode == kBlendHardLight)
                        X = S >= 128 ? (255 - D) * S / 128 + 2 * D - 255 : S * D / 128;
                    else if constexpr (Mode == kBlendOverlay)
                        X = D >= 128 ? (255 - D) * S / 128 + 2 * D - 255 : Div255(2 * S * D);
                    else
                        static_assert(Mode == kBlendMultiply, "unhandled blend mode");
                    // Where the destination covers (t), old and blended colour mix by a; where it
                    // does not (255 - t), the plain source counts. With t = 255, D = 100, X = 39
                    // and a = 128 the result is 69.
                    v = Div65025(t * (h * D + a * X) + (255 - t) * a * S);
                }
                c[i] = v;
            }
        }
        if constexpr (Mode == kBlendBurn) {
            // Burn is stored without dividing by the new alpha. S = 1, a = 255 over opaque black
            // gives -64770, so the clamp is essential.
            for (int i = 0; i < 3; ++i)
                d[i] = Saturate(c[i]);
            if (!Keep)
                d[3] = static_cast<uint8_t>(t + Div255((255 - t) * a + 127));
            return;
        }
        if (!Keep) {
            // Adding 127 rounds to nearest, unlike the truncation in Normal: t = 128 and a = 10
            // give 133, not 132.
            const int A2 = t + Div255((255 - t) * a + 127);
            // A2 is 0 only when t and a both are. Dodge can bring c up to 65025, and 255 times
            // that is still below the 2^24 limit of DivSmall.
            if (A2 > 0) {
                // Negative values (only the colour modes) floor to 0 anyway.
                for (int i = 0; i < 3; ++i)
                    c[i] = c[i] > 0 ? DivSmall(c[i] * 255, A2) : 0;
            }
            d[3] = static_cast<uint8_t>(A2);
        }
        d[0] = Saturate(c[0]);
        d[1] = Saturate(c[1]);
        d[2] = Saturate(c[2]);
    }
}

using BlendFn = void (*)(uint8_t* d, const uint8_t* s, int a);

}  // namespace blendkernels
