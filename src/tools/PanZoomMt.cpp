/*
 * Scrolls or zooms the active view from pointer input. A pan drag turns the movement since the
 * last handled position into a scroll step, while a zoom click sends a command to the main frame
 * and then scrolls to the clicked image point. Neither acts when the active view is not a scroll
 * view.
 */
#include "tools/PanZoomMt.h"

#include <QCursor>

#include "Libraries/Geometry/LtGeneral.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/KScrollView.h"
#include "tools/ToolViewSite.h"
#include "tools/ToolCursor.h"

IMPLEMENT_DYNAMIC(CPanMt, CBaseMt)
IMPLEMENT_DYNAMIC(CZoomMt, CBaseMt)

namespace {
CKScrollView* ActiveScrollView()
{
    return dynamic_cast<CKScrollView*>(CBaseCt::GetActiveView());
}
}  // namespace

CPanMt::CPanMt() : CBaseMt(ID_TOOL_PAN) {}

BOOL CPanMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(IDC_TOOL_HAND, cursor) ? TRUE : FALSE;
}

void CPanMt::OnDragStart()
{
    m_ptLast = m_ptDragStart;
}

void CPanMt::OnDragUpdate(UINT)
{
    CKScrollView* view = ActiveScrollView();
    // The delta is last minus current: a drag from x 100 to 90 gives +10 before mapping to image
    // units.
    if (!view || m_ptCurrent == m_ptLast)
        return;
    // The picture follows the pointer: the view moves the opposite way.
    const CSize step = view->GetScreenToImage().MapDelta(m_ptLast.x - m_ptCurrent.x, m_ptLast.y - m_ptCurrent.y);
    if (view->ScrollBy(step.cx, step.cy, TRUE))
        view->viewport()->repaint();
    // The next step starts here, so movement already handled is not scrolled twice.
    m_ptLast = m_ptCurrent;
}

CZoomMt::CZoomMt() : CBaseMt(ID_TOOL_ZOOM) {}

BOOL CZoomMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(IDC_TOOL_ZOOM, cursor) ? TRUE : FALSE;
}

void CZoomMt::OnToolLButtonDown(UINT, int x, int y) { ZoomAt(ID_VIEW_ZOOM_NEXT, x, y); }
void CZoomMt::OnToolRButtonDown(UINT, int x, int y) { ZoomAt(ID_VIEW_ZOOM_PREVIOUS, x, y); }

void CZoomMt::ZoomAt(UINT command, int x, int y)
{
    CKScrollView* view = ActiveScrollView();
    TUIMDIFrameWnd* frame = GetMainFrame();
    if (!view || !frame)
        return;
    frame->SendCommand(command);
    // Mapped with the new zoom: the point now under the click comes to the
    // middle.
    const CPoint image = view->GetScreenToImage().MapPoint(x, y);
    view->ScrollToPoint(image.x, image.y);
}
