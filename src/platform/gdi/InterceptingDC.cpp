/*
 * Turns each drawing call on a device context into a GdiCall record and sends it through one
 * function, Intercept. The members at the end pack their arguments into the record: integers as a
 * numbered list, pointers and text in fields of their own. Intercept hands the record to Apply,
 * which unpacks it and runs the matching CDC member, so selected objects, mapping and clipping are
 * still kept by the base class. The answer travels back in a GdiResult, from which the member
 * takes the field that suits its return type. The attached device discards the pixels, so no image
 * results from the drawing itself.
 */
#include "platform/gdi/InterceptingDC.h"

#include "platform/gdi/DCDevice.h"

#include <algorithm>

namespace {

// A device of a given size whose pixels go nowhere.
class CNullDevice : public CDCDevice {
public:
    explicit CNullDevice(const QRect& bounds) : m_bounds(bounds) {}
    // The size given at construction is the one real answer this device has.
    QRect Bounds() const override { return m_bounds; }
    // Drawing ends here: coverage, paint and source are all ignored.
    void Apply(const CCoverage&, const GdiPaint&, const GdiSource*, uint8_t) override {}
    // There is no painter to lend, so code that asks a device for one must cope with null.
    QPainter* BeginPainter(const QRegion&) override { return nullptr; }
    void EndPainter() override {}

private:
    QRect m_bounds;
};

// The value is a long long so that signed and unsigned 32-bit results both fit. A colour of
// 0xFFFFFFFF travels as 4294967295 and comes back whole when cast to COLORREF, and -1 stays -1.
GdiResult Value(long long v)
{
    GdiResult r;
    r.value = v;
    return r;
}

// For members that return a position; the caller must read point, as the other fields keep their
// defaults.
GdiResult Point(CPoint p)
{
    GdiResult r;
    r.point = p;
    return r;
}

// For members that return an extent, which the caller reads from size.
GdiResult Size(CSize s)
{
    GdiResult r;
    r.size = s;
    return r;
}

// Takes any drawing object as its base class. The SelectObject members cast it back, so the object
// must be of the kind that the operation names.
GdiResult Object(CGdiObject* o)
{
    GdiResult r;
    r.object = o;
    return r;
}

}  // namespace

