// Helpers shared by the control tests: a dialog that records the private
// messages its controls send, prompts collected instead of shown, mouse
// events sent to a widget or posted to its window, and a grab of a control
// saved under /tmp for a look.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/MessageBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/WindowMessage.h"
#include "support/TestApp.h"

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every private message that reaches it.
class RecordingDialog : public CDialog {
public:
    explicit RecordingDialog(QWidget* parent = nullptr) : CDialog(0, parent) {}
    std::vector<RecordedMessage> seen;
    std::vector<std::pair<int, int>> Commands() const  // (id, code) of WM_COMMAND
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : seen)
            if (m.message == WM_COMMAND)
                out.emplace_back(int(LOWORD(m.wParam)), int(HIWORD(m.wParam)));
        return out;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == LumarboMessageEvent::EventType()) {
            auto* m = static_cast<LumarboMessageEvent*>(e);
            seen.push_back({m->message(), m->wParam(), m->lParam()});
            m->SetResult(0);
            return true;
        }
        return CDialog::event(e);
    }
};

struct CollectedPrompts {
    std::vector<std::string> texts;
    MessageBoxHandler previous;
    CollectedPrompts()
    {
        previous = SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            texts.emplace_back(text.GetString());
            return IDOK;
        });
    }
    ~CollectedPrompts() { SetMessageBoxHandler(previous); }
};

// The slider messages (WM_HSCROLL) a dialog saw, as (code, position).
using Scroll = std::pair<int, int>;

inline std::vector<Scroll> Scrolls(const RecordingDialog& d)
{
    std::vector<Scroll> out;
    for (const auto& m : d.seen)
        if (m.message == WM_HSCROLL)
            out.emplace_back(int(LOWORD(m.wParam)), int(HIWORD(m.wParam)));
    return out;
}

// A press, move or release of one mouse button sent straight to the widget.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A click as the window system delivers it: posted to the top-level window,
// which passes it on to the widget under the pointer.
inline void PostWindowClick(QWidget* button)
{
    QWindow* window = button->window()->windowHandle();
    if (!window) {
        ADD_FAILURE() << "the widget's window has no native window to click";
        return;
    }
    const QPoint global = button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2));
    const QPointF at = window->mapFromGlobal(global);
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, QPointF(global), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, QPointF(global),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

inline void ProcessEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

// Saves the control's picture as /tmp/lumarbo-<name>.png, with a copy
// four times as large for a closer look.
inline bool GrabToTmp(QWidget* w, const char* name)
{
    const QPixmap picture = w->grab();
    const QString path = QStringLiteral("/tmp/lumarbo-%1").arg(QLatin1String(name));
    picture.scaled(picture.size() * 4).save(path + QStringLiteral("-x4.png"));
    return picture.save(path + QStringLiteral(".png"));
}
