/*
 * Resolves what a controller acts on, starting from the view. The tool manager's override view
 * wins over the active MDI child, and the document is derived from whichever view was found. A
 * missing frame, child or view ends the lookup with null, so callers must test the result.
 */
#include "tools/BaseCt.h"

#include <QMdiSubWindow>

#include "document/CrestollDoc.h"
#include "platform/framework/Document.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "controls/MainWnd.h"
#include "shell/ViewFrame.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CBaseCt, CObject)

void CBaseCt::OnUpdate(CView*, LPARAM, CObject*) {}

CView* CBaseCt::GetActiveView()
{
    if (CView* view = GetToolManager()->GetOverrideView())
        return view;
    TUIMDIFrameWnd* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    QMdiSubWindow* child = frame->MDIGetActive();
    if (!child)
        return nullptr;
    // The child frame is the sub-window itself or the widget it holds.
    const CViewFrame* viewFrame = dynamic_cast<const CViewFrame*>(child);
    if (!viewFrame)
        viewFrame = dynamic_cast<const CViewFrame*>(child->widget());
    return viewFrame ? viewFrame->GetActiveView() : nullptr;
}

CCrestollDoc* CBaseCt::GetActiveDocument()
{
    CView* view = GetActiveView();
    // The cast also gives null when the view's document is of another class.
    return view ? dynamic_cast<CCrestollDoc*>(view->GetDocument()) : nullptr;
}

TUIMDIFrameWnd* CBaseCt::GetMainFrame()
{
    return AfxGetMainWnd();
}

CView* CBaseCt::GetMouseView()
{
    return GetToolManager()->GetMouseView();
}

void CBaseCt::RegisterWith(TUIBroadcast* broadcast)
{
    if (!broadcast)
        return;
    // The broadcaster learns of this observer and the observer records the broadcaster.
    broadcast->AddObserver(this);
    AddBroadcast(broadcast);
}
