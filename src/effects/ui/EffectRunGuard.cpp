/*
 * Keeps the program responsive during an effect run by taking events from inside the running
 * kernel. The cancel scope calls Pump at intervals; the first call installs a filter on the whole
 * application and can show the status bar's button, and each call then processes the waiting
 * events. eventFilter sorts these into stop requests, input that may pass and input to drop. The
 * destructor undoes what the first Pump set up, so a run too short to be pumped changes nothing on
 * screen.
 */
#include "effects/ui/EffectRunGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "platform/ui/TUIMDIFrameWnd.h"
#include "controls/MainWnd.h"
#include "shell/PaintStatusBar.h"

namespace {

// Often enough that Escape stops a run within a tenth of a second, rarely
// enough that taking the events costs the kernel nothing worth measuring.
constexpr int kPumpIntervalMs = 30;

// Mouse moves are not listed and so still get through. Shortcut and ShortcutOverride must be here,
// or a key could start a menu command in the middle of a run.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// Null without a main window or when its status bar is of another class; callers have to test it.
CPaintStatusBar* MainStatusBar()
{
    TUIMDIFrameWnd* frame = AfxGetMainWnd();
    return frame ? dynamic_cast<CPaintStatusBar*>(frame->GetCustomStatusBar()) : nullptr;
}

}  // namespace

CEffectRunGuard::CEffectRunGuard(unsigned options, std::vector<QWidget*> passThrough)
    : m_options(options), m_scope([this] { Pump(); }, kPumpIntervalMs)
{
    // Held as QPointers, so a widget deleted during the run turns null instead of dangling.
    for (QWidget* widget : passThrough)
        if (widget)
            m_passThrough.emplace_back(widget);
    // Remembers the dialog the run was started from, so that InDialogOfTheRun can tell it from one
    // opened later.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_modalAtStart = QApplication::activeModalWidget();
}

CEffectRunGuard::~CEffectRunGuard()
{
    if (m_bFiltering)
        qApp->removeEventFilter(this);
    if (m_statusCancel)
        if (CPaintStatusBar* bar = MainStatusBar())
            bar->HideCancelButton();
}

void CEffectRunGuard::Pump()
{
    // Without a widget application there is no one to ask for a stop.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The filter has to be in place before the first processEvents below, which would otherwise
    // deliver the user's waiting input.
    if (!m_bFiltering) {
        qApp->installEventFilter(this);
        m_bFiltering = true;
        if ((m_options & kStatusBarCancel) != 0)
            if (CPaintStatusBar* bar = MainStatusBar())
                m_statusCancel = bar->ShowCancelButton([] { RequestOperationCancel(); });
    }
    ++m_nPumps;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CEffectRunGuard::PassesThrough(QObject* watched, QEvent* event) const
{
    std::vector<QWidget*> allowed;
    if (m_statusCancel)
        allowed.push_back(m_statusCancel.data());
    for (const QPointer<QWidget>& widget : m_passThrough)
        if (widget)
            allowed.push_back(widget.data());
    for (QWidget* widget : allowed)
        if (watched == widget)
            return true;
    // A click from the window system reaches the window first and the
    // button under it after: it passes when it falls on an allowed button.
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
        // Compared in screen coordinates: for a button at (100, 200) of size 80 x 24, a click at
        // (120, 210) passes whichever object receives it.
        const QPoint at = mouse->globalPosition().toPoint();
        for (QWidget* widget : allowed)
            if (widget->isVisible() && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(at))
                return true;
    }
    return false;
}

bool CEffectRunGuard::InDialogOfTheRun(QObject* watched) const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_modalAtStart)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window() == modal;
    // Input from the window system meets the QWindow before any widget, so the dialog's native
    // window has to count too.
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == modal->windowHandle();
    return false;
}

bool CEffectRunGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Tested first, so Escape in a dialog the run opened goes to that dialog and does not stop the
    // run.
    if ((IsUserInput(type) || type == QEvent::Close) && InDialogOfTheRun(watched))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // One press can arrive as ShortcutOverride and then KeyPress: both are swallowed, but
            // only the second asks for the stop.
            if (type == QEvent::KeyPress)
                RequestOperationCancel();
            event->accept();
            return true;
        }
    }
    if (IsUserInput(type))
        return !PassesThrough(watched, event);
    // The running document's windows stay open until the run ends.
    if (type == QEvent::Close && event->spontaneous())
        return true;
    // A close made by the program's own code is not spontaneous and ends up here, undisturbed.
    return QObject::eventFilter(watched, event);
}
