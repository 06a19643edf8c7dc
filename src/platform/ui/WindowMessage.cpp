/*
 * Sends numbered messages between QObjects as events of one registered Qt type. A direct send
 * keeps the event on the stack and reads the answer back from it, while a post gives Qt a heap
 * event whose answer nobody reads. TUIMessageMap is the receiving side: it turns an event's number
 * into a handler call and stores the return value in the event.
 */
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>

LumarboMessageEvent::LumarboMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
    // Unhandled until a receiver says otherwise.
    setAccepted(false);
}

QEvent::Type LumarboMessageEvent::EventType()
{
    // registerEventType hands out a new number on each call, so the static keeps the first one for
    // good.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void LumarboMessageEvent::SetResult(LRESULT result)
{
    m_result = result;
    m_handled = true;
    setAccepted(true);
}

LRESULT SendMessageTo(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    LumarboMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Handled() ? event.Result() : 0;
}

BOOL PostMessageTo(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return FALSE;
    // Qt owns a posted event and deletes it after delivery, so it cannot live on the stack.
    QCoreApplication::postEvent(receiver, new LumarboMessageEvent(message, wParam, lParam));
    return TRUE;
}

void TUIMessageMap::MapMessage(UINT message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

void TUIMessageMap::UnmapMessage(UINT message)
{
    m_handlers.erase(message);
}

bool TUIMessageMap::HasHandler(UINT message) const
{
    return m_handlers.count(message) != 0;
}

bool TUIMessageMap::Dispatch(QEvent* event)
{
    if (!event || event->type() != LumarboMessageEvent::EventType())
        return false;
    auto* msg = static_cast<LumarboMessageEvent*>(event);
    auto it = m_handlers.find(msg->message());
    if (it == m_handlers.end())
        return false;
    // Copy: the handler may unmap itself.
    Handler handler = it->second;
    msg->SetResult(handler(msg->wParam(), msg->lParam()));
    return true;
}
