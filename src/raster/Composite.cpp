/*
 * Lays a source surface or a single colour over a destination, weighted by opacity and up to two
 * 8-bit masks. The two mask composites differ only in their weight function and share
 * CompositeRows, which checks the depths, cuts the common window into bands and picks a row loop
 * by template flags. The colour painters and CompositeAlpha32 walk their windows themselves in
 * integer arithmetic. Surfaces of an unsuitable depth make a call return without drawing. Colour
 * channels are not premultiplied, so wherever alpha may grow the blended colour is divided by the
 * new alpha.
 */
#include "raster/Composite.h"

#include <algorithm>
#include <cstring>

#include "raster/CompositePixel.h"
#include "raster/CompositeRowAvx2.h"
#include "raster/CpuFeatures.h"
#include "raster/KernelWindow.h"
#include "raster/RowBands.h"

namespace {

// Null counts as no match, so Is(mask, 8) both demands a mask and checks its depth.
inline bool Is(const RasterSurface* s, int bpp)
{
    return s && s->bitsPerPixel == bpp;
}

inline uint8_t Byte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Red is the low byte here. The weights add up to 100, so white gives exactly 255.
inline int Grey(uint32_t colour)
{
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return (30 * r + 59 * g + 11 * b) / 100;
}

// The integer blends count on this range: it keeps terms such as 255 - h and 65025 - f from going
// negative.
inline int ClampOpacity(int32_t opacity)
{
    return std::clamp<int32_t>(opacity, 0, 255);
}

// round as trunc(x + 0.5), limited to a byte
inline uint8_t RoundByte(double x)
{
    const double v = x + 0.5;
    return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<int>(v)));
}

// The double-precision source-over shared by both mask composites; w > 0.
template <bool Keep>
inline void CompositePixel(uint8_t* d, const uint8_t* s, double w, const UnitTable& unit)
{
    // e is the source's real share: the weight times its own alpha.
    const double e = w * unit.v[s[3]];
    const double f = 1.0 - e;
    if constexpr (Keep) {
        for (int k = 0; k < 3; ++k)
            d[k] = RoundByte(s[k] * e + d[k] * f);
        return;
    } else {
        const double a = unit.v[d[3]];
        // Source-over alpha. Over a clear destination a = 0 and r = e, so the division below
        // returns the source colour unchanged.
        const double r = a + e * (1.0 - a);
        if (r > 0) {
            for (int k = 0; k < 3; ++k)
                d[k] = RoundByte((d[k] * a * f + s[k] * e) / r);
        } else {
            // r is 0 only when a and e are both 0, so this writes zeros and avoids dividing by
            // zero.
            for (int k = 0; k < 3; ++k)
                d[k] = RoundByte(d[k] * a * f + s[k] * e);
        }
        // Alpha is cut, not rounded like the colours: r = 0.5 gives 127.5 and stores 127.
        const double na = 255.0 * r;
        d[3] = static_cast<uint8_t>(na >= 255 ? 255 : static_cast<int>(na));
    }
}

// A mask whose flag is off is never read and counts as 255. Zero weight must skip the pixel,
// because the general formula would clear the colour bytes of a transparent one.
template <bool Keep, bool Mask1, bool Mask2, typename Weight>
void CompositeRow32(uint8_t* d, const uint8_t* s, const uint8_t* m1, const uint8_t* m2, int width, Weight& weight,
                    const UnitTable& unit)
{
    for (int x = 0; x < width; ++x, d += 4, s += 4) {
        const double wt = weight(Mask1 ? m1[x] : 255, Mask2 ? m2[x] : 255);
        if (wt != 0)
            CompositeOnePixel(d, s, wt, Keep, unit);
    }
}

