// What tools and controllers look up in the main frame, for code that need
// not know the frame's class: its dialogs (tab panes and option bars, by
// template id), the fly-outs of its tool buttons, its status bar and tab
// bars, and the frame as a window and as the broadcaster of frame-wide
// notifications.
// Each gives null for a null frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/WinTypes.h"

class CBaseCt;
class CMainFrame;
class CPaintStatusBar;
class TUIBroadcast;
class TUIButtonFlyout;
class TUIDialog;
class TUIMDIFrameWnd;
class TUITabDlgControlBarMgr;

TUIMDIFrameWnd* FrameWindow(CMainFrame* frame);
TUIBroadcast* FrameBroadcast(CMainFrame* frame);
TUIDialog* FrameDialog(CMainFrame* frame, UINT nDialogID);
TUIButtonFlyout* FrameFlyout(CMainFrame* frame, UINT nToolButtonID);
CPaintStatusBar* FrameStatusBar(CMainFrame* frame);
// The tab bars holding the panes.
TUITabDlgControlBarMgr* FrameTabs(CMainFrame* frame);
// Brings the option bar forward; nothing for a null frame.
void FrameShowToolOptions(CMainFrame* frame, UINT nDialogID);
// The controllers in creation order; none for a null frame.
const std::vector<std::unique_ptr<CBaseCt>>& FrameControllers(CMainFrame* frame);
// The window as the main frame; null for another window.
CMainFrame* AsMainFrame(TUIMDIFrameWnd* window);
