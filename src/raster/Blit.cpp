#include "raster/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "raster/BlendColourAvx2.h"
#include "raster/BlendAvx512.h"
#include "raster/BlendDivideAvx2.h"
#include "raster/BlendKernels.h"
#include "raster/BlendNormalAvx2.h"
#include "raster/BlendPlanesAvx2.h"
#include "raster/BlendSeparableAvx2.h"
#include "raster/BlendSpanAvx2.h"
#include "raster/BlendSpanSse2.h"
#include "raster/RowBands.h"
#include "platform/framework/Random.h"

using namespace blendkernels;

namespace {

struct BlitJob {
    uint8_t* dstRow;      // first clip row, at column 0
    ptrdiff_t dstStride;
    int x0, x1, y0, y1;   // destination window, absolute coordinates
    int64_t m11, m12, m21, m22, dx, dy;  // 22.10 fixed point
    const uint8_t* src;
    ptrdiff_t srcStride;
    int srcWidth, srcHeight;
    const uint8_t* mask;  // null without a mask
    ptrdiff_t maskStride;
    int maskWidth, maskHeight;
    int opacity;
};

template <int Mode, bool Keep, bool HasMask>
inline void BlendPixelAt(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const int sa = s[3];
    if (sa == 0)
        return;
    int a = Div255(opacity * sa);
    if constexpr (HasMask)
        a = Div255(a * *m);
    if (a == 0)
        return;
    BlendOne<Mode, Keep>(d, s, a);
}

// Where a run of destination pixels reads its source (and mask) pixels:
// side by side (translations), along one source row at a fixed step
// (scaling), or anywhere (rotation and shear). Every pixel of a run is
// known to lie inside the source and the mask.
struct SideBySide {
    const uint8_t* s;
    const uint8_t* m;
    const uint8_t* Pixel(int i) const { return s + ptrdiff_t(i) * 4; }
    const uint8_t* MaskAt(int i) const { return m + i; }
#if defined(LUMARBO_BLEND_SSE2)
    __m128i Four(int i) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ptrdiff_t(i) * 4)); }
    int32_t FourMasks(int i) const
    {
        int32_t v;
        std::memcpy(&v, m + i, 4);
        return v;
    }
#endif
};

struct AlongRow {
    const uint8_t* s;  // source row
    const uint8_t* m;  // mask row
    int64_t sx, step;  // 22.10 column of pixel 0 and its step
    int Column(int i) const { return static_cast<int>((sx + int64_t(i) * step) >> 10); }
    const uint8_t* Pixel(int i) const { return s + ptrdiff_t(Column(i)) * 4; }
    const uint8_t* MaskAt(int i) const { return m + Column(i); }
#if defined(LUMARBO_BLEND_SSE2)
    __m128i Four(int i) const
    {
        return _mm_setr_epi32(Load(Pixel(i)), Load(Pixel(i + 1)), Load(Pixel(i + 2)), Load(Pixel(i + 3)));
    }
    int32_t FourMasks(int i) const
    {
        return int32_t(uint32_t(*MaskAt(i)) | uint32_t(*MaskAt(i + 1)) << 8 | uint32_t(*MaskAt(i + 2)) << 16
                       | uint32_t(*MaskAt(i + 3)) << 24);
    }
    static int Load(const uint8_t* p)
    {
        int v;
        std::memcpy(&v, p, 4);
        return v;
    }
#endif
};

struct Anywhere {
    const uint8_t* src;
    ptrdiff_t srcStride;
    const uint8_t* mask;
    ptrdiff_t maskStride;
    int64_t sx, sy, stepX, stepY;
    int Column(int i) const { return static_cast<int>((sx + int64_t(i) * stepX) >> 10); }
    int Row(int i) const { return static_cast<int>((sy + int64_t(i) * stepY) >> 10); }
    const uint8_t* Pixel(int i) const { return src + ptrdiff_t(Row(i)) * srcStride + ptrdiff_t(Column(i)) * 4; }
    const uint8_t* MaskAt(int i) const { return mask + ptrdiff_t(Row(i)) * maskStride + Column(i); }
#if defined(LUMARBO_BLEND_SSE2)
    __m128i Four(int i) const
    {
        return _mm_setr_epi32(AlongRow::Load(Pixel(i)), AlongRow::Load(Pixel(i + 1)), AlongRow::Load(Pixel(i + 2)),
                              AlongRow::Load(Pixel(i + 3)));
    }
    int32_t FourMasks(int i) const
    {
        return int32_t(uint32_t(*MaskAt(i)) | uint32_t(*MaskAt(i + 1)) << 8 | uint32_t(*MaskAt(i + 2)) << 16
                       | uint32_t(*MaskAt(i + 3)) << 24);
    }
#endif
};