// Draws one band. The weight function and op describe the same opacity: the scalar loops use the
// first, the AVX2 row takes the second and works out weights from it and the masks, so they must
// agree.
template <bool Keep, int Bpp, bool Mask1, bool Mask2, typename Weight>
void CompositeWindow(KernelWindow<4>& w, int op, Weight weight)
{
    const UnitTable unit;
#if defined(LUMARBO_COMPOSITE_AVX2)
    const bool avx2 = rastercpu::HasAvx2();
#endif
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* d = w.row[0];
        const uint8_t* s = w.row[1];
        if constexpr (Bpp == 8) {
            // At 8 bits nothing is blended: a nonzero weight, however small, copies the source
            // byte whole.
            for (int x = 0; x < w.width; ++x) {
                if (weight(Mask1 ? w.row[2][x] : 255, Mask2 ? w.row[3][x] : 255) != 0)
                    d[x] = s[x];
            }
            continue;
        } else {
#if defined(LUMARBO_COMPOSITE_AVX2)
            // The two-mask weight always comes with both masks.
            if (avx2 && (Mask1 || !Mask2)) {
                CompositeRow32Avx2(d, s, Mask1 ? w.row[2] : nullptr, Mask2 ? w.row[3] : nullptr, w.width, op, Keep,
                                   unit);
                continue;
            }
#endif
            CompositeRow32<Keep, Mask1, Mask2>(d, s, w.row[2], w.row[3], w.width, weight, unit);
        }
    }
}

template <bool Keep, bool Mask1, bool Mask2, typename Weight>
void CompositeDepth(KernelWindow<4>& w, int bpp, int op, Weight weight)
{
    if (bpp == 8)
        CompositeWindow<Keep, 8, Mask1, Mask2>(w, op, weight);
    else
        CompositeWindow<Keep, 32, Mask1, Mask2>(w, op, weight);
}

// Turns the run-time mask flags into template arguments, as CompositeDepth does with the depth, so
// that the pixel loops need not test them.
template <bool Keep, typename Weight>
void CompositeMasks(KernelWindow<4>& w, int bpp, bool mask1, bool mask2, int op, Weight weight)
{
    if (mask1 && mask2)
        CompositeDepth<Keep, true, true>(w, bpp, op, weight);
    else if (mask1)
        CompositeDepth<Keep, true, false>(w, bpp, op, weight);
    else if (mask2)
        CompositeDepth<Keep, false, true>(w, bpp, op, weight);
    else
        CompositeDepth<Keep, false, false>(w, bpp, op, weight);
}

template <typename Weight>
void CompositeRows(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask1,
                   const RasterSurface* mask2, bool keepAlpha, int op, Weight weight)
{
    if (!dst || !src || dst->bitsPerPixel != src->bitsPerPixel)
        return;
    const int bpp = dst->bitsPerPixel;
    if (bpp != 8 && bpp != 32)
        return;
    if ((mask1 && !Is(mask1, 8)) || (mask2 && !Is(mask2, 8)))
        return;
    // Missing masks stand for full coverage; only the real ones bound the window.
    KernelWindow<4> w;
    // The destination fills in for a missing mask because it cannot narrow the window. Its bytes
    // are not read as coverage, since the mask flags passed on are false.
    const RasterSurface* m1 = mask1 ? mask1 : dst;
    const RasterSurface* m2 = mask2 ? mask2 : dst;
    if (!w.Resolve({dst, src, m1, m2}))
        return;
    rowbands::ForEachBand(w.height, w.width, [&](int64_t first, int64_t last) {
        // Each band works on its own copy of the window, as NextRow moves the row pointers. For
        // rows 64 up to 96 the height is 32 and every pointer starts 64 strides further on.
        KernelWindow<4> band = w;
        band.height = static_cast<int>(last - first);
        for (int i = 0; i < 4; ++i)
            band.row[i] += static_cast<ptrdiff_t>(first) * band.stride[i];
        if (keepAlpha)
            CompositeMasks<true>(band, bpp, mask1 != nullptr, mask2 != nullptr, op, weight);
        else
            CompositeMasks<false>(band, bpp, mask1 != nullptr, mask2 != nullptr, op, weight);
    });
}

}  // namespace

