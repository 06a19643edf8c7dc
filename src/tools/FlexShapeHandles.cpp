/*
 * Places, hit-tests, drags and draws a parametric shape and its handles. The free functions work
 * from a client box handed to them, and the class feeds them its own shape, view and rectangle.
 * Only the image rectangle is stored; the client box is worked out from the view at each call, so
 * scrolling or zooming leaves nothing to update. StartShape must come before the rest has an
 * effect, and DropShape returns the object to its empty state.
 */
#include "tools/FlexShapeHandles.h"

#include <algorithm>
#include <cstdlib>

#include <QCursor>

#include "Libraries/General/Units.h"
#include "Libraries/WindowsObjects/DrawRoutines.h"
#include "document/CrestollDoc.h"
#include "platform/gdi/DC.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DFlexShapeParam.h"
#include "tamsk2d/T2DFlexShapesLibrary.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tools/ToolViewSite.h"

namespace FlexShapeHandles {

CRect ClientRect(CView* view, const CRect& imageRect)
{
    CToolViewSite* site = GetToolViewSite(view);
    if (!site)
        return imageRect;
    CRect rect(site->ImageToClient(imageRect.TopLeft()), site->ImageToClient(imageRect.BottomRight()));
    // The corners are mapped separately and a rectangle may have been dragged backwards, so left
    // and right, or top and bottom, can be swapped until here.
    rect.NormalizeRect();
    return rect;
}

void Track(const CRect& r, int i, CPoint& a, CPoint& b)
{
    // Handles 0 to 3 go left, top, right and bottom. For a box from (100, 50) to (200, 150), track
    // 0 runs from (93, 50) to (93, 150) and track 2 lies at x = 207. An index above 3 shares the
    // bottom track.
    switch (i) {
    case 0:
        a = CPoint(r.left - kTrackOffset, r.top);
        b = CPoint(r.left - kTrackOffset, r.bottom);
        break;
    case 1:
        a = CPoint(r.left, r.top - kTrackOffset);
        b = CPoint(r.right, r.top - kTrackOffset);
        break;
    case 2:
        a = CPoint(r.right + kTrackOffset, r.top);
        b = CPoint(r.right + kTrackOffset, r.bottom);
        break;
    default:
        a = CPoint(r.left, r.bottom + kTrackOffset);
        b = CPoint(r.right, r.bottom + kTrackOffset);
        break;
    }
}

CPoint Point(const CRect& client, const T2DFlexShape* shape, int i)
{
    CPoint a, b;
    Track(client, i, a, b);
    if (!shape)
        return a;
    const T2DFlexShapeParam& param = shape->GetParameter(i);
    const int range = param.GetMax() - param.GetMin();
    const int along = param.GetValue() - param.GetMin();
    // Equal bounds would make the division below divide by zero.
    if (range == 0)
        return a;
    // Linear interpolation from a to b. With a track from (93, 50) to (93, 150) and a value of 25
    // in the range 0 to 100, the point is (93, 75).
    return CPoint(a.x + T2DFlexMulDiv(b.x - a.x, along, range), a.y + T2DFlexMulDiv(b.y - a.y, along, range));
}

int Hit(const CRect& client, const T2DFlexShape* shape, int count, CPoint point)
{
    for (int i = 0; i < count; ++i) {
        const CPoint p = Point(client, shape, i);
        // kHitSize / 2 is 4, so the square spans p - 4 to p + 5. PtInRect leaves out the right and
        // bottom edges, which gives nine pixels centred on the handle. Where squares overlap, the
        // lower index wins.
        const CRect square(p.x - kHitSize / 2, p.y - kHitSize / 2, p.x - kHitSize / 2 + kHitSize,
                           p.y - kHitSize / 2 + kHitSize);
        if (square.PtInRect(point))
            return i;
    }
    return -1;
}

void OutlineArrays(const T2DPolyPolygon* poly, std::vector<RasterPoint>& points, std::vector<int32_t>& counts)
{
    // Callers reuse the vectors from one poly-polygon to the next, so the previous contents must
    // go first.
    points.clear();
    counts.clear();
    points.reserve(size_t(poly->GetPoints().GetSize()));
    for (int p = 0; p < poly->GetPoints().GetSize(); ++p)
        points.push_back(RasterPoint{poly->GetPoints()[p].x, poly->GetPoints()[p].y});
    for (int c = 0; c < poly->GetPolyCount(); ++c)
        counts.push_back(poly->GetCount(c));
}

void CombineOutline(CSelection* target, const T2DOutline& outline, int code, bool antiAlias, int divisor, int width,
                    int height)
{
    std::vector<RasterPoint> points;
    std::vector<int32_t> counts;
    for (int i = 0; i < outline.GetSize(); ++i) {
        const T2DPolyPolygon* poly = outline.GetAt(i);
        if (!poly || poly->IsEmpty())
            continue;
        OutlineArrays(poly, points, counts);
        // Each poly-polygon gets a fresh selection of canvas size. The alternate fill thus cuts
        // holes only between contours of the same poly-polygon, while separate ones are joined by
        // `code`. For a divisor above 1 the outline has to be supplied at that multiple of its
        // size.
        auto shape = CCrestollDoc::NewCanvasSelection(width, height);
        shape->SetPolyPolygon(points.data(), counts.data(), int32_t(counts.size()), kPolygonFillAlternate,
                              antiAlias ? 1 : 0, divisor);
        target->Combine(*shape, code);
    }
}

}  // namespace FlexShapeHandles