#if defined(LUMARBO_BLEND_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// The whole groups of eight of a side-by-side run, through AVX2; returns
// how many pixels it blended. Wide: the colour modes take two blocks at a
// time, and Normal without a mask at full opacity thirty-two pixels, in
// 512-bit planes.
template <int Mode, bool Keep, bool HasMask, bool Wide = false>
[[gnu::always_inline]] inline int BlendRunVector(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity)
{
    int i = 0;
    // The modes with a sixteen-pixel form take every whole group of sixteen,
    // a cache line of each stream fetched well ahead.
    auto sixteen = [&](auto blend) __attribute__((always_inline)) {
        for (; i + 16 <= n; i += 16, d += 64, s += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(s + 2048), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(d + 2048), _MM_HINT_T0);
            blend(d, s, HasMask ? m + i : nullptr);
        }
    };
    // Without a mask at full opacity the source alpha is the effective one.
    auto plainOrNot = [&](auto run) __attribute__((always_inline)) {
        if (!HasMask && opacity == 255)
            run(std::true_type{});
        else
            run(std::false_type{});
    };
    if constexpr (Mode == kBlendNormal && !Keep) {
        plainOrNot([&](auto plain) {
            if constexpr (Wide && decltype(plain)::value) {
                const int done = BlendNormalRunWide(d, s, n);
                i = done, d += 4 * done, s += 4 * done;
            }
            sixteen([&](uint8_t* to, const uint8_t* from, const uint8_t* mi) __attribute__((always_inline)) {
                BlendSixteenNormal<HasMask, decltype(plain)::value>(to, from, mi, opacity);
            });
        });
    }
    if constexpr (kColourSixteen<Mode>) {
        // A run of blocks at a time (see BlendColourRun).
        while (i + 16 <= n) {
            const int blocks = std::min(kColourRunBlocks, (n - i) / 16);
            for (int j = 0; j < blocks; ++j) {
                _mm_prefetch(reinterpret_cast<const char*>(s + 64 * j + 2048), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(d + 64 * j + 2048), _MM_HINT_T0);
            }
            if constexpr (Wide)
                BlendColourRunWide<Mode, Keep, HasMask>(d, s, HasMask ? m + i : nullptr, opacity, blocks);
            else
                BlendColourRun<Mode, Keep, HasMask>(d, s, HasMask ? m + i : nullptr, opacity, blocks);
            i += 16 * blocks, d += 64 * blocks, s += 64 * blocks;
        }
    }
    if constexpr (kSeparableSixteen<Mode>)
        sixteen([&](uint8_t* to, const uint8_t* from, const uint8_t* mi) __attribute__((always_inline)) {
            BlendSixteenSeparable<Mode, Keep, HasMask>(to, from, mi, opacity);
        });
    if constexpr (kDivideSixteen<Mode>) {
        plainOrNot([&](auto plain) {
            sixteen([&](uint8_t* to, const uint8_t* from, const uint8_t* mi) __attribute__((always_inline)) {
                BlendSixteenDivide<Mode, Keep, HasMask, decltype(plain)::value>(to, from, mi, opacity);
            });
        });
    }
    for (; i + 8 <= n; i += 8, d += 32, s += 32) {
        const uint8_t* mi = HasMask ? m + i : nullptr;
        // One cache line of each stream per two groups, well ahead: on one
        // core the blend otherwise waits on memory (prefetches never fault,
        // so running past the row's end is harmless).
        if ((i & 15) == 0) {
            _mm_prefetch(reinterpret_cast<const char*>(s + 2048), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(d + 2048), _MM_HINT_T0);
        }
        if constexpr (Mode == kBlendNormal && !Keep) {
            BlendEightNormal<HasMask>(d, s, mi, opacity);
            continue;
        }
        if (Keep || EightOpaque(d)) {
            BlendEightOpaque<Mode, HasMask>(d, s, mi, opacity);
            continue;
        }
        if constexpr (kHasAvx2AnySpan<Mode> && Mode != kBlendNormal) {
            BlendEightAny<Mode, HasMask>(d, s, mi, opacity);
            continue;
        }
        for (int k = 0; k < 8; ++k)
            BlendPixelAt<Mode, Keep, HasMask>(d + 4 * k, s + 4 * k, HasMask ? mi + k : nullptr, opacity);
    }
    return i;
}

