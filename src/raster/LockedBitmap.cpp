// The shared operations of every locked bitmap: alpha and colour fills,
// measuring, pixel reads, the 3x3 soften and the layer-effect renderers.
#include "raster/LockedBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "raster/LayerEffectKernels.h"

namespace {

RasterRect ToRaster(const CRect& r) { return RasterRect{r.left, r.top, r.right, r.bottom}; }
CRect ToCRect(const RasterRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

bool Is32(const RasterSurface& s) { return s.pixels && s.bitsPerPixel == 32 && s.width > 0 && s.height > 0; }

// The clip rectangle cut to the surface, so a stray clip never leads outside.
RasterRect SafeClip(const RasterSurface& s)
{
    // A clip wholly outside comes back empty or reversed: 120..150 on a width of 100 gives left
    // 120 and right 100. Callers that loop or subtract must accept that.
    RasterRect c = s.clip;
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, s.width);
    c.bottom = std::min(c.bottom, s.height);
    return c;
}

// Walks this surface's clip together with an 8-bit mask's clip, over the size
// the two have in common.
template <class Fn>
void ForClipWithMask(const RasterSurface& s, const RasterSurface& mask, Fn fn)
{
    // The two clips are matched by their top-left corners without scaling. With clips starting at
    // (10, 10) and (0, 0), surface pixel (12, 15) takes mask pixel (2, 5). The caller must have
    // checked that the surface is 32-bit, because the row offset counts four bytes per pixel.
    const RasterRect c = SafeClip(s);
    const RasterRect m = SafeClip(mask);
    const int w = std::min(c.right - c.left, m.right - m.left);
    const int h = std::min(c.bottom - c.top, m.bottom - m.top);
    if (w <= 0 || h <= 0 || !mask.pixels || mask.bitsPerPixel != 8)
        return;
    const int stride = GetSurfaceStride(&s);
    const int mstride = GetSurfaceStride(&mask);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = s.pixels + int64_t(c.top + y) * stride + int64_t(c.left) * 4;
        const uint8_t* mrow = mask.pixels + int64_t(m.top + y) * mstride + m.left;
        // Zero mask pixels are skipped, so the callback gets values from 1 to 255.
        for (int x = 0; x < w; ++x)
            if (mrow[x] != 0)
                fn(row + x * 4, mrow[x]);
    }
}

}  // namespace

int LockedBitmap::PaddingFor(int width, int bitsPerPixel)
{
    // Four-byte pixels end each row on a multiple of four by themselves.
    if (bitsPerPixel == 32)
        return 0;
    // A width of 5 at 24 bits takes 15 bytes and needs 1 more; at 8 bits it takes 5 and needs 3.
    const int64_t d = int64_t(width) * (bitsPerPixel / 8);
    return d % 4 ? int(4 - d % 4) : 0;
}

HANDLE LockedBitmap::GetPaintPalette(LockedPaintTarget*) { return nullptr; }

void LockedBitmap::ClearAlphaThroughMask(const RasterSurface* mask, int level)
{
    if (!Is32(surface))
        return;
    if (mask) {
        // The mask takes alpha away in proportion: alpha 200 under mask 51 becomes 204 * 200 / 255
        // = 160, and mask 255 clears it. The level is not used on this path.
        ForClipWithMask(surface, *mask, [](uint8_t* p, int m) { p[3] = uint8_t((255 - m) * p[3] / 255); });
        return;
    }
    // Without a mask the whole surface is set, not just its clip; the colour bytes stay as they
    // are.
    const int stride = GetSurfaceStride(&surface);
    for (int y = 0; y < surface.height; ++y) {
        uint8_t* row = surface.pixels + int64_t(y) * stride;
        for (int x = 0; x < surface.width; ++x)
            row[x * 4 + 3] = uint8_t(level);
    }
}

void LockedBitmap::SetAlphaInRect(const CRect& rect, int level)
{
    if (!Is32(surface))
        return;
    // The rectangle is cut to the surface, not to the clip, with right and bottom exclusive. The
    // explicit int is needed because CRect holds LONG values, which would not match the other
    // argument's type.
    const int l = std::max<int>(rect.left, 0), t = std::max<int>(rect.top, 0);
    const int r = std::min<int>(rect.right, surface.width), b = std::min<int>(rect.bottom, surface.height);
    if (l >= r || t >= b)
        return;
    const int stride = GetSurfaceStride(&surface);
    for (int y = t; y < b; ++y) {
        uint8_t* row = surface.pixels + int64_t(y) * stride;
        for (int x = l; x < r; ++x)
            row[x * 4 + 3] = uint8_t(level);
    }
}