const char* GdiOpName(GdiOp op)
{
    // There is no default case, so compilers that check switches over enums can point out an
    // operation without a name. The empty string after the switch is for values outside the enum.
    switch (op) {
    case GdiOp::SelectPen:
    case GdiOp::SelectBrush:
    case GdiOp::SelectFont:
    case GdiOp::SelectBitmap:
    // The five kinds of selection share one name, as do the two forms of SelectClipRgn, so a name
    // cannot be turned back into one operation.
    case GdiOp::SelectRegion: return "SelectObject";
    case GdiOp::SelectStockObject: return "SelectStockObject";
    case GdiOp::SelectPalette: return "SelectPalette";
    case GdiOp::SetBkColor: return "SetBkColor";
    case GdiOp::SetBkMode: return "SetBkMode";
    case GdiOp::SetTextColor: return "SetTextColor";
    case GdiOp::SetTextAlign: return "SetTextAlign";
    case GdiOp::SetROP2: return "SetROP2";
    case GdiOp::SetPolyFillMode: return "SetPolyFillMode";
    case GdiOp::SetStretchBltMode: return "SetStretchBltMode";
    case GdiOp::SetBrushOrg: return "SetBrushOrg";
    case GdiOp::SetArcDirection: return "SetArcDirection";
    case GdiOp::SetMapMode: return "SetMapMode";
    case GdiOp::SetWindowOrg: return "SetWindowOrg";
    case GdiOp::OffsetWindowOrg: return "OffsetWindowOrg";
    case GdiOp::SetViewportOrg: return "SetViewportOrg";
    case GdiOp::OffsetViewportOrg: return "OffsetViewportOrg";
    case GdiOp::SetWindowExt: return "SetWindowExt";
    case GdiOp::SetViewportExt: return "SetViewportExt";
    case GdiOp::ScaleWindowExt: return "ScaleWindowExt";
    case GdiOp::ScaleViewportExt: return "ScaleViewportExt";
    case GdiOp::SaveDC: return "SaveDC";
    case GdiOp::RestoreDC: return "RestoreDC";
    case GdiOp::SelectClipRgn:
    case GdiOp::SelectClipRgnMode: return "SelectClipRgn";
    case GdiOp::IntersectClipRect: return "IntersectClipRect";
    case GdiOp::ExcludeClipRect: return "ExcludeClipRect";
    case GdiOp::OffsetClipRgn: return "OffsetClipRgn";
    case GdiOp::MoveTo: return "MoveTo";
    case GdiOp::LineTo: return "LineTo";
    case GdiOp::Polyline: return "Polyline";
    case GdiOp::PolyPolyline: return "PolyPolyline";
    case GdiOp::PolyBezier: return "PolyBezier";
    case GdiOp::Arc: return "Arc";
    case GdiOp::Rectangle: return "Rectangle";
    case GdiOp::RoundRect: return "RoundRect";
    case GdiOp::Ellipse: return "Ellipse";
    case GdiOp::Pie: return "Pie";
    case GdiOp::Chord: return "Chord";
    case GdiOp::Polygon: return "Polygon";
    case GdiOp::PolyPolygon: return "PolyPolygon";
    case GdiOp::FillRect: return "FillRect";
    case GdiOp::FillSolidRect: return "FillSolidRect";
    case GdiOp::FrameRect: return "FrameRect";
    case GdiOp::InvertRect: return "InvertRect";
    case GdiOp::DrawFocusRect: return "DrawFocusRect";
    case GdiOp::FillRgn: return "FillRgn";
    case GdiOp::PaintRgn: return "PaintRgn";
    case GdiOp::InvertRgn: return "InvertRgn";
    case GdiOp::SetPixel: return "SetPixel";
    case GdiOp::SetPixelV: return "SetPixelV";
    case GdiOp::BeginPath: return "BeginPath";
    case GdiOp::EndPath: return "EndPath";
    case GdiOp::AbortPath: return "AbortPath";
    case GdiOp::CloseFigure: return "CloseFigure";
    case GdiOp::FillPath: return "FillPath";
    case GdiOp::StrokePath: return "StrokePath";
    case GdiOp::StrokeAndFillPath: return "StrokeAndFillPath";
    case GdiOp::SelectClipPath: return "SelectClipPath";
    case GdiOp::PatBlt: return "PatBlt";
    case GdiOp::BitBlt: return "BitBlt";
    case GdiOp::StretchBlt: return "StretchBlt";
    case GdiOp::StretchDIBits: return "StretchDIBits";
    case GdiOp::SetDIBitsToDevice: return "SetDIBitsToDevice";
    case GdiOp::TextOut: return "TextOut";
    case GdiOp::ExtTextOut: return "ExtTextOut";
    case GdiOp::DrawText: return "DrawText";
    }
    return "";
}

GdiCall::GdiCall(GdiOp o, std::initializer_list<long long> nums) : op(o)
{
    // Numbers beyond the capacity of num are dropped without notice. StretchDIBits packs the
    // longest list here, ten, and Apply reads it up to c[9], so num must have room for at least
    // ten.
    nNums = std::min(nums.size(), std::size(num));
    std::copy_n(nums.begin(), nNums, num);
}

CInterceptingDC::CInterceptingDC(const QRect& bounds)
{
    // Supplies the bounds with a device of its own, so that base class calls made from Apply have
    // something to draw on.
    AttachDevice(std::make_unique<CNullDevice>(bounds));
}

GdiResult CInterceptingDC::Intercept(const GdiCall& call)
{
    // The one point that each packed call passes before it takes effect. Apply is what updates the
    // base class state, so a call that does not get there changes nothing in the DC.
    return Apply(call);
}

