/*
 * Turns the image-map button, its fly-out and the hot-spot menu into tool switches and document
 * edits. The constructor registers with the frame and the fly-out and maps each command id to a
 * handler. Tool choices are sent on to the main frame as tool commands, while hot-spot commands
 * look up the picked hot spot through the current tool whenever they run. No hot-spot pointer is
 * kept between commands, so they do nothing once another kind of tool is current.
 */
#include "commands/ImageMapCt.h"

#include <memory>

#include "commands/ImageMapDlg.h"
#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UrlHistory.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/ImageMapMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CImageMapCt, CBaseCt)

namespace {

const ControllerRegistration kController("CImageMapCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CImageMapCt>(FrameBroadcast(frame), FrameFlyout(frame, ID_IMAGE_MAP_TOOLS));
});

bool IsImageMapToolId(int id)
{
    return id == ID_TOOL_IMAGE_MAP_SELECT || id == ID_TOOL_IMAGE_MAP_RECT ||
           id == ID_TOOL_IMAGE_MAP_POLYGON || id == ID_TOOL_IMAGE_MAP_CIRCLE;
}

// The picked hot spot with its list position, or null.
CImageMap* CurrentHotspot(int* index = nullptr, int* count = nullptr)
{
    CBaseImageMapMt* tool = CImageMapCt::GetImageMapTool();
    CImageMap* hotspot = tool ? tool->GetCurrentHotspot() : nullptr;
    CCrestollDoc* doc = CBaseCt::GetActiveDocument();
    if (!hotspot || !doc)
        return nullptr;
    // The outputs are written only on success, so callers start index at -1, test the returned
    // pointer first and then refuse a negative index.
    if (index)
        *index = doc->GetImageMapIndex(hotspot);
    if (count)
        *count = doc->GetImageMapCount();
    return hotspot;
}

}  // namespace

CImageMapCt::CImageMapCt(TUIBroadcast* pFrame, TUIButtonFlyout* pFlyout)
    : m_pFrame(pFrame), m_pFlyout(pFlyout), m_nLastTool(ID_TOOL_IMAGE_MAP_SELECT)
{
    RegisterWith(pFrame);
    RegisterWith(pFlyout);

    // This object listens to the frame and the fly-out alike, so the sender decides. The frame's
    // button starts the tool in m_nLastTool, which is the select tool until a fly-out choice
    // replaces it.
    MapCommand(ID_IMAGE_MAP_TOOLS, [this] {
        // The button itself, not a choice in its fly-out.
        if (!m_pFrame || GetSender() != m_pFrame)
            return;
        if (TUIMDIFrameWnd* frame = GetMainFrame())
            frame->SendCommand(UINT(m_nLastTool));
    });
    MapUpdateCommandUI(ID_IMAGE_MAP_TOOLS, [](CCmdUI* ui) {
        const CBaseMt* current = GetToolManager()->GetCurrentTool();
        ui->SetCheck(current && IsImageMapToolId(current->GetCommandId()) ? 1 : 0);
        const CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && !doc->IsPlaying());
    });

    const std::pair<UINT, int> flyout[] = {{ID_FLYOUT_SELECT, ID_TOOL_IMAGE_MAP_SELECT},
                                           {ID_FLYOUT_RECT, ID_TOOL_IMAGE_MAP_RECT},
                                           {ID_FLYOUT_CIRCLE, ID_TOOL_IMAGE_MAP_CIRCLE},
                                           {ID_FLYOUT_POLYGON, ID_TOOL_IMAGE_MAP_POLYGON}};
    for (auto [id, tool] : flyout) {
        // A copy for each pass, so every handler keeps its own tool id after the table and the
        // loop are gone.
        const int chosen = tool;
        MapCommand(id, [this, chosen] {
            if (!dynamic_cast<TUIButtonFlyout*>(GetSender()))
                return;
            m_nLastTool = chosen;
            if (TUIMDIFrameWnd* frame = GetMainFrame())
                frame->SendCommand(UINT(chosen));
        });
    }

    MapCommand(ID_HOTSPOT_PROPERTIES, [this] { OnProperties(); });
    MapCommand(ID_HOTSPOT_DELETE, [] {
        if (CBaseImageMapMt* tool = GetImageMapTool(); tool && tool->GetCurrentHotspot())
            tool->DeleteCurrentHotspot();
    });

    // Ordering: where each command moves the hot spot, and whether it can.
    struct Order {
        UINT id;
        int (*target)(int index, int count);
    };
    // Index 0 is the back of the list and count - 1 the front. With four hot spots and index 3,
    // bring-to-front gives 3 and forward-one gives 4: the first is the present index and the
    // second is past the end, so both items are disabled.
    const Order orders[] = {
        {ID_HOTSPOT_BRING_TO_FRONT, [](int, int count) { return count - 1; }},
        {ID_HOTSPOT_SEND_TO_BACK, [](int, int) { return 0; }},
        {ID_HOTSPOT_FORWARD_ONE, [](int index, int) { return index + 1; }},
        {ID_HOTSPOT_BACK_ONE, [](int index, int) { return index - 1; }},
    };
    for (const Order& order : orders) {
        // The function pointer is captured by value because orders is local to the constructor.
        auto target = order.target;
        MapCommand(order.id, [this, target] {
            int index = -1, count = 0;
            if (CurrentHotspot(&index, &count) && index >= 0)
                MoveCurrentHotspot(target(index, count));
        });
        MapUpdateCommandUI(order.id, [target](CCmdUI* ui) {
            int index = -1, count = 0;
            const bool can = CurrentHotspot(&index, &count) && index >= 0 && target(index, count) != index &&
                             target(index, count) >= 0 && target(index, count) < count;
            ui->Enable(can ? TRUE : FALSE);
        });
    }
}