// Chooses between the formula that leaves alpha alone and the one that lets it grow. With keep
// set, even a fully transparent destination pixel takes on colour.
void CompositeOnePixel(uint8_t* d, const uint8_t* s, double w, bool keep, const UnitTable& unit)
{
    // Over an opaque destination the general formula has a = 1 and r = 1
    // exactly: it is the protected one, s * e + d * (1 - e), and alpha stays
    // 255. There a clear source pixel (e = 0) gives d + 0.5 rounded: d again.
    if (keep || d[3] == 255) {
        if (s[3] != 0)
            CompositePixel<true>(d, s, w, unit);
    } else {
        CompositePixel<false>(d, s, w, unit);
    }
}

// Opacity times mask gives the coverage. A 32-bit destination also gains alpha, with short cuts
// for full coverage and for clear or opaque pixels.
void PaintColourOver(RasterSurface* dst, const RasterSurface* mask, uint32_t colour, int32_t opacity)
{
    if (!dst || !Is(mask, 8))
        return;
    const int op = ClampOpacity(opacity);
    KernelWindow<2> w;
    if (dst->bitsPerPixel == 8) {
        const int g = Grey(colour);
        if (!w.Resolve({dst, mask}))
            return;
        for (int y = 0; y < w.height; ++y, w.NextRow())
            for (int x = 0; x < w.width; ++x) {
                // With opacity 128 and mask 255, l is 128; grey 200 over 100 then gives (25600 +
                // 12700) / 255 = 150.
                const int l = op * w.row[1][x] / 255;
                uint8_t& d = w.row[0][x];
                d = static_cast<uint8_t>((g * l + (255 - l) * d) / 255);
            }
        return;
    }
    if (dst->bitsPerPixel != 32 || !w.Resolve({dst, mask}))
        return;
    const int C[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        for (int x = 0; x < w.width; ++x) {
            // Rounded, unlike the 8-bit case: opacity 1 with mask 128 gives 1 here, but 0 there.
            const int h = (op * w.row[1][x] + 127) / 255;
            if (h == 0)
                continue;
            uint8_t* d = w.row[0] + x * 4;
            const int A = d[3];
            // Either the colour hides the pixel or there was nothing beneath it, so it is stored
            // unmixed and the coverage becomes the alpha.
            if (h == 255 || A == 0) {
                d[0] = static_cast<uint8_t>(C[0]);
                d[1] = static_cast<uint8_t>(C[1]);
                d[2] = static_cast<uint8_t>(C[2]);
                d[3] = static_cast<uint8_t>(h == 255 ? 255 : h);
            } else if (A == 255) {
                for (int k = 0; k < 3; ++k)
                    d[k] = Byte((d[k] * (255 - h) + C[k] * h) / 255);
            } else {
                const int n = 255 - h;
                const int o = (255 - A) * h;
                // T is 255 times the new alpha and cannot be 0, as A is at least 1 here. With h =
                // 128 and A = 128, o is 16256 and T is 48896; a channel of 255 over 0 becomes
                // 32640 * 255 / 48896 = 170, and alpha becomes 128 + 64 = 192.
                const int T = o + 255 * A;
                for (int k = 0; k < 3; ++k)
                    d[k] = Byte((C[k] * h + n * d[k] * A / 255) * 255 / T);
                d[3] = Byte(A + (o + 127) / 255);
            }
        }
    }
}