GdiResult CInterceptingDC::Apply(const GdiCall& c)
{
    // The CDC:: prefix on each call is essential: it bypasses virtual dispatch. Without it a call
    // would land in the overriding member below, be packed again and recurse without end. The
    // number positions read here must match those written by the members, so change both together.
    switch (c.op) {
    // The cast also picks the overload of SelectObject. It is unchecked, so the operation must
    // agree with the class of the object; a null pointer stays null.
    case GdiOp::SelectPen: return Object(CDC::SelectObject(static_cast<CPen*>(c.object)));
    case GdiOp::SelectBrush: return Object(CDC::SelectObject(static_cast<CBrush*>(c.object)));
    case GdiOp::SelectFont: return Object(CDC::SelectObject(static_cast<CFont*>(c.object)));
    case GdiOp::SelectBitmap: return Object(CDC::SelectObject(static_cast<CBitmap*>(c.object)));
    // Selecting a region yields an integer and not the previous object, so it goes into value.
    case GdiOp::SelectRegion: return Value(CDC::SelectObject(c.region));
    // The index alone decides the kind of object, so the result stays a plain CGdiObject pointer.
    case GdiOp::SelectStockObject: return Object(CDC::SelectStockObject(c.I(0)));
    case GdiOp::SelectPalette: {
        GdiResult r;
        // Number 0 is the palette's entry count, there for whoever inspects the call; the flag
        // that CDC needs is number 1.
        r.palette = CDC::SelectPalette(c.palette, BOOL(c[1]));
        return r;
    }
    // Unsigned arguments such as colours are cast straight from the stored number, while int
    // arguments are read through I().
    case GdiOp::SetBkColor: return Value(CDC::SetBkColor(COLORREF(c[0])));
    case GdiOp::SetBkMode: return Value(CDC::SetBkMode(c.I(0)));
    case GdiOp::SetTextColor: return Value(CDC::SetTextColor(COLORREF(c[0])));
    case GdiOp::SetTextAlign: return Value(CDC::SetTextAlign(UINT(c[0])));
    case GdiOp::SetROP2: return Value(CDC::SetROP2(c.I(0)));
    case GdiOp::SetPolyFillMode: return Value(CDC::SetPolyFillMode(c.I(0)));
    case GdiOp::SetStretchBltMode: return Value(CDC::SetStretchBltMode(c.I(0)));
    // Origins come in pairs, x as number 0 and y as number 1, and the answer is read from point.
    case GdiOp::SetBrushOrg: return Point(CDC::SetBrushOrg(c.I(0), c.I(1)));
    case GdiOp::SetArcDirection: return Value(CDC::SetArcDirection(c.I(0)));
    case GdiOp::SetMapMode: return Value(CDC::SetMapMode(c.I(0)));
    case GdiOp::SetWindowOrg: return Point(CDC::SetWindowOrg(c.I(0), c.I(1)));
    case GdiOp::OffsetWindowOrg: return Point(CDC::OffsetWindowOrg(c.I(0), c.I(1)));
    case GdiOp::SetViewportOrg: return Point(CDC::SetViewportOrg(c.I(0), c.I(1)));
    case GdiOp::OffsetViewportOrg: return Point(CDC::OffsetViewportOrg(c.I(0), c.I(1)));
    // The extent calls answer with a size, so wrapping them with Point or Value would leave the
    // member's field at its default.
    case GdiOp::SetWindowExt: return Size(CDC::SetWindowExt(c.I(0), c.I(1)));
    case GdiOp::SetViewportExt: return Size(CDC::SetViewportExt(c.I(0), c.I(1)));
    case GdiOp::ScaleWindowExt: return Size(CDC::ScaleWindowExt(c.I(0), c.I(1), c.I(2), c.I(3)));
    case GdiOp::ScaleViewportExt: return Size(CDC::ScaleViewportExt(c.I(0), c.I(1), c.I(2), c.I(3)));
    case GdiOp::SaveDC: return Value(CDC::SaveDC());
    case GdiOp::RestoreDC: return Value(CDC::RestoreDC(c.I(0)));
    case GdiOp::SelectClipRgn: return Value(CDC::SelectClipRgn(c.region));
    // A separate operation from SelectClipRgn, since the two overloads of CDC take different
    // arguments; only this one carries a mode.
    case GdiOp::SelectClipRgnMode: return Value(CDC::SelectClipRgn(c.region, c.I(0)));
    case GdiOp::IntersectClipRect: return Value(CDC::IntersectClipRect(c.I(0), c.I(1), c.I(2), c.I(3)));
    case GdiOp::ExcludeClipRect: return Value(CDC::ExcludeClipRect(c.I(0), c.I(1), c.I(2), c.I(3)));
    case GdiOp::OffsetClipRgn: return Value(CDC::OffsetClipRgn(c.I(0), c.I(1)));
    case GdiOp::MoveTo: return Point(CDC::MoveTo(c.I(0), c.I(1)));
    case GdiOp::LineTo: return Value(CDC::LineTo(c.I(0), c.I(1)));
    // The number of points is number 0 and the points have their own field, so the two must agree
    // when a call is altered on its way.
    case GdiOp::Polyline: return Value(CDC::Polyline(c.points, c.I(0)));
    // Here number 0 counts the lines, not the points; the length of each line is in lineCounts.
    case GdiOp::PolyPolyline: return Value(CDC::PolyPolyline(c.points, c.lineCounts, c.I(0)));
    case GdiOp::PolyBezier: return Value(CDC::PolyBezier(c.points, c.I(0)));
    case GdiOp::Arc: return Value(CDC::Arc(c.I(0), c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.I(6), c.I(7)));
    case GdiOp::Rectangle: return Value(CDC::Rectangle(c.I(0), c.I(1), c.I(2), c.I(3)));
    case GdiOp::RoundRect: return Value(CDC::RoundRect(c.I(0), c.I(1), c.I(2), c.I(3), c.I(4), c.I(5)));
    case GdiOp::Ellipse: return Value(CDC::Ellipse(c.I(0), c.I(1), c.I(2), c.I(3)));
    case GdiOp::Pie: return Value(CDC::Pie(c.I(0), c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.I(6), c.I(7)));
    case GdiOp::Chord: return Value(CDC::Chord(c.I(0), c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.I(6), c.I(7)));
    case GdiOp::Polygon: return Value(CDC::Polygon(c.points, c.I(0)));
    // The lengths are in polyCounts because this member takes int counts, where PolyPolyline takes
    // DWORD ones.
    case GdiOp::PolyPolygon: return Value(CDC::PolyPolygon(c.points, c.polyCounts, c.I(0)));
    // The CDC member returns nothing, so an empty result is handed back; the same goes for the
    // four cases that follow.
    case GdiOp::FillRect: CDC::FillRect(c.rect, c.brush); return {};
    case GdiOp::FillSolidRect: CDC::FillSolidRect(c.rect, COLORREF(c[0])); return {};
    case GdiOp::FrameRect: CDC::FrameRect(c.rect, c.brush); return {};
    case GdiOp::InvertRect: CDC::InvertRect(c.rect); return {};
    case GdiOp::DrawFocusRect: CDC::DrawFocusRect(c.rect); return {};
    case GdiOp::FillRgn: return Value(CDC::FillRgn(c.region, c.brush));
    case GdiOp::PaintRgn: return Value(CDC::PaintRgn(c.region));
    case GdiOp::InvertRgn: return Value(CDC::InvertRgn(c.region));
    // The colour follows the two coordinates, as number 2.
    case GdiOp::SetPixel: return Value(CDC::SetPixel(c.I(0), c.I(1), COLORREF(c[2])));
    case GdiOp::SetPixelV: return Value(CDC::SetPixelV(c.I(0), c.I(1), COLORREF(c[2])));
    case GdiOp::BeginPath: return Value(CDC::BeginPath());
    case GdiOp::EndPath: return Value(CDC::EndPath());
    case GdiOp::AbortPath: return Value(CDC::AbortPath());
    case GdiOp::CloseFigure: return Value(CDC::CloseFigure());
    case GdiOp::FillPath: return Value(CDC::FillPath());
    case GdiOp::StrokePath: return Value(CDC::StrokePath());
    case GdiOp::StrokeAndFillPath: return Value(CDC::StrokeAndFillPath());
    case GdiOp::SelectClipPath: return Value(CDC::SelectClipPath(c.I(0)));
    case GdiOp::PatBlt: return Value(CDC::PatBlt(c.I(0), c.I(1), c.I(2), c.I(3), DWORD(c[4])));
    case GdiOp::BitBlt:
        // The source DC sits in its own field and takes no number, so its x and y are numbers 4
        // and 5 and the raster operation is number 6.
        return Value(CDC::BitBlt(c.I(0), c.I(1), c.I(2), c.I(3), c.source, c.I(4), c.I(5), DWORD(c[6])));
    case GdiOp::StretchBlt:
        // The four source numbers, 4 to 7, push the raster operation to number 8.
        return Value(CDC::StretchBlt(c.I(0), c.I(1), c.I(2), c.I(3), c.source, c.I(4), c.I(5), c.I(6), c.I(7),
                                     DWORD(c[8])));
    case GdiOp::StretchDIBits:
        // Numbers 0 to 3 are the destination and 4 to 7 the source. Usage is number 8 and the
        // raster operation number 9, although the buffers stand before both in the argument list.
        return Value(CDC::StretchDIBits(c.I(0), c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.I(6), c.I(7), c.bits,
                                        c.cbBits, c.info, c.cbInfo, UINT(c[8]), DWORD(c[9])));
    case GdiOp::SetDIBitsToDevice:
        // The start row and row count are numbers 6 and 7, and usage is number 8. There is no
        // raster operation in this call.
        return Value(CDC::SetDIBitsToDevice(c.I(0), c.I(1), DWORD(c[2]), DWORD(c[3]), c.I(4), c.I(5), UINT(c[6]),
                                            UINT(c[7]), c.bits, c.cbBits, c.info, c.cbInfo, UINT(c[8])));
    // The string is dereferenced without a test here and in the next two cases, so a call for any
    // of the three must have been given its text.
    case GdiOp::TextOut: return Value(CDC::TextOut(c.I(0), c.I(1), *c.str));
    case GdiOp::ExtTextOut: return Value(CDC::ExtTextOut(c.I(0), c.I(1), UINT(c[2]), c.rect, *c.str, c.dx));
    case GdiOp::DrawText: return Value(CDC::DrawText(*c.str, c.rect, UINT(c[0])));
    }
    // Reached only for an op value outside the cases above, which then does nothing.
    return {};
}

