/*
 * Draws a polygonal hot spot press by press, changing the document as it goes rather than on
 * release. OnDragStart creates the polygon or adds a vertex, OnDragUpdate moves that vertex with
 * the pointer, and OnDragEnd refreshes the bounds. Between presses the unfinished polygon stays
 * the current hot spot, which is how the next press knows to extend it. EndPolygon goes through
 * Deactivate to let go of it.
 */
#include "tools/ImageMapPolygonMt.h"

#include <QCursor>

#include <algorithm>
#include <memory>

#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "platform/resources/ResourceStringTable.h"
#include "tools/DragConstraint.h"

IMPLEMENT_DYNAMIC(CImageMapPolygonMt, CBaseImageMapMt)

namespace {

constexpr int kAngleStep = 1500;  // hundredths of a degree

}  // namespace

CImageMapPolygonMt::CImageMapPolygonMt() : CBaseImageMapMt(ID_TOOL_IMAGE_MAP_POLYGON) {}

void CImageMapPolygonMt::OnHover(UINT flags, int x, int y)
{
    CBaseMt::OnHover(flags, x, y);
    // Clears the mode a finished drag left behind, so GetToolCursor shows the cross between
    // presses.
    m_nDragMode = DRAG_NONE;
}

void CImageMapPolygonMt::BeginDrag(UINT flags, int x, int y)
{
    BeginDragWithMode(MODE_NEW, flags, x, y);
}

BOOL CImageMapPolygonMt::GetToolCursor(QCursor* cursor)
{
    if (m_nDragMode == DRAG_NONE || m_nDragMode == MODE_NEW) {
        *cursor = QCursor(Qt::CrossCursor);
        return TRUE;
    }
    return CBaseImageMapMt::GetToolCursor(cursor);
}

bool CImageMapPolygonMt::ShowsEditedRect(int mode) const
{
    return mode == MODE_NEW || mode == MODE_MOVE_POLYGON || mode == MODE_DRAG_HANDLE;
}

void CImageMapPolygonMt::OnDragStart()
{
    m_ptAnchor = ClampedImagePoint(m_ptDragStart);
    m_pDragView = GetActiveView();
    // The zero direction runs horizontally to the right of the press point.
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->SetAngle(CPoint(m_ptAnchor.x + 1000, m_ptAnchor.y), m_ptAnchor, 0, kAngleStep);
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    doc->BeginUndoGroup();
    CImageMap* polygon = GetCurrentHotspot();
    if (!polygon || polygon->GetShape() != CImageMap::kPolygon) {
        // The undo event is created before the polygon is added; vertices from later presses get
        // no record of their own.
        doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoImageMap), LoadResourceString(477).c_str());
        auto created = std::make_unique<CImageMap>(CImageMap::kPolygon);
        created->AddPoint(m_ptAnchor);
        created->m_rcBounds = CRect(m_ptAnchor, m_ptAnchor);
        polygon = doc->AddImageMap(std::move(created));
        SetCurrentHotspot(polygon);
        // The first point stays at the press; this second one starts on top of it and is the one
        // OnDragUpdate drags.
        polygon->AddPoint(m_ptAnchor);
    } else {
        // A click that drew no segment left its vertex on the one before:
        // the next press moves that vertex instead of stacking another.
        const std::vector<CPoint> points = GetHotspotPoints(*polygon);
        // The stored points end with a closing copy of the first, so the newest vertex is at n -
        // 2. One click at A without movement leaves A, A, A: n is 3, points[1] equals points[0],
        // and the next press moves the second vertex.
        const size_t n = points.size();
        if (n >= 3 && points[n - 2] == points[n - 3])
            polygon->SetLastPoint(m_ptAnchor);
        else
            polygon->AddPoint(m_ptAnchor);
    }
    doc->SetModifiedFlag(TRUE);
    doc->EndUndoGroup();
}

void CImageMapPolygonMt::OnDragUpdate(UINT keyFlags)
{
    CPoint point = ClampedImagePoint(m_ptCurrent);
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->ConstrainAngle(point, m_nAngle, keyFlags);
    m_ptCurrentImage = point;
    m_rcEdited = CRect(m_ptAnchor, point);
    m_rcEdited.NormalizeRect();
    if (CImageMap* polygon = GetCurrentHotspot())
        polygon->SetLastPoint(point);
}

void CImageMapPolygonMt::OnDragEnd(UINT)
{
    if (CImageMap* polygon = GetCurrentHotspot())
        polygon->UpdateBounds();
}

void CImageMapPolygonMt::OnAfterDrag()
{
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->Reset();
}

void CImageMapPolygonMt::OnToolLButtonDblClk(UINT, int, int)
{
    // The vertex of the double-click's first click stays.
    EndPolygon();
}

void CImageMapPolygonMt::OnToolRButtonDown(UINT, int, int)
{
    EndPolygon();
}

void CImageMapPolygonMt::EndPolygon()
{
    if (IsDragging())
        return;
    // Deactivate may delete the polygon, so its feedback is hidden beforehand.
    HideFeedback();
    Deactivate();
    ShowFeedback();
}

void CImageMapPolygonMt::Deactivate()
{
    if (CImageMap* polygon = GetCurrentHotspot(); polygon && polygon->GetShape() == CImageMap::kPolygon) {
        const std::vector<CPoint> points = GetHotspotPoints(*polygon);
        // all_of is true for an empty list without calling the lambda, so a polygon with no points
        // is deleted too and front() is not reached.
        const bool onePoint = std::all_of(points.begin(), points.end(), [&](const CPoint& p) { return p == points.front(); });
        if (onePoint)
            if (CCrestollDoc* doc = GetActiveDocument())
                doc->DeleteImageMap(polygon);
    }
    CBaseImageMapMt::Deactivate();
}
