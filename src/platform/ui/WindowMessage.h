// The private window messages of the program as Qt events.
//
// One registered event type carries (message, wParam, lParam) with the
// program's own message numbers. SendMessageTo delivers it at once and
// returns the receiver's result; PostMessageTo queues it for the event loop.
// Receivers override QObject::event (or customEvent), test for
// LumarboMessageEvent::EventType(), handle the message and store a result
// with SetResult; an unhandled event is left unaccepted.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <map>

#include "platform/framework/WinTypes.h"

// The few standard message numbers that travel through this layer.
enum : UINT {
    WM_NOTIFY = 0x004E,
    WM_GETDLGCODE = 0x0087,
    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    BM_GETSTATE = 0x00F2,
    WM_COMMAND = 0x0111,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_USER = 0x0400,
};

class LumarboMessageEvent : public QEvent {
public:
    LumarboMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);

    // The one registered type, the same for the whole process.
    static QEvent::Type EventType();

    UINT message() const { return m_message; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }

    LRESULT Result() const { return m_result; }
    // Stores the receiver's answer and marks the event handled.
    void SetResult(LRESULT result);
    bool Handled() const { return m_handled; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    LRESULT m_result = 0;
    bool m_handled = false;
};

// A direct call: the receiver handles the message before this returns.
// 0 when the receiver is null or did not handle the message.
LRESULT SendMessageTo(QObject* receiver, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queued for the receiver's thread; false when the receiver is null.
BOOL PostMessageTo(QObject* receiver, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// A window's handlers of private messages by number, for windows that keep
// them in a table rather than in a switch.
class TUIMessageMap {
public:
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;

    void MapMessage(UINT message, Handler handler);
    void UnmapMessage(UINT message);
    bool HasHandler(UINT message) const;
    // Runs the handler of the event's message; false when the event is not
    // a private message or none is mapped.
    bool Dispatch(QEvent* event);

private:
    std::map<UINT, Handler> m_handlers;
};