// ---- the members, each packed into one call ---------------------------------

CPen* CInterceptingDC::SelectObject(CPen* p)
{
    // The full round trip: pack the pen, intercept, and cast the returned object. The cast is
    // unchecked, so whatever Intercept returns for SelectPen must hold a CPen or null.
    return static_cast<CPen*>(Intercept(GdiCall(GdiOp::SelectPen).Object(p)).object);
}

CBrush* CInterceptingDC::SelectObject(CBrush* p)
{
    // The SelectBrush tag is what makes Apply cast the object to CBrush; the tag and the parameter
    // type have to stay paired.
    return static_cast<CBrush*>(Intercept(GdiCall(GdiOp::SelectBrush).Object(p)).object);
}

CFont* CInterceptingDC::SelectObject(CFont* p)
{
    return static_cast<CFont*>(Intercept(GdiCall(GdiOp::SelectFont).Object(p)).object);
}

CBitmap* CInterceptingDC::SelectObject(CBitmap* p)
{
    // Same trip for a bitmap. The bitmap stays a pointer all the way, so the base class selects
    // the caller's own object.
    return static_cast<CBitmap*>(Intercept(GdiCall(GdiOp::SelectBitmap).Object(p)).object);
}

// Uses the region field and not the object field, and reads an integer back.
int CInterceptingDC::SelectObject(CRgn* p) { return int(Intercept(GdiCall(GdiOp::SelectRegion).Region(p)).value); }
CGdiObject* CInterceptingDC::SelectStockObject(int n) { return Intercept({GdiOp::SelectStockObject, {n}}).object; }