using namespace FlexShapeHandles;

CFlexShapeHandles::CFlexShapeHandles(const Modes& modes) : m_modes(modes) {}
CFlexShapeHandles::~CFlexShapeHandles() = default;

CRect CFlexShapeHandles::ClientShapeRect() const
{
    return ClientRect(m_pShapeView, m_rcShape);
}

void CFlexShapeHandles::GetHandleTrack(int i, CPoint& a, CPoint& b) const
{
    Track(ClientShapeRect(), i, a, b);
}

CPoint CFlexShapeHandles::GetHandlePoint(int i) const
{
    return Point(ClientShapeRect(), m_pShape.get(), i);
}

int CFlexShapeHandles::HitHandle(CPoint client) const
{
    return Hit(ClientShapeRect(), m_pShape.get(), m_nHandleCount, client);
}

void CFlexShapeHandles::StartShape(CView* view, int kind, int maxHandles, CPoint image)
{
    m_pShapeView = view;
    m_pShape.reset(T2DFlexShapesLibrary::Instance()->CreateFlexShape(kind));
    // A kind for which the library returns null leaves the tool with no shape and no handles,
    // which the other methods check for.
    m_nHandleCount = m_pShape ? std::min(m_pShape->GetNumParameters(), maxHandles) : 0;
    m_nHotHandle = -1;
    m_rcShape = CRect(image, image);
}

void CFlexShapeHandles::DropShape()
{
    m_pShape.reset();
    m_outline.DeleteAll();
    m_nHandleCount = 0;
    m_nHotHandle = -1;
    m_rcShape.SetRectEmpty();
    m_pShapeView = nullptr;
}

bool CFlexShapeHandles::IsOverShape(CCrestollDoc* doc, CPoint client, CPoint image)
{
    if (!m_pShape || !doc)
        return false;
    CRect box = ClientShapeRect();
    // A cheap test that spares building a canvas-sized selection for each mouse move far from the
    // shape.
    box.InflateRect(kTrackOffset, kTrackOffset);
    if (!box.PtInRect(client))
        return false;
    m_outline.DeleteAll();
    // The outline is made in image coordinates, because the selection is the size of the picture
    // and is asked about the image point. m_outline is scratch space here, emptied before and
    // after use.
    m_pShape->GetOutline(&m_outline, &m_rcShape);
    auto covered = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    CombineOutline(covered.get(), m_outline, CSelection::combineAdd, false, 1, doc->GetWidth(), doc->GetHeight());
    m_outline.DeleteAll();
    return covered->Contains(image.x, image.y);
}

void CFlexShapeHandles::DragHandle(int i, CPoint handleStart, CPoint dragStart, CPoint current)
{
    // Without movement the value is left alone, as going through pixels would round it. On a 100
    // pixel track for a range of 1000, one pixel stands for 10 units, so a value of 257 could not
    // survive the trip.
    if (!m_pShape || i < 0 || i >= m_nHandleCount || current == dragStart)
        return;
    CPoint a, b;
    GetHandleTrack(i, a, b);
    // The pointer's movement is added to the handle's starting point, so a handle grabbed off its
    // centre does not jump to the pointer.
    const CPoint target(handleStart.x + (current.x - dragStart.x), handleStart.y + (current.y - dragStart.y));
    T2DFlexShapeParam param = m_pShape->GetParameter(i);
    const int range = param.GetMax() - param.GetMin();
    // A track is either horizontal or vertical, so only the coordinate along it counts and
    // sideways movement is ignored.
    const bool alongX = std::abs(b.x - a.x) > std::abs(b.y - a.y);
    const int trackLength = alongX ? b.x - a.x : b.y - a.y;
    if (trackLength == 0 || range == 0)
        return;
    // The inverse of Point: 30 pixels along a 100 pixel track with a range of 200 give 60. A
    // target beyond an end gives a result outside the range, which the clamp below brings back.
    const int along = T2DFlexMulDiv(alongX ? target.x - a.x : target.y - a.y, range, trackLength);
    // Kept in 64 bits: the sum cannot wrap before the clamp.
    const long long value =
        std::clamp<long long>(static_cast<long long>(param.GetMin()) + along, param.GetMin(), param.GetMax());
    param.SetValue(int(value));
    // param is a copy, so the shape changes only when it is written back.
    m_pShape->SetParameter(i, param);
}

