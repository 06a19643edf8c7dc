#include "raster/Composite.h"

#include <algorithm>
#include <cstring>

#include "raster/CpuFeatures.h"
#include "raster/KernelWindow.h"
#include "raster/RowBands.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define LUMARBO_COMPOSITE_AVX2 1
#endif

namespace {

inline bool Is(const RasterSurface* s, int bpp)
{
    return s && s->bitsPerPixel == bpp;
}

inline uint8_t Byte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline int Grey(uint32_t colour)
{
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return (30 * r + 59 * g + 11 * b) / 100;
}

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

// i / 255.0 for every byte, the same correctly rounded quotients the
// formulas divide out, without a division per pixel.
struct UnitTable {
    double v[256];
    UnitTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = i / 255.0;
    }
};

// The double-precision source-over shared by both mask composites; w > 0.
template <bool Keep>
inline void CompositePixel(uint8_t* d, const uint8_t* s, double w, const UnitTable& unit)
{
    const double e = w * unit.v[s[3]];
    const double f = 1.0 - e;
    if constexpr (Keep) {
        for (int k = 0; k < 3; ++k)
            d[k] = RoundByte(s[k] * e + d[k] * f);
        return;
    } else {
        const double a = unit.v[d[3]];
        const double r = a + e * (1.0 - a);
        if (r > 0) {
            for (int k = 0; k < 3; ++k)
                d[k] = RoundByte((d[k] * a * f + s[k] * e) / r);
        } else {
            for (int k = 0; k < 3; ++k)
                d[k] = RoundByte(d[k] * a * f + s[k] * e);
        }
        const double na = 255.0 * r;
        d[3] = static_cast<uint8_t>(na >= 255 ? 255 : static_cast<int>(na));
    }
}

// Over an opaque destination the general formula has a = 1 and r = 1
// exactly: it is the protected one, s * e + d * (1 - e), and alpha stays 255.
// There a clear source pixel (e = 0) gives d + 0.5 rounded: d again.
inline bool MixesLikeProtected(bool keep, const uint8_t* d)
{
    return keep || d[3] == 255;
}

template <bool Keep, bool Mask1, bool Mask2, typename Weight>
void CompositeRow32(uint8_t* d, const uint8_t* s, const uint8_t* m1, const uint8_t* m2, int width, Weight& weight,
                    const UnitTable& unit)
{
    for (int x = 0; x < width; ++x, d += 4, s += 4) {
        const double wt = weight(Mask1 ? m1[x] : 255, Mask2 ? m2[x] : 255);
        if (wt == 0)
            continue;
        if (MixesLikeProtected(Keep, d)) {
            if (s[3] != 0)
                CompositePixel<true>(d, s, wt, unit);
        }
        else
            CompositePixel<false>(d, s, wt, unit);
    }
}

#if defined(LUMARBO_COMPOSITE_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// Channel `shift` of four pixels as doubles.
inline __m256d ChannelOfFour(__m128i px, int shift)
{
    return _mm256_cvtepi32_pd(_mm_and_si128(_mm_srl_epi32(px, _mm_cvtsi32_si128(shift)), _mm_set1_epi32(0xFF)));
}

// trunc(x + 0.5) limited to 0..255, as RoundByte, for four lanes.
inline __m128i RoundBytesOfFour(__m256d x)
{
    const __m256d v = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(x, _mm256_set1_pd(0.5)), _mm256_setzero_pd()),
                                    _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(v);
}