CPalette* CInterceptingDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    // A null palette counts as 0 entries. The 20-colour stock palette with bForceBackground FALSE
    // is packed as 20, 0.
    GdiCall c(GdiOp::SelectPalette, {pPalette ? pPalette->GetEntryCount() : 0, bForceBackground});
    c.palette = pPalette;
    return Intercept(c).palette;
}

// The colour widens to long long without loss, and the cast back restores the 32-bit result of the
// base class.
COLORREF CInterceptingDC::SetBkColor(COLORREF c) { return COLORREF(Intercept({GdiOp::SetBkColor, {c}}).value); }
int CInterceptingDC::SetBkMode(int n) { return int(Intercept({GdiOp::SetBkMode, {n}}).value); }
COLORREF CInterceptingDC::SetTextColor(COLORREF c) { return COLORREF(Intercept({GdiOp::SetTextColor, {c}}).value); }
UINT CInterceptingDC::SetTextAlign(UINT n) { return UINT(Intercept({GdiOp::SetTextAlign, {n}}).value); }
int CInterceptingDC::SetROP2(int n) { return int(Intercept({GdiOp::SetROP2, {n}}).value); }
int CInterceptingDC::SetPolyFillMode(int n) { return int(Intercept({GdiOp::SetPolyFillMode, {n}}).value); }
int CInterceptingDC::SetStretchBltMode(int n) { return int(Intercept({GdiOp::SetStretchBltMode, {n}}).value); }
// The braces build a temporary GdiCall that lives until the whole expression ends, so the result
// must be taken from it in the same statement.
CPoint CInterceptingDC::SetBrushOrg(int x, int y) { return Intercept({GdiOp::SetBrushOrg, {x, y}}).point; }
int CInterceptingDC::SetArcDirection(int n) { return int(Intercept({GdiOp::SetArcDirection, {n}}).value); }

