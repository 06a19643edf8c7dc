// CNavigatorCt: the Navigator tab's zoom slider, Zoom In and Zoom Out
// buttons and zoom text, acting on the active view through the View
// commands, and the navigator picture, bound again to the active view after
// every document or view change.
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "platform/framework/String.h"
#include "shell/NavigatorPropertiesDlg.h"
#include "tools/BaseCt.h"

class CMainFrame;

class CNavigatorCt : public CBaseCt {
    DECLARE_DYNAMIC(CNavigatorCt)
public:
    enum : UINT {
        IDD_NAVIGATOR = 258,
        IDC_ZOOM_SLIDER = 131,
        IDC_ZOOM_TEXT = 1197,
        IDC_ZOOM_IN = 1342,
        IDC_ZOOM_OUT = 1344,
    };

    // Observes the navigator tab dialog (may be null); commands go to the
    // frame.
    CNavigatorCt(TUIBroadcast* pNavigatorTab, CMainFrame* pFrame);

    // The slider position (0..30) for a zoom in thousandths, clamped for
    // zooms past the steps; -1 for no zoom.
    static int SliderPosition(int z);
    // The View command of a slider position (0..30), 0 outside.
    static UINT SliderCommand(int position);
    // "n:1", "1:1" or "1:n"; empty for no zoom.
    static CString ZoomText(int z);

    // Binds the tab's navigator to the active document and view with the
    // hint, unless a tool is dragging or the Navigator tab is hidden.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

private:
    void BindNavigator(LPARAM hint);
    void SendToFrame(UINT nID);
    int ActiveZoom() const;

    CMainFrame* m_pFrame;
    QPointer<CNavigatorPropertiesDlg> m_pTab;
    // Rebinds when the pane shows again: it missed the updates while hidden.
    std::unique_ptr<QObject> m_pShowWatcher;
};