// CompositeRow32 four pixels at a time, one pixel per lane of doubles: the
// same operations in the same order, so the same bytes. Groups of opaque
// pixels take the protected formula, which the general one is there.
template <bool Keep, bool Mask1, bool Mask2, typename Weight>
void CompositeRow32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* m1, const uint8_t* m2, int width,
                        Weight& weight, const UnitTable& unit)
{
    const __m256d one = _mm256_set1_pd(1.0);
    int x = 0;
    for (; x + 4 <= width; x += 4, d += 16, s += 16) {
        // Built in registers: four scalar stores read back as one vector
        // would stall on store forwarding.
        double wt[4];
        int32_t keep[4];
        bool any = false, opaque = true;
        for (int k = 0; k < 4; ++k) {
            wt[k] = weight(Mask1 ? m1[x + k] : 255, Mask2 ? m2[x + k] : 255);
            // Pixels of weight 0 (and, protected, clear source pixels) keep their bytes.
            keep[k] = wt[k] == 0 || (Keep && s[4 * k + 3] == 0) ? -1 : 0;
            any |= keep[k] == 0;
            opaque &= d[4 * k + 3] == 255;
        }
        if (!any)
            continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m256d w = _mm256_set_pd(wt[3], wt[2], wt[1], wt[0]);
        const __m256d e = _mm256_mul_pd(
            w, _mm256_set_pd(unit.v[s[15]], unit.v[s[11]], unit.v[s[7]], unit.v[s[3]]));
        const __m256d f = _mm256_sub_pd(one, e);
        __m128i out;
        if (Keep || opaque) {
            // Protected, or opaque where the general formula is this one
            // exactly and alpha stays 255.
            out = _mm_and_si128(dv, _mm_set1_epi32(int32_t(0xFF000000u)));
            for (int shift = 0; shift < 24; shift += 8) {
                const __m256d mixed = _mm256_add_pd(_mm256_mul_pd(ChannelOfFour(sv, shift), e),
                                                    _mm256_mul_pd(ChannelOfFour(dv, shift), f));
                out = _mm_or_si128(out, _mm_sll_epi32(RoundBytesOfFour(mixed), _mm_cvtsi32_si128(shift)));
            }
        } else {
            const __m256d a = _mm256_set_pd(unit.v[d[15]], unit.v[d[11]], unit.v[d[7]], unit.v[d[3]]);
            const __m256d r = _mm256_add_pd(a, _mm256_mul_pd(e, _mm256_sub_pd(one, a)));
            // r = 0 (clear over clear) mixes without the division.
            const __m256d divisor = _mm256_blendv_pd(one, r, _mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_GT_OQ));
            const __m256d na = _mm256_min_pd(_mm256_mul_pd(_mm256_set1_pd(255.0), r), _mm256_set1_pd(255.0));
            out = _mm_slli_epi32(_mm256_cvttpd_epi32(na), 24);
            // The quotients through one reciprocal are within a few units
            // in the last place of the divided ones; where one lands within
            // 1e-9 of a rounding boundary the group is divided after all.
            const __m256d reciprocal = _mm256_div_pd(one, divisor);
            const __m256d signBit = _mm256_set1_pd(-0.0), close = _mm256_set1_pd(1e-9);
            __m256d mixed[3], q[3];
            int nearBoundary = 0;
            for (int c = 0; c < 3; ++c) {
                mixed[c] = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(ChannelOfFour(dv, 8 * c), a), f),
                                         _mm256_mul_pd(ChannelOfFour(sv, 8 * c), e));
                q[c] = _mm256_mul_pd(mixed[c], reciprocal);
                const __m256d v = _mm256_add_pd(q[c], _mm256_set1_pd(0.5));
                const __m256d off = _mm256_andnot_pd(signBit, _mm256_sub_pd(v, _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
                nearBoundary |= _mm256_movemask_pd(_mm256_cmp_pd(off, close, _CMP_LT_OQ));
            }
            for (int c = 0; c < 3; ++c) {
                if (nearBoundary)
                    q[c] = _mm256_div_pd(mixed[c], divisor);
                out = _mm_or_si128(out, _mm_slli_epi32(RoundBytesOfFour(q[c]), 8 * c));
            }
        }
        const __m128i skip = _mm_set_epi32(keep[3], keep[2], keep[1], keep[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(out, dv, skip));
    }
    CompositeRow32<Keep, Mask1, Mask2>(d, s, Mask1 ? m1 + x : m1, Mask2 ? m2 + x : m2, width - x, weight, unit);
}
#pragma GCC pop_options
#endif

