/*
 * Draws a plasma in greys, keeps it in one cache shared by the fractal fills, and colours a copy
 * of it on each render. Render refreshes the cache when it has to, copies it into the target and
 * maps the greys through the stops there. The cache itself stays grey, so a change of colours
 * needs no new plasma.
 */
#include "raster/FillFractal.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/framework/Archive.h"
#include "raster/LockedDIB.h"
#include "raster/Plasma.h"
#include "raster/Textures.h"

IMPLEMENT_SERIAL(WinRXFillFractal, WinRXFillGradient, 0)

namespace {

// The last plasma drawn by a fractal fill; freed at exit.
std::unique_ptr<LockedDIB>& PlasmaCache()
{
    static std::unique_ptr<LockedDIB> cache;
    return cache;
}

const uint32_t kGreyColours[2] = {0x000000, 0xFFFFFF};
const int32_t kGreyPositions[2] = {0, 100};

} // namespace

WinRXFillFractal::WinRXFillFractal(const CRect* rect)
{
    type = kFillTypeFractal;
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{500, 500}, {1000, 500}, {500, 1000}});
}

void WinRXFillFractal::FreeCache()
{
    PlasmaCache().reset();
}

void WinRXFillFractal::Serialize(CArchive& ar)
{
    WinRXFillGradient::Serialize(ar);
    SerializePoints(ar);
    if (ar.IsStoring()) {
        ar << seed << roughness << smooth << tileSize;
        return;
    }
    ar >> seed >> roughness >> smooth;
    // Older records end at smooth; tileSize then keeps the value the object already has, 128 for a
    // new one.
    if (version > 10)
        ar >> tileSize;
}

void WinRXFillFractal::FitToRect(const CRect& r)
{
    using fillpoints::CentreX;
    using fillpoints::CentreY;
    SetPointList({{CentreX(r), CentreY(r)}, {r.right, CentreY(r)}, {CentreX(r), r.top}});
}

void WinRXFillFractal::Transform(const Affine2D& matrix)
{
    fillpoints::TransformTextureFrame(points, matrix);
}

void WinRXFillFractal::Render(LockedBitmap* target, bool rampPreview, bool, bool reuseCache)
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    const int32_t w = s->width, h = s->height;
    std::unique_ptr<LockedDIB>& cache = PlasmaCache();
    // Only size and depth are compared. When seed, roughness, tileSize or smooth differ from those
    // the cache was drawn with, the caller has to pass reuseCache as false to get a new plasma.
    if (!cache || !reuseCache || cache->surface.width != w || cache->surface.height != h ||
        cache->surface.bitsPerPixel != s->bitsPerPixel) {
        // Frees the old plasma before the new one is allocated. If Create fails, the cache stays
        // empty, the target is left as it was and the next render tries again.
        cache.reset();
        auto fresh = std::make_unique<LockedDIB>();
        if (!fresh->Create(w, h, 32, true))
            return;
        const GradientStops grey{kGreyColours, kGreyPositions, 2};
        // The frame is centre, right middle and bottom middle: a 200 x 100 target gives (100, 50),
        // (200, 50) and (100, 100).
        RasterizeFractal(&fresh->surface, seed, roughness, RasterPoint{w / 2, h / 2}, RasterPoint{w, h / 2},
                         RasterPoint{w / 2, h}, grey, smooth, tileSize);
        cache = std::move(fresh);
    }
    const size_t bytes = size_t(std::min(GetSurfaceStride(s), GetSurfaceStride(&cache->surface))) * size_t(h);
    std::memcpy(s->pixels, cache->surface.pixels, bytes);
    const StopList list = BuildStops();
    RecolourThroughRamp(s, list.View());
}

void WinRXFillFractal::Assign(const WinRXFill& other)
{
    WinRXFillGradient::Assign(other);
    // The base call takes stops from any gradient; points and plasma settings come only from
    // another fractal fill.
    if (const auto* same = dynamic_cast<const WinRXFillFractal*>(&other); same && same != this) {
        CopyPoints(*same);
        roughness = same->roughness;
        seed = same->seed;
        tileSize = same->tileSize;
        smooth = same->smooth;
    }
}

bool WinRXFillFractal::IsEqual(const WinRXFill& other) const
{
    const auto* same = dynamic_cast<const WinRXFillFractal*>(&other);
    return same && WinRXFillGradient::IsEqual(other) && SamePoints(*same) && smooth == same->smooth;
}
