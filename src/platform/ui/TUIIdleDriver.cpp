/*
 * Runs a step again and again from the event loop until it has no more to do, and wakes it on user
 * activity. The filter on the application object calls Restart, which zeroes the count and starts
 * the timer; the timer calls Step, which hands over the count and stops the timer on FALSE. A step
 * may run an event loop of its own, so the two share flags about what happened meanwhile.
 */
#include "platform/ui/TUIIdleDriver.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/WindowMessage.h"

TUIIdleDriver::TUIIdleDriver(IdleStep step, QObject* parent) : QObject(parent), m_step(std::move(step))
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    Restart();
}

TUIIdleDriver::~TUIIdleDriver()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TUIIdleDriver::Restart()
{
    m_count = 0;
    // A running timer is not enough here: Step would stop it when the step returns FALSE, unless
    // this flag is set.
    if (m_inStep)
        m_restartRequested = true;
    if (!m_timer.isActive())
        m_timer.start();
}

void TUIIdleDriver::Stop()
{
    m_timer.stop();
}

void TUIIdleDriver::Step()
{
    if (m_inStep)
        return;  // a modal loop inside the step delivers our own timer again
    m_inStep = true;
    m_restartRequested = false;
    // Raised before the call, so that a Restart inside the step leaves 0 for the next round, not
    // 1.
    const LONG count = m_count++;
    const BOOL more = m_step ? m_step(count) : FALSE;
    m_inStep = false;
    // Something the step did (a posted message) asks for a fresh round.
    if (!more && !m_restartRequested)
        m_timer.stop();
}

bool TUIIdleDriver::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
        Restart();
        break;
    default:
        if (event->type() == LumarboMessageEvent::EventType())
            Restart();
        break;
    }
    return QObject::eventFilter(watched, event);
}

BOOL TUIIdleDriver::FrameworkIdle(LONG lCount, TUIMDIFrameWnd* pFrame)
{
    if (lCount <= 0) {
        if (pFrame)
            pFrame->OnIdleUpdateCmdUI();
        return TRUE;
    }
    return FALSE;
}
