/*
 * Routes each prompt to a replaceable handler held under a mutex, or answers with a default when
 * none is installed.
 */
#include "platform/framework/MessageBox.h"

#include <mutex>

namespace {

std::mutex& HandlerMutex()
{
    static std::mutex m;
    return m;
}

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(HandlerMutex());
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

int DefaultMessageBoxAnswer(UINT nType)
{
    // Icon and default-button bits are masked off: MB_YESNO | MB_ICONQUESTION is 0x24, which
    // leaves 4 and answers IDYES.
    switch (nType & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    default: return IDOK;
    }
}

int AfxMessageBox(const CString& text, UINT nType, UINT nIDHelp)
{
    // Called from a copy outside the lock, so a handler may itself show a prompt or install
    // another handler without deadlock.
    MessageBoxHandler handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    if (!handler)
        return DefaultMessageBoxAnswer(nType);
    return handler(text, nType, nIDHelp);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    if (nIDHelp == UINT(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text, nType, nIDHelp);
}