int LockedBitmap::GetByteSize() const
{
    // Row padding counts too: 5 x 2 pixels at 24 bits with 1 byte of padding give (15 + 1) * 2 =
    // 32.
    return (surface.bitsPerPixel / 8 * surface.width + surface.rowPadding) * surface.height;
}

CRect LockedBitmap::GetContentRect() const
{
    // The cut clip goes into a copy, so the stored one is unchanged. The result is therefore
    // relative to the cut corner: with a clip left of -5 it is measured from column 0.
    RasterSurface s = surface;
    s.clip = SafeClip(s);
    return ToCRect(GetContentBounds(&s));
}

uint32_t LockedBitmap::GetPixel(int x, int y) const
{
    // Outside positions give 0, which a caller can't tell from a 32-bit pixel whose four bytes are
    // all 0.
    if (!surface.pixels || x < 0 || x >= surface.width || y < 0 || y >= surface.height)
        return 0;
    const int bpp = surface.bitsPerPixel / 8;
    const uint8_t* p = surface.pixels + int64_t(y) * GetSurfaceStride(&surface) + int64_t(x) * bpp;
    // The result is 0xAARRGGBB in either channel order. Formats without alpha report 255, and an
    // 8-bit value is repeated as grey: 0x80 gives 0xFF808080.
    switch (surface.bitsPerPixel) {
    case 32:
        return surface.channelOrder == 1 ? uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | p[1] << 8 | p[2]
                                         : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
    case 24:
        return surface.channelOrder == 1 ? 0xFF000000u | uint32_t(p[0]) << 16 | p[1] << 8 | p[2]
                                         : 0xFF000000u | uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
    case 8:
        return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
    default:
        return 0;
    }
}

// From here to Acquire the bodies are empty, so calling them changes no pixel; Acquire reports
// false.
void LockedBitmap::AddToAlpha(int) {}
void LockedBitmap::Resize(CSize) {}
void LockedBitmap::Rotate(int, int, COLORREF) {}
void LockedBitmap::Flip() {}
void LockedBitmap::Reverse() {}
void LockedBitmap::AdjustHueSaturationLightness(int, int, int) {}
void LockedBitmap::AdjustHueSaturationLightnessSoft(int, int, int) {}
void LockedBitmap::Equalize() {}
void LockedBitmap::AdjustBrightnessContrast(int, int) {}
void LockedBitmap::Posterize(int) {}
void LockedBitmap::ApplyEffect(int) {}
void LockedBitmap::Blur(int) {}
void LockedBitmap::EnhanceEdges() {}
void LockedBitmap::FindVerticalEdges() {}
void LockedBitmap::FindHorizontalEdges() {}
void LockedBitmap::AddNoise(int, int) {}
void LockedBitmap::ApplyEffect7() {}
void LockedBitmap::MedianFilter(int) {}
void LockedBitmap::Sharpen(int) {}
void LockedBitmap::Solarize(int) {}
void LockedBitmap::FilterPreset4() {}
void LockedBitmap::Emboss(int, int) {}
void LockedBitmap::FilterPreset0() {}
void LockedBitmap::Mosaic(int) {}
void LockedBitmap::Invert() {}
bool LockedBitmap::Acquire(intptr_t) { return false; }

