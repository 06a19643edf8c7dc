/*
 * Joins Qt's actions, events and bars to a command route that knows only ids and notification
 * codes. Actions reach OnCmdMsg through SendCommand, messages through event and OnCommand, and the
 * first target that handles a command ends the search. A triggered action also asks for an update
 * pass, which waits for the event loop so that several requests share one. Bars and dialogs are
 * looked up among the frame's children on each pass, so they need no registration with the frame.
 */
#include "platform/ui/TUIMDIFrameWnd.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "platform/ui/TUICustomStatusBar.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIToolBar.h"

namespace {
// These marks sit on the action or menu itself and keep a command from being sent twice. They hold
// for the object, not per frame: an action connected to one frame is skipped by another.
const char kConnectedProperty[] = "lumarboCommandConnected";
const char kHookedProperty[] = "lumarboMenuHooked";
}  // namespace

TUIMDIFrameWnd::TUIMDIFrameWnd(QWidget* parent) : QMainWindow(parent), m_pMdiArea(new QMdiArea(this))
{
    setCentralWidget(m_pMdiArea);
    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
}

TUIMDIFrameWnd::~TUIMDIFrameWnd() = default;

QMdiSubWindow* TUIMDIFrameWnd::MDIGetActive() const
{
    return m_pMdiArea->activeSubWindow();
}

QWidget* TUIMDIFrameWnd::GetActiveChildWidget() const
{
    QMdiSubWindow* sub = MDIGetActive();
    return sub ? sub->widget() : nullptr;
}

BOOL TUIMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // With no active document window, or a widget that is no router, the cast gives null and the
    // search starts at the frame's own map.
    if (auto* child = dynamic_cast<TUICmdRouter*>(GetActiveChildWidget()))
        if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pFallback ? m_pFallback->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

BOOL TUIMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    // For example, wParam 0x00018003 gives id 0x8003 and code 1.
    const UINT nID = LOWORD(wParam);
    const int nCode = int(HIWORD(wParam));
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL TUIMDIFrameWnd::SendCommand(UINT nID, int nCode)
{
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

bool TUIMDIFrameWnd::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* msg = static_cast<LumarboMessageEvent*>(event);
        if (msg->message() == WM_COMMAND) {
            // 0 stands for handled and 1 for not handled, the reverse of OnCommand's return value.
            msg->SetResult(OnCommand(msg->wParam(), msg->lParam()) ? 0 : 1);
            return true;
        }
        // The event counts as taken whether or not the map has a handler for it.
        m_messageMap.Dispatch(event);
        return true;
    }
    return QMainWindow::event(event);
}

QAction* TUIMDIFrameWnd::CreateCommandAction(UINT nID, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent ? parent : this);
    TUISetCommandId(action, nID);
    ConnectCommandAction(action);
    return action;
}

void TUIMDIFrameWnd::ConnectCommandAction(QAction* action)
{
    if (!action || action->property(kConnectedProperty).toBool())
        return;
    action->setProperty(kConnectedProperty, true);
    QObject::connect(action, &QAction::triggered, this, [this, action] {
        // The id is read when the action fires, not when it is connected; 0 sends nothing.
        if (const UINT id = TUIGetCommandId(action)) {
            SendCommand(id);
            RequestCmdUIUpdate();
        }
    });
}

void TUIMDIFrameWnd::HookMenu(QMenu* menu)
{
    if (!menu)
        return;
    // Only the connection is made once. The walk over the sub-menus runs on every call, so calling
    // again picks up those added since.
    if (!menu->property(kHookedProperty).toBool()) {
        menu->setProperty(kHookedProperty, true);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    }
    for (QAction* action : menu->actions())
        if (action->menu())
            HookMenu(action->menu());
}

void TUIMDIFrameWnd::UpdateMenu(QMenu* menu)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        const UINT id = TUIGetCommandId(action);
        // Sub-menu entries are left out here; a hooked sub-menu updates its own actions when it is
        // about to show.
        if (id == 0 || action->isSeparator() || action->menu())
            continue;
        CCmdUI state;
        state.m_nID = id;
        // The position counts skipped entries too: in Open, separator, Exit, the index of Exit is
        // 2.
        state.m_nIndex = UINT(i);
        state.m_pMenu = menu;
        state.m_pAction = action;
        state.DoUpdate(this, TRUE);
    }
}

void TUIMDIFrameWnd::RequestCmdUIUpdate()
{
    if (m_bCmdUIUpdatePending)
        return;
    m_bCmdUIUpdatePending = true;
    // With the frame as context object, the call is dropped if the frame is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a request made during it schedules another pass instead
        // of being lost.
        m_bCmdUIUpdatePending = false;
        OnIdleUpdateCmdUI();
    });
}

// Hidden bars and dialogs are passed over and keep their old states until a pass after they show.
void TUIMDIFrameWnd::OnIdleUpdateCmdUI()
{
    for (QToolBar* bar : findChildren<QToolBar*>())
        if (auto* tb = dynamic_cast<TUIToolBar*>(bar); tb && tb->isVisible())
            tb->OnUpdateCmdUI(this, TRUE);
    if (TUICustomStatusBar* status = GetCustomStatusBar(); status && status->isVisible())
        status->OnUpdateCmdUI(this, FALSE);
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* dlg = dynamic_cast<TUIDialog*>(w); dlg && dlg->isVisible())
            dlg->UpdateDialogControls(FALSE);
}

void TUIMDIFrameWnd::DockControlBar(QToolBar* bar, Qt::ToolBarArea area)
{
    if (bar)
        addToolBar(area, bar);
}

void TUIMDIFrameWnd::DockControlBar(QDockWidget* bar, Qt::DockWidgetArea area)
{
    if (bar) {
        addDockWidget(area, bar);
        bar->setFloating(false);
    }
}

void TUIMDIFrameWnd::FloatControlBar(QDockWidget* bar, const QPoint& topLeft)
{
    if (!bar)
        return;
    // A dock widget that is not yet the frame's is first added to an area, which makes the frame
    // its parent; floating it comes after that.
    if (dockWidgetArea(bar) == Qt::NoDockWidgetArea && bar->parentWidget() != this)
        addDockWidget(Qt::RightDockWidgetArea, bar);
    bar->setFloating(true);
    bar->move(topLeft);
}

void TUIMDIFrameWnd::ShowControlBar(QWidget* bar, BOOL bShow, BOOL /*bDelay*/)
{
    if (bar)
        bar->setVisible(bShow);
}

TUICustomStatusBar* TUIMDIFrameWnd::GetCustomStatusBar() const
{
    // Direct children only, so a status bar deeper inside a document window or dialog is not taken
    // for the frame's.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* bar = dynamic_cast<TUICustomStatusBar*>(w))
            return bar;
    return nullptr;
}

void TUIMDIFrameWnd::SetMessageText(const QString& text)
{
    // Without a status bar the text is dropped. The UTF-8 bytes are a temporary that lasts only
    // until the call returns.
    if (TUICustomStatusBar* bar = GetCustomStatusBar())
        bar->SetPaneText(0, text.toUtf8().constData());
}
