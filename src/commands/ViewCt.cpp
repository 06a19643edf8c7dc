/*
 * Connects the zoom, ruler and grid commands to whichever document view is active when a command
 * or update handler runs. Zoom commands pass through ZoomForCommand, or through NextZoom and
 * PreviousZoom, to get a value in thousandths, which SetZoom applies to the view. The handlers
 * look the view up afresh each time and keep no pointer to it. Without a view the commands do
 * nothing and their menu items are disabled.
 */
#include "commands/ViewCt.h"

#include <algorithm>
#include <memory>

#include "document/SnapGrid.h"
#include "platform/ui/CmdUI.h"
#include "commands/DocumentViewSite.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CViewCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CViewCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CViewCt>(FrameBroadcast(frame));
});

}  // namespace

CViewCt::CViewCt(TUIBroadcast* pFrame)
{
    RegisterWith(pFrame);
    auto zoomCommand = [this](UINT id) {
        MapCommand(id, [this, id] { SetZoom(ZoomForCommand(id)); });
        MapUpdateCommandUI(id, [id](CCmdUI* ui) {
            CDocumentViewSite* view = ActiveView();
            ui->Enable(view != nullptr);
            // The comparison is exact, so a view at an in-between zoom such as 1500 leaves all the
            // fixed steps unchecked.
            ui->SetCheck(view && GetZoom(view) == ZoomForCommand(id));
        });
    };
    zoomCommand(ID_VIEW_NORMAL);
    // One loop covers the zoom-in and zoom-out ids, so the zoom-in range must come first. An id
    // lying between the ranges would resolve to 0, which SetZoom ignores.
    for (UINT id = ID_VIEW_ZOOM_IN_FIRST; id <= ID_VIEW_ZOOM_OUT_LAST; ++id)
        zoomCommand(id);
    MapCommand(ID_VIEW_ZOOM_NEXT, [this] {
        if (CDocumentViewSite* view = ActiveView())
            SetZoom(NextZoom(GetZoom(view)));
    });
    MapCommand(ID_VIEW_ZOOM_PREVIOUS, [this] {
        if (CDocumentViewSite* view = ActiveView())
            SetZoom(PreviousZoom(GetZoom(view)));
    });
    for (UINT id : {ID_VIEW_ZOOM_NEXT, ID_VIEW_ZOOM_PREVIOUS})
        MapUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(ActiveView() != nullptr); });

    MapCommand(ID_VIEW_RULERS, [] {
        if (CDocumentViewSite* view = ActiveView())
            view->SetRulersShown(!view->RulersShown());
    });
    MapUpdateCommandUI(ID_VIEW_RULERS, [](CCmdUI* ui) {
        CDocumentViewSite* view = ActiveView();
        ui->Enable(view != nullptr);
        ui->SetCheck(view && view->RulersShown());
    });
    MapCommand(ID_VIEW_GRID, [] {
        CDocumentViewSite* view = ActiveView();
        if (!view || !view->GetGrid())
            return;
        // The flag belongs to the grid object and not to the view, so the canvas is repainted
        // explicitly afterwards.
        view->GetGrid()->SetShown(!view->GetGrid()->IsShown());
        view->RepaintCanvas();
    });
    MapUpdateCommandUI(ID_VIEW_GRID, [](CCmdUI* ui) {
        CDocumentViewSite* view = ActiveView();
        ui->Enable(view && view->GetGrid());
        ui->SetCheck(view && view->GetGrid() && view->GetGrid()->IsShown());
    });
}

CDocumentViewSite* CViewCt::ActiveView() { return GetDocumentViewSite(GetActiveView()); }

int CViewCt::GetZoom(const CDocumentViewSite* view) { return view ? view->GetZoomThousandths() : 0; }

int CViewCt::ZoomForCommand(UINT nID)
{
    if (nID == ID_VIEW_NORMAL)
        return 1000;
    // The first zoom-in id gives 2000 (2:1), the next 3000, and so on.
    if (nID >= ID_VIEW_ZOOM_IN_FIRST && nID <= ID_VIEW_ZOOM_IN_LAST)
        return int(nID - ID_VIEW_ZOOM_IN_FIRST + 2) * 1000;
    // The first zoom-out id gives 1000000 / 2000 = 500 (1:2). Integer division truncates, so 1:3
    // is 333 and 1:16 is 62.
    if (nID >= ID_VIEW_ZOOM_OUT_FIRST && nID <= ID_VIEW_ZOOM_OUT_LAST)
        return 1000000 / (int(nID - ID_VIEW_ZOOM_OUT_FIRST + 2) * 1000);
    return 0;
}

// Above 1:1 the step goes to the next whole multiple, so 2500 becomes 3000. Below it, the ratio
// 1:m is recovered by division and m drops by one: 333 gives m = 3 and then 500, while 500 gives m
// = 2 and then 1000.
int CViewCt::NextZoom(int z)
{
    if (z <= 0)
        return z;
    int next;
    if (z > 1000) {
        next = (z / 1000 + 1) * 1000;
    } else if (z == 1000) {
        next = 2000;
    } else {
        const int m = 1000 / z;
        next = m <= 2 ? 1000 : 1000000 / ((m - 1) * 1000);
    }
    // The view may be zoomed past the last step (to 20:1): that is no
    // step further in.
    next = std::min(next, int(kMaxStep));
    // At 20000 the capped step of 16000 would zoom out, so z is returned unchanged.
    return next < z ? z : next;
}

// Mirrors NextZoom: 3500 becomes 2000, 1500 becomes 1000, and 500 (m = 2) becomes 333. From m = 16
// on the candidate stays at 62, which the last line rejects when the view is already smaller, for
// example at 40.
int CViewCt::PreviousZoom(int z)
{
    if (z <= 0)
        return z;
    int previous;
    if (z > 1000) {
        const int n = z / 1000;
        previous = n <= 2 ? 1000 : (n - 1) * 1000;
    } else if (z == 1000) {
        previous = 500;
    } else {
        const int m = 1000 / z;
        previous = m < 16 ? 1000000 / ((m + 1) * 1000) : 1000000 / 16000;
    }
    // Below 1:16 (the view goes to 1:1000) stepping out stays put.
    return previous > z ? z : previous;
}

void CViewCt::SetZoom(int numerator)
{
    CDocumentViewSite* view = ActiveView();
    if (!view || numerator <= 0)
        return;
    view->SetZoomThousandths(numerator);
}
