/*
 * Picks, moves, reshapes and deletes existing hot spots. OnHover records what lies under the
 * pointer in m_nDragMode, and BeginDrag turns that into the drag mode which the later steps switch
 * on. Rectangles and circles are edited in m_rcEdited and written to the hot spot on release,
 * while a polygon's points change in the document during the drag. For that reason a polygon's
 * undo event is made at the start of the drag and kept in m_pPendingUndo, and the other shapes get
 * theirs in OnDragEnd.
 */
#include "tools/ImageMapSelectMt.h"

#include <QCursor>

#include <algorithm>
#include <climits>

#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "platform/resources/ResourceStringTable.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CImageMapSelectMt, CBaseImageMapMt)

namespace {

// The hit square is larger than the drawn one, leaving a pixel of tolerance around each visible
// handle.
constexpr int kHitSize = 8;
constexpr int kDrawSize = 6;

// Accepts null and answers false, so callers can pass GetCurrentHotspot() directly.
bool IsPolygon(const CImageMap* hotspot)
{
    return hotspot && hotspot->GetShape() == CImageMap::kPolygon;
}

}  // namespace

CImageMapSelectMt::CImageMapSelectMt() : CBaseImageMapMt(ID_TOOL_IMAGE_MAP_SELECT) {}

CImageMapSelectMt::~CImageMapSelectMt() = default;

bool CImageMapSelectMt::GetHandlePoint(int i, CPoint& point) const
{
    const CImageMap* hotspot = GetCurrentHotspot();
    CToolViewSite* site = GetActiveSite();
    if (!hotspot || !site || i < 0)
        return false;
    if (IsPolygon(hotspot)) {
        const std::vector<CPoint> points = GetHotspotPoints(*hotspot);
        if (size_t(i) >= points.size())
            return false;
        point = site->ImageToClient(points[size_t(i)]);
        return true;
    }
    // A circle has only the side handles 1, 3, 5 and 7; the even numbers are corners.
    if (i >= kHandleCount || (hotspot->GetShape() == CImageMap::kCircle && i % 2 == 0))
        return false;
    // These handles follow m_rcEdited, not the hot spot's stored bounds, so m_rcEdited must match
    // the current hot spot whenever one is picked.
    const CRect r = ImageToClientRect(m_rcEdited);
    const int midX = r.left + (r.right - r.left) / 2;
    const int midY = r.top + (r.bottom - r.top) / 2;
    // The order matters elsewhere: OnDragUpdate, UpdateCircleHandle and GetToolCursor all decide
    // by these index numbers.
    const CPoint handles[kHandleCount] = {CPoint(r.left, r.top),     CPoint(midX, r.top),
                                          CPoint(r.right, r.top),    CPoint(r.right, midY),
                                          CPoint(r.right, r.bottom), CPoint(midX, r.bottom),
                                          CPoint(r.left, r.bottom),  CPoint(r.left, midY)};
    point = handles[i];
    return true;
}

int CImageMapSelectMt::HitHandle(CPoint client) const
{
    const CImageMap* hotspot = GetCurrentHotspot();
    if (!hotspot)
        return -1;
    const int count = IsPolygon(hotspot) ? int(GetHotspotPoints(*hotspot).size()) : kHandleCount;
    // The lowest index wins where handles overlap, so a polygon's first point is found before the
    // closing copy that lies on it.
    for (int i = 0; i < count; ++i) {
        CPoint p;
        if (GetHandlePoint(i, p) &&
            CRect(p.x - kHitSize / 2, p.y - kHitSize / 2, p.x + kHitSize / 2, p.y + kHitSize / 2).PtInRect(client))
            return i;
    }
    return -1;
}

void CImageMapSelectMt::OnHover(UINT flags, int x, int y)
{
    CBaseMt::OnHover(flags, x, y);
    const CPoint client(x, y);
    // Handles belong to the view the hot spot was picked in.
    const bool sameView = !m_pDragView || !GetMouseView() || GetMouseView() == m_pDragView;
    // Handles are tested before shapes, so a handle can be grabbed even where it covers another
    // hot spot.
    const int handle = sameView ? HitHandle(client) : -1;
    if (handle >= 0) {
        m_nHotHandle = handle;
        m_nDragMode = MODE_OVER_HANDLE;
    } else if (const CImageMap* hotspot = HitHotspot(client)) {
        m_nDragMode = IsPolygon(hotspot) ? int(MODE_OVER_POLYGON) : int(MODE_OVER_SHAPE);
    } else {
        m_nDragMode = DRAG_NONE;
    }
    if (CToolViewSite* site = GetActiveSite())
        site->RefreshCursor();
}