int CInterceptingDC::SetMapMode(int n) { return int(Intercept({GdiOp::SetMapMode, {n}}).value); }
CPoint CInterceptingDC::SetWindowOrg(int x, int y) { return Intercept({GdiOp::SetWindowOrg, {x, y}}).point; }
CPoint CInterceptingDC::OffsetWindowOrg(int x, int y) { return Intercept({GdiOp::OffsetWindowOrg, {x, y}}).point; }
CPoint CInterceptingDC::SetViewportOrg(int x, int y) { return Intercept({GdiOp::SetViewportOrg, {x, y}}).point; }
CPoint CInterceptingDC::OffsetViewportOrg(int x, int y) { return Intercept({GdiOp::OffsetViewportOrg, {x, y}}).point; }
// Packs the width before the height, the order in which Apply reads them, and takes the answer
// from size.
CSize CInterceptingDC::SetWindowExt(int cx, int cy) { return Intercept({GdiOp::SetWindowExt, {cx, cy}}).size; }
CSize CInterceptingDC::SetViewportExt(int cx, int cy) { return Intercept({GdiOp::SetViewportExt, {cx, cy}}).size; }
CSize CInterceptingDC::ScaleWindowExt(int a, int b, int c, int d)
{
    // The four factors keep their argument order as numbers 0 to 3; swapping any two here would
    // change the scale that Apply sets.
    return Intercept({GdiOp::ScaleWindowExt, {a, b, c, d}}).size;
}

CSize CInterceptingDC::ScaleViewportExt(int a, int b, int c, int d)
{
    return Intercept({GdiOp::ScaleViewportExt, {a, b, c, d}}).size;
}

// Nothing is packed but the operation; the saved level returned by the base class comes back in
// value.
int CInterceptingDC::SaveDC() { return int(Intercept({GdiOp::SaveDC}).value); }
// The sign survives the trip through long long, so RestoreDC(-1), which undoes the latest save,
// reaches the base class as -1.
BOOL CInterceptingDC::RestoreDC(int n) { return BOOL(Intercept({GdiOp::RestoreDC, {n}}).value); }

int CInterceptingDC::SelectClipRgn(CRgn* p) { return int(Intercept(GdiCall(GdiOp::SelectClipRgn).Region(p)).value); }
int CInterceptingDC::SelectClipRgn(CRgn* p, int n)
{
    // The mode is number 0 and the region a field. The form without a mode has its own operation,
    // so Apply can call the same overload that the caller used.
    return int(Intercept(GdiCall(GdiOp::SelectClipRgnMode, {n}).Region(p)).value);
}

int CInterceptingDC::IntersectClipRect(int a, int b, int c, int d)
{
    // Packs the edges in argument order; the region kind that the base class computes comes back
    // in value.
    return int(Intercept({GdiOp::IntersectClipRect, {a, b, c, d}}).value);
}

int CInterceptingDC::ExcludeClipRect(int a, int b, int c, int d)
{
    return int(Intercept({GdiOp::ExcludeClipRect, {a, b, c, d}}).value);
}

int CInterceptingDC::OffsetClipRgn(int x, int y) { return int(Intercept({GdiOp::OffsetClipRgn, {x, y}}).value); }

// The previous position comes back in point, while LineTo reports success in value.
CPoint CInterceptingDC::MoveTo(int x, int y) { return Intercept({GdiOp::MoveTo, {x, y}}).point; }
BOOL CInterceptingDC::LineTo(int x, int y) { return BOOL(Intercept({GdiOp::LineTo, {x, y}}).value); }
BOOL CInterceptingDC::Polyline(const POINT* p, int n)
{
    // The array and its length travel apart, the length as number 0, and Apply puts them together
    // again.
    return BOOL(Intercept(GdiCall(GdiOp::Polyline, {n}).Points(p)).value);
}

