// CToolCt: the tool commands of the tool bar, the fill fly-out and the
// menus. Each makes one mouse tool current and brings its option bar to the
// front of the Tool Properties tab; the update handlers check the current
// tool's button and disable every tool button while the active document
// plays its animation. The fill button remembers which fill tool it stands
// for (the tool manager keeps that choice).
#pragma once

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CToolCt : public CBaseCt {
    DECLARE_DYNAMIC(CToolCt)
public:
    // Command ids with a meaning of their own here.
    enum : UINT {
        ID_FLYOUT_FLOOD_FILL = 521,
        ID_FLYOUT_GRADIENT_FILL = 522,
    };

    // Observes the main frame and the fill fly-out (either may be null).
    CToolCt(TUIBroadcast* pFrame, TUIBroadcast* pFillFlyout);

    // The tool and option bar a command stands for; false for a command
    // that is not a tool command. The fill button resolves through the
    // tool manager's last fill tool.
    static bool ResolveCommand(UINT nID, int* pTool, UINT* pOptionBar);

private:
    void SelectToolFor(UINT nID);
    void UpdateToolButton(UINT nID, CCmdUI* pCmdUI);
};