void CImageMapSelectMt::BeginDrag(UINT flags, int x, int y)
{
    int mode = MODE_NEW;
    // The feedback depends on the current hot spot and m_rcEdited, so it is hidden before either
    // changes and shown again afterwards.
    HideFeedback();
    if (m_nDragMode == MODE_OVER_HANDLE && GetCurrentHotspot()) {
        mode = MODE_DRAG_HANDLE;
    } else if (m_nDragMode == MODE_OVER_SHAPE || m_nDragMode == MODE_OVER_POLYGON) {
        // The hit test is repeated at the press point; if it finds nothing, the mode stays
        // MODE_NEW and the press counts as a click on empty space.
        if (CImageMap* hotspot = HitHotspot(CPoint(x, y))) {
            SetCurrentHotspot(hotspot);
            // Puts the handles of a rectangle or circle on the newly picked hot spot.
            m_rcEdited = hotspot->m_rcBounds;
            mode = IsPolygon(hotspot) ? MODE_MOVE_POLYGON : MODE_MOVE_SHAPE;
        }
    }
    // A click on empty space lets go of the hot spot.
    if (mode == MODE_NEW)
        ForgetHotspot();
    ShowFeedback();
    BeginDragWithMode(mode, flags, x, y);
}

void CImageMapSelectMt::OnDragStart()
{
    m_ptAnchor = ClampedImagePoint(m_ptDragStart);
    m_pDragView = GetActiveView();
    m_pPendingUndo.reset();
    CImageMap* hotspot = GetCurrentHotspot();
    if (!hotspot)
        return;
    if (IsPolygon(hotspot) && (m_nDragMode == MODE_MOVE_POLYGON || m_nDragMode == MODE_DRAG_HANDLE)) {
        // OnDragUpdate overwrites the polygon's points, so both the starting points and the undo
        // event have to be taken now.
        m_savedPoints = GetHotspotPoints(*hotspot);
        if (CCrestollDoc* doc = GetActiveDocument())
            m_pPendingUndo = GetUndoFactory().CreateUndoEvent(doc, kUndoImageMap);
    } else if (m_nDragMode == MODE_MOVE_SHAPE || m_nDragMode == MODE_DRAG_HANDLE) {
        m_rcSaved = m_rcEdited;
    }
}