template <int Mode, bool Keep, bool HasMask>
int BlendRunAvx2(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity)
{
    return BlendRunVector<Mode, Keep, HasMask>(d, s, m, n, opacity);
}
#pragma GCC pop_options

// The same kernels built for processors with AVX-512, for the colour modes
// and Normal without a mask at full opacity (the other modes gain nothing
// measurable): on 256-bit vectors they gain three-operand logic, mask
// registers and twice the registers, and they take 512-bit planes (see Wide).
template <int Mode, bool Keep, bool HasMask>
__attribute__((target("avx2,avx512f,avx512vl,avx512bw"))) int BlendRunAvx512(uint8_t* d, const uint8_t* s,
                                                                             const uint8_t* m, int n, int opacity)
{
    return BlendRunVector<Mode, Keep, HasMask, true>(d, s, m, n, opacity);
}
#endif

// Dissolve's choice for pixel i of a chunk: the source colour (opaque, or
// with the destination's alpha when kept) where the pixel's number is below
// its threshold. Pixels with threshold 0 drew no number.
struct DissolveChunk {
    static constexpr int kSize = 256;
    int threshold[kSize];
    uint32_t colour[kSize];
    int drawn[kSize + 8];  // read eight at a time past the last number
};

#if defined(LUMARBO_BLEND_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// Where each of eight lanes finds its number among those drawn, by which
// lanes draw one: the count of drawing lanes before it.
struct LaneOffsets {
    uint8_t at[256][8];
    constexpr LaneOffsets() : at()
    {
        for (int m = 0; m < 256; ++m)
            for (int j = 0, c = 0; j < 8; ++j) {
                at[m][j] = uint8_t(c);
                c += (m >> j) & 1;
            }
    }
};
constexpr LaneOffsets kLaneOffsets;

// The whole groups of eight of a chunk; returns the pixels and numbers used.
template <bool Keep>
std::pair<int, int> DissolveEightAvx2(uint8_t* d, const DissolveChunk& c, int len)
{
    int i = 0, k = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    for (; i + 8 <= len; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.threshold + i));
        const int m = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(t, zero)));
        const __m256i offsets =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kLaneOffsets.at[m])));
        const __m256i r = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.drawn + k)), offsets);
        k += __builtin_popcount(unsigned(m));
        const __m256i take = _mm256_cmpgt_epi32(t, r);
        uint8_t* p = d + ptrdiff_t(i) * 4;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.colour + i));
        const __m256i nv = Keep ? _mm256_blendv_epi8(sv, dv, alpha) : _mm256_or_si256(sv, alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blendv_epi8(dv, nv, take));
    }
    return {i, k};
}
#pragma GCC pop_options
#endif

