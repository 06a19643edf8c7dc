/*
 * Keeps a list of colour stops and paints it as a ramp or through a geometric shape. Colours and
 * positions are two parallel arrays, so an edit has to change both together. To draw, BuildStops
 * copies them into plain tinted arrays, which the rasterisers read through a view or, for the
 * corner kinds, as bare colours. Each kind's constructor sets its type and then its points, from a
 * rectangle or from a default 1000 x 1000 area. The corner kinds render with those points only
 * when asked, and otherwise span the whole target.
 */
#include "raster/FillGradient.h"

#include <algorithm>

#include "platform/framework/Archive.h"
#include "raster/FillArchive.h"
#include "raster/Gradients.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_SERIAL(WinRXFillGradient, WinRXFill, 0)
IMPLEMENT_SERIAL(WinRXFillLinear, WinRXFillGradient, 0)
IMPLEMENT_SERIAL(WinRXFillRadial, WinRXFillGradient, 0)
IMPLEMENT_SERIAL(WinRXFillConical, WinRXFillGradient, 0)
IMPLEMENT_SERIAL(WinRXFillEllipse, WinRXFillGradient, 0)
IMPLEMENT_SERIAL(WinRXFillSquare, WinRXFillGradient, 0)
IMPLEMENT_SERIAL(WinRXFillFourColour, WinRXFillGradient, 0)
IMPLEMENT_SERIAL(WinRXFillThreeColour, WinRXFillGradient, 0)

using fillpoints::CentreX;
using fillpoints::CentreY;
using fillpoints::ToRaster;

// --- WinRXFillGradient

WinRXFillGradient::WinRXFillGradient()
{
    SetStops({{0xFFFFFF, 0}, {0x000000, 100}});
}

WinRXFillGradient::~WinRXFillGradient()
{
    RemoveStops();
}

void WinRXFillGradient::RemoveStops()
{
    // The array holds plain pointers, so each colour has to be deleted before the array is
    // emptied.
    for (CRefColour* stop : stops)
        delete stop;
    stops.RemoveAll();
    positions.RemoveAll();
}

void WinRXFillGradient::SetStops(std::initializer_list<std::pair<COLORREF, int>> list)
{
    RemoveStops();
    // The list must be given in ascending order: nothing sorts it here, and the search in
    // SetColourStop relies on it.
    for (const auto& [colour, position] : list) {
        stops.Add(new CRefColour(colour, CString()));
        positions.Add(WORD(position));
    }
}

void WinRXFillGradient::CopyStops(const WinRXFillGradient& other)
{
    // Copying from itself would delete the source stops before they are read.
    if (&other == this)
        return;
    RemoveStops();
    for (INT_PTR i = 0; i < other.stops.GetSize(); ++i) {
        // Each fill gets its own colour object, handed from the unique_ptr to the array, so two
        // fills never delete the same one.
        stops.Add(CRefColour::CreateCopy(*other.stops[i]).release());
        positions.Add(other.positions.GetAt(i));
    }
}

void WinRXFillGradient::Serialize(CArchive& ar)
{
    WinRXFill::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(stops.GetSize()));
        for (const CRefColour* stop : stops)
            ar << static_cast<const CObject*>(stop);
        positions.Serialize(ar);
        return;
    }
    // Without this the two stops set by the constructor would stay in front of the ones read.
    RemoveStops();
    const DWORD_PTR count = ar.ReadCount();
    ar.EnsureAvailable(count, 2);  // each stop takes at least a tag word
    for (DWORD_PTR i = 0; i < count; ++i)
        stops.Add(fillarchive::ReadOwnedColour(ar));
    positions.Serialize(ar);
    // Every stop has exactly one position.
    if (positions.GetSize() != stops.GetSize())
        ar.ThrowException(CArchiveException::badIndex);
}

bool WinRXFillGradient::UsesColour(const CString& name) const
{
    return std::any_of(stops.begin(), stops.end(), [&](const CRefColour* stop) { return stop->RefersTo(name); });
}

void WinRXFillGradient::RenameColour(const CString& oldName, const CString& newName)
{
    for (CRefColour* stop : stops)
        stop->Rename(oldName, newName);
}

void WinRXFillGradient::UnlinkColours()
{
    for (CRefColour* stop : stops)
        stop->Unlink();
}

void WinRXFillGradient::UnlinkColour(const CString& colour)
{
    for (CRefColour* stop : stops) {
        if (stop->RefersTo(colour))
            stop->Unlink();
    }
}

void WinRXFillGradient::Render(LockedBitmap* target, bool, bool, bool)
{
    RenderRamp(target);
}

