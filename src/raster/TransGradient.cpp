/*
 * Implements the transparencies that ramp between levels, from the shared start and end levels up
 * to the four-level and three-level corner kinds. The simple shapes only set their type and
 * default points here, since the templates in the header fit, store and draw them. The corner
 * kinds add their own levels, fitting and drawing. Their Render asks ColourTarget for a surface,
 * falls back to RenderRamp for a preview, and otherwise hands three points to a rasterizer.
 */
#include "raster/TransGradient.h"

#include <algorithm>

#include "platform/framework/Archive.h"
#include "raster/Gradients.h"
#include "raster/LockedBitmap.h"

// The kinds name WinRXTransGradient as their base because the class templates between them carry
// no serial declaration of their own.
IMPLEMENT_SERIAL(WinRXTransGradient, WinRXTrans, 0)
IMPLEMENT_SERIAL(WinRXTransLinear, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransRadial, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransConical, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransEllipse, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransSquare, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransFourColour, WinRXTransGradient, 0)
IMPLEMENT_SERIAL(WinRXTransThreeColour, WinRXTransGradient, 0)

using fillpoints::CentreX;
using fillpoints::CentreY;

namespace {

template <class T>
const T* SameKind(const WinRXTrans& other)
{
    return dynamic_cast<const T*>(&other);
}

} // namespace

// --- WinRXTransGradient

WinRXTransGradient::WinRXTransGradient() = default;

// Both branches must list the same fields in the same order, or stored records no longer read
// back.
void WinRXTransGradient::SerializeLevels(CArchive& ar)
{
    if (ar.IsStoring())
        ar << startLevel << endLevel << reserved;
    else
        ar >> startLevel >> endLevel >> reserved;
}

void WinRXTransGradient::Serialize(CArchive& ar)
{
    WinRXTrans::Serialize(ar);
    SerializeLevels(ar);
}

// Levels are cut to their low byte, so 300 arrives as 44 and 256 as 0. The reserved value is taken
// whole.
void WinRXTransGradient::CopyLevels(const WinRXTransGradient& other)
{
    startLevel = other.startLevel & 0xFF;
    endLevel = other.endLevel & 0xFF;
    reserved = other.reserved;
}

// The cast accepts any class derived from this one, so levels can pass between different kinds
// here. The kinds with points override this and take only their own class.
void WinRXTransGradient::Assign(const WinRXTrans& other)
{
    if (const auto* gradient = dynamic_cast<const WinRXTransGradient*>(&other))
        CopyLevels(*gradient);
}

// Both points lie on the top edge, so the ramp runs purely sideways: on a surface 200 wide it goes
// from (0, 0) to (200, 0), black to white.
void WinRXTransGradient::RenderRamp(LockedBitmap* target)
{
    if (RasterSurface* s = ColourTarget(target))
        RasterizeLinear(s, RasterPoint{0, 0}, RasterPoint{s->width, 0}, kTransGreyStops);
}

// Without points of its own the base has only the ramp to show, so the preview and point flags
// make no difference.
void WinRXTransGradient::Render(LockedBitmap* target, bool, bool, bool)
{
    RenderRamp(target);
}

// --- WinRXTransLinear

WinRXTransLinear::WinRXTransLinear()
{
    type = kFillTypeLinear;
    SetPointList({{0, 0}, {1000, 0}});
}

// --- WinRXTransRadial

WinRXTransRadial::WinRXTransRadial()
{
    type = kFillTypeRadial;
    SetPointList({{0, 0}, {1000, 0}});
}

// --- WinRXTransConical

WinRXTransConical::WinRXTransConical()
{
    type = kFillTypeConical;
    SetPointList({{0, 0}, {1000, 0}});
}

// --- WinRXTransEllipse

WinRXTransEllipse::WinRXTransEllipse()
{
    type = kFillTypeEllipse;
    SetPointList({{0, 0}, {1000, 0}, {0, 1000}});
}

// --- WinRXTransSquare

WinRXTransSquare::WinRXTransSquare()
{
    type = kFillTypeSquare;
    SetPointList({{0, 0}, {1000, 0}, {0, 1000}});
}

// --- WinRXTransFourColour

WinRXTransFourColour::WinRXTransFourColour()
{
    type = kFillTypeFourColour;
    SetPointList({{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}});
    SetLevels(0, 127, 255, 127);
}

// Empty on purpose: the three-point interface cannot carry four corners. GetPoints leaves the
// caller's variables untouched, so they must be initialised beforehand.
void WinRXTransFourColour::GetPoints(CPoint&, CPoint&, CPoint&) const {}
void WinRXTransFourColour::SetPoints(const CPoint&, const CPoint&, const CPoint&) {}

// The casts keep the low byte instead of clamping: 256 becomes 0 and -1 becomes 255.
void WinRXTransFourColour::SetLevels(int l0, int l1, int l2, int l3)
{
    levels[0] = BYTE(l0);
    levels[1] = BYTE(l1);
    levels[2] = BYTE(l2);
    levels[3] = BYTE(l3);
}

void WinRXTransFourColour::GetLevels(BYTE& l0, BYTE& l1, BYTE& l2, BYTE& l3) const
{
    l0 = levels[0];
    l1 = levels[1];
    l2 = levels[2];
    l3 = levels[3];
}

// The bottom edge comes first. A rectangle with left 10, top 20, right 110 and bottom 70 gives
// (10, 70), (110, 70), (10, 20) and (110, 20), which puts P3 opposite P0.
void WinRXTransFourColour::FitToRect(const CRect& r)
{
    SetPointList({{r.left, r.bottom}, {r.right, r.bottom}, {r.left, r.top}, {r.right, r.top}});
}

void WinRXTransFourColour::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool)
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    const int32_t w = s->width, h = s->height;
    // The fallback points are corners of the surface: at 200 by 100 they are (0, 0), (200, 0) and
    // (0, 100).
    RasterizeFourColour(s, Pick(useOwnPoints, 0, {0, 0}), Pick(useOwnPoints, 1, {w, 0}),
                        Pick(useOwnPoints, 2, {0, h}), kTransGreyColours, 2, 0);
}

// --- WinRXTransThreeColour

WinRXTransThreeColour::WinRXTransThreeColour()
{
    type = kFillTypeThreeColour;
    SetPointList({{0, 0}, {1000, 0}, {0, 1000}});
    SetLevels(0, 127, 255);
}

// Wraps to the low byte like the four-level version, so 300 is stored as 44.
void WinRXTransThreeColour::SetLevels(int l0, int l1, int l2)
{
    levels[0] = BYTE(l0);
    levels[1] = BYTE(l1);
    levels[2] = BYTE(l2);
}

void WinRXTransThreeColour::GetLevels(BYTE& l0, BYTE& l1, BYTE& l2) const
{
    l0 = levels[0];
    l1 = levels[1];
    l2 = levels[2];
}

// The origin is the bottom left corner, with P1 along the bottom edge and P2 up the left edge; the
// top right corner has no point.
void WinRXTransThreeColour::FitToRect(const CRect& r)
{
    SetPointList({{r.left, r.bottom}, {r.right, r.bottom}, {r.left, r.top}});
}

void WinRXTransThreeColour::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool)
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    const int32_t w = s->width, h = s->height;
    // Takes the same three fallback corners as the four-level kind, so without own points the
    // frame covers the surface whatever its size.
    RasterizeThreeColour(s, Pick(useOwnPoints, 0, {0, 0}), Pick(useOwnPoints, 1, {w, 0}),
                         Pick(useOwnPoints, 2, {0, h}), kTransGreyColours, 2, 0);
}
