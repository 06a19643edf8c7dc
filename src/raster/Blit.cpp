#include "raster/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "raster/BlendKernels.h"
#include "raster/BlendSpanSse2.h"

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

// Source pixels side by side: the pure translations of layer composites.
template <int Mode, bool Keep, bool HasMask>
void BlendSpan(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity)
{
    int i = 0;
#if defined(LUMARBO_BLEND_SSE2)
    if constexpr (kHasSse2Span<Mode>) {
        for (; i + 4 <= n; i += 4, d += 16, s += 16) {
            if (Keep || FourOpaque(d)) {
                BlendFourOpaque<Mode, HasMask>(d, s, HasMask ? m + i : nullptr, opacity);
                continue;
            }
            for (int k = 0; k < 4; ++k)
                BlendPixelAt<Mode, Keep, HasMask>(d + 4 * k, s + 4 * k, HasMask ? m + i + k : nullptr, opacity);
        }
    }
#endif
    for (; i < n; ++i, d += 4, s += 4) {
        BlendPixelAt<Mode, Keep, HasMask>(d, s, HasMask ? m + i : nullptr, opacity);
    }
}

template <int Mode, bool Keep, bool HasMask>
void BlitRows(const BlitJob& j)
{
    const int64_t limX = int64_t(j.srcWidth) << 10;
    const int64_t limY = int64_t(j.srcHeight) << 10;
    uint8_t* dstRow = j.dstRow;
    for (int y = j.y0; y < j.y1; ++y, dstRow += j.dstStride) {
        int64_t sx = int64_t(j.x0) * j.m11 + int64_t(y) * j.m21 + j.dx;
        int64_t sy = int64_t(j.x0) * j.m12 + int64_t(y) * j.m22 + j.dy;
        uint8_t* d = dstRow + ptrdiff_t(j.x0) * 4;
        const int n = j.x1 - j.x0;
        if (j.m12 == 0) {
            // The whole row reads one source row.
            if (sy < 0 || sy >= limY)
                continue;
            const int iy = static_cast<int>(sy >> 10);
            if (HasMask && iy >= j.maskHeight)
                continue;
            const uint8_t* srcRow = j.src + ptrdiff_t(iy) * j.srcStride;
            const uint8_t* maskRow = HasMask ? j.mask + ptrdiff_t(iy) * j.maskStride : nullptr;
            const int usable = HasMask ? std::min(j.srcWidth, j.maskWidth) : j.srcWidth;
            if (j.m11 == 1024) {
                // Column k reads source column ix0 + k.
                const int64_t ix0 = sx >> 10;
                const int64_t k0 = std::max<int64_t>(0, -ix0);
                const int64_t k1 = std::min<int64_t>(n, usable - ix0);
                if (k1 > k0)
                    BlendSpan<Mode, Keep, HasMask>(d + k0 * 4, srcRow + (ix0 + k0) * 4,
                                                   HasMask ? maskRow + ix0 + k0 : nullptr,
                                                   static_cast<int>(k1 - k0), j.opacity);
                continue;
            }
            for (int k = 0; k < n; ++k, d += 4, sx += j.m11) {
                if (sx < 0 || sx >= limX)
                    continue;
                const int ix = static_cast<int>(sx >> 10);
                if (HasMask && ix >= usable)
                    continue;
                BlendPixelAt<Mode, Keep, HasMask>(d, srcRow + ptrdiff_t(ix) * 4,
                                                  HasMask ? maskRow + ix : nullptr, j.opacity);
            }
            continue;
        }
        for (int k = 0; k < n; ++k, d += 4, sx += j.m11, sy += j.m12) {
            if (sx < 0 || sx >= limX || sy < 0 || sy >= limY)
                continue;
            const int ix = static_cast<int>(sx >> 10);
            const int iy = static_cast<int>(sy >> 10);
            if (HasMask && (ix >= j.maskWidth || iy >= j.maskHeight))
                continue;
            BlendPixelAt<Mode, Keep, HasMask>(d, j.src + ptrdiff_t(iy) * j.srcStride + ptrdiff_t(ix) * 4,
                                              HasMask ? j.mask + ptrdiff_t(iy) * j.maskStride + ix : nullptr,
                                              j.opacity);
        }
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
    PickRowsForMode(mode, keepAlpha != 0, mask != nullptr)(j);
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