void WinRXFillGradient::Assign(const WinRXFill& other)
{
    WinRXFill::Assign(other);
    // Stops pass between different gradient kinds, so a linear fill can take a radial one's
    // colours. If the other fill is not a gradient, the present stops are kept.
    if (const auto* gradient = dynamic_cast<const WinRXFillGradient*>(&other))
        CopyStops(*gradient);
}

bool WinRXFillGradient::IsEqual(const WinRXFill& other) const
{
    const auto* gradient = dynamic_cast<const WinRXFillGradient*>(&other);
    // The counts must match before the loop, which indexes both lists with the same i.
    if (!gradient || type != other.type || stops.GetSize() != gradient->stops.GetSize())
        return false;
    for (INT_PTR i = 0; i < stops.GetSize(); ++i) {
        const CRefColour& a = *stops[i];
        const CRefColour& b = *gradient->stops[i];
        if (a.GetName() != b.GetName() || a.GetRefName() != b.GetRefName() || a.GetValue() != b.GetValue() ||
            a.GetTint() != b.GetTint() || positions.GetAt(i) != gradient->positions.GetAt(i))
            return false;
    }
    return true;
}

int WinRXFillGradient::SetColourStop(const CRefColour* colour, int position)
{
    INT_PTR index = 0;
    // Finds the first position not below the requested one. With stops at 0 and 50, position 25
    // gives index 1 and is inserted, 50 gives index 1 and replaces that stop, and 80 gives index 2
    // and is appended.
    while (index < positions.GetSize() && int(positions.GetAt(index)) < position)
        ++index;
    // A null colour turns the call into a lookup: it returns where the stop is or would go and
    // changes nothing.
    if (!colour)
        return int(index);
    // Copied before the delete below, because colour may be the very stop being replaced.
    std::unique_ptr<CRefColour> copy = CRefColour::CreateCopy(*colour);
    if (index < positions.GetSize() && int(positions.GetAt(index)) == position) {
        delete stops[index];
        stops[index] = copy.release();
    } else {
        // The unique_ptr keeps ownership until InsertAt has returned, so the copy is still freed
        // if the insertion throws.
        stops.InsertAt(index, copy.get());
        copy.release();
        positions.InsertAt(index, WORD(position));
    }
    return int(index);
}

// out must have room for GetStopCount() entries; the size is not passed or checked.
void WinRXFillGradient::GetColours(COLORREF* out) const
{
    for (INT_PTR i = 0; i < stops.GetSize(); ++i)
        out[i] = Tinted(stops[i]->GetColour());
}

void WinRXFillGradient::GetPositions(int* out) const
{
    for (INT_PTR i = 0; i < positions.GetSize(); ++i)
        out[i] = int(positions.GetAt(i));
}

WinRXFillGradient::StopList WinRXFillGradient::BuildStops() const
{
    // View() points into these vectors, so a caller keeps the list in a local until the rasteriser
    // has returned.
    StopList list;
    // Both arrays are public and can be changed separately; the shorter one sets the count so that
    // neither is read past its end.
    const size_t count = size_t(std::min(stops.GetSize(), positions.GetSize()));
    list.colours.resize(count);
    list.positions.resize(count);
    for (size_t i = 0; i < count; ++i) {
        list.colours[i] = Tinted(stops[INT_PTR(i)]->GetColour());
        list.positions[i] = int32_t(positions.GetAt(INT_PTR(i)));
    }
    return list;
}

RasterSurface* WinRXFillGradient::ColourTarget(LockedBitmap* target)
{
    if (!target || !target->surface.pixels || target->surface.bitsPerPixel != 32)
        return nullptr;
    return &target->surface;
}

void WinRXFillGradient::RenderRamp(LockedBitmap* target) const
{
    RasterSurface* s = ColourTarget(target);
    if (!s)
        return;
    const StopList list = BuildStops();
    // Both ends lie on y = 0, so the colours change only from left to right: on a target 200
    // pixels wide, a stop at 50 falls at x = 100.
    RasterizeLinear(s, RasterPoint{0, 0}, RasterPoint{s->width, 0}, list.View());
}

// --- Helpers of the geometric kinds

namespace {

// Points of a render: the fill's own (target pixels), or the class's
// defaults for a w x h target.
struct RenderFrame {
    // Null when the target cannot be painted; w and h then stay 0, and callers test this field
    // before using them.
    RasterSurface* s = nullptr;
    int32_t w = 0;
    int32_t h = 0;
};

RenderFrame FrameOf(RasterSurface* s)
{
    RenderFrame f;
    f.s = s;
    if (s) {
        f.w = s->width;
        f.h = s->height;
    }
    return f;
}

template <class T>
const T* SameKind(const WinRXFill& other)
{
    return dynamic_cast<const T*>(&other);
}

} // namespace

