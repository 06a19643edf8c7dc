/*
 * Turns tool commands into a change of the current mouse tool. The constructor maps each command
 * to SelectToolFor, which lets ResolveCommand translate the command id into a tool id and an
 * option bar, then selects the tool and shows the bar. UpdateToolButton uses the same translation
 * to decide whether a button is checked and enabled. What they share lives in the tool manager:
 * the current tool and the last fill tool. A fill choice has to be stored there before the fill
 * button is resolved.
 */
#include "commands/ToolCt.h"

#include <memory>

#include "document/CrestollDoc.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"
#include "tools/ToolTable.h"

IMPLEMENT_DYNAMIC(CToolCt, CBaseCt)

namespace {

// The fill fly-out's buttons, which choose a fill tool without being one.
struct FlyoutCommand {
    UINT command;
    UINT tool;
};
const FlyoutCommand kFlyoutCommands[] = {
    {CToolCt::ID_FLYOUT_FLOOD_FILL, ID_TOOL_FLOODFILL},
    {CToolCt::ID_FLYOUT_GRADIENT_FILL, ID_TOOL_GRADIENTFILL},
};

// A tool reached through another tool's button leaves the button's state
// to that tool.
bool SharesAnotherToolsButton(const ToolDescriptor& tool)
{
    // A button id that is not itself a tool does not count as shared, so such a tool still gets
    // its own update handler.
    return tool.button != tool.id && FindToolDescriptor(tool.button);
}

const ControllerRegistration kRegistration("CToolCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CToolCt>(FrameBroadcast(frame), FrameFlyout(frame, ID_TOOL_FILL));
});

}  // namespace

CToolCt::CToolCt(TUIBroadcast* pFrame, TUIBroadcast* pFillFlyout)
{
    RegisterWith(pFrame);
    RegisterWith(pFillFlyout);

    MapCommand(ID_TOOL_FILL, [this] { SelectToolFor(ID_TOOL_FILL); });
    MapUpdateCommandUI(ID_TOOL_FILL, [this](CCmdUI* ui) { UpdateToolButton(ID_TOOL_FILL, ui); });
    for (const ToolDescriptor& tool : ToolTable()) {
        const UINT id = tool.id;
        // The fill button is mapped above, so a table row with its id must not map it a second
        // time.
        if (id == ID_TOOL_FILL)
            continue;
        MapCommand(id, [this, id] { SelectToolFor(id); });
        if (!SharesAnotherToolsButton(tool))
            MapUpdateCommandUI(id, [this, id](CCmdUI* ui) { UpdateToolButton(id, ui); });
    }
    // The fly-out buttons have no button state of their own: the fill
    // button shows it.
    for (const FlyoutCommand& c : kFlyoutCommands) {
        const UINT id = c.command;
        MapCommand(id, [this, id] { SelectToolFor(id); });
    }
}

bool CToolCt::ResolveCommand(UINT nID, int* pTool, UINT* pOptionBar)
{
    int tool = 0;
    UINT bar = 0;
    if (nID == ID_TOOL_FILL) {
        // Whatever the last fill tool is, if it is not the flood fill it resolves to the gradient
        // fill. Both fill tools need a row in the tool table, because the descriptor is used
        // directly.
        const bool flood = GetToolManager()->GetLastFillTool() == ID_TOOL_FLOODFILL;
        const ToolDescriptor* descriptor = FindToolDescriptor(flood ? ID_TOOL_FLOODFILL : ID_TOOL_GRADIENTFILL);
        tool = int(descriptor->id);
        bar = descriptor->optionBar;
    } else {
        // An id that is not a fly-out command is looked up as a tool id itself.
        UINT toolId = nID;
        for (const FlyoutCommand& c : kFlyoutCommands)
            if (c.command == nID)
                toolId = c.tool;
        const ToolDescriptor* descriptor = FindToolDescriptor(toolId);
        if (!descriptor)
            return false;
        tool = int(descriptor->id);
        bar = descriptor->optionBar;
    }
    if (pTool)
        *pTool = tool;
    if (pOptionBar)
        *pOptionBar = bar;
    return true;
}

void CToolCt::SelectToolFor(UINT nID)
{
    ToolManager* tools = GetToolManager();
    // The choice is stored before ResolveCommand runs, so from then on the fill button stands for
    // the tool picked here.
    if (nID == ID_FLYOUT_FLOOD_FILL)
        tools->SetLastFillTool(ID_TOOL_FLOODFILL);
    else if (nID == ID_FLYOUT_GRADIENT_FILL || nID == ID_TOOL_GRADIENTFILL)
        tools->SetLastFillTool(ID_TOOL_GRADIENTFILL);

    int tool = 0;
    UINT bar = 0;
    if (!ResolveCommand(nID, &tool, &bar))
        return;
    // A tool this build does not have leaves the current one in place
    // rather than leaving no tool at all.
    if (!tools->GetTool(tool))
        return;
    tools->SelectTool(tool);
    FrameShowToolOptions(AsMainFrame(GetMainFrame()), bar);
}

void CToolCt::UpdateToolButton(UINT nID, CCmdUI* pCmdUI)
{
    ToolManager* tools = GetToolManager();
    const CBaseMt* current = tools->GetCurrentTool();
    const int currentId = current ? current->GetCommandId() : 0;
    bool checked = currentId == int(nID);
    // The fill button answers for two tools, so comparing its own id with the current tool's is
    // not enough.
    if (nID == ID_TOOL_FILL)
        checked = currentId == ID_TOOL_FLOODFILL || currentId == ID_TOOL_GRADIENTFILL;
    pCmdUI->SetCheck(checked ? 1 : 0);

    int tool = 0;
    ResolveCommand(nID, &tool, nullptr);
    const bool available = tools->GetTool(tool) != nullptr;
    // With no active document and an available tool, Enable is not called, and the enabled state
    // pCmdUI came with stays.
    const CCrestollDoc* doc = GetActiveDocument();
    if (!available)
        pCmdUI->Enable(FALSE);
    else if (doc)
        pCmdUI->Enable(!doc->IsPlaying());
}
