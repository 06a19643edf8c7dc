// Idle processing: a zero-interval timer runs the application's idle step
// with a count (0, 1, 2, ...) for as long as the step asks for more (returns
// true); then it stops. Input, window activation and private messages start
// it again from count 0, as they did on Windows; so does
// Restart. Timer and paint events do not, so that a blinking caret or an
// animation does not keep the step running.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "platform/framework/WinTypes.h"

class TUIMDIFrameWnd;

class TUIIdleDriver : public QObject {
public:
    using IdleStep = std::function<BOOL(LONG lCount)>;

    // Watches the application's events once a QCoreApplication exists; the
    // driver starts idle at once.
    explicit TUIIdleDriver(IdleStep step, QObject* parent = nullptr);
    ~TUIIdleDriver() override;

    void Restart();
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    LONG GetCount() const { return m_count; }

    // The framework's own idle step: at count 0 the frame updates its tool
    // bars, status bar, panes and dialogs (update-UI); TRUE then, FALSE
    // from count 1 on.
    static BOOL FrameworkIdle(LONG lCount, TUIMDIFrameWnd* pFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step();

    IdleStep m_step;
    QTimer m_timer;
    LONG m_count = 0;
    bool m_inStep = false;
    bool m_restartRequested = false;
};