void CImageMapSelectMt::OnDragUpdate(UINT)
{
    m_ptCurrentImage = ClampedImagePoint(m_ptCurrent);
    CImageMap* hotspot = GetCurrentHotspot();
    CCrestollDoc* doc = GetActiveDocument();
    if (!hotspot || !doc)
        return;
    // This is the whole distance from the press, applied to the saved shape at each update.
    // Nothing accumulates, so a shape pushed against the canvas edge comes back exactly as the
    // pointer returns.
    const CPoint d(m_ptCurrentImage.x - m_ptAnchor.x, m_ptCurrentImage.y - m_ptAnchor.y);
    switch (m_nDragMode) {
    case MODE_MOVE_SHAPE:
        m_rcEdited = m_rcSaved;
        m_rcEdited.OffsetRect(d.x, d.y);
        KeepRectInDocument(m_rcEdited);
        break;
    case MODE_MOVE_POLYGON: {
        std::vector<CPoint> points = m_savedPoints;
        // Without points the extremes below would keep their INT_MAX and INT_MIN starting values.
        if (points.empty())
            break;
        LONG minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
        for (CPoint& p : points) {
            p.Offset(d.x, d.y);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // One shift is applied to all the points, so the outline keeps its form at the edge. If
        // the leftmost point lands at -3, sx is 3 and that point ends up at 0.
        int sx = 0, sy = 0;
        if (minX < 0)
            sx = -minX;
        else if (maxX > doc->GetWidth())
            sx = -(maxX - doc->GetWidth() + 1);
        if (minY < 0)
            sy = -minY;
        else if (maxY > doc->GetHeight())
            sy = -(maxY - doc->GetHeight() + 1);
        for (CPoint& p : points)
            p.Offset(sx, sy);
        SetHotspotPoints(*hotspot, points);
        break;
    }
    case MODE_DRAG_HANDLE:
        if (IsPolygon(hotspot)) {
            std::vector<CPoint> points = m_savedPoints;
            const int h = m_nHotHandle;
            // The handle index comes from an earlier hover, so it is checked against the points
            // saved for this drag.
            if (h < 0 || size_t(h) >= points.size())
                break;
            points[size_t(h)] = m_savedPoints[size_t(h)] + d;
            // The closing copy follows the first point, and the other way.
            if (h == 0 || size_t(h) == points.size() - 1) {
                points.front() = points[size_t(h)];
                points.back() = points[size_t(h)];
            }
            SetHotspotPoints(*hotspot, points);
        } else if (hotspot->GetShape() == CImageMap::kCircle) {
            UpdateCircleHandle(d);
        } else {
            // Each handle moves the edges it touches: 2 moves right and top, 7 only left. An edge
            // may cross its opposite; with left 10 and right 30, dragging handle 7 by 25 gives 35
            // and 30, which the NormalizeRect at the end turns into 30 to 35. Starting from
            // m_rcSaved keeps the handle number valid after such a flip.
            m_rcEdited = m_rcSaved;
            const int h = m_nHotHandle;
            if (h == 0 || h == 6 || h == 7)
                m_rcEdited.left += d.x;
            if (h == 2 || h == 3 || h == 4)
                m_rcEdited.right += d.x;
            if (h == 0 || h == 1 || h == 2)
                m_rcEdited.top += d.y;
            if (h == 4 || h == 5 || h == 6)
                m_rcEdited.bottom += d.y;
        }
        break;
    default:
        break;
    }
    m_rcEdited.NormalizeRect();
}

// Resizes the circle's box from one side handle. first and second are the edges along the drag, lo
// and hi those across it. Dragging the right handle of (20,20)-(40,40) by 10 gives first 20,
// second 50 and side 30; the centre line stays at 30, so lo is 15, hi is 45 and the box becomes
// (20,15)-(50,45).
void CImageMapSelectMt::UpdateCircleHandle(const CPoint& d)
{
    const CRect s = m_rcSaved;
    CCrestollDoc* doc = GetActiveDocument();
    // Without a document the limit is so large that it never takes effect, yet small enough for
    // the subtraction below not to overflow.
    const long long width = doc ? doc->GetWidth() : LLONG_MAX / 4;
    const long long height = doc ? doc->GetHeight() : LLONG_MAX / 4;
    // The dragged side moves; the opposite side and the centre line across
    // the drag stay; the box stays a square.
    long long lo = 0, hi = 0, first = 0, second = 0, limit = 0;
    bool vertical = false;  // the drag moves top or bottom
    switch (m_nHotHandle) {
    case 1:
        first = s.top + d.y, second = s.bottom, vertical = true;
        break;
    case 5:
        first = s.top, second = s.bottom + d.y, vertical = true;
        break;
    case 3:
        first = s.left, second = s.right + d.x;
        break;
    case 7:
        first = s.left + d.x, second = s.right;
        break;
    default:
        return;
    }
    // The side turns negative when the handle is dragged past the opposite edge. Then lo exceeds
    // hi, which is why the code below uses min, max and a sign; the caller normalizes the result.
    const long long side = second - first;
    // Twice the centre is kept so that an odd sum is not rounded before the side is subtracted.
    const long long centre2 = vertical ? (long long)s.left + s.right : (long long)s.top + s.bottom;
    lo = (centre2 - side) / 2;
    hi = lo + side;
    limit = vertical ? width : height;
    // Past the canvas across the centre line: shrink both sides by the
    // overshoot and pull the dragged side back by twice that.
    const long long over = std::max({0LL, -std::min(lo, hi), std::max(lo, hi) - limit});
    // For (20,5)-(40,25) with the right handle dragged by 20, side is 40, lo is -5 and hi is 35,
    // so over is 5. lo becomes 0, hi 30 and second drops from 60 to 50: a square of 30 still
    // centred on 15.
    if (over > 0) {
        const long long sign = side >= 0 ? 1 : -1;
        lo += sign * over;
        hi -= sign * over;
        if (m_nHotHandle == 1 || m_nHotHandle == 7)
            first += sign * 2 * over;
        else
            second -= sign * 2 * over;
    }
    auto clampInt = [](long long v) { return LONG(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    if (vertical)
        m_rcEdited = CRect(clampInt(lo), clampInt(first), clampInt(hi), clampInt(second));
    else
        m_rcEdited = CRect(clampInt(first), clampInt(lo), clampInt(second), clampInt(hi));
}

void CImageMapSelectMt::OnDragEnd(UINT)
{
    CImageMap* hotspot = GetCurrentHotspot();
    CCrestollDoc* doc = GetActiveDocument();
    // Taken out of the member first, so the early returns below discard the event instead of
    // leaving it for a later drag.
    std::unique_ptr<CUndoEvent> pending = std::move(m_pPendingUndo);
    if (!hotspot || !doc)
        return;
    // A plain click, or a drag that came back to its start, adds no undo step and leaves the
    // modified flag alone.
    if (m_ptCurrentImage == m_ptAnchor)
        return;
    doc->BeginUndoGroup();
    // For rectangles and circles the document is still unchanged here, so the event can be made
    // this late, but it must come before m_rcBounds is assigned.
    if (!pending)
        pending = GetUndoFactory().CreateUndoEvent(doc, kUndoImageMap);
    doc->AddUndoRecord(std::move(pending), LoadResourceString(478).c_str());
    doc->SetModifiedFlag(TRUE);
    // The polygon's points are already in place from OnDragUpdate; just its bounds are out of
    // date.
    if (IsPolygon(hotspot))
        hotspot->UpdateBounds();
    else if (m_nDragMode == MODE_MOVE_SHAPE || m_nDragMode == MODE_DRAG_HANDLE)
        hotspot->m_rcBounds = m_rcEdited;
    doc->EndUndoGroup();
}

void CImageMapSelectMt::OnToolKeyDown(UINT key, UINT repeat, UINT flags)
{
    CBaseImageMapMt::OnToolKeyDown(key, repeat, flags);
    if (key == kVkDelete && !IsDragging() && GetCurrentHotspot())
        DeleteCurrentHotspot();
}

BOOL CImageMapSelectMt::TakesKey(UINT key) const
{
    // Must stay the same condition as in OnToolKeyDown, or the tool would claim a key it then
    // ignores.
    return key == kVkDelete && !IsDragging() && GetCurrentHotspot() ? TRUE : FALSE;
}

void CImageMapSelectMt::ToggleFeedback()
{
    CBaseImageMapMt::ToggleFeedback();
    const CImageMap* hotspot = GetCurrentHotspot();
    if (IsDragging() || !hotspot)
        return;
    CImageMapFeedbackDC dc;
    if (!dc)
        return;
    // The last stored point of a polygon lies on the first, so drawing both would put two squares
    // on one spot. For an empty list the count would be -1, hence the max with 0.
    int count = kHandleCount;
    if (IsPolygon(hotspot))
        count = std::max(0, int(GetHotspotPoints(*hotspot).size()) - 1);  // not the closing copy
    for (int i = 0; i < count; ++i) {
        CPoint p;
        if (GetHandlePoint(i, p))
            dc->Rectangle(p.x - kDrawSize / 2, p.y - kDrawSize / 2, p.x + kDrawSize / 2, p.y + kDrawSize / 2);
    }
}

BOOL CImageMapSelectMt::GetToolCursor(QCursor* cursor)
{
    switch (m_nDragMode) {
    case MODE_OVER_HANDLE:
    case MODE_DRAG_HANDLE:
        // A vertex can move in any direction, so polygon handles share one cursor; a rectangle's
        // or circle's cursor follows the handle number.
        if (IsPolygon(GetCurrentHotspot())) {
            if (!LoadToolCursor(IDC_TOOL_MOVE_SELECTED, cursor))
                *cursor = QCursor(Qt::CrossCursor);
            return TRUE;
        }
        switch (m_nHotHandle) {
        case 0:
        case 4:
            *cursor = QCursor(Qt::SizeFDiagCursor);
            return TRUE;
        case 1:
        case 5:
            *cursor = QCursor(Qt::SizeVerCursor);
            return TRUE;
        case 2:
        case 6:
            *cursor = QCursor(Qt::SizeBDiagCursor);
            return TRUE;
        default:
            *cursor = QCursor(Qt::SizeHorCursor);
            return TRUE;
        }
    case MODE_OVER_SHAPE:
    case MODE_OVER_POLYGON:
    case MODE_MOVE_SHAPE:
    case MODE_MOVE_POLYGON:
        *cursor = QCursor(Qt::SizeAllCursor);
        return TRUE;
    default:
        *cursor = QCursor(Qt::ArrowCursor);
        return TRUE;
    }
}

void CImageMapSelectMt::Deactivate()
{
    // Drops an undo event left by a drag that did not reach OnDragEnd.
    m_pPendingUndo.reset();
    CBaseImageMapMt::Deactivate();
}
