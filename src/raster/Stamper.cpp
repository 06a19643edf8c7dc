#include "raster/Stamper.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "raster/Composite.h"

namespace {

RasterRect Intersect(const RasterRect& a, const RasterRect& b)
{
    RasterRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RasterRect{};
    return r;
}

bool IsEmpty(const RasterRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RasterRect Offset(const RasterRect& r, int32_t dx, int32_t dy)
{
    return RasterRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RasterRect Bounds(const RasterSurface& s)
{
    return RasterRect{0, 0, s.width, s.height};
}

// Restores a surface's clip rectangle when the stamp is done with it.
class ClipScope {
public:
    ClipScope(RasterSurface* s, const RasterRect& clip) : surface(s), saved(SwapSurfaceClip(s, clip)) {}
    ~ClipScope() { SwapSurfaceClip(surface, saved); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    RasterSurface* surface;
    RasterRect saved;
};

// The selection's bounds in device pixels, or false without a usable one.
bool MappedSelection(StamperContext* context, const LockedSelection*& selection, RasterRect& device)
{
    selection = context->GetStampSelection();
    if (!selection || selection->IsEmpty()) {
        selection = nullptr;
        return false;
    }
    const CRect b = selection->GetBoundsRect();
    Affine2D::TransformRectBounds(context->GetStampDeviceMatrix(), device,
                                  RasterRect{b.left, b.top, b.right, b.bottom});
    return true;
}

}  // namespace

// --- BrushStamper

BrushStamper::BrushStamper(WinRXBrushTip* tip_, bool owns) : tip(tip_), ownsTip(owns ? 1 : 0) {}

BrushStamper::~BrushStamper()
{
    if (ownsTip)
        delete tip;
}

void BrushStamper::SetColour(uint32_t c)
{
    colour = c;
}

int32_t BrushStamper::GetFadedOpacity() const
{
    int64_t o = opacity;
    if (fadeLength > 0)
        o = opacity - std::min<int64_t>(opacity, int64_t(opacity) * count / fadeLength);
    return static_cast<int32_t>(o * 255 / 100);
}

RasterRect BrushStamper::GetStampRect(int32_t x, int32_t y) const
{
    const int32_t w = tip ? tip->width : 0;
    const int32_t h = tip ? tip->height : 0;
    return RasterRect{x - w / 2, y - h / 2, x + w - w / 2, y + h - h / 2};
}

void BrushStamper::CountStamp()
{
    if (count < INT32_MAX)
        ++count;
}

void BrushStamper::MoveTo(StamperContext* context, int32_t x, int32_t y)
{
    count = 0;
    lastX = x;
    lastY = y;
    StampAt(context, x, y);
}

RasterPoint BrushStamper::LineTo(StamperContext* context, int32_t x, int32_t y)
{
    const int64_t ex = int64_t(x) - lastX;
    const int64_t ey = int64_t(y) - lastY;
    const double d = std::sqrt(double(ex) * double(ex) + double(ey) * double(ey));
    const double s = tip ? tip->GetSpacing() : 0.0;
    // No spacing, no steps: the division below needs a positive spacing.
    if (!(s > 0) || d < s)
        return RasterPoint{lastX, lastY};

    // Steps in thousandths of a pixel, in extended precision in this order,
    // so that strokes land on the same pixels as they always have.
    const double reciprocal = 1.0 / d;
    const long double thousand = 1000.0;
    const int64_t ux = static_cast<int64_t>(std::trunc(static_cast<long double>(ex) * s * thousand * reciprocal));
    const int64_t uy = static_cast<int64_t>(std::trunc(static_cast<long double>(ey) * s * thousand * reciprocal));
    const int64_t n = static_cast<int64_t>(std::trunc(static_cast<long double>(d) / s));

    int64_t X = int64_t(lastX) * 1000 + 500;
    int64_t Y = int64_t(lastY) * 1000;
    for (int64_t i = 0; i < n; ++i) {
        X += ux;
        Y += uy;
        const int32_t px = static_cast<int32_t>(X / 1000);
        const int32_t py = static_cast<int32_t>((Y + 500) / 1000);
        StampAt(context, px, py);
        lastX = px;
        lastY = py;
    }
    return RasterPoint{lastX, lastY};
}

bool BrushStamper::FindStampArea(StamperContext* context, int32_t x, int32_t y, StampArea& out) const
{
    LockedBitmap* target = context->GetStampTarget();
    if (!target)
        return false;
    out.stamp = GetStampRect(x, y);
    out.area = Intersect(context->GetStampClipBounds(), out.stamp);
    out.area = Intersect(out.area, Bounds(target->surface));
    if (MappedSelection(context, out.mask, out.selection))
        out.area = Intersect(out.area, out.selection);
    return !IsEmpty(out.area);
}

void BrushStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    lastX = x;
    lastY = y;
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    StampArea a;
    if (mask && context && FindStampArea(context, x, y, a)) {
        RasterSurface* dst = &context->GetStampTarget()->surface;
        const int32_t level = GetFadedOpacity();
        ClipScope maskClip(mask, Offset(a.area, -a.stamp.left, -a.stamp.top));
        ClipScope targetClip(dst, a.area);
        if (!a.mask) {
            PaintColourOver(dst, mask, colour, level);
        } else {
            RasterSurface selection{};
            a.mask->GetMaskSurface(&selection);
            selection.clip = Offset(a.area, -a.selection.left, -a.selection.top);
            PaintColourThroughTwoMasks(dst, mask, colour, level, &selection, context->GetStampKeepAlpha());
        }
    }
    CountStamp();
}

void BrushStamper::CopyStamp(StamperContext* context, const LockedBitmap* source, int32_t sx, int32_t sy,
                             int32_t x, int32_t y) const
{
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    LockedBitmap* target = context ? context->GetStampTarget() : nullptr;
    if (!mask || !target || !source)
        return;
    RasterSurface* dst = &target->surface;
    const RasterSurface& srcSurface = source->surface;
    if (!srcSurface.pixels || srcSurface.bitsPerPixel != dst->bitsPerPixel)
        return;

    const RasterRect stamp = GetStampRect(x, y);
    RasterRect to = Intersect(stamp, Bounds(*dst));
    const LockedSelection* selection = nullptr;
    RasterRect selectionRect;
    if (MappedSelection(context, selection, selectionRect))
        to = Intersect(to, selectionRect);
    const RasterRect from = Intersect(GetStampRect(sx, sy), Bounds(srcSurface));
    const int32_t dx = x - sx;
    const int32_t dy = y - sy;
    const RasterRect common = Intersect(to, Offset(from, dx, dy));
    if (IsEmpty(common))
        return;

    // A copy first, so that cloning within one layer reads unchanged pixels.
    RasterSurface copy{};
    const int32_t w = common.right - common.left;
    const int32_t h = common.bottom - common.top;
    if (!CreateSurface(&copy, srcSurface.bitsPerPixel, srcSurface.channelOrder, w, h) || !copy.pixels)
        return;
    CopySurfaceRect(&copy, 0, 0, w, h, &srcSurface, common.left - dx, common.top - dy);
    {
        ClipScope maskClip(mask, Offset(common, -stamp.left, -stamp.top));
        ClipScope targetClip(dst, common);
        const int32_t level = static_cast<int32_t>(int64_t(opacity) * 255 / 100);
        const int32_t keepAlpha = context->GetStampKeepAlpha();
        if (!selection) {
            CompositeThroughMask(dst, &copy, mask, level, keepAlpha);
        } else {
            RasterSurface selectionMask{};
            selection->GetMaskSurface(&selectionMask);
            selectionMask.clip = Offset(common, -selectionRect.left, -selectionRect.top);
            CompositeThroughTwoMasks(dst, &copy, mask, &selectionMask, level, keepAlpha);
        }
    }
    FreeSurface(&copy);
}

// --- CloneStamper

CloneStamper::CloneStamper(WinRXBrushTip* tip_, bool owns) : BrushStamper(tip_, owns) {}

void CloneStamper::SetSource(RasterPoint point)
{
    sourcePoint = point;
    sourcePosition = point;
    started = false;
}

void CloneStamper::SetAligned(bool flag)
{
    aligned = flag;
}

void CloneStamper::MoveTo(StamperContext* context, int32_t x, int32_t y)
{
    // Aligned, the offset of the first stroke after SetSource is kept.
    if (!started || !aligned) {
        strokeStart = RasterPoint{x, y};
        started = true;
    }
    BrushStamper::MoveTo(context, x, y);
}

void CloneStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    sourcePosition.x = sourcePoint.x + x - strokeStart.x;
    sourcePosition.y = sourcePoint.y + y - strokeStart.y;
    if (sourceContext)
        CopyStamp(context, sourceContext->GetStampTarget(), sourcePosition.x, sourcePosition.y, x, y);
}

// --- EraserStamper

EraserStamper::EraserStamper(WinRXBrushTip* tip_, bool owns) : BrushStamper(tip_, owns) {}

void EraserStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    if (!context || context->GetStampKeepAlpha())
        return;
    if (paintInstead) {
        BrushStamper::StampAt(context, x, y);
        return;
    }
    lastX = x;
    lastY = y;
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    StampArea a;
    if (mask && mask->pixels && FindStampArea(context, x, y, a)) {
        RasterSurface* dst = &context->GetStampTarget()->surface;
        RasterSurface selection{};
        RasterRect area = Intersect(a.area, Offset(Bounds(*mask), a.stamp.left, a.stamp.top));
        if (a.mask) {
            a.mask->GetMaskSurface(&selection);
            area = Intersect(area, Offset(Bounds(selection), a.selection.left, a.selection.top));
        }
        const int32_t bytes = dst->bitsPerPixel / 8;
        if (!IsEmpty(area) && dst->pixels && (bytes == 4 || bytes == 1) && (!a.mask || selection.pixels)) {
            const int64_t level = GetFadedOpacity();
            const ptrdiff_t dstStride = GetSurfaceStride(dst);
            const ptrdiff_t maskStride = GetSurfaceStride(mask);
            const ptrdiff_t selStride = a.mask ? GetSurfaceStride(&selection) : 0;
            const int channel = bytes == 4 ? 3 : 0;
            for (int32_t y0 = area.top; y0 < area.bottom; ++y0) {
                uint8_t* d = dst->pixels + y0 * dstStride + ptrdiff_t(area.left) * bytes + channel;
                const uint8_t* m = mask->pixels + (y0 - a.stamp.top) * maskStride + (area.left - a.stamp.left);
                const uint8_t* s = a.mask ? selection.pixels + (y0 - a.selection.top) * selStride
                                                + (area.left - a.selection.left)
                                          : nullptr;
                for (int32_t x0 = area.left; x0 < area.right; ++x0, d += bytes, ++m) {
                    const int64_t k = *m;
                    const int64_t alpha = *d;
                    if (k == 0 || alpha == 0)
                        continue;
                    if (!s) {
                        *d = static_cast<uint8_t>(alpha - (level * alpha * k + 32512) / 65025);
                    } else {
                        const int64_t w = (level * s[x0 - area.left] * k + 32512) / 65025;
                        *d = static_cast<uint8_t>(alpha - (w * alpha + 127) / 255);
                    }
                }
            }
        }
    }
    CountStamp();
}

// --- SmudgeStamper

SmudgeStamper::SmudgeStamper(WinRXBrushTip* tip_, bool owns) : BrushStamper(tip_, owns) {}

void SmudgeStamper::MoveTo(StamperContext*, int32_t x, int32_t y)
{
    lastX = x;
    lastY = y;
}

void SmudgeStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    // Drags the pixels under the previous stamp to this one; LineTo moves
    // the last position on afterwards.
    if (context)
        CopyStamp(context, context->GetStampTarget(), lastX, lastY, x, y);
}