BOOL CInterceptingDC::PolyPolyline(const POINT* p, const DWORD* counts, int n)
{
    // The DWORD counts go in as the second argument of Points, from which Apply gets them as
    // lineCounts.
    return BOOL(Intercept(GdiCall(GdiOp::PolyPolyline, {n}).Points(p, counts)).value);
}

BOOL CInterceptingDC::PolyBezier(const POINT* p, int n)
{
    return BOOL(Intercept(GdiCall(GdiOp::PolyBezier, {n}).Points(p)).value);
}

BOOL CInterceptingDC::Arc(int a, int b, int c, int d, int e, int f, int g, int h)
{
    // Eight numbers in argument order: the bounding box first, then the two points that fix the
    // ends of the arc. Pie and Chord use the same layout.
    return BOOL(Intercept({GdiOp::Arc, {a, b, c, d, e, f, g, h}}).value);
}

BOOL CInterceptingDC::Rectangle(int a, int b, int c, int d)
{
    return BOOL(Intercept({GdiOp::Rectangle, {a, b, c, d}}).value);
}

BOOL CInterceptingDC::RoundRect(int a, int b, int c, int d, int e, int f)
{
    // The box is followed by the width and height of the corner ellipse, as numbers 4 and 5.
    return BOOL(Intercept({GdiOp::RoundRect, {a, b, c, d, e, f}}).value);
}

BOOL CInterceptingDC::Ellipse(int a, int b, int c, int d)
{
    return BOOL(Intercept({GdiOp::Ellipse, {a, b, c, d}}).value);
}

BOOL CInterceptingDC::Pie(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return BOOL(Intercept({GdiOp::Pie, {a, b, c, d, e, f, g, h}}).value);
}

BOOL CInterceptingDC::Chord(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return BOOL(Intercept({GdiOp::Chord, {a, b, c, d, e, f, g, h}}).value);
}

BOOL CInterceptingDC::Polygon(const POINT* p, int n)
{
    return BOOL(Intercept(GdiCall(GdiOp::Polygon, {n}).Points(p)).value);
}

BOOL CInterceptingDC::PolyPolygon(const POINT* p, const int* counts, int n)
{
    // The null fills the place of the DWORD counts that PolyPolyline uses; int counts go in third
    // and come out as polyCounts.
    return BOOL(Intercept(GdiCall(GdiOp::PolyPolygon, {n}).Points(p, nullptr, counts)).value);
}

// Rectangle and brush are fields, so there are no numbers to pack, and the result is dropped
// because the member returns nothing.
void CInterceptingDC::FillRect(LPCRECT r, CBrush* b) { Intercept(GdiCall(GdiOp::FillRect).Rect(r).Brush(b)); }
void CInterceptingDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    // The colour is the only number, so it is number 0 here and not number 2 as in SetPixel.
    Intercept(GdiCall(GdiOp::FillSolidRect, {clr}).Rect(r));
}

void CInterceptingDC::FrameRect(LPCRECT r, CBrush* b) { Intercept(GdiCall(GdiOp::FrameRect).Rect(r).Brush(b)); }
void CInterceptingDC::InvertRect(LPCRECT r) { Intercept(GdiCall(GdiOp::InvertRect).Rect(r)); }
void CInterceptingDC::DrawFocusRect(LPCRECT r) { Intercept(GdiCall(GdiOp::DrawFocusRect).Rect(r)); }
BOOL CInterceptingDC::FillRgn(CRgn* r, CBrush* b)
{
    // Region and brush each have a field; success is read from value.
    return BOOL(Intercept(GdiCall(GdiOp::FillRgn).Region(r).Brush(b)).value);
}

BOOL CInterceptingDC::PaintRgn(CRgn* r) { return BOOL(Intercept(GdiCall(GdiOp::PaintRgn).Region(r)).value); }
BOOL CInterceptingDC::InvertRgn(CRgn* r) { return BOOL(Intercept(GdiCall(GdiOp::InvertRgn).Region(r)).value); }
COLORREF CInterceptingDC::SetPixel(int x, int y, COLORREF c)
{
    // The result is the colour that the base class reports, whereas SetPixelV returns only a BOOL.
    return COLORREF(Intercept({GdiOp::SetPixel, {x, y, c}}).value);
}

