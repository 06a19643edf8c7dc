/*
 * Stores handlers as entries in registration order and finds the one for a message. Each Map
 * method fills the one handler slot its kind uses and leaves the others empty. DispatchCmdMsg
 * works out the kind of message from its code, then looks for an entry whose kind and id range
 * fit. The first fit ends the search, except that a CommandEx handler may decline and let it go
 * on.
 */
#include "platform/ui/TUICmdMap.h"

#include "platform/ui/WindowMessage.h"

void TUICmdMap::Add(Entry entry)
{
    m_entries.push_back(std::move(entry));
}

void TUICmdMap::MapCommand(UINT nID, CommandHandler handler)
{
    // A single id is stored as a range of one, so the same range test in DispatchCmdMsg serves
    // both forms.
    Entry e{Kind::Command, nID, nID, CN_COMMAND, false, std::move(handler), {}, {}, {}, {}, {}};
    Add(std::move(e));
}

void TUICmdMap::MapCommandRange(UINT nFirst, UINT nLast, CommandRangeHandler handler)
{
    Entry e{Kind::Command, nFirst, nLast, CN_COMMAND, true, {}, std::move(handler), {}, {}, {}, {}};
    Add(std::move(e));
}

void TUICmdMap::MapCommandEx(UINT nID, CommandExHandler handler)
{
    Entry e{Kind::CommandEx, nID, nID, CN_COMMAND, true, {}, {}, std::move(handler), {}, {}, {}};
    Add(std::move(e));
}

void TUICmdMap::MapUpdateCommandUI(UINT nID, UpdateHandler handler)
{
    Entry e{Kind::Update, nID, nID, CN_UPDATE_COMMAND_UI, false, {}, {}, {}, std::move(handler), {}, {}};
    Add(std::move(e));
}

void TUICmdMap::MapUpdateCommandUIRange(UINT nFirst, UINT nLast, UpdateHandler handler)
{
    // The range flag isn't consulted for update entries: the handler gets the CCmdUI itself and
    // can read the id there.
    Entry e{Kind::Update, nFirst, nLast, CN_UPDATE_COMMAND_UI, true, {}, {}, {}, std::move(handler), {}, {}};
    Add(std::move(e));
}

void TUICmdMap::MapControlNotify(UINT nID, int nCode, CommandHandler handler)
{
    // A control notification is a plain command entry with another code. Dispatch compares the
    // whole code, so a handler for EN_CHANGE isn't run by a CN_COMMAND of the same id.
    Entry e{Kind::Command, nID, nID, nCode, false, std::move(handler), {}, {}, {}, {}, {}};
    Add(std::move(e));
}

void TUICmdMap::MapNotify(UINT nID, int nCode, NotifyHandler handler)
{
    Entry e{Kind::Notify, nID, nID, nCode, false, {}, {}, {}, {}, std::move(handler), {}};
    Add(std::move(e));
}

void TUICmdMap::MapSliderPos(UINT nID, SliderHandler handler)
{
    // The stored code 0 isn't compared for sliders: every scroll code matches and is passed to the
    // handler.
    Entry e{Kind::Slider, nID, nID, 0, false, {}, {}, {}, {}, {}, std::move(handler)};
    Add(std::move(e));
}

BOOL TUICmdMap::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL TUICmdMap::DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // As in MFC, the high word names the message and the low word carries the notification or
    // scroll code. The update code is a value of its own, so it is ruled out before the high word
    // is read.
    const DWORD code = DWORD(nCode);
    const bool update = nCode == CN_UPDATE_COMMAND_UI;
    const bool notify = !update && HIWORD(code) == WM_NOTIFY;
    const bool slider = !update && (HIWORD(code) == WM_HSCROLL || HIWORD(code) == WM_VSCROLL);

    // Handlers may register or remove entries; walk by index over a copy of
    // the matching entry.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (nID < e.first || nID > e.last)
            continue;
        // Notify codes are compared by low word because list codes are negative: -2 becomes
        // 0xFFFE, the same as in a packed code.
        bool match = false;
        if (update)
            match = e.kind == Kind::Update;
        else if (notify)
            match = e.kind == Kind::Notify && LOWORD(DWORD(e.code)) == LOWORD(code);
        else if (slider)
            match = e.kind == Kind::Slider;
        else
            match = (e.kind == Kind::Command || e.kind == Kind::CommandEx) && e.code == nCode;
        if (!match)
            continue;

        // A caller that passes pHandlerInfo only asks whether there is a handler, so none is run.
        // A CommandEx entry counts here even if it would decline the command.
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        // A handler that registers another entry can make m_entries reallocate, which would
        // destroy the function while it runs if it were called through e.
        Entry entry = e;
        switch (entry.kind) {
        case Kind::Update: {
            auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
            if (!pCmdUI)
                return FALSE;
            // Cleared first, so that the message counts as handled unless this handler itself asks
            // for routing to continue.
            pCmdUI->m_bContinueRouting = FALSE;
            entry.update(pCmdUI);
            return !pCmdUI->m_bContinueRouting;
        }
        case Kind::Notify: {
            auto* info = static_cast<TUI_NOTIFY*>(pExtra);
            // Gives the handler a place to write its result when the caller supplied none.
            LRESULT dummy = 0;
            entry.notify(info ? info->pNMHDR : nullptr, info && info->pResult ? info->pResult : &dummy);
            return TRUE;
        }
        case Kind::Slider: {
            const int pos = pExtra ? *static_cast<const int*>(pExtra) : 0;
            entry.slider(LOWORD(code), pos);
            return TRUE;
        }
        case Kind::CommandEx:
            if (entry.commandEx(nID))
                return TRUE;
            continue;  // declined: a later entry or target may take it
        case Kind::Command:
            if (entry.range)
                entry.commandRange(nID);
            else
                entry.command();
            return TRUE;
        }
    }
    return FALSE;
}
