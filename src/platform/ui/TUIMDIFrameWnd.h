// The multiple-document main window: a QMainWindow with a QMdiArea as its
// central widget, a command map of its own and the command routing of the
// Windows framework's frame.
//
// Commands arrive as QAction triggers (actions made by CreateCommandAction
// carry their id), as WM_COMMAND private messages (wParam: id in the low
// word, notification code in the high word) and as direct SendCommand
// calls; all go through the virtual OnCmdMsg. Its default route is the
// active document window's widget (when it is a TUICmdRouter), then the
// frame's own map, then the fallback target (the application). A derived
// frame that is also a TUIBroadcast offers to its observers first.
//
// Update-UI runs for a menu's actions just before the menu shows (menus
// given to HookMenu) and at idle for the tool bars, the status bar and the
// visible TUIDialogs (OnIdleUpdateCmdUI, called by the idle driver).
#pragma once

#include <QMainWindow>

#include "platform/ui/TUICmdMap.h"
#include "platform/ui/WindowMessage.h"

class QAction;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TUICustomStatusBar;

class TUIMDIFrameWnd : public QMainWindow, public TUICmdMap {
public:
    explicit TUIMDIFrameWnd(QWidget* parent = nullptr);
    ~TUIMDIFrameWnd() override;

    QMdiArea* GetMDIClient() const { return m_pMdiArea; }
    QMdiSubWindow* MDIGetActive() const;
    // The active document window's widget, or null.
    QWidget* GetActiveChildWidget() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // WM_COMMAND: id and notification code from wParam, control from lParam.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    BOOL SendCommand(UINT nID, int nCode = CN_COMMAND);

    // The application's command target, last in the route (not owned).
    void SetFallbackTarget(TUICmdRouter* pTarget) { m_pFallback = pTarget; }
    TUICmdRouter* GetFallbackTarget() const { return m_pFallback; }

    // Private messages other than WM_COMMAND go to this map.
    TUIMessageMap& GetMessageMap() { return m_messageMap; }

    // An action carrying the id whose trigger sends the command here.
    QAction* CreateCommandAction(UINT nID, const QString& text, QObject* parent = nullptr);
    // Connects an existing action (once) so that it sends its id here.
    void ConnectCommandAction(QAction* action);
    // Runs update-UI over the menu's actions (and its sub-menus' actions)
    // whenever it is about to show.
    void HookMenu(QMenu* menu);
    void UpdateMenu(QMenu* menu);

    // Update-UI of the bars and dialogs; called at idle.
    virtual void OnIdleUpdateCmdUI();
    // Runs OnIdleUpdateCmdUI once the current event is done, however many
    // times it is asked meanwhile: states change without input (a command
    // run by a screen reader, a document change) and must read true at once.
    void RequestCmdUIUpdate();

    // Control bars.
    void EnableDocking(Qt::DockWidgetAreas areas) { m_dockAreas = areas; }
    Qt::DockWidgetAreas GetDockingAreas() const { return m_dockAreas; }
    void DockControlBar(QToolBar* bar, Qt::ToolBarArea area = Qt::TopToolBarArea);
    void DockControlBar(QDockWidget* bar, Qt::DockWidgetArea area);
    void FloatControlBar(QDockWidget* bar, const QPoint& topLeft);
    void ShowControlBar(QWidget* bar, BOOL bShow, BOOL bDelay = FALSE);
    void RecalcLayout() {}

    TUICustomStatusBar* GetCustomStatusBar() const;
    void SetMessageText(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    QMdiArea* m_pMdiArea;
    TUICmdRouter* m_pFallback = nullptr;
    TUIMessageMap m_messageMap;
    Qt::DockWidgetAreas m_dockAreas = Qt::AllDockWidgetAreas;
    bool m_bCmdUIUpdatePending = false;
};