// --- WinRXFillLinear

WinRXFillLinear::WinRXFillLinear(const CRect* rect)
{
    type = kFillTypeLinear;
    // The default line runs from the middle of the left edge to the middle of the right edge.
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{0, 500}, {1000, 500}});
}

// --- WinRXFillRadial

WinRXFillRadial::WinRXFillRadial(const CRect* rect)
{
    type = kFillTypeRadial;
    // The default circle is centred at (500, 500) with a radius of 500, so it touches the edges of
    // the default area.
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{500, 500}, {1000, 500}});
}

// --- WinRXFillConical

WinRXFillConical::WinRXFillConical(const CRect* rect)
{
    type = kFillTypeConical;
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{500, 500}, {1000, 500}});
}

// --- WinRXFillEllipse

WinRXFillEllipse::WinRXFillEllipse(const CRect* rect)
{
    type = kFillTypeEllipse;
    // The default half-axes both measure 500, one towards the right edge and one towards the top.
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{500, 500}, {1000, 500}, {500, 1000}});
}

// --- WinRXFillSquare

WinRXFillSquare::WinRXFillSquare(const CRect* rect)
{
    type = kFillTypeSquare;
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{500, 500}, {1000, 500}, {500, 1000}});
}

// --- WinRXFillFourColour

WinRXFillFourColour::WinRXFillFourColour(const CRect* rect)
{
    type = kFillTypeFourColour;
    // Replaces the two stops of the base constructor with one for each corner. The positions serve
    // the ramp preview; the corner rasteriser gets just the colours, in stop order.
    SetStops({{0xFF00FF, 0}, {0x00FFFF, 33}, {0xFFFF00, 67}, {0x00FFFF, 100}});
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
}

// Leaves the three outputs as they were, so a caller cannot read corners from them.
void WinRXFillFourColour::GetPoints(CPoint&, CPoint&, CPoint&) const {}
void WinRXFillFourColour::SetPoints(const CPoint&, const CPoint&, const CPoint&) {}

void WinRXFillFourColour::FitToRect(const CRect& r)
{
    // The order is bottom left, top left, top right, bottom right. Render depends on it when it
    // takes P3 and P1 as the axis ends.
    SetPointList({{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}});
}

void WinRXFillFourColour::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool)
{
    RenderFrame f = FrameOf(ColourTarget(target));
    if (!f.s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    // Origin P0, first axis to P3, second axis to P1.
    RasterPoint origin{0, 0}, xEnd{f.w, 0}, yEnd{0, f.h};
    if (useOwnPoints) {
        origin = ToRaster(points[0]);
        xEnd = ToRaster(points[3]);
        yEnd = ToRaster(points[1]);
    }
    const StopList list = BuildStops();
    RasterizeFourColour(f.s, origin, xEnd, yEnd, list.colours.data(), int32_t(list.colours.size()), mode);
}

// --- WinRXFillThreeColour

WinRXFillThreeColour::WinRXFillThreeColour(const CRect* rect)
{
    type = kFillTypeThreeColour;
    SetStops({{0xFF00FF, 0}, {0x00FFFF, 50}, {0xFFFF00, 100}});
    if (rect)
        FitToRect(*rect);
    else
        SetPointList({{0, 0}, {1000, 0}, {0, 1000}});
}

void WinRXFillThreeColour::FitToRect(const CRect& r)
{
    // P1 ends the horizontal axis here, while in the four-colour fill it ends the vertical one.
    SetPointList({{r.left, r.bottom}, {r.right, r.bottom}, {r.left, r.top}});
}

void WinRXFillThreeColour::Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool)
{
    RenderFrame f = FrameOf(ColourTarget(target));
    if (!f.s)
        return;
    if (rampPreview)
        return RenderRamp(target);
    RasterPoint p0{0, 0}, p1{f.w, 0}, p2{0, f.h};
    if (useOwnPoints) {
        p0 = ToRaster(points[0]);
        p1 = ToRaster(points[1]);
        p2 = ToRaster(points[2]);
    }
    const StopList list = BuildStops();
    // The count goes along with the colours because stops can be added or removed after
    // construction, so it need not be three.
    RasterizeThreeColour(f.s, p0, p1, p2, list.colours.data(), int32_t(list.colours.size()), mode);
}