template <bool Keep, int Bpp, bool Mask1, bool Mask2, typename Weight>
void CompositeWindow(KernelWindow<4>& w, Weight weight)
{
    const UnitTable unit;
#if defined(LUMARBO_COMPOSITE_AVX2)
    const bool avx2 = rastercpu::HasAvx2();
#endif
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* d = w.row[0];
        const uint8_t* s = w.row[1];
        if constexpr (Bpp == 8) {
            for (int x = 0; x < w.width; ++x) {
                if (weight(Mask1 ? w.row[2][x] : 255, Mask2 ? w.row[3][x] : 255) != 0)
                    d[x] = s[x];
            }
            continue;
        } else {
#if defined(LUMARBO_COMPOSITE_AVX2)
            if (avx2) {
                CompositeRow32Avx2<Keep, Mask1, Mask2>(d, s, w.row[2], w.row[3], w.width, weight, unit);
                continue;
            }
#endif
            CompositeRow32<Keep, Mask1, Mask2>(d, s, w.row[2], w.row[3], w.width, weight, unit);
        }
    }
}

template <bool Keep, bool Mask1, bool Mask2, typename Weight>
void CompositeDepth(KernelWindow<4>& w, int bpp, Weight weight)
{
    if (bpp == 8)
        CompositeWindow<Keep, 8, Mask1, Mask2>(w, weight);
    else
        CompositeWindow<Keep, 32, Mask1, Mask2>(w, weight);
}

template <bool Keep, typename Weight>
void CompositeMasks(KernelWindow<4>& w, int bpp, bool mask1, bool mask2, Weight weight)
{
    if (mask1 && mask2)
        CompositeDepth<Keep, true, true>(w, bpp, weight);
    else if (mask1)
        CompositeDepth<Keep, true, false>(w, bpp, weight);
    else if (mask2)
        CompositeDepth<Keep, false, true>(w, bpp, weight);
    else
        CompositeDepth<Keep, false, false>(w, bpp, weight);
}

template <typename Weight>
void CompositeRows(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask1,
                   const RasterSurface* mask2, bool keepAlpha, Weight weight)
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
    const RasterSurface* m1 = mask1 ? mask1 : dst;
    const RasterSurface* m2 = mask2 ? mask2 : dst;
    if (!w.Resolve({dst, src, m1, m2}))
        return;
    rowbands::ForEachBand(w.height, w.width, [&](int64_t first, int64_t last) {
        KernelWindow<4> band = w;
        band.height = static_cast<int>(last - first);
        for (int i = 0; i < 4; ++i)
            band.row[i] += static_cast<ptrdiff_t>(first) * band.stride[i];
        if (keepAlpha)
            CompositeMasks<true>(band, bpp, mask1 != nullptr, mask2 != nullptr, weight);
        else
            CompositeMasks<false>(band, bpp, mask1 != nullptr, mask2 != nullptr, weight);
    });
}

}  // namespace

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
            const int h = (op * w.row[1][x] + 127) / 255;
            if (h == 0)
                continue;
            uint8_t* d = w.row[0] + x * 4;
            const int A = d[3];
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
            e *= m2;
            const int t = 65025 - e;
            uint8_t* d = w.row[0] + x * 4;
            if (keepAlpha) {
                for (int k = 0; k < 3; ++k)
                    d[k] = Byte((C[k] * e + t * d[k] + 32512) / 65025);
                continue;
            }
            const int A = d[3];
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
    for (int m = 0; m < 256; ++m)
        weights[m] = static_cast<double>(op * m) / 65025.0;
    CompositeRows(dst, src, mask, nullptr, keepAlpha != 0, [&weights](int m, int) { return weights[m]; });
}

void CompositeThroughTwoMasks(RasterSurface* dst, const RasterSurface* src, const RasterSurface* mask1,
                              const RasterSurface* mask2, int32_t opacity, int32_t keepAlpha)
{
    if (!Is(mask1, 8) || !Is(mask2, 8))
        return;
    const int op = ClampOpacity(opacity);
    CompositeRows(dst, src, mask1, mask2, keepAlpha != 0,
                  [op](int m1, int m2) { return static_cast<double>(op * m1 * m2) / (65025.0 * 255.0); });
}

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
            f *= op;
            if (f <= 0)
                continue;
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>((d[k] * (65025 - f) + s[k] * f) / 65025);
        }
    }
}
