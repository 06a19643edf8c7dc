/*
 * Forwards lookups to the main frame so that callers can do with a forward declaration of it. The
 * full class is included here because the conversions to its bases and the dynamic_cast need it.
 */
#include "shell/FrameParts.h"

#include "shell/MainFrame.h"
#include "tools/BaseCt.h"

TUIMDIFrameWnd* FrameWindow(CMainFrame* frame)
{
    return frame;
}

TUIBroadcast* FrameBroadcast(CMainFrame* frame)
{
    return frame;
}

TUIDialog* FrameDialog(CMainFrame* frame, UINT nDialogID)
{
    return frame ? frame->GetDialog(nDialogID) : nullptr;
}

TUIButtonFlyout* FrameFlyout(CMainFrame* frame, UINT nToolButtonID)
{
    return frame ? frame->GetFlyout(nToolButtonID) : nullptr;
}

CPaintStatusBar* FrameStatusBar(CMainFrame* frame)
{
    return frame ? frame->GetStatusBar() : nullptr;
}

TUITabDlgControlBarMgr* FrameTabs(CMainFrame* frame)
{
    return frame ? frame->GetTabManager() : nullptr;
}

void FrameShowToolOptions(CMainFrame* frame, UINT nDialogID)
{
    if (frame)
        frame->ShowToolOptions(nDialogID);
}

const std::vector<std::unique_ptr<CBaseCt>>& FrameControllers(CMainFrame* frame)
{
    // The result is a reference, so the empty list must outlive the call.
    static const std::vector<std::unique_ptr<CBaseCt>> none;
    return frame ? frame->GetControllers() : none;
}

CMainFrame* AsMainFrame(TUIMDIFrameWnd* window)
{
    // A null window also gives null.
    return dynamic_cast<CMainFrame*>(window);
}
