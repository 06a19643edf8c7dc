#include "shell/MenuStateUpdater.h"

#include <QAction>
#include <QActionEvent>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"

namespace {
const char kWatchedProperty[] = "lumarboMenuStateWatched";

// Marks an object once; true the first time.
bool FirstLook(QObject* object)
{
    if (object->property(kWatchedProperty).toBool())
        return false;
    object->setProperty(kWatchedProperty, true);
    return true;
}
}  // namespace

CMenuStateUpdater::CMenuStateUpdater(TUIMDIFrameWnd* frame) : m_pFrame(frame)
{
    QObject::connect(frame->GetMDIClient(), &QMdiArea::subWindowActivated, this, [this] { MarkStale(); });
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        QObject::connect(clipboard, &QClipboard::dataChanged, this, [this] { MarkStale(); });
    WatchFrame();
}

void CMenuStateUpdater::MarkStale()
{
    // A handler that changes what it reads must not start pass after pass.
    if (m_bInPass)
        return;
    m_bStale = true;
    m_pFrame->RequestCmdUIUpdate();
}

void CMenuStateUpdater::UpdateIfStale()
{
    if (!m_bStale || m_bInPass)
        return;
    if (CBaseMt* tool = GetToolManager()->GetCurrentTool(); tool && tool->IsDragging())
        return;
    m_bInPass = true;
    m_bStale = false;
    ++m_nPasses;
    // Menus and panes made since the last pass are watched from now on.
    WatchFrame();
    for (QAction* action : m_pFrame->menuBar()->actions())
        if (QMenu* menu = action->menu())
            UpdateMenuTree(menu);
    m_bInPass = false;
}

void CMenuStateUpdater::UpdateMenuTree(QMenu* menu)
{
    m_pFrame->UpdateMenu(menu);
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu())
            UpdateMenuTree(sub);
}

void CMenuStateUpdater::WatchMenu(QMenu* menu)
{
    if (!FirstLook(menu))
        return;
    menu->installEventFilter(this);
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu())
            WatchMenu(sub);
}

void CMenuStateUpdater::WatchFrame()
{
    if (FirstLook(m_pFrame->menuBar()))
        m_pFrame->menuBar()->installEventFilter(this);
    for (QAction* action : m_pFrame->menuBar()->actions())
        if (QMenu* menu = action->menu())
            WatchMenu(menu);
    // The View menu's pane items read whether the panes show.
    for (QDockWidget* dock : m_pFrame->findChildren<QDockWidget*>())
        if (FirstLook(dock))
            QObject::connect(dock, &QDockWidget::visibilityChanged, this, [this] { MarkStale(); });
}

bool CMenuStateUpdater::eventFilter(QObject* watched, QEvent* event)
{
    // An item added to a menu (recent files, plug-ins, web-site items)
    // needs its first state.
    if (event->type() == QEvent::ActionAdded) {
        if (QMenu* sub = static_cast<QActionEvent*>(event)->action()->menu())
            WatchMenu(sub);
        MarkStale();
    }
    return QObject::eventFilter(watched, event);
}