void PaintColourThroughTwoMasks(RasterSurface* dst, const RasterSurface* mask1, uint32_t colour,
                                int32_t opacity, const RasterSurface* mask2, int32_t keepAlpha)
{
    if (!dst || !Is(mask1, 8) || !Is(mask2, 8))
        return;
    const int op = ClampOpacity(opacity);
    KernelWindow<3> w;
    if (!w.Resolve({dst, mask1, mask2}))
        return;
    if (dst->bitsPerPixel == 8) {
        const int g = Grey(colour);
        for (int y = 0; y < w.height; ++y, w.NextRow())
            for (int x = 0; x < w.width; ++x) {
                // The product is at most 255 * 255 * 255 = 16581375, which fits an int. Opacity
                // 255 with both masks at 128 gives f = 64. keepAlpha has no effect at 8 bits.
                const int f = op * w.row[2][x] * w.row[1][x] / 65025;
                if (f > 0) {
                    uint8_t& d = w.row[0][x];
                    d = static_cast<uint8_t>(((255 - f) * d + g * f) / 255);
                }
            }
        return;
    }
    if (dst->bitsPerPixel != 32)
        return;
    const int C[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        for (int x = 0; x < w.width; ++x) {
            int e = op * w.row[1][x] / 255;
            const int m2 = w.row[2][x];
            if (e == 0 || m2 == 0)
                continue;
            // From here the weight is in parts of 65025: masks of 128 and 128 at full opacity give
            // e = 16384 and t = 48641. The 32512 added below is half the divisor, for rounding.
            e *= m2;
            const int t = 65025 - e;
            uint8_t* d = w.row[0] + x * 4;
            if (keepAlpha) {
                for (int k = 0; k < 3; ++k)
                    d[k] = Byte((C[k] * e + t * d[k] + 32512) / 65025);
                continue;
            }
            const int A = d[3];
            // F is the transparency left over. For A = 0 and t = 48641 it is 190, so the new alpha
            // is 65, and the colour is divided by that to stay unpremultiplied.
            const int F = (255 - A) * t / 65025;
            const int na = 255 - F;
            for (int k = 0; k < 3; ++k) {
                int c = (C[k] * e + t * (A * d[k] / 255) + 32512) / 65025;
                if (na != 0)
                    c = c * 255 / na;
                d[k] = Byte(c);
            }
            d[3] = static_cast<uint8_t>(na);
        }
    }
}

void CompositeThroughMask(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask,
                          int32_t opacity, int32_t keepAlpha)
{
    const int op = ClampOpacity(opacity);
    double weights[256];
    // A table spares a division per pixel. 65025 is 255 * 255, so opacity 255 with mask 255 weighs
    // exactly 1; without a mask the loops look up entry 255, which is opacity alone.
    for (int m = 0; m < 256; ++m)
        weights[m] = static_cast<double>(op * m) / 65025.0;
    CompositeRows(dst, src, mask, nullptr, keepAlpha != 0, op, [&weights](int m, int) { return weights[m]; });
}

void CompositeThroughTwoMasks(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask1,
                              const RasterSurface* mask2, int32_t opacity, int32_t keepAlpha)
{
    // Both masks are required here; CompositeRows would take a null one as full coverage.
    if (!Is(mask1, 8) || !Is(mask2, 8))
        return;
    const int op = ClampOpacity(opacity);
    CompositeRows(dst, src, mask1, mask2, keepAlpha != 0, op,
                  [op](int m1, int m2) { return static_cast<double>(op * m1 * m2) / (65025.0 * 255.0); });
}

// Blends the colours by source alpha, mask and opacity and never writes the destination's alpha.
void CompositeAlpha32(RasterSurface* dst, const RasterSurface* src, int32_t opacity, const RasterSurface* mask)
{
    if (!Is(dst, 32) || !Is(src, 32) || (mask && !Is(mask, 8)))
        return;
    const int op = ClampOpacity(opacity);
    KernelWindow<3> w;
    if (!w.Resolve({dst, src, mask ? mask : dst}))
        return;
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* d = w.row[0];
        const uint8_t* s = w.row[1];
        for (int x = 0; x < w.width; ++x, d += 4, s += 4) {
            int f = s[3];
            if (mask)
                f = f * w.row[2][x] / 255;
            // f now runs from 0 to 65025. An opaque source with mask 128 and opacity 128 gives
            // 16384, so 200 over 0 becomes 50.
            f *= op;
            if (f <= 0)
                continue;
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>((d[k] * (65025 - f) + s[k] * f) / 65025);
        }
    }
}
