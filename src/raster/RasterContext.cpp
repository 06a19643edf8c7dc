/*
 * Paints polygons into a locked bitmap through a fill, a transparency, a clip list and an optional
 * selection. FillPolyPolygon reduces the shape to one device rectangle per clip entry, FillArea
 * turns the polygons into 8-bit coverage for that rectangle, as a whole or in bands, and
 * CompositeArea mixes the fill into the target through the coverage. Stamping calls go on to the
 * stamper, which receives this context. Attach comes first, since it resets the matrix, clip,
 * oversampling and feather; the clip is mapped through the matrix in force when it is set.
 */
#include "raster/RasterContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "raster/BlurKernels.h"
#include "raster/Fill.h"
#include "raster/FillKernels.h"
#include "raster/FillRenderer.h"
#include "raster/LockedBitmap.h"
#include "raster/MaskKernels.h"
#include "raster/PolygonRasterizer.h"
#include "raster/Selection.h"
#include "raster/Trans.h"

namespace {

bool IsEmptyRect(const RasterRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// An empty overlap comes back as all zeros, never as an inverted rectangle.
RasterRect Intersect(const RasterRect& a, const RasterRect& b)
{
    RasterRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (IsEmptyRect(r))
        return RasterRect{};
    return r;
}

// Half the 32-bit range is kept so that a width taken from two clamped edges still fits:
// 1073741823 - (-1073741824) = 2147483647.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min() / 2,
                                       std::numeric_limits<int32_t>::max() / 2));
}

// Fills and the matrix come from users; a matrix that cannot be inverted
// collapses every shape, so nothing is drawn through it.
bool UsableMatrix(const Affine2D& m) { return m.IsInvertible(); }

// Whether a fill or transparency type paints one value everywhere (or
// stays clear), so any part of its buffer equals the same part of the whole.
bool IsUniformType(int type)
{
    // Unlisted types count as uniform. A type that varies with position has to be listed, or
    // FillArea would render it afresh for each band instead of once for the area.
    switch (type) {
    case kFillTypeLinear:
    case kFillTypeRadial:
    case kFillTypeEllipse:
    case kFillTypeConical:
    case kFillTypeBitmap:
    case kFillTypeFractal:
    case kFillTypeSquare:
    case kFillTypeFourColour:
    case kFillTypeThreeColour:
        return false;
    default:
        return true;
    }
}

bool IsUniformFill(const WinRXFill* f)
{
    if (!f)
        return true;
    // A blend is uniform only if both halves are; the check follows nested blends down.
    if (f->type == kFillTypeBlend)
        if (const auto* b = dynamic_cast<const WinRXFillBlend*>(f))
            return IsUniformFill(b->first) && IsUniformFill(b->second);
    return IsUniformType(f->type);
}

bool IsUniformTrans(const WinRXTrans* t)
{
    if (!t)
        return true;
    if (t->type == kFillTypeBlend)
        if (const auto* b = dynamic_cast<const WinRXTransBlend*>(t))
            return IsUniformTrans(b->first) && IsUniformTrans(b->second);
    return IsUniformType(t->type);
}

}  // namespace

RasterContext::RasterContext() = default;

RasterContext::~RasterContext() = default;

// Fill, transparency, selection, flags and blend mode are left as they were. A null target gives a
// zero size and an empty clip, so nothing is drawn.
void RasterContext::Attach(LockedBitmap* newTarget)
{
    target = newTarget;
    width = target ? uint32_t(std::max(0, target->GetWidth())) : 0;
    height = target ? uint32_t(std::max(0, target->GetHeight())) : 0;
    oversampling = 8;
    deviceMatrix = Affine2D{};
    feather = 0;
    clipList.assign(1, RasterRect{0, 0, int32_t(width), int32_t(height)});
}

void RasterContext::SetClipRect(const RasterRect* logical)
{
    const RasterRect whole{0, 0, int32_t(width), int32_t(height)};
    clipList.clear();
    if (!logical) {
        clipList.push_back(whole);
        return;
    }
    RasterRect device;
    Affine2D::TransformRectBounds(deviceMatrix, device, *logical);
    // A rectangle outside the target leaves one empty entry, which the fill loop skips, so nothing
    // is drawn rather than everything.
    clipList.push_back(Intersect(device, whole));
}

