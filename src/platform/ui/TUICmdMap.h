// A command map: handlers of commands, update-UI requests, control
// notifications, list notifications and slider positions by id, kept in
// registration order. It stands for a message map's command entries; objects
// register their handlers in their constructors.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/CmdUI.h"

class TUICmdMap : public TUICmdRouter {
public:
    using CommandHandler = std::function<void()>;
    using CommandRangeHandler = std::function<void(UINT nID)>;
    // Returns FALSE to let the command go on to the next target.
    using CommandExHandler = std::function<BOOL(UINT nID)>;
    using UpdateHandler = std::function<void(CCmdUI* pCmdUI)>;
    using NotifyHandler = std::function<void(NMHDR* pNMHDR, LRESULT* pResult)>;
    using SliderHandler = std::function<void(UINT nSBCode, int nPos)>;

    TUICmdMap() = default;
    TUICmdMap(const TUICmdMap&) = delete;
    TUICmdMap& operator=(const TUICmdMap&) = delete;

    void MapCommand(UINT nID, CommandHandler handler);
    void MapCommandRange(UINT nFirst, UINT nLast, CommandRangeHandler handler);
    void MapCommandEx(UINT nID, CommandExHandler handler);
    void MapUpdateCommandUI(UINT nID, UpdateHandler handler);
    void MapUpdateCommandUIRange(UINT nFirst, UINT nLast, UpdateHandler handler);
    // A control notification (EN_CHANGE, CBN_SELCHANGE, ...); code 0 is the
    // same as a command.
    void MapControlNotify(UINT nID, int nCode, CommandHandler handler);
    // A list notification (WM_NOTIFY) of a control.
    void MapNotify(UINT nID, int nCode, NotifyHandler handler);
    // A slider's WM_HSCROLL or WM_VSCROLL: the scroll code and the position.
    void MapSliderPos(UINT nID, SliderHandler handler);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Only this map's own entries, whatever OnCmdMsg is overridden to do.
    BOOL DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

private:
    enum class Kind { Command, CommandEx, Update, Notify, Slider };
    struct Entry {
        Kind kind;
        UINT first;
        UINT last;
        int code;      // control or notification code (low word compared)
        bool range;    // handler takes the id
        CommandHandler command;
        CommandRangeHandler commandRange;
        CommandExHandler commandEx;
        UpdateHandler update;
        NotifyHandler notify;
        SliderHandler slider;
    };
    void Add(Entry entry);

    std::vector<Entry> m_entries;
};
