/*
 * Sets the text tool's mode from its fly-out, lends the tool a query for the picked frames, and
 * carries a CTextDialogData through one run of CTextDlg. The query is static state of CTextMt and
 * captures the frame, so the destructor clears it.
 */
#include "commands/TextCt.h"

#include <QApplication>

#include <memory>
#include <vector>

#include "commands/LayerCt.h"
#include "commands/TextDlg.h"
#include "document/CrestollDoc.h"
#include "document/TextDialogHook.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/TextMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CTextCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CTextCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CTextCt>(frame, FrameFlyout(frame, ID_TOOL_TEXT));
});

}  // namespace

CTextCt::CTextCt(CMainFrame* pFrame, TUIButtonFlyout* pFlyout) : m_pFrame(pFrame), m_pFlyout(pFlyout)
{
    RegisterWith(pFlyout);
    for (UINT id : {UINT(ID_TEXT_TOOL), UINT(ID_TEXT_SELECTION_TOOL)}) {
        const bool selection = id == ID_TEXT_SELECTION_TOOL;
        MapCommand(id, [this, selection] {
            auto* tool = dynamic_cast<CTextMt*>(GetToolManager()->GetTool(ID_TOOL_TEXT));
            if (!tool || dynamic_cast<TUIButtonFlyout*>(GetSender()) == nullptr)
                return;
            // The mode is set before the command goes out, so its handler already finds the tool
            // in the chosen mode.
            tool->SetSelectionMode(selection);
            if (TUIMDIFrameWnd* frame = GetMainFrame())
                frame->SendCommand(UINT(ID_TOOL_TEXT));
        });
    }
    if (m_pFrame) {
        CMainFrame* frame = m_pFrame;
        CTextMt::SetSelectedFramesQuery(
            [frame](CCrestollDoc* doc) { return CLayerCt::PickedFrames(frame, doc); });
    }
}

CTextCt::~CTextCt()
{
    if (m_pFrame)
        CTextMt::SetSelectedFramesQuery({});
}

bool CTextCt::RunAddTextDialog(CTextDialogData& data)
{
    CTextDlg dialog(QApplication::activeWindow());
    dialog.SetText(data.text);
    dialog.m_crColour = data.colour;
    // Without an edited layer the dialog keeps the shared settings, that is, the last choices
    // made.
    if (data.editing)
        dialog.SetLogFont(&data.font);
    if (dialog.DoModal() != IDOK)
        return false;
    data.text = dialog.GetText();
    // The font is built from the settings as the dialog left them. After Cancel this is not
    // reached and the data stays as it was.
    dialog.CreateTextFont()->GetLogFont(&data.font);
    data.colour = dialog.m_crColour;
    return true;
}
