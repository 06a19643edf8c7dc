/*
 * Draws transparencies through a texture frame, an origin and two axis ends, either from a shared
 * bitmap or from a generated plasma. Each Render takes its surface from ColourTarget, then gives
 * way to the plain ramp for a preview, and only after that looks at its points. The bitmap kind
 * samples straight into the target, while the plasma passes through one process-wide cache shared
 * by the fractal objects. Serialize sets the field order of the stored record, so its reading and
 * writing halves must change together.
 */
#include "raster/TransBitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/framework/Archive.h"
#include "raster/FillArchive.h"
#include "raster/LockedDIB.h"
#include "raster/Plasma.h"
#include "raster/Textures.h"

IMPLEMENT_SERIAL(WinRXTransBitmap, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransFractal, WinRXTransGradient, 0)

using fillpoints::CentreX;
using fillpoints::CentreY;

namespace {

// The last plasma drawn by a fractal transparency; freed at exit.
std::unique_ptr<LockedDIB>& PlasmaCache()
{
    // Built on first use and handed out by reference, so Render and FreeCache can replace or drop
    // the one shared picture.
    static std::unique_ptr<LockedDIB> cache;
    return cache;
}

const uint32_t kGreyColours[2] = {0x000000, 0xFFFFFF};
const int32_t kGreyPositions[2] = {0, 100};

} // namespace

// --- WinRXTransBitmap

WinRXTransBitmap::WinRXTransBitmap()
{
    type = kFillTypeBitmap;
    SetPointList({{0, 0}, {1000, 0}, {0, 1000}});
}

// With no base part in this record, the load mark is taken here, and type and version keep the
// values the object already has.
void WinRXTransBitmap::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        loadMark = fillarchive::NextLoadMark();
    bitmap.Serialize(ar);
    SerializePoints(ar);
    if (ar.IsStoring())
        ar << smooth;
    else
        ar >> smooth;
}

bool WinRXTransBitmap::UsesBitmap(const CRefBitmap& refBitmap) const
{
    return bitmap.IsEqual(refBitmap);
}

bool WinRXTransBitmap::IsBitmapTrans() const { return true; }

// A rectangle from (0, 0) to (100, 50) gives origin (50, 25), first axis end (100, 25) and second
// axis end (50, 0), so each axis spans half the area.
void WinRXTransBitmap::FitToRect(const CRect& r)
{
    SetPointList({{CentreX(r), CentreY(r)}, {r.right, CentreY(r)}, {CentreX(r), r.top}});
}

void WinRXTransBitmap::Transform(const Affine2D& matrix)
{
    fillpoints::TransformTextureFrame(points, matrix);
}

// A transparency of another class leaves this one unchanged; version and loadMark are not copied.
void WinRXTransBitmap::Assign(const WinRXTrans& other)
{
    const auto* same = dynamic_cast<const WinRXTransBitmap*>(&other);
    if (!same || same == this)
        return;
    CopyPoints(*same);
    CopyLevels(*same);
    smooth = same->smooth;
    bitmap.Assign(same->bitmap);
}

void WinRXTransBitmap::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool)
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    // Nothing supplies an image for a missing texture: paint nothing.
    const LockedBitmap* texture = GetBitmap();
    if (!texture || !texture->surface.pixels)
        return;
    RasterPoint p0, p1, p2;
    if (useOwnPoints) {
        p0 = fillpoints::ToRaster(points[0]);
        p1 = fillpoints::ToRaster(points[1]);
        p2 = fillpoints::ToRaster(points[2]);
    } else {
        fillpoints::DefaultTextureFrame(s->width, s->height, texture->surface.width, texture->surface.height, p0, p1,
                                        p2);
    }
    SampleTexture(s, &texture->surface, p0, p1, p2, smooth);
}

// --- WinRXTransFractal

WinRXTransFractal::WinRXTransFractal()
{
    type = kFillTypeFractal;
    SetPointList({{0, 0}, {1000, 0}, {0, 1000}});
}

void WinRXTransFractal::FreeCache()
{
    PlasmaCache().reset();
}

void WinRXTransFractal::Serialize(CArchive& ar)
{
    WinRXTransGradient::Serialize(ar);
    SerializePoints(ar);
    if (ar.IsStoring()) {
        ar << smooth << seed << roughness << tileSize;
    } else {
        ar >> smooth;
        // version was read by the base part above. An older record ends after smooth, so reading
        // on would eat into the next object; the three fields then keep their present values, 1,
        // 40 and 128 in a new object.
        if (version > 10)
            ar >> seed >> roughness >> tileSize;
    }
    // Tested after the read, so a 0 from the archive is replaced too.
    if (seed == 0)
        seed = 1;
}

void WinRXTransFractal::FitToRect(const CRect& r)
{
    SetPointList({{CentreX(r), CentreY(r)}, {r.right, CentreY(r)}, {CentreX(r), r.top}});
}

void WinRXTransFractal::Transform(const Affine2D& matrix)
{
    fillpoints::TransformTextureFrame(points, matrix);
}

void WinRXTransFractal::Assign(const WinRXTrans& other)
{
    const auto* same = dynamic_cast<const WinRXTransFractal*>(&other);
    if (!same || same == this)
        return;
    CopyPoints(*same);
    CopyLevels(*same);
    seed = same->seed;
    roughness = same->roughness;
    tileSize = same->tileSize;
    smooth = same->smooth;
}

void WinRXTransFractal::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache)
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    const int32_t w = s->width, h = s->height;
    std::unique_ptr<LockedDIB>& cache = PlasmaCache();
    // Only size and depth are compared. Seed, roughness, tile size, smooth and points are not, so
    // a caller that changed one of them, or draws another fractal, must pass reuseCache as false.
    if (!cache || !reuseCache || cache->surface.width != w || cache->surface.height != h ||
        cache->surface.bitsPerPixel != s->bitsPerPixel) {
        cache.reset();
        auto fresh = std::make_unique<LockedDIB>();
        // On failure the target stays as it was and the cache stays empty, so the next call tries
        // again.
        if (!fresh->Create(w, h, 32, true))
            return;
        const GradientStops grey{kGreyColours, kGreyPositions, 2};
        RasterizeFractal(&fresh->surface, seed, roughness, Pick(useOwnPoints, 0, {w / 2, h / 2}),
                         Pick(useOwnPoints, 1, {w, h / 2}), Pick(useOwnPoints, 2, {w / 2, h}), grey, smooth,
                         tileSize);
        // Stored only once fully drawn, so the cache holds no half-made picture.
        cache = std::move(fresh);
    }
    // The smaller stride keeps the copy inside both buffers.
    const size_t bytes = size_t(std::min(GetSurfaceStride(s), GetSurfaceStride(&cache->surface))) * size_t(h);
    std::memcpy(s->pixels, cache->surface.pixels, bytes);
}