CBaseImageMapMt* CImageMapCt::GetImageMapTool()
{
    // The cast gives null for another kind of tool and for no tool at all, which is what switches
    // the hot-spot commands off.
    return dynamic_cast<CBaseImageMapMt*>(GetToolManager()->GetCurrentTool());
}

// Looks the hot spot up again instead of taking it from the caller, and leaves the order untouched
// when index is outside 0 to count - 1.
void CImageMapCt::MoveCurrentHotspot(int index)
{
    CCrestollDoc* doc = GetActiveDocument();
    CImageMap* hotspot = CurrentHotspot();
    if (!doc || !hotspot || index < 0 || index >= doc->GetImageMapCount())
        return;
    // The tool's outline of the picked hot spot is drawn in list order.
    GetToolManager()->HideFeedback(0);
    doc->MoveImageMap(hotspot, index);
    GetToolManager()->ShowFeedback(0);
}

void CImageMapCt::OnProperties()
{
    CImageMap* hotspot = CurrentHotspot();
    CCrestollDoc* doc = GetActiveDocument();
    if (!hotspot || !doc)
        return;
    CImageMapDlg dialog(GetMainFrame());
    // The history goes in before the link, because SetUrl can move the link to the front only of a
    // history it already has.
    dialog.SetUrlHistory(&GetUrlHistory());
    dialog.SetUrl(hotspot->m_strLink);
    dialog.m_strAltText = hotspot->m_strAltText;
    if (RunLinkDialog(dialog) != IDOK)
        return;
    // The dialog ran modally: the hot spot must still be the picked one.
    if (CurrentHotspot() != hotspot || GetActiveDocument() != doc)
        return;
    // The undo record is created while the hot spot still holds its old link and text; after the
    // assignments only the new ones would be left to record.
    doc->BeginUndoGroup();
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoImageMap), LoadResourceString(478).c_str());
    hotspot->m_strLink = dialog.GetURL();
    hotspot->m_strAltText = dialog.GetAltText();
    doc->SetModifiedFlag(TRUE);
    doc->EndUndoGroup();
}