void CFlexShapeHandles::DrawShapeFeedback(CDC* dc, bool outlineOnly, int pass, bool moving)
{
    if (!m_pShape || !dc)
        return;
    const CRect client = ClientShapeRect();
    m_outline.DeleteAll();
    // The shape is laid out in the client box directly, so the drawn outline needs no scaling of
    // its own.
    m_pShape->GetOutline(&m_outline, &client);
    for (int i = 0; i < m_outline.GetSize(); ++i) {
        const T2DPolyPolygon* poly = m_outline.GetAt(i);
        if (!poly || poly->IsEmpty())
            continue;
        std::vector<int> counts;
        for (int c = 0; c < poly->GetPolyCount(); ++c)
            counts.push_back(poly->GetCount(c));
        dc->PolyPolygon(poly->GetPoints().GetData(), counts.data(), int(counts.size()));
    }
    m_outline.DeleteAll();
    if (outlineOnly)
        return;
    for (int i = 0; i < m_nHandleCount; ++i) {
        CPoint a, b;
        GetHandleTrack(i, a, b);
        // Tracks depend on the box alone. They stay put while a handle slides and need redrawing
        // only when the box moves.
        if (pass == 0 || moving) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
            // A tick across each end.
            const bool vertical = a.x == b.x;
            for (const CPoint& end : {a, b}) {
                if (vertical) {
                    // LineTo leaves out its end point, so from -3 to +4 the tick covers seven
                    // pixels centred on the track.
                    dc->MoveTo(end.x - 3, end.y);
                    dc->LineTo(end.x + 4, end.y);
                } else {
                    dc->MoveTo(end.x, end.y - 3);
                    dc->LineTo(end.x, end.y + 4);
                }
            }
        }
        if (pass == 0 || moving || (pass == 1 && i == m_nHotHandle)) {
            const CPoint p = GetHandlePoint(i);
            // kKnobSize / 2 is 3, so the knob spans p - 3 to p + 4, seven pixels around the
            // handle's point.
            const CRect knob(p.x - kKnobSize / 2, p.y - kKnobSize / 2, p.x - kKnobSize / 2 + kKnobSize,
                             p.y - kKnobSize / 2 + kKnobSize);
            CGdiObject* old = dc->SelectStockObject(BLACK_BRUSH);
            FillRectCutCorners(dc, knob);
            dc->SelectObject(static_cast<CBrush*>(old));
        }
    }
}

BOOL CFlexShapeHandles::GetShapeCursor(int mode, QCursor* cursor) const
{
    // The modes are compared with m_modes because each tool numbers its drag modes itself.
    if (mode == m_modes.overHandle || mode == m_modes.dragHandle)
        *cursor = QCursor(Qt::CrossCursor);
    else if (mode == m_modes.overShape || mode == m_modes.moveShape)
        *cursor = QCursor(Qt::SizeAllCursor);
    else
        return FALSE;
    return TRUE;
}

BOOL CFlexShapeHandles::GetShapeText(int mode, CString& text) const
{
    if (!m_pShape)
        return FALSE;
    if (mode == m_modes.newShape || mode == m_modes.moveShape || (m_modes.textOverShape && mode == m_modes.overShape)) {
        const RECT rect = m_rcShape;
        FormatUnits(text, "%s: %r", m_pShape->GetName(), &rect);
        return TRUE;
    }
    if (mode == m_modes.overHandle || mode == m_modes.dragHandle) {
        // Emptied first, so that no earlier text remains if the shape has no hint to give.
        text.Empty();
        m_pShape->GetHint(m_nHotHandle, &text);
        return TRUE;
    }
    return FALSE;
}
