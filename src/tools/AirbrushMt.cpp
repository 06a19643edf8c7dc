/*
 * Adds timed spraying to the paintbrush drag. Drag start and each drag update arm a timer on the
 * active view's site, and a tick or idle step during the drag lays one more stamp at the current
 * point. Ending the drag stops the timer before the base class finishes the stroke.
 */
#include "tools/AirbrushMt.h"

#include "raster/RasterContext.h"
#include "raster/Stamper.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CAirbrushMt, CPaintbrushMt)

CAirbrushMt::CAirbrushMt() : CPaintbrushMt(ID_TOOL_AIRBRUSH, 50) {}

BOOL CAirbrushMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(GetCursorId(IDC_TOOL_AIRBRUSH), cursor) ? TRUE : FALSE;
}

void CAirbrushMt::GetUndoName(CString& name)
{
    name = "Airbrush";
}

void CAirbrushMt::StartSprayTimer()
{
    if (CToolViewSite* site = GetActiveSite())
        site->SetToolTimer(kSprayTimer, UINT(m_nSprayInterval > 0 ? m_nSprayInterval : kDefaultInterval));
}

void CAirbrushMt::StopSprayTimer()
{
    if (CToolViewSite* site = GetActiveSite())
        site->KillToolTimer(kSprayTimer);
}

void CAirbrushMt::OnDragStart()
{
    CPaintbrushMt::OnDragStart();
    StartSprayTimer();
}

void CAirbrushMt::OnDragUpdate(UINT keyFlags)
{
    // A spray step comes only after the pointer has rested a whole interval.
    StopSprayTimer();
    CPaintbrushMt::OnDragUpdate(keyFlags);
    if (IsDragging())
        StartSprayTimer();
}

void CAirbrushMt::OnDragEnd(UINT keyFlags)
{
    // EndDragAt runs a last OnDragUpdate while the drag flag is still set, which rearms the timer,
    // so it has to be stopped here.
    StopSprayTimer();
    CPaintbrushMt::OnDragEnd(keyFlags);
}

void CAirbrushMt::OnToolTimer(UINT id)
{
    if (id == kSprayTimer)
        OnSprayTimer();
}

BOOL CAirbrushMt::OnToolIdle()
{
    if (IsDragging()) {
        OnSprayTimer();
        return FALSE;
    }
    return CPaintbrushMt::OnToolIdle();
}

void CAirbrushMt::OnSprayTimer()
{
    if (!IsDragging() || !m_pContext || !m_pStamper)
        return;
    const CPoint point = ClientToImage(m_ptCurrent);
    BrushStamper* stamper = m_pStamper.get();
    ApplyPaintColour(stamper);
    // The stamper carries the tool's opacity for this one stamp, then gets its old value back.
    const int saved = stamper->opacity;
    stamper->opacity = GetOpacity();
    RasterPoint device{point.x, point.y};
    Affine2D::TransformPoint(m_pContext->GetDeviceMatrix(), device);
    m_pContext->StampAt(device.x, device.y);
    stamper->opacity = saved;
    // The announced area stays in image coordinates. The far edges add the full size, so an odd
    // tip keeps its width: 5 at x = 10 gives 8 to 13.
    const CSize tip = GetTipSize();
    AnnounceStrokeRect(CRect(point.x - tip.cx / 2, point.y - tip.cy / 2, point.x - tip.cx / 2 + tip.cx,
                             point.y - tip.cy / 2 + tip.cy));
}
