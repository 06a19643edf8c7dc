/*
 * Draws a rectangular or circular hot spot with a single drag. While the drag runs, the shape
 * exists only as the box in m_rcEdited, which ToggleFeedback previews; OnDragEnd then turns it
 * into a hot spot in the document as one undo group. The circle tool replaces just the step that
 * computes the box, and m_nShape decides the preview, the constraint and the kind of hot spot
 * created.
 */
#include "tools/ImageMapRectMt.h"

#include <QCursor>

#include <algorithm>
#include <memory>

#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "platform/resources/ResourceStringTable.h"
#include "tools/DragConstraint.h"
#include "tools/ImageMapCircleMt.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CImageMapRectMt, CBaseImageMapMt)
IMPLEMENT_DYNAMIC(CImageMapCircleMt, CImageMapRectMt)

CImageMapRectMt::CImageMapRectMt() : CImageMapRectMt(ID_TOOL_IMAGE_MAP_RECT, CImageMap::kRectangle) {}

CImageMapRectMt::CImageMapRectMt(int commandId, int shape) : CBaseImageMapMt(commandId), m_nShape(shape) {}

void CImageMapRectMt::OnHover(UINT flags, int x, int y)
{
    CBaseMt::OnHover(flags, x, y);
    m_nDragMode = DRAG_NONE;
}

void CImageMapRectMt::BeginDrag(UINT flags, int x, int y)
{
    BeginDragWithMode(MODE_NEW, flags, x, y);
}

BOOL CImageMapRectMt::GetToolCursor(QCursor* cursor)
{
    if (m_nDragMode == DRAG_NONE || m_nDragMode == MODE_NEW) {
        *cursor = QCursor(Qt::CrossCursor);
        return TRUE;
    }
    return CBaseImageMapMt::GetToolCursor(cursor);
}

void CImageMapRectMt::OnDragStart()
{
    m_ptAnchor = ClampedImagePoint(m_ptDragStart);
    m_rcSaved = m_rcEdited;
    m_pDragView = GetActiveView();
    // ToggleFeedback previews the new box only while no hot spot is current, so an earlier pick
    // has to go first.
    ForgetHotspot();
    // The circle sets no aspect constraint because its own OnDragUpdate always yields a square.
    if (m_nShape == CImageMap::kRectangle)
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->SetAspect(m_ptAnchor.x, m_ptAnchor.y, 0, 0);
}

void CImageMapRectMt::OnDragUpdate(UINT keyFlags)
{
    m_ptCurrentImage = ClampedImagePoint(m_ptCurrent);
    // The constraint works on a copy, so m_ptCurrentImage keeps the unconstrained pointer
    // position.
    CPoint corner = m_ptCurrentImage;
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->ConstrainAspect(corner, keyFlags);
    m_rcEdited = CRect(m_ptAnchor, corner);
    m_rcEdited.NormalizeRect();
}

void CImageMapRectMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = GetActiveDocument();
    // A click or a perfectly straight drag has no area; it leaves before the undo group opens, so
    // the document stays unmodified.
    if (!doc || m_rcEdited.Width() == 0 || m_rcEdited.Height() == 0) {
        Deactivate();
        return;
    }
    doc->BeginUndoGroup();
    // The undo event has to be created before AddImageMap changes the document.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoImageMap), LoadResourceString(477).c_str());
    auto hotspot = std::make_unique<CImageMap>(m_nShape);
    hotspot->m_rcBounds = m_rcEdited;
    doc->AddImageMap(std::move(hotspot));
    doc->SetModifiedFlag(TRUE);
    doc->EndUndoGroup();
    ForgetHotspot();
}

void CImageMapRectMt::OnAfterDrag()
{
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->Reset();
}

void CImageMapRectMt::ToggleFeedback()
{
    CBaseImageMapMt::ToggleFeedback();
    if (!IsDragging() || GetCurrentHotspot())
        return;
    CImageMapFeedbackDC dc;
    if (!dc)
        return;
    const CRect r = ImageToClientRect(m_rcEdited);
    if (m_nShape == CImageMap::kCircle)
        dc->Ellipse(&r);
    else
        dc->Rectangle(&r);
}

CImageMapCircleMt::CImageMapCircleMt() : CImageMapRectMt(ID_TOOL_IMAGE_MAP_CIRCLE, CImageMap::kCircle) {}

void CImageMapCircleMt::OnDragUpdate(UINT)
{
    m_ptCurrentImage = ClampedImagePoint(m_ptCurrent);
    const int dx = m_ptCurrentImage.x - m_ptAnchor.x;
    const int dy = m_ptCurrentImage.y - m_ptAnchor.y;
    // The smaller signed offset wins. From (50,40) to (80,60) the offsets are 30 and 20, giving a
    // box of (50,40)-(70,60). If either offset is negative the square grows up and left, which is
    // why only those two edges need the check below: from (50,40) to (0,0), -50 is raised to -40
    // and the box is (10,0)-(50,40).
    int side = std::min(dx, dy);
    // The square never passes the canvas's left or top edge.
    side = std::max(side, std::max(-m_ptAnchor.x, -m_ptAnchor.y));
    m_rcEdited = CRect(m_ptAnchor, CPoint(m_ptAnchor.x + side, m_ptAnchor.y + side));
    m_rcEdited.NormalizeRect();
}