RasterRect RasterContext::GetClipBounds() const
{
    RasterRect u{};
    bool any = false;
    for (const RasterRect& r : clipList) {
        // An empty entry may be all zeros and would pull the union to the origin.
        if (IsEmptyRect(r))
            continue;
        if (!any) {
            u = r;
            any = true;
            continue;
        }
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

void RasterContext::SetOversampling(int32_t n)
{
    if (IsValidOversampling(n))
        oversampling = n;
}

// The switch is process-wide, so it also changes other contexts.
int32_t RasterContext::SetAntiAlias(int32_t on) { return SetPolygonAntiAlias(on); }

int32_t RasterContext::SetBlendMode(int32_t mode)
{
    const int32_t previous = blendMode;
    blendMode = mode;
    return previous;
}

void RasterContext::SetFlags(uint32_t bits, bool on)
{
    if (on)
        flags |= bits;
    else
        flags &= ~bits;
}

const LockedSelection* RasterContext::GetStampSelection() const
{
    // An empty selection is reported as none, the way the fill methods treat it.
    if (!selection || selection->IsEmpty())
        return nullptr;
    return selection;
}

void RasterContext::FillPolygon(const RasterPoint* points, int32_t count)
{
    if (!points || count <= 1)
        return;
    FillPolyPolygon(points, &count, 1);
}

void RasterContext::FillPolyPolygon(const RasterPoint* points, const int32_t* counts, int32_t polygonCount)
{
    if (!points || !counts || polygonCount <= 0)
        return;
    // Without both a fill and a transparency there is nothing to lay down.
    if (!target || !fill || !transparency || !target->surface.pixels)
        return;
    if (!UsableMatrix(deviceMatrix))
        return;

    // Bounds of all polygons, in logical coordinates (inclusive).
    RasterRect bounds{};
    bool any = false;
    int64_t offset = 0;
    for (int32_t i = 0; i < polygonCount; ++i) {
        // One negative count abandons the call before anything is painted.
        if (counts[i] < 0)
            return;
        if (counts[i] == 0)
            continue;
        const RasterRect b = GetPointBounds(points + offset, counts[i]);
        offset += counts[i];
        if (!any) {
            bounds = b;
            any = true;
            continue;
        }
        bounds.left = std::min(bounds.left, b.left);
        bounds.top = std::min(bounds.top, b.top);
        bounds.right = std::max(bounds.right, b.right);
        bounds.bottom = std::max(bounds.bottom, b.bottom);
    }
    if (!any)
        return;

    RasterRect device;
    Affine2D::TransformRectBounds(deviceMatrix, device, bounds);
    // Room for the partial coverage along the edges, and for the feather.
    const int64_t grow = std::max(0, feather);
    // The point bounds are inclusive and the rectangle is half-open, so the far sides take one
    // more: with an identity matrix and no feather, x from 10 to 20 gives 9 to 22, which is
    // columns 9 to 21.
    device.left = Clamp32(int64_t(device.left) - 1 - grow);
    device.top = Clamp32(int64_t(device.top) - 1 - grow);
    device.right = Clamp32(int64_t(device.right) + 2 + grow);
    device.bottom = Clamp32(int64_t(device.bottom) + 2 + grow);

    // The target's real size bounds every write, even if it changed since
    // Attach.
    const RasterRect whole{0, 0, std::min<int32_t>(int32_t(width), target->surface.width),
                           std::min<int32_t>(int32_t(height), target->surface.height)};
    const bool useSelection = selection && !selection->IsEmpty();
    RasterRect selectionRect{};
    if (useSelection) {
        const CRect b = selection->GetBoundsRect();
        selectionRect = RasterRect{b.left, b.top, b.right, b.bottom};
    }

    for (const RasterRect& clip : clipList) {
        RasterRect r = Intersect(clip, device);
        if (IsEmptyRect(r))
            continue;
        if (useSelection) {
            r = Intersect(r, selectionRect);
            if (IsEmptyRect(r))
                continue;
        }
        r = Intersect(r, whole);
        if (IsEmptyRect(r))
            continue;
        FillArea(r, points, counts, polygonCount);
    }
}

// Expects r to be non-empty and inside the target and the selection bounds, as FillPolyPolygon
// leaves it. Coverage and buffers are local to the area painted, with its top left corner at 0, 0.
void RasterContext::FillArea(const RasterRect& r, const RasterPoint* points, const int32_t* counts,
                             int32_t polygonCount)
{
    const bool useSelection = selection && !selection->IsEmpty();
    RasterSurface mask{};
    CPoint selectionOrigin;
    if (useSelection) {
        selection->GetMaskSurface(&mask);
        const CRect b = selection->GetBoundsRect();
        selectionOrigin = b.TopLeft();
        // The kernels start at each surface's own clip, so the mask clip is r in selection
        // coordinates: r.left = 50 with a selection left of 40 starts at mask column 10.
        mask.clip = RasterRect{r.left - b.left, r.top - b.top, r.right - b.left, r.bottom - b.top};
        if (!mask.pixels)
            return;
    }

    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    Affine2D m = deviceMatrix;
    Affine2D shift;
    // The shift is applied after the device matrix, which moves the corner of r to the origin of
    // the coverage.
    shift.SetTranslate(float(-r.left), float(-r.top));
    m.Multiply(shift);

    // A feather spreads coverage across the whole area, and a fill or
    // transparency that varies with position is rendered for the area as a
    // whole; both keep the single pass.
    if (feather != 0 || !IsUniformFill(fill) || !IsUniformTrans(transparency)) {
        PolygonRasterizer rasterizer(w, h, oversampling);
        if (!rasterizer.Rasterize(points, counts, polygonCount, m))
            return;
        RasterSurface* coverage = rasterizer.GetCoverage();
        if (!coverage->pixels)
            return;
        // The selection is multiplied in before feathering, so its edge is softened together with
        // the shape's.
        if (useSelection)
            MultiplyMask8(coverage, &mask);
        if (feather != 0)
            FeatherMask8(coverage, feather / 2);
        // Set only once coverage exists, so a failed attempt leaves the flag as it was.
        modified = 1;
        CompositeArea(r, coverage, m);
        return;
    }

    // Otherwise only the pixels the shape reaches are worked on: the
    // coverage is kept per row, and each band of rows is composited over
    // its own columns. Bands go top to bottom and rows left to right, so a
    // blend that draws random numbers per covered pixel draws them in the
    // same order as one pass over the area would.
    std::unique_ptr<CoverageRows> rowStore;
    try {
        rowStore = std::make_unique<CoverageRows>(w, h);
    } catch (const std::bad_alloc&) {
        return;
    }
    const CoverageRows& rows = *rowStore;
    if (!RasterizePolyPolygonRows(rowStore.get(), points, counts, polygonCount, m, oversampling))
        return;
    modified = 1;
    // Small bands follow a slanted shape closely; the per-band set-up is
    // small next to 16 rows of pixels.
    constexpr int32_t kBandRows = 16;
    for (int32_t top = 0; top < h; top += kBandRows) {
        const int32_t bottom = std::min(h, top + kBandRows);
        // Starts as an empty range, so a band in which no row was reached is skipped below.
        int32_t left = w, right = 0;
        for (int32_t y = top; y < bottom; ++y)
            if (rows.GetRight(y) > rows.GetLeft(y)) {
                left = std::min(left, rows.GetLeft(y));
                right = std::max(right, rows.GetRight(y));
            }
        if (right <= left)
            continue;
        RasterSurface coverage{};
        if (!CreateSurface(&coverage, 8, 1, right - left, bottom - top) || !coverage.pixels)
            continue;
        const ptrdiff_t stride = GetSurfaceStride(&coverage);
        for (int32_t y = top; y < bottom; ++y) {
            const int32_t l = rows.GetLeft(y);
            const int32_t n = rows.GetRight(y) - l;
            // Rows hold different columns, so each is placed at its own offset: a row starting at
            // 12 in a band starting at 5 is copied to column 7.
            if (n > 0)
                std::memcpy(coverage.pixels + ptrdiff_t(y - top) * stride + (l - left), rows.GetRow(y), size_t(n));
        }
        const RasterRect band{r.left + left, r.top + top, r.left + right, r.top + bottom};
        if (useSelection) {
            mask.clip = RasterRect{band.left - selectionOrigin.x, band.top - selectionOrigin.y,
                                   band.right - selectionOrigin.x, band.bottom - selectionOrigin.y};
            MultiplyMask8(&coverage, &mask);
        }
        Affine2D bandMatrix = m;
        Affine2D bandShift;
        // m is relative to the area's corner; the extra shift moves the origin to the band's
        // corner, matching the coverage passed along.
        bandShift.SetTranslate(float(-left), float(-top));
        bandMatrix.Multiply(bandShift);
        CompositeArea(band, &coverage, bandMatrix);
        FreeSurface(&coverage);
    }
}

// Expects coverage of exactly the size of r, and m mapping logical points relative to r's corner.
// Chooses among the kernels by flags, fill type and transparency type.
void RasterContext::CompositeArea(const RasterRect& r, const RasterSurface* coverage, const Affine2D& m)
{
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    RasterSurface* dst = &target->surface;
    // The clip places the kernels on r inside the target. It is put back at the end, so a return
    // added in between would leave the surface with the wrong clip.
    const RasterRect savedClip = SwapSurfaceClip(dst, r);

    const int fillType = fill->GetType();
    const int transType = transparency->GetType();
    // Blending or alpha union takes colour and alpha per pixel, so both buffers are built even for
    // solid types. Blend wins when both flags are set.
    if (flags & (kFlagBlend | kFlagAlphaUnion)) {
        TransBuffer alpha(transparency, w, h, m);
        FillBuffer colour(fill, w, h, m, dst->channelOrder);
        if (alpha.surface.pixels && colour.surface.pixels) {
            if (flags & kFlagBlend)
                CompositeFillBlended(dst, &colour.surface, &alpha.surface, coverage, blendMode, keepAlpha);
            else
                CompositeFillOver(dst, dst, &colour.surface, &alpha.surface, coverage);
        }
    } else {
        const bool solid = fillType == kFillTypeSolid;
        uint32_t solidColour = 0;
        if (solid) {
            const auto* s = dynamic_cast<const WinRXFillSolid*>(fill);
            // Keeps the low 24 bits, dropping the top byte; a fill that is not the expected class
            // paints 0.
            solidColour = s ? uint32_t(s->GetEffectiveColour()) & 0x00FFFFFFu : 0;
        }
        int32_t level = 255;
        if (transType == kFillTypeSolid) {
            const auto* t = dynamic_cast<const WinRXTransSolid*>(transparency);
            level = t ? t->GetLevel() : 255;
        }
        std::unique_ptr<TransBuffer> alpha;
        // Type 0 and below uses coverage alone, type 1 a single level, and higher types a level
        // per pixel, so only these need a buffer.
        if (transType >= 2)
            alpha = std::make_unique<TransBuffer>(transparency, w, h, m);
        std::unique_ptr<FillBuffer> colour;
        if (!solid)
            colour = std::make_unique<FillBuffer>(fill, w, h, m, dst->channelOrder);
        // An absent buffer was not needed; only a requested one without pixels stops the painting.
        const bool ready = (!alpha || alpha->surface.pixels) && (!colour || colour->surface.pixels);
        if (ready) {
            if (transType <= 0) {
                if (solid)
                    PaintColourThroughMask(dst, dst, solidColour, coverage);
                else
                    CopyBufferThroughMask(dst, dst, &colour->surface, coverage);
            } else if (transType == 1) {
                if (solid)
                    PaintColourWithLevel(dst, dst, solidColour, level, coverage);
                else
                    CopyBufferWithLevel(dst, dst, &colour->surface, level, coverage);
            } else {
                if (solid)
                    PaintColourWithAlpha(dst, dst, solidColour, &alpha->surface, coverage);
                else
                    CopyBufferWithAlpha(dst, dst, &colour->surface, &alpha->surface, coverage);
            }
        }
    }
    SwapSurfaceClip(dst, savedClip);
}

// The stamper is given device coordinates, so the point is mapped first.
void RasterContext::MoveTo(int32_t x, int32_t y)
{
    if (!stamper || !target || !UsableMatrix(deviceMatrix))
        return;
    RasterPoint p{x, y};
    Affine2D::TransformPoint(deviceMatrix, p);
    stamper->MoveTo(this, p.x, p.y);
}

// Returns the point reported by the stamper, mapped back to logical coordinates, or the given
// point when nothing can be stamped.
RasterPoint RasterContext::LineTo(int32_t x, int32_t y)
{
    if (!stamper || !target || !UsableMatrix(deviceMatrix))
        return RasterPoint{x, y};
    RasterPoint p{x, y};
    Affine2D::TransformPoint(deviceMatrix, p);
    RasterPoint last = stamper->LineTo(this, p.x, p.y);
    Affine2D inverse;
    if (inverse.SetInverse(deviceMatrix))
        Affine2D::TransformPoint(inverse, last);
    return last;
}

// Unlike MoveTo and LineTo, passes x and y on without the device matrix.
void RasterContext::StampAt(int32_t x, int32_t y)
{
    if (!stamper || !target)
        return;
    stamper->StampAt(this, x, y);
}
