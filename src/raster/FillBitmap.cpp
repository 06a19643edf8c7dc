/*
 * Lays a texture over a target and, when colourise is set, maps the painted pixels through the
 * fill's colour stops. Render picks a frame, either the fill's three points or a default one
 * worked out from the target and texture sizes, samples the shared image through it and recolours
 * last. Render does not call Load itself; that is left to LoadBitmap and PrepareBitmap.
 */
#include "raster/FillBitmap.h"

#include "platform/framework/Archive.h"
#include "raster/LockedBitmap.h"
#include "raster/Textures.h"

IMPLEMENT_SERIAL(WinRXFillBitmap, WinRXFillGradient, 0)

WinRXFillBitmap::WinRXFillBitmap(const CRect* rect)
{
    type = kFillTypeBitmap;
    // Without a rectangle the points are those of a 1000 x 1000 area with left and bottom at 0:
    // centre, middle of the right edge, middle of the top edge.
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{500, 500}, {1000, 500}, {500, 1000}});
}

void WinRXFillBitmap::Serialize(CArchive& ar)
{
    WinRXFillGradient::Serialize(ar);
    // The bitmap record sits between the stops and the points, so FillGradientPoints::Serialize,
    // which puts the points straight after the stops, does not fit here.
    bitmap.Serialize(ar);
    SerializePoints(ar);
    if (ar.IsStoring())
        ar << colourise << smooth;
    else
        ar >> colourise >> smooth;
}

bool WinRXFillBitmap::UsesColour(const CString&) const { return false; }

bool WinRXFillBitmap::UsesBitmap(const CRefBitmap& refBitmap) const
{
    return bitmap.IsEqual(refBitmap);
}

bool WinRXFillBitmap::IsBitmapFill() const { return true; }

void WinRXFillBitmap::FitToRect(const CRect& r)
{
    using fillpoints::CentreX;
    using fillpoints::CentreY;
    SetPointList({{CentreX(r), CentreY(r)}, {r.right, CentreY(r)}, {CentreX(r), r.top}});
}

void WinRXFillBitmap::Transform(const Affine2D& matrix)
{
    fillpoints::TransformTextureFrame(points, matrix);
}

bool WinRXFillBitmap::LoadBitmap()
{
    return bitmap.Load();
}

void WinRXFillBitmap::UnloadBitmap()
{
    bitmap.Unload();
}

bool WinRXFillBitmap::PrepareBitmap()
{
    return bitmap.Load();
}

LockedBitmap* WinRXFillBitmap::GetBitmap() const
{
    return bitmap.GetBitmap();
}

void WinRXFillBitmap::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool)
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    // Tested before the texture lookup, so a preview shows the stops even without an image.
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
    // Works on the pixels just sampled into the target, so the shared texture keeps its own
    // colours.
    if (colourise) {
        const StopList list = BuildStops();
        RecolourThroughRamp(s, list.View());
    }
}

void WinRXFillBitmap::Assign(const WinRXFill& other)
{
    const auto* same = dynamic_cast<const WinRXFillBitmap*>(&other);
    // Unlike the fractal fill, this takes nothing from another kind, not even its stops.
    if (!same || same == this)
        return;
    WinRXFillGradient::Assign(other);
    colourise = same->colourise;
    smooth = same->smooth;
    CopyPoints(*same);
    bitmap.Assign(same->bitmap);
}

bool WinRXFillBitmap::IsEqual(const WinRXFill& other) const
{
    const auto* same = dynamic_cast<const WinRXFillBitmap*>(&other);
    return same && type == same->type && SamePoints(*same) && colourise == same->colourise &&
           smooth == same->smooth && bitmap.IsEqual(same->bitmap);
}