BOOL CInterceptingDC::SetPixelV(int x, int y, COLORREF c)
{
    return BOOL(Intercept({GdiOp::SetPixelV, {x, y, c}}).value);
}

// The path members go through Intercept like the drawing ones, so a path is built in the base
// class only if its calls reach Apply.
BOOL CInterceptingDC::BeginPath() { return BOOL(Intercept({GdiOp::BeginPath}).value); }
BOOL CInterceptingDC::EndPath() { return BOOL(Intercept({GdiOp::EndPath}).value); }
BOOL CInterceptingDC::AbortPath() { return BOOL(Intercept({GdiOp::AbortPath}).value); }
BOOL CInterceptingDC::CloseFigure() { return BOOL(Intercept({GdiOp::CloseFigure}).value); }
BOOL CInterceptingDC::FillPath() { return BOOL(Intercept({GdiOp::FillPath}).value); }
BOOL CInterceptingDC::StrokePath() { return BOOL(Intercept({GdiOp::StrokePath}).value); }
BOOL CInterceptingDC::StrokeAndFillPath() { return BOOL(Intercept({GdiOp::StrokeAndFillPath}).value); }
BOOL CInterceptingDC::SelectClipPath(int n) { return BOOL(Intercept({GdiOp::SelectClipPath, {n}}).value); }

BOOL CInterceptingDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    // The raster operation is unsigned and follows the rectangle as number 4; long long holds any
    // 32-bit code without a change of sign.
    return BOOL(Intercept({GdiOp::PatBlt, {x, y, w, h, rop}}).value);
}

BOOL CInterceptingDC::BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop)
{
    // The source DC is taken out of the sequence, so xs and ys close up behind the destination
    // size.
    return BOOL(Intercept(GdiCall(GdiOp::BitBlt, {x, y, w, h, xs, ys, rop}).Source(pSrc)).value);
}

BOOL CInterceptingDC::StretchBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    return BOOL(Intercept(GdiCall(GdiOp::StretchBlt, {x, y, w, h, xs, ys, ws, hs, rop}).Source(pSrc)).value);
}

int CInterceptingDC::StretchDIBits(int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                                   size_t cbBits, const BITMAPINFO* info, size_t cbInfo, UINT usage, DWORD rop)
{
    // Ten numbers, the longest list in use; the order must stay as Apply reads it, usage before
    // the raster operation.
    GdiCall c(GdiOp::StretchDIBits, {xd, yd, wd, hd, xs, ys, ws, hs, usage, rop});
    // Both buffers are passed with their sizes, so that the base class receives the limits the
    // caller gave.
    return int(Intercept(c.Dib(bits, cbBits, info, cbInfo)).value);
}

int CInterceptingDC::SetDIBitsToDevice(int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start, UINT scans,
                                       const void* bits, size_t cbBits, const BITMAPINFO* info, size_t cbInfo,
                                       UINT usage)
{
    // Width and height are DWORD here; as long long values they share one list with the signed
    // coordinates.
    GdiCall c(GdiOp::SetDIBitsToDevice, {xd, yd, w, h, xs, ys, start, scans, usage});
    return int(Intercept(c.Dib(bits, cbBits, info, cbInfo)).value);
}

BOOL CInterceptingDC::TextOut(int x, int y, const CString& str)
{
    // The text must be attached before Intercept runs, because Apply dereferences it.
    return BOOL(Intercept(GdiCall(GdiOp::TextOut, {x, y}).Text(str)).value);
}

BOOL CInterceptingDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, const CString& str, const int* dx)
{
    // The options are number 2. The spacing array goes in together with the string, and Apply
    // passes both on with the rectangle.
    return BOOL(Intercept(GdiCall(GdiOp::ExtTextOut, {x, y, opts}).Rect(r).Text(str, dx)).value);
}

int CInterceptingDC::DrawText(const CString& str, LPRECT r, UINT fmt)
{
    // The format flags are the only number. The return value is the integer from the base class,
    // not a success flag as in TextOut.
    return int(Intercept(GdiCall(GdiOp::DrawText, {fmt}).Rect(r).Text(str)).value);
}