// Dissolve over a run: every pixel with a nonzero effective alpha draws one
// number, left to right, and takes the source colour when the number is
// below its threshold. The numbers of a chunk are drawn in one go (the
// generator ends where pixel-by-pixel drawing would leave it) and the
// choice is made without branches, as it is a coin toss per pixel.
template <bool Keep, bool HasMask, typename Source>
void DissolveSpan(uint8_t* d, const Source& src, int n, int opacity)
{
    DissolveChunk c;
    for (int base = 0; base < n; base += DissolveChunk::kSize, d += 4 * DissolveChunk::kSize) {
        const int len = std::min(DissolveChunk::kSize, n - base);
        int count = 0;
        for (int i = 0; i < len; ++i) {
            const uint8_t* s = src.Pixel(base + i);
            int a = Div255(opacity * s[3]);
            if constexpr (HasMask)
                a = Div255(a * *src.MaskAt(base + i));
            // 0 for a = 0 (no number drawn, nothing replaced), else at least 128.
            c.threshold[i] = a * 32767 / 255;
            count += a != 0;
            std::memcpy(&c.colour[i], s, 4);
        }
        CrtRandFill(c.drawn, size_t(count));
        std::fill(c.drawn + count, c.drawn + count + 8, 0);
        int i = 0, k = 0;
#if defined(LUMARBO_BLEND_AVX2)
        if (CpuHasAvx2())
            std::tie(i, k) = DissolveEightAvx2<Keep>(d, c, len);
#endif
        for (; i < len; ++i) {
            const int t = c.threshold[i];
            const uint32_t take = c.drawn[k] < t ? ~0u : 0u;
            k += t != 0;
            uint8_t* p = d + ptrdiff_t(i) * 4;
            uint32_t dv;
            std::memcpy(&dv, p, 4);
            const uint32_t sv = c.colour[i];
            const uint32_t nv = Keep ? (sv & 0x00FFFFFFu) | (dv & 0xFF000000u) : sv | 0xFF000000u;
            dv = (nv & take) | (dv & ~take);
            std::memcpy(p, &dv, 4);
        }
    }
}

