#include "commands/ToolCt.h"

#include <memory>

#include "document/CrestollDoc.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "shell/MainFrame.h"
#include "shell/ShellFactories.h"
#include "tools/BaseMt.h"
#include "tools/BrushOptionBars.h"
#include "tools/FillOptionBars.h"
#include "tools/LineShapeOptionBars.h"
#include "tools/NoOptions.h"
#include "tools/SelectionOptionBars.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CToolCt, CBaseCt)

namespace {
struct ToolCommand {
    UINT command;
    int tool;
    UINT optionBar;
};

// The Deform tool's bar.
constexpr UINT kDeformBar = 396;

const ToolCommand kToolCommands[] = {
    {32823, 32823, CNoOptions::IDD},                    // Zoom
    {32822, 32822, CNoOptions::IDD},                    // Pan
    {32837, 32837, CNoOptions::IDD},                    // Move
    {32825, 32825, CMagicWandOptionsDlg::IDD},          // Magic Wand
    {32826, 32826, CNoOptions::IDD},                    // Dropper
    {32824, 32824, CPaintBrushToolPropertiesDlg::IDD},  // Paintbrush
    {32829, 32829, CCloneOptionsDlg::IDD},              // Clone
    {32836, 32836, CEraserOptionsDlg::IDD},             // Eraser
    {32828, 32828, CAirbrushOptionsDlg::IDD},           // Airbrush
    {521, 32827, CFloodFillOptionsDlg::IDD},            // Flood Fill from the fly-out
    {522, 32995, CGradientFillOptionsDlg::IDD},         // Gradient Fill from the fly-out
    {32995, 32995, CGradientFillOptionsDlg::IDD},       // Gradient Fill
    {32821, 32821, CNoOptions::IDD},                    // Text
    {32838, 32838, CLassoOptionsDlg::IDD},              // Lasso
    {32819, 32819, CSmudgeOptionsDlg::IDD},             // Smudge
    {32888, 32888, CNoOptions::IDD},                    // Crop
    {32972, 32972, kDeformBar},                         // Deform
    {32897, 32897, CSelShapeOptionsDlg::IDD},           // adjustable selection shapes
    {269, 269, CShapeOptionsDlg::IDD},                  // Shape
    {32908, 32908, CLineOptionsDlg::IDD},               // Line
    {32915, 32915, CNoOptions::IDD},                    // Slice
    {32926, 32926, CNoOptions::IDD},                    // image map: select
    {32927, 32927, CNoOptions::IDD},                    // image map: rectangle
    {32964, 32964, CNoOptions::IDD},                    // image map: circle
    {32928, 32928, CNoOptions::IDD},                    // image map: polygon
};

constexpr UINT kFloodFillBar = CFloodFillOptionsDlg::IDD;
constexpr UINT kGradientFillBar = CGradientFillOptionsDlg::IDD;

const ControllerRegistration kRegistration("CToolCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CToolCt>(frame, frame ? frame->GetFlyout(ID_TOOL_FILL) : nullptr);
});

}  // namespace

CToolCt::CToolCt(TUIBroadcast* pFrame, TUIBroadcast* pFillFlyout)
{
    RegisterWith(pFrame);
    RegisterWith(pFillFlyout);

    MapCommand(ID_TOOL_FILL, [this] { SelectToolFor(ID_TOOL_FILL); });
    MapUpdateCommandUI(ID_TOOL_FILL, [this](CCmdUI* ui) { UpdateToolButton(ID_TOOL_FILL, ui); });
    for (const ToolCommand& c : kToolCommands) {
        const UINT id = c.command;
        MapCommand(id, [this, id] { SelectToolFor(id); });
        // The fly-out buttons and Gradient Fill have no button state of their
        // own: the fill button shows it.
        if (id != ID_FLYOUT_FLOOD_FILL && id != ID_FLYOUT_GRADIENT_FILL && id != ID_TOOL_GRADIENTFILL)
            MapUpdateCommandUI(id, [this, id](CCmdUI* ui) { UpdateToolButton(id, ui); });
    }
}

bool CToolCt::ResolveCommand(UINT nID, int* pTool, UINT* pOptionBar)
{
    int tool = 0;
    UINT bar = 0;
    if (nID == ID_TOOL_FILL) {
        const bool flood = GetToolManager()->GetLastFillTool() == ID_TOOL_FLOODFILL;
        tool = flood ? ID_TOOL_FLOODFILL : ID_TOOL_GRADIENTFILL;
        bar = flood ? kFloodFillBar : kGradientFillBar;
    } else {
        for (const ToolCommand& c : kToolCommands)
            if (c.command == nID) {
                tool = c.tool;
                bar = c.optionBar;
            }
        if (tool == 0)
            return false;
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
    if (auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame()))
        frame->ShowToolOptions(bar);
}

void CToolCt::UpdateToolButton(UINT nID, CCmdUI* pCmdUI)
{
    ToolManager* tools = GetToolManager();
    const CBaseMt* current = tools->GetCurrentTool();
    const int currentId = current ? current->GetCommandId() : 0;
    bool checked = currentId == int(nID);
    if (nID == ID_TOOL_FILL)
        checked = currentId == ID_TOOL_FLOODFILL || currentId == ID_TOOL_GRADIENTFILL;
    pCmdUI->SetCheck(checked ? 1 : 0);

    int tool = 0;
    ResolveCommand(nID, &tool, nullptr);
    const bool available = tools->GetTool(tool) != nullptr;
    const CCrestollDoc* doc = GetActiveDocument();
    if (!available)
        pCmdUI->Enable(FALSE);
    else if (doc)
        pCmdUI->Enable(!doc->IsPlaying());
}