void LockedBitmap::Soften()
{
    const int bpp = surface.bitsPerPixel / 8;
    // Two rows are the minimum because the second one is copied before the loop starts.
    if (!surface.pixels || surface.height < 2 || bpp < 1 || surface.width < 1)
        return;
    const size_t stride = size_t(GetSurfaceStride(&surface));
    // When memory runs out the picture is left as it was.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[stride * 3]);
    if (!buffer)
        return;
    // Three rotating copies of the rows y-1, y and y+1 as they were before
    // this pass, so every result reads unsmoothed neighbours.
    uint8_t* rows[3] = {buffer.get(), buffer.get() + stride, buffer.get() + 2 * stride};
    std::memcpy(rows[0], surface.pixels, stride);
    std::memcpy(rows[1], surface.pixels + stride, stride);
    // This is where the last pixel starts, and the loop stops before it. The outermost rows and
    // columns thus keep their values, and a picture less than three pixels wide or high doesn't
    // change.
    const int lastByte = (surface.width - 1) * bpp;
    for (int y = 1; y <= surface.height - 2; ++y) {
        std::memcpy(rows[2], surface.pixels + (y + 1) * stride, stride);
        const uint8_t* a = rows[0];
        const uint8_t* d = rows[1];
        const uint8_t* g = rows[2];
        uint8_t* out = surface.pixels + y * stride;
        // Stepping by bpp reaches the same channel of the neighbouring pixel, so alpha is softened
        // along with the colours. The weights are 1/16 at the corners, 1/8 at the sides and 1/4 in
        // the middle; a flat 10 gives 4 * 0 + 4 * 1 + 2 = 6.
        for (int i = bpp; i < lastByte; ++i) {
            // Each term is shifted on its own: a flat 255 area becomes 247.
            out[i] = uint8_t((a[i - bpp] >> 4) + (a[i] >> 3) + (a[i + bpp] >> 4) + (d[i - bpp] >> 3) + (d[i] >> 2) +
                             (d[i + bpp] >> 3) + (g[i - bpp] >> 4) + (g[i] >> 3) + (g[i + bpp] >> 4));
        }
        // Only the pointers move: row y becomes the upper neighbour, y+1 the centre, and the
        // oldest buffer is refilled in the next round.
        std::rotate(rows, rows + 1, rows + 3);
    }
}

void LockedBitmap::RenderShadow(LockedBitmap* target, int spread, int, int dx, int dy, COLORREF colour)
{
    // The effect writes the target as one unbroken array of width x height pixels, so row padding
    // or another size would put pixels in the wrong place.
    if (!target || !Is32(target->surface) || target->surface.rowPadding != 0 ||
        target->surface.width != surface.width || target->surface.height != surface.height)
        return;
    RasterSurface s = surface;
    s.clip = SafeClip(s);
    RenderShadowEffect(&s, reinterpret_cast<uint32_t*>(target->surface.pixels), spread, dx, dy, colour);
}

void LockedBitmap::RenderBevel(LockedBitmap* target, int radius, int depthPercent, int angle, int,
                               COLORREF highlight, COLORREF shadow, const RasterProgress& progress)
{
    // The target has to meet the same conditions as in RenderShadow, for the same reason.
    if (!target || !Is32(target->surface) || target->surface.rowPadding != 0 ||
        target->surface.width != surface.width || target->surface.height != surface.height)
        return;
    RasterSurface s = surface;
    s.clip = SafeClip(s);
    RenderBevelEffect(&s, reinterpret_cast<uint32_t*>(target->surface.pixels), radius, depthPercent, angle,
                      highlight, shadow, progress);
}

// Returns the clip as stored, without the cut that SafeClip makes.
CRect LockedBitmap::GetClipRect() const { return ToCRect(surface.clip); }

CRect LockedBitmap::SetClipRect(const CRect& rect) { return ToCRect(SwapSurfaceClip(&surface, ToRaster(rect))); }

LockedSelection* LockedBitmap::SetSelection(LockedSelection* newSelection)
{
    // The earlier pointer goes back to the caller, who can restore it later; nothing is freed
    // here.
    LockedSelection* old = selection;
    selection = newSelection;
    return old;
}

void LockedBitmap::SetChannelOrder(int order) { ConvertChannelOrder(&surface, order); }

void LockedBitmap::FillColour(const RasterSurface* mask, uint32_t colour)
{
    if (!Is32(surface))
        return;
    // The colour is read as 0xAABBGGRR and stored B, G, R, A whatever the channel order.
    // 0x80112233 becomes the bytes 11 22 33 80, which GetPixel returns as 0x80332211 unless the
    // order is 1.
    const uint8_t c[4] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 24)};
    if (mask) {
        // Each channel, alpha included, moves towards the colour by m / 255: from 100 to 200 with
        // mask 51 gives (20400 + 10200) / 255 = 120.
        ForClipWithMask(surface, *mask, [&](uint8_t* p, int m) {
            for (int k = 0; k < 4; ++k)
                p[k] = uint8_t((p[k] * (255 - m) + c[k] * m) / 255);
        });
        return;
    }
    // Without a mask the four bytes are replaced inside the clip, with no blending even for a low
    // alpha. A reversed clip runs no loop.
    const RasterRect r = SafeClip(surface);
    const int stride = GetSurfaceStride(&surface);
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = surface.pixels + int64_t(y) * stride;
        for (int x = r.left; x < r.right; ++x)
            std::memcpy(row + x * 4, c, 4);
    }
}