// Blends a run of n destination pixels, left to right (Dissolve draws its
// random numbers in that order).
template <int Mode, bool Keep, bool HasMask, typename Source>
void BlendSpan(uint8_t* d, const Source& src, int n, int opacity)
{
    if constexpr (Mode == kBlendDissolve) {
        DissolveSpan<Keep, HasMask>(d, src, n, opacity);
        return;
    }
    int i = 0;
#if defined(LUMARBO_BLEND_AVX2)
    if constexpr (kHasAvx2Span<Mode> && std::is_same_v<Source, SideBySide>) {
        if (CpuHasAvx2()) {
            // Only the colour modes, and Normal without a mask at full
            // opacity, gain from the AVX-512 build.
            i = -1;
            if constexpr (kColourSixteen<Mode> || (Mode == kBlendNormal && !Keep && !HasMask)) {
                if (CpuHasAvx512() && (Mode != kBlendNormal || opacity == 255))
                    i = BlendRunAvx512<Mode, Keep, HasMask>(d, src.s, src.m, n, opacity);
            }
            if (i < 0)
                i = BlendRunAvx2<Mode, Keep, HasMask>(d, src.s, src.m, n, opacity);
            d += ptrdiff_t(i) * 4;
        }
    }
#endif
#if defined(LUMARBO_BLEND_SSE2)
    if constexpr (kHasSse2Span<Mode>) {
        for (; i + 4 <= n; i += 4, d += 16) {
            if (Keep || FourOpaque(d)) {
                BlendFourOpaque<Mode, HasMask>(d, src.Four(i), HasMask ? src.FourMasks(i) : 0, opacity);
                continue;
            }
            for (int k = 0; k < 4; ++k)
                BlendPixelAt<Mode, Keep, HasMask>(d + 4 * k, src.Pixel(i + k), HasMask ? src.MaskAt(i + k) : nullptr,
                                                  opacity);
        }
    }
#endif
    for (; i < n; ++i, d += 4)
        BlendPixelAt<Mode, Keep, HasMask>(d, src.Pixel(i), HasMask ? src.MaskAt(i) : nullptr, opacity);
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [lo, hi) to the k with 0 <= v + k * step < lim.
void Narrow(int64_t v, int64_t step, int64_t lim, int64_t& lo, int64_t& hi)
{
    if (step == 0) {
        if (v < 0 || v >= lim)
            hi = lo;
        return;
    }
    if (step > 0) {
        lo = std::max(lo, -FloorDiv(v, step));                // first k with v + k*step >= 0
        hi = std::min(hi, -FloorDiv(v - lim, step));          // first k with v + k*step >= lim
    } else {
        const int64_t s = -step;
        hi = std::min(hi, FloorDiv(v, s) + 1);                // last k with v - k*s >= 0, plus one
        lo = std::max(lo, FloorDiv(v - lim, s) + 1);          // first k with v - k*s < lim
    }
}

template <int Mode, bool Keep, bool HasMask>
void BlitRows(const BlitJob& j)
{
    // Pixels outside the mask count as uncovered, like those outside the source.
    const int usableW = HasMask ? std::min(j.srcWidth, j.maskWidth) : j.srcWidth;
    const int usableH = HasMask ? std::min(j.srcHeight, j.maskHeight) : j.srcHeight;
    const int64_t limX = int64_t(usableW) << 10;
    const int64_t limY = int64_t(usableH) << 10;
    const int n = j.x1 - j.x0;
    uint8_t* dstRow = j.dstRow;
    for (int y = j.y0; y < j.y1; ++y, dstRow += j.dstStride) {
        const int64_t sx = int64_t(j.x0) * j.m11 + int64_t(y) * j.m21 + j.dx;
        const int64_t sy = int64_t(j.x0) * j.m12 + int64_t(y) * j.m22 + j.dy;
        // The pixels of a row that map inside form one run: the conditions
        // are linear in the column.
        int64_t k0 = 0, k1 = n;
        Narrow(sx, j.m11, limX, k0, k1);
        Narrow(sy, j.m12, limY, k0, k1);
        if (k1 <= k0)
            continue;
        uint8_t* d = dstRow + (ptrdiff_t(j.x0) + k0) * 4;
        const int count = static_cast<int>(k1 - k0);
        const int64_t rx = sx + k0 * j.m11, ry = sy + k0 * j.m12;
        if (j.m12 == 0) {
            const int iy = static_cast<int>(ry >> 10);
            const uint8_t* srcRow = j.src + ptrdiff_t(iy) * j.srcStride;
            const uint8_t* maskRow = HasMask ? j.mask + ptrdiff_t(iy) * j.maskStride : nullptr;
            if (j.m11 == 1024) {
                const int64_t ix = rx >> 10;
                BlendSpan<Mode, Keep, HasMask>(d, SideBySide{srcRow + ix * 4, HasMask ? maskRow + ix : nullptr},
                                               count, j.opacity);
            } else {
                BlendSpan<Mode, Keep, HasMask>(d, AlongRow{srcRow, maskRow, rx, j.m11}, count, j.opacity);
            }
            continue;
        }
        BlendSpan<Mode, Keep, HasMask>(d, Anywhere{j.src, j.srcStride, j.mask, j.maskStride, rx, ry, j.m11, j.m12},
                                       count, j.opacity);
    }
}

using RowsFn = void (*)(const BlitJob&);

template <int Mode>
RowsFn PickRows(bool keep, bool hasMask)
{
    if (keep)
        return hasMask ? &BlitRows<Mode, true, true> : &BlitRows<Mode, true, false>;
    return hasMask ? &BlitRows<Mode, false, true> : &BlitRows<Mode, false, false>;
}

RowsFn PickRowsForMode(int32_t mode, bool keep, bool hasMask)
{
    switch (mode) {
    case kBlendMultiply: return PickRows<kBlendMultiply>(keep, hasMask);
    case kBlendDodge: return PickRows<kBlendDodge>(keep, hasMask);
    case kBlendBurn: return PickRows<kBlendBurn>(keep, hasMask);
    case kBlendScreen: return PickRows<kBlendScreen>(keep, hasMask);
    case kBlendLighten: return PickRows<kBlendLighten>(keep, hasMask);
    case kBlendDarken: return PickRows<kBlendDarken>(keep, hasMask);
    case kBlendHue: return PickRows<kBlendHue>(keep, hasMask);
    case kBlendSaturation: return PickRows<kBlendSaturation>(keep, hasMask);
    case kBlendDifference: return PickRows<kBlendDifference>(keep, hasMask);
    case kBlendExclusion: return PickRows<kBlendExclusion>(keep, hasMask);
    case kBlendSoftLight: return PickRows<kBlendSoftLight>(keep, hasMask);
    case kBlendHardLight: return PickRows<kBlendHardLight>(keep, hasMask);
    case kBlendDissolve: return PickRows<kBlendDissolve>(keep, hasMask);
    case kBlendOverlay: return PickRows<kBlendOverlay>(keep, hasMask);
    case kBlendColor: return PickRows<kBlendColor>(keep, hasMask);
    case kBlendLightness: return PickRows<kBlendLightness>(keep, hasMask);
    default: return PickRows<kBlendNormal>(keep, hasMask);
    }
}

// trunc(1024 * c); false when the value could overflow the 64-bit stepping
// (|c| of 2^20 and more is no usable geometry).
bool ToFixed(float c, int64_t& out)
{
    const float v = 1024.0f * c;
    if (!(std::fabs(v) < 1073741824.0f))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

// Threads for the blits that only stream memory.
constexpr int64_t kStreamingThreads = 4;

}  // namespace

void BlitTransformed(RasterSurface* dst, const RasterSurface* src, const Affine2D& matrix,
                     int32_t opacity, const RasterSurface* mask, int32_t mode, int32_t keepAlpha)
{
    if (!dst || !src || !dst->pixels || !src->pixels || dst->bitsPerPixel != 32 || src->bitsPerPixel != 32)
        return;
    if (src->width <= 0 || src->height <= 0)
        return;
    if (mask && (!mask->pixels || mask->bitsPerPixel != 8 || mask->width <= 0 || mask->height <= 0))
        return;
    if (!matrix.IsInvertible())
        return;
    BlitJob j{};
    if (!ToFixed(matrix.m11, j.m11) || !ToFixed(matrix.m12, j.m12) || !ToFixed(matrix.m21, j.m21)
        || !ToFixed(matrix.m22, j.m22) || !ToFixed(matrix.dx, j.dx) || !ToFixed(matrix.dy, j.dy))
        return;
    j.opacity = std::clamp<int32_t>(opacity, 0, 255);
    if (j.opacity == 0)
        return;
    j.x0 = std::max(dst->clip.left, 0);
    j.y0 = std::max(dst->clip.top, 0);
    j.x1 = std::min(dst->clip.right, dst->width);
    j.y1 = std::min(dst->clip.bottom, dst->height);
    if (j.x1 <= j.x0 || j.y1 <= j.y0)
        return;
    j.dstStride = GetSurfaceStride(dst);
    j.dstRow = dst->pixels + ptrdiff_t(j.y0) * j.dstStride;
    j.src = src->pixels;
    j.srcStride = GetSurfaceStride(src);
    j.srcWidth = src->width;
    j.srcHeight = src->height;
    if (mask) {
        j.mask = mask->pixels;
        j.maskStride = GetSurfaceStride(mask);
        j.maskWidth = mask->width;
        j.maskHeight = mask->height;
    }
    const RowsFn rows = PickRowsForMode(mode, keepAlpha != 0, mask != nullptr);
    if (mode == kBlendDissolve) {
        // Its random numbers are drawn in one order over the whole area.
        rows(j);
        return;
    }
    // The colour modes and those that divide are worth every core; the
    // others, translated, go at the speed of memory on a few.
    const bool heavy = mode == kBlendHue || mode == kBlendSaturation || mode == kBlendColor
                    || mode == kBlendLightness || mode == kBlendDodge || mode == kBlendBurn
                    || mode == kBlendSoftLight || j.m12 != 0 || j.m11 != 1024;
    rowbands::ForEachBand(
        j.y1 - j.y0, j.x1 - j.x0,
        [&j, rows](int64_t first, int64_t last) {
            BlitJob band = j;
            band.y0 = j.y0 + static_cast<int>(first);
            band.y1 = j.y0 + static_cast<int>(last);
            band.dstRow = j.dstRow + static_cast<ptrdiff_t>(first) * j.dstStride;
            rows(band);
        },
        heavy ? 256 : kStreamingThreads);
}

void BlitSurface(RasterSurface* dst, const RasterSurface* src, int32_t opacity,
                 const RasterSurface* mask, int32_t mode, int32_t keepAlpha)
{
    if (!dst || !src)
        return;
    Affine2D m;
    m.SetTranslate(static_cast<float>(int64_t(src->clip.left) - dst->clip.left),
                   static_cast<float>(int64_t(src->clip.top) - dst->clip.top));
    BlitTransformed(dst, src, m, opacity, mask, mode, keepAlpha);
}
