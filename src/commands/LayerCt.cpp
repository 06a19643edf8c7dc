/*
 * Carries out layer commands on the active document and keeps the layer list in step with it. The
 * constructor maps command ids, update handlers and list notifications to methods; a typical
 * method fetches the active document afresh, checks that it may act, records undo events around
 * the change and sends update hints. OnUpdate answers hints by refreshing the opacity box and the
 * rows, where the row number is the layer index and 0 is the bottom. In an animation, visibility
 * and opacity are kept in the frames' entries, so several methods also work on the frames picked
 * in the frame strip.
 */
#include "commands/LayerCt.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <algorithm>

#include "controls/BlendModeCb.h"
#include "commands/DocumentViewSite.h"
#include "commands/LayerOptionsDlg.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/LayerEffectCalls.h"
#include "document/Preferences.h"
#include "document/TextLayer.h"
#include "document/UndoEvent.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/MulDiv.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/WindowMessage.h"
#include "raster/Selection.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/EditEx.h"
#include "shell/LayerPropertiesDlg.h"
#include "shell/ListCtrlEx.h"
#include "shell/FrameIds.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CLayerCt, CBaseCt)

namespace {

const char* const kNoMemory = "Insufficient memory to perform operation.";
const char* const kBackgroundFixed = "Cannot open background layer\n";
const char* const kBelowBackground = "You cannot move a layer below the background layer\n";
// Longer side, in pixels, of the picture shown while the mouse is over a row; ThumbnailSize fits
// the other side to the canvas proportions.
constexpr int kThumbnailSide = 90;

// The last opacity the opacity box reported.
int g_nLastOpacity = -1;
// The Colour tab's model and colours while a mask is being edited.
int g_nSavedModel = 0;
COLORREF g_crSavedFore = 0;
COLORREF g_crSavedBack = 0xFFFFFF;

// The factory also accepts a null frame and then builds a controller without tabs, so the methods
// have to cope with null tab pointers. With a frame, the three panes are looked up here once and
// passed in.
const ControllerRegistration kRegistration("CLayerCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    if (!frame)
        return std::make_unique<CLayerCt>(nullptr, nullptr, nullptr, nullptr);
    return std::make_unique<CLayerCt>(FrameBroadcast(frame), FrameDialog(frame, CLayerPropertiesDlg::IDD),
                                      FrameDialog(frame, 307), FrameDialog(frame, CFrameIds::DLG_COLOUR));
});

// The opaque bottom layer that cannot move and has no properties.
bool IsBackground(const CCrestollDoc* doc, const CLayer* layer)
{
    // The layer is tested first, so a null layer gives false before the document is touched;
    // canSink relies on that when no document is open. Both other conditions count: an opaque
    // layer higher up is not the background, and neither is a transparent layer at index 0.
    return layer && !layer->IsTransparent() && doc->GetLayerCount() > 0 && doc->GetLayer(0) == layer;
}

bool IsPlaying(const CCrestollDoc* doc) { return doc && doc->IsPlaying(); }

// Keeps each frame's entries as they are before a change of memberships,
// so that undoing the step puts back offsets and opacities too.
void RecordFrames(CCrestollDoc* doc, const std::vector<CFrame*>& frames)
{
    // A frame gets its own event, which has to be recorded before the caller includes or excludes
    // layers. MakeUndoEvent may return nothing; that frame is then skipped and the caller's change
    // still goes ahead.
    for (CFrame* frame : frames)
        if (auto event = MakeUndoEvent<CUndoFrameChange>(doc, kUndoFrameChange)) {
            event->Record(frame);
            doc->AddUndoRecord(std::move(event), "Frame Change");
        }
}

// Finds the frames that show at least one of the given layers. Callers ask before they exclude the
// layers, since a search afterwards would no longer find these frames.
std::vector<CFrame*> FramesIncluding(CCrestollDoc* doc, const std::vector<int>& layerIds)
{
    std::vector<CFrame*> frames;
    for (int f = 0; f < doc->GetFrameCount(); ++f) {
        CFrame* frame = doc->GetFrame(f);
        for (int id : layerIds)
            if (frame->IncludesLayer(id)) {
                frames.push_back(frame);
                // Stops at the first match so that a frame is listed once. A frame showing both
                // layers 4 and 7 would otherwise be recorded and changed twice.
                break;
            }
    }
    return frames;
}

// Shows the layer in the frame at offset 0, 0 and full opacity, also when
// the frame kept an entry for it from before.
void IncludeFresh(CFrame* frame, int layerId)
{
    CFrameEntry* entry = frame->GetEntry(frame->IncludeLayer(layerId, 0, 0, 100));
    entry->x = 0;
    entry->y = 0;
    entry->opacity = 100;
}

// Grows a layer to cover the canvas (kept where it reaches beyond it).
bool GrowToCanvas(CCrestollDoc* doc, CLayer* layer)
{
    const CRect canvas = doc->GetCanvasRect();
    const CRect rect = layer->GetRect(false);
    CRect all;
    // The union never cuts the layer. With a canvas of 0,0 to 100,80 and a layer at 20,30 to 60,70
    // it is the canvas, so the bitmap becomes 100 by 80 with the old pixels at offset 20,30. A
    // layer from -10,0 to 100,80 already equals the union and is left alone.
    all.UnionRect(rect, canvas);
    if (all == rect)
        return true;
    if (!layer->Resize(all.Size(), false, rect.left - all.left, rect.top - all.top, 0, 0,
                       GetPreferences()->GetBackColour()))
        return false;
    // The enlarged bitmap now starts at the union's corner. Without moving the layer there, its
    // old pixels would appear shifted by the offset given to Resize.
    layer->SetPosition(all.TopLeft());
    return true;
}

// Reads the check state a command's update handler gives.
class CheckProbe : public CCmdUI {
public:
    // Only the check state is kept. Enabling and text are swallowed, so asking a handler through
    // this object changes no menu item or button.
    void Enable(BOOL) override { m_bEnableChanged = TRUE; }
    void SetCheck(int nCheck) override { m_nCheck = nCheck; }
    void SetRadio(BOOL bOn) override { m_nCheck = bOn ? 1 : 0; }
    void SetText(LPCTSTR) override {}
    int m_nCheck = 0;
};

// Runs a change of the layer's pixels or mask as one recorded difference.
template <typename Change>
void ChangeLayerPixels(CCrestollDoc* doc, CLayer* layer, const char* name, Change change)
{
    // The event holds the state before and after, so the change has to run between the two calls.
    // Without an event the change still runs, just unrecorded. The change must leave the layer
    // object itself alive, because the same pointer is read again afterwards.
    auto event = MakeUndoEvent<CUndoDiff>(doc, kUndoDiff);
    if (event)
        event->RecordBefore(layer);
    change();
    if (event) {
        event->RecordAfter(layer);
        doc->AddUndoRecord(std::move(event), name);
    }
}

}  // namespace

CLayerCt::CLayerCt(TUIBroadcast* pFrame, TUIDialog* pLayersTab, TUIDialog* pFramesTab, TUIDialog* pColourTab)
    : m_pLayersTab(pLayersTab), m_pFramesTab(pFramesTab), m_pColourTab(pColourTab)
{
    RegisterWith(pFrame);
    RegisterWith(pLayersTab);
    RegisterWith(pFramesTab);
    // Without a list the commands below are still mapped. The two counts of three match the three
    // bits that RebuildRows puts into a row's icons and state.
    if (CListCtrlEx* list = GetList()) {
        list->SetIconColumns(3);
        list->SetStateIcons(3);
    }

    // Binds a handler without arguments to this controller. The mask commands that need a kind are
    // mapped with their own lambdas below. The lambdas capture this, so they are valid only as
    // long as the controller lives.
    auto command = [this](UINT id, void (CLayerCt::*handler)()) { MapCommand(id, [this, handler] { (this->*handler)(); }); };
    command(ID_LAYER_NEW, &CLayerCt::OnNewLayer);
    command(ID_LAYER_DUPLICATE, &CLayerCt::OnDuplicateLayer);
    command(ID_LAYER_DELETE, &CLayerCt::OnDeleteLayer);
    command(ID_LAYER_PROPERTIES, &CLayerCt::OnLayerProperties);
    MapCommand(ID_MASK_REVEAL_ALL, [this] { OnAddMask(CLayer::kMaskRevealAll); });
    MapCommand(ID_MASK_HIDE_ALL, [this] { OnAddMask(CLayer::kMaskHideAll); });
    MapCommand(ID_MASK_REVEAL_SELECTION, [this] { OnAddMask(CLayer::kMaskRevealSelection); });
    MapCommand(ID_MASK_HIDE_SELECTION, [this] { OnAddMask(CLayer::kMaskHideSelection); });
    command(ID_MASK_DELETE, &CLayerCt::OnDeleteMask);
    command(ID_MASK_MERGE, &CLayerCt::OnMergeMask);
    command(ID_MASK_EDIT, &CLayerCt::OnEditMask);
    command(ID_MASK_VIEW, &CLayerCt::OnViewMask);
    command(ID_MASK_DISABLE, &CLayerCt::OnDisableMask);
    command(ID_LAYER_MERGE_DOWN, &CLayerCt::OnMergeDown);
    command(ID_LAYER_MERGE_VISIBLE, &CLayerCt::OnMergeVisible);
    command(ID_LAYER_MERGE_ALL, &CLayerCt::OnMergeAll);
    command(ID_LAYER_TO_TOP, &CLayerCt::OnBringToTop);
    command(ID_LAYER_TO_BOTTOM, &CLayerCt::OnSendToBottom);
    command(ID_LAYER_UP, &CLayerCt::OnMoveUp);
    command(ID_LAYER_DOWN, &CLayerCt::OnMoveDown);

    // --- update handlers
    auto current = [] {
        // Looked up on each call, because the active document and its current layer change between
        // updates. A null result stands for no document as well as for no current layer.
        CCrestollDoc* doc = GetActiveDocument();
        return doc ? doc->GetCurrentLayer() : nullptr;
    };
    MapUpdateCommandUI(ID_LAYER_NEW, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && !doc->IsPlaying());
    });
    MapUpdateCommandUI(ID_LAYER_DUPLICATE, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdateCommandUI(ID_LAYER_DELETE, [this](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        CListCtrlEx* list = GetList();
        // The last remaining layer cannot be deleted, so two are needed. A selected row is asked
        // for only when there is a list; a controller without tabs goes by the document alone.
        ui->Enable(doc && doc->GetLayerCount() >= 2 && !doc->IsPlaying() &&
                   (!list || list->GetFirstSelectedIndex() >= 0));
    });
    MapUpdateCommandUI(ID_LAYER_PROPERTIES, [current](CCmdUI* ui) {
        CLayer* layer = current();
        ui->Enable(layer && layer->IsTransparent() && !IsPlaying(GetActiveDocument()));
    });
    // The background is opaque and so cannot be given a mask, and a layer that has one already is
    // not offered another.
    auto noMask = [current](CCmdUI* ui) {
        CLayer* layer = current();
        ui->Enable(layer && layer->IsTransparent() && !layer->HasMask());
    };
    MapUpdateCommandUI(ID_MASK_REVEAL_ALL, noMask);
    MapUpdateCommandUI(ID_MASK_HIDE_ALL, noMask);
    auto noMaskSelection = [current](CCmdUI* ui) {
        CLayer* layer = current();
        CCrestollDoc* doc = GetActiveDocument();
        const CSelection* selection = doc ? doc->GetSelection() : nullptr;
        ui->Enable(layer && selection && !selection->IsEmpty() && layer->IsTransparent() && !layer->HasMask());
    };
    MapUpdateCommandUI(ID_MASK_REVEAL_SELECTION, noMaskSelection);
    MapUpdateCommandUI(ID_MASK_HIDE_SELECTION, noMaskSelection);
    auto hasMask = [current](CCmdUI* ui) {
        CLayer* layer = current();
        ui->Enable(layer && layer->HasMask());
    };
    MapUpdateCommandUI(ID_MASK_DELETE, hasMask);
    MapUpdateCommandUI(ID_MASK_MERGE, hasMask);
    MapUpdateCommandUI(ID_MASK_EDIT, [current](CCmdUI* ui) {
        CLayer* layer = current();
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(layer && layer->HasMask());
        // The document needs no test of its own: a non-null layer came from the same active
        // document, and the conditions before it stop the evaluation when there is no layer.
        ui->SetCheck(layer && layer->HasMask() && doc->IsEditingMask() ? 1 : 0);
    });
    MapUpdateCommandUI(ID_MASK_VIEW, [current](CCmdUI* ui) {
        CLayer* layer = current();
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(layer && layer->HasMask());
        ui->SetCheck(layer && layer->HasMask() && doc->IsViewingMask() ? 1 : 0);
    });
    MapUpdateCommandUI(ID_MASK_DISABLE, [current](CCmdUI* ui) {
        CLayer* layer = current();
        ui->Enable(layer && layer->HasMask());
        ui->SetCheck(layer && layer->HasMask() && !layer->IsMaskEnabled() ? 1 : 0);
    });
    MapUpdateCommandUI(ID_LAYER_MERGE_DOWN, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        // Without a document the index is -1, which fails the first test before the document is
        // used. The current layer and the one below must both be visible, and the lower one must
        // not be a text layer: with a text layer at index 1, the command is off for index 2.
        const int index = doc ? doc->GetCurrentLayerIndex() : -1;
        bool on = index >= 1 && doc->GetLayer(index)->IsVisible();
        if (on) {
            const CLayer* below = doc->GetLayer(index - 1);
            on = below->IsVisible() && !below->IsTextLayer();
        }
        ui->Enable(on);
    });
    MapUpdateCommandUI(ID_LAYER_MERGE_VISIBLE, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        int visible = 0;
        // The loop condition includes the document, so with none open the count stays 0 and the
        // command is off.
        for (int i = 0; doc && i < doc->GetLayerCount(); ++i)
            visible += doc->GetLayer(i)->IsVisible() ? 1 : 0;
        ui->Enable(visible > 1);
    });
    MapUpdateCommandUI(ID_LAYER_MERGE_ALL, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && doc->GetLayerCount() > 0);
    });
    auto canRise = [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        const int index = doc ? doc->GetCurrentLayerIndex() : -1;
        // Indexes grow upwards, so the top layer cannot rise. With three layers, index 2 is
        // refused, and index 0 is allowed only when it is not the background.
        ui->Enable(index >= 0 && doc->GetLayerCount() >= 2 && index < doc->GetLayerCount() - 1 &&
                   !IsBackground(doc, doc->GetLayer(index)));
    };
    auto canSink = [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        const int index = doc ? doc->GetCurrentLayerIndex() : -1;
        // Just above the background there is nowhere lower to go.
        const int lowest = IsBackground(doc, doc ? doc->GetLayer(0) : nullptr) ? 1 : 0;
        // With three layers over a background the lowest free place is 1, so index 2 may sink and
        // index 1 may not. Without a background, index 1 may still go down to 0.
        ui->Enable(index > lowest && doc->GetLayerCount() >= 2 && !IsBackground(doc, doc->GetLayer(index)));
    };
    MapUpdateCommandUI(ID_LAYER_TO_TOP, canRise);
    MapUpdateCommandUI(ID_LAYER_UP, canRise);
    MapUpdateCommandUI(ID_LAYER_TO_BOTTOM, canSink);
    MapUpdateCommandUI(ID_LAYER_DOWN, canSink);

    // --- the Layers tab
    for (UINT code : {LCXN_SELECT, LCXN_MOVE, LCXN_TOGGLEICON, LCXN_HOVER, LCXN_DELETE, LCXN_NEW, LCXN_SELECTALL,
                      LCXN_PROPERTIES, LCXN_DBLCLK, LCXN_CONTEXTMENU, LCXN_PROMOTE, LCXN_RENDERTEXT})
        MapNotify(IDC_LAYER_LIST, int(code), [this](NMHDR* pNMHDR, LRESULT* pResult) { OnListNotify(pNMHDR, pResult); });
    // The value is passed on as reported; SetOpacity drops repeats and limits the range.
    MapNotify(IDC_OPACITY, CEditEx::kNotifyCode, [this](NMHDR* pNMHDR, LRESULT*) {
        SetOpacity(reinterpret_cast<NMEDITEX*>(pNMHDR)->nNewValue);
    });
    MapUpdateCommandUI(IDC_OPACITY, [this, current](CCmdUI* ui) {
        CListCtrlEx* list = GetList();
        CLayer* layer = current();
        ui->Enable(list && list->GetFirstSelectedIndex() >= 0 && layer && layer->IsTransparent());
    });
    MapControlNotify(IDC_BLEND, CBN_SELCHANGE, [this] {
        if (CLayerPropertiesDlg* pane = GetPane())
            if (pane->GetBlendCombo())
                SetBlendMode(CBlendModeCb::GetBlendMode(pane->GetBlendCombo()));
    });
    MapUpdateCommandUI(IDC_BLEND, [current](CCmdUI* ui) {
        auto* combo = qobject_cast<QComboBox*>(ui->m_pOther);
        // An open popup is left alone. Writing the layer's mode into the combo box now would
        // overwrite the choice being made in it.
        if (combo && combo->view()->isVisible())
            return;
        CLayer* layer = current();
        // The combo box follows the current layer from here, so changing layers needs no separate
        // call for it. The comparison avoids setting a mode that is already shown.
        if (combo && layer && CBlendModeCb::GetBlendMode(combo) != layer->GetBlendMode())
            CBlendModeCb::SetBlendMode(combo, layer->GetBlendMode());
        ui->Enable(layer && layer->IsTransparent());
    });
}

CLayerCt::~CLayerCt() = default;

// Returns a reference to one shared function, built on the first call, so that assigning to it
// replaces how the options dialog is run. OnNewLayer and OnLayerProperties both go through it and
// only look for IDOK in the result.
CLayerCt::OptionsRunner& CLayerCt::LayerOptionsRunner()
{
    static OptionsRunner runner = [](CLayerOptionsDlg& dlg) { return dlg.DoModal(); };
    return runner;
}

int CLayerCt::GetLastOpacity() { return g_nLastOpacity; }
// After this no report has been seen, so the next value from 0 upwards counts as new in
// SetOpacity, even if it equals the last one.
void CLayerCt::ResetLastOpacity() { g_nLastOpacity = -1; }

CLayerPropertiesDlg* CLayerCt::GetPane() const { return dynamic_cast<CLayerPropertiesDlg*>(m_pLayersTab); }

// A layer pane hands out its list directly; another kind of dialog is searched by control id. The
// result is null without a tab or when the control is not a CListCtrlEx, and callers have to test
// it.
CListCtrlEx* CLayerCt::GetList() const
{
    if (CLayerPropertiesDlg* pane = GetPane())
        return pane->GetList();
    return m_pLayersTab ? dynamic_cast<CListCtrlEx*>(m_pLayersTab->GetDlgItem(IDC_LAYER_LIST)) : nullptr;
}

// Asks the first layer controller of the main window for its picked frames. If there is none, the
// frame on screen stands in, and the result is empty when the document has no current frame.
std::vector<CFrame*> CLayerCt::PickedFrames(CMainFrame* frame, CCrestollDoc* doc)
{
    for (const auto& controller : FrameControllers(frame))
            if (auto* layers = dynamic_cast<CLayerCt*>(controller.get()))
                return layers->GetSelectedFrames(doc);
    std::vector<CFrame*> frames;
    if (CFrame* current = doc->GetCurrentFrame())
        frames.push_back(current);
    return frames;
}

std::vector<CFrame*> CLayerCt::GetSelectedFrames(CCrestollDoc* doc) const
{
    std::vector<CFrame*> frames;
    if (!doc)
        return frames;
    auto* list = m_pFramesTab ? dynamic_cast<CListCtrlEx*>(m_pFramesTab->GetDlgItem(IDC_FRAME_LIST)) : nullptr;
    if (!list) {
        if (CFrame* frame = doc->GetCurrentFrame())
            frames.push_back(frame);
        return frames;
    }
    // Strip row and frame index are the same number. Both counts limit the loop because the strip
    // may not have caught up with the document: with 5 rows and 3 frames, only rows 0 to 2 are
    // looked at.
    for (int i = 0; i < list->GetItemCount() && i < doc->GetFrameCount(); ++i)
        if (list->IsSelected(i))
            frames.push_back(doc->GetFrame(i));
    // Nothing picked in the strip: the frame on screen, as the frame
    // commands take it.
    if (frames.empty())
        if (CFrame* frame = doc->GetCurrentFrame())
            frames.push_back(frame);
    return frames;
}

// ---- layer list

void CLayerCt::OnNewLayer()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->IsPlaying())
        return;
    CString name;
    doc->GetNextLayerName(name);
    CLayerOptionsDlg dlg(name, 100, 0);
    if (LayerOptionsRunner()(dlg) != IDOK)
        return;
    auto layer = std::make_unique<CLayer>();
    // The bitmap is made before the undo group is opened and before the document is touched, so a
    // failure here leaves nothing to take back.
    if (!layer->CreateBitmap(doc->GetWidth(), doc->GetHeight(), true)) {
        AfxMessageBox(kNoMemory);
        return;
    }
    layer->SetName(dlg.m_strName);
    layer->SetBlendMode(dlg.m_nBlendMode);
    layer->SetOpacity(std::clamp(dlg.m_nOpacity, 0, 100));
    CUndoGroupScope group(doc);
    const int current = doc->GetCurrentLayerIndex();
    // The new layer goes directly above the current one: with the current layer at index 2 it gets
    // 3, and without a current layer it gets 0. The document owns it from here on, and the
    // returned pointer is used for the rest.
    CLayer* added = doc->InsertLayer(current >= 0 ? current + 1 : 0, std::move(layer));
    if (doc->IsAnimation()) {
        CUndoGroupScope frames(doc);
        // Only the picked frames show the new layer; in the others it stays hidden until it is
        // included there.
        for (CFrame* frame : GetSelectedFrames(doc))
            frame->IncludeLayer(added->GetId(), 0, 0, 100);
        CDocumentLayer hint(added->GetId());
        doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    }
    if (auto event = MakeUndoEvent<CUndoAddLayer>(doc, kUndoAddLayer)) {
        event->Record(added);
        doc->AddUndoRecord(std::move(event), "New Layer");
    }
    doc->UpdateAllViewsAndItems(kHintLayerList);
}

void CLayerCt::OnDuplicateLayer()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* current = doc ? doc->GetCurrentLayer() : nullptr;
    if (!current)
        return;
    std::unique_ptr<CLayer> clone = CloneLayer(*current);
    // A copy of the background would otherwise be opaque too. As a transparent layer it can be
    // moved, masked and given properties like others.
    clone->SetFlag(CLayer::kFlagTransparent, true);
    CString name;
    name.Format("Copy of %s", current->GetName().GetString());
    clone->SetName(name);
    CUndoGroupScope group(doc);
    CLayer* added = doc->InsertLayer(doc->GetCurrentLayerIndex() + 1, std::move(clone));
    if (auto event = MakeUndoEvent<CUndoAddLayer>(doc, kUndoAddLayer)) {
        event->Record(added);
        doc->AddUndoRecord(std::move(event), "Duplicate Layer");
    }
    doc->UpdateAllViewsAndItems(kHintLayerList);
    doc->UpdateAllViewsAndItems(kHintLayerOrder);
    CDocumentLayer hint(added->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
}

void CLayerCt::OnDeleteLayer()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->GetLayerCount() < 2 || !doc->GetCurrentLayer())
        return;
    // Index and id are taken now, because the current layer is a different one once this one has
    // left the list.
    const int index = doc->GetCurrentLayerIndex();
    const int id = doc->GetCurrentLayer()->GetId();
    CUndoGroupScope group(doc);
    auto event = MakeUndoEvent<CUndoRemLayer>(doc, kUndoRemLayer);
    const std::vector<CFrame*> frames = FramesIncluding(doc, {id});
    if (event)
        RecordFrames(doc, frames);
    // The frames let go of the layer before it leaves the list; without an
    // undo event it is deleted last, once nothing refers to it.
    CDocumentFrame frameHint;
    for (CFrame* frame : frames) {
        if (event)
            event->RecordFrame(frame, id);
        frame->ExcludeLayer(id);
        frameHint.Add(frame->GetId());
    }
    // Ownership comes back to this method. With an undo event the layer moves into it, so that
    // undo can put it back at the same index; otherwise it is freed at the end of the method.
    std::unique_ptr<CLayer> removed = doc->RemoveLayerAt(index);
    if (event) {
        event->Record(std::move(removed), index);
        doc->AddUndoRecord(std::move(event), "Delete Layer");
    }
    doc->UpdateAllViewsAndItems(kHintOperationDone, &frameHint);
    doc->UpdateAllViewsAndItems(kHintLayerList);
}

void CLayerCt::OnLayerProperties()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->IsTransparent() || doc->IsPlaying())
        return;
    CLayerOptionsDlg dlg(layer->GetName(), layer->GetOpacity(), layer->GetBlendMode());
    if (LayerOptionsRunner()(dlg) != IDOK)
        return;
    CUndoGroupScope group(doc);
    // The event has to take the name, opacity and blend mode before they are overwritten.
    // Cancelling the dialog returns earlier, so no empty step is recorded.
    if (auto event = MakeUndoEvent<CUndoEditLayerProperties>(doc, kUndoEditLayerProperties)) {
        event->Record(layer);
        doc->AddUndoRecord(std::move(event), "Layer Properties");
    }
    layer->SetName(dlg.m_strName);
    // The dialog's number is limited here: 130 becomes 100 and -5 becomes 0.
    layer->SetOpacity(std::clamp(dlg.m_nOpacity, 0, 100));
    layer->SetBlendMode(dlg.m_nBlendMode);
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->UpdateAllViewsAndItems(kHintLayerOrder);
    CDocumentLayer hint(layer->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
}

// ---- masks

void CLayerCt::OnAddMask(int kind)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    CUndoGroupScope group(doc);
    ChangeLayerPixels(doc, layer, "Add Layer Mask", [&] {
        // The selection is passed for all four kinds, and an existing mask is never replaced.
        if (!layer->HasMask())
            layer->CreateMask(kind, doc->GetSelection());
    });
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CLayerCt::OnDeleteMask()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->HasMask())
        return;
    // Mask editing ends first, while the mask still exists, so that the Colour tab gets back the
    // colours it had before the edit.
    LeaveMaskEditing(doc);
    CUndoGroupScope group(doc);
    ChangeLayerPixels(doc, layer, "Remove Layer Mask", [&] { layer->DeleteMask(); });
    doc->SetEditingMask(false);
    doc->SetViewingMask(false);
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CLayerCt::OnMergeMask()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->HasMask())
        return;
    LeaveMaskEditing(doc);
    CUndoGroupScope group(doc);
    ChangeLayerPixels(doc, layer, "Merge Mask", [&] { layer->MergeMask(); });
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CLayerCt::OnDisableMask()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->HasMask())
        return;
    layer->SetMaskEnabled(!layer->IsMaskEnabled());
    CUndoGroupScope group(doc);
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CLayerCt::OnViewMask()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->HasMask())
        return;
    // Only a display flag of the document flips. The layer's pixels stay as they are, so the view
    // is repainted directly instead of sending hints to everything.
    doc->SetViewingMask(!doc->IsViewingMask());
    if (CDocumentViewSite* view = GetDocumentViewSite(GetActiveView()))
        view->RepaintView();
}

void CLayerCt::OnEditMask()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    // One command both enters and leaves. Entering needs a mask; leaving does not, so the colours
    // can still be restored when the current layer has none.
    const bool entering = !doc->IsEditingMask();
    if (entering && !layer->HasMask())
        return;
    doc->SetEditingMask(entering);
    CPreferences* prefs = GetPreferences();
    if (entering) {
        // Model 0 is the fallback when there is no Colour tab or no model reports a check.
        g_nSavedModel = 0;
        if (m_pColourTab)
            for (int model = 0; model < 4; ++model) {
                CheckProbe probe;
                // The tab is asked through its own update handlers which colour model is checked.
                // The four command ids have to follow each other from ID_COLOUR_RGB: model 2 is
                // that id plus 2, and leaving uses the same sum to choose the model again.
                probe.m_nID = ID_COLOUR_RGB + UINT(model);
                m_pColourTab->OnCmdMsg(probe.m_nID, CN_UPDATE_COMMAND_UI, &probe, nullptr);
                if (probe.m_nCheck) {
                    g_nSavedModel = model;
                    break;
                }
            }
        // The colours are saved before the switch to grayscale below, which could change them.
        g_crSavedFore = prefs->GetForeColour();
        g_crSavedBack = prefs->GetBackColour();
        // Switching documents while the mask is edited restores the same set.
        if (auto* tab = dynamic_cast<CColourPropertiesDlg*>(m_pColourTab))
            tab->SaveColourSet();
        if (m_pColourTab)
            m_pColourTab->OnCmdMsg(ID_COLOUR_GRAYSCALE, CN_COMMAND, nullptr, nullptr);
    } else if (m_pColourTab) {
        // The model is restored before the colours, so that they arrive in the model they were
        // picked in. The last argument names the target: 0 for the foreground and 1 for the
        // background.
        m_pColourTab->OnCmdMsg(ID_COLOUR_RGB + UINT(g_nSavedModel), CN_COMMAND, nullptr, nullptr);
        SendMessageTo(m_pColourTab, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, WPARAM(g_crSavedFore), 0);
        SendMessageTo(m_pColourTab, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, WPARAM(g_crSavedBack), 1);
    }
    if (m_pColourTab) {
        m_pColourTab->UpdateData(FALSE);
        m_pColourTab->update();
    }
    doc->UpdateAllViewsAndItems(kHintAll);
}

// Works by toggling, so it must do nothing when no mask is being edited. OnEditMask acts on the
// active document, therefore the argument has to be that document.
void CLayerCt::LeaveMaskEditing(CCrestollDoc* doc)
{
    if (doc && doc->IsEditingMask())
        OnEditMask();
}

// ---- merges

void CLayerCt::OnMergeDown()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->GetLayerCount() < 2)
        return;
    const int index = doc->GetCurrentLayerIndex();
    if (index < 1)
        return;
    // Ends mask editing before the layers change, so the saved colours return and the document
    // does not stay in mask mode for a layer that is about to go.
    LeaveMaskEditing(doc);
    CLayer* upper = doc->GetLayer(index);
    CLayer* lower = doc->GetLayer(index - 1);
    CUndoGroupScope group(doc);
    std::vector<CFrame*> frames;
    if (doc->IsAnimation()) {
        // A frame that shows either layer has to show the merged one. The list is made, and the
        // frames recorded, while both layers are still included.
        frames = FramesIncluding(doc, {upper->GetId(), lower->GetId()});
        RecordFrames(doc, frames);
    }
    auto edit = MakeUndoEvent<CUndoEditLayer>(doc, kUndoEditLayer);
    // Recorded before GrowToCanvas, so that undo also restores the lower layer's old size and
    // position.
    if (edit)
        edit->Record(lower);
    // The lower layer covers the canvas first, so that nothing visible of
    // the upper one falls outside it.
    if (!GrowToCanvas(doc, lower)) {
        AfxMessageBox(kNoMemory);
        return;
    }
    for (CFrame* frame : frames) {
        frame->ExcludeLayer(upper->GetId());
        frame->ExcludeLayer(lower->GetId());
    }
    lower->Composite(upper, true);
    if (edit)
        doc->AddUndoRecord(std::move(edit), "Merge Down");
    auto remove = MakeUndoEvent<CUndoRemLayer>(doc, kUndoRemLayer);
    // With the upper layer at 2 and the lower at 1, taking out 2 leaves the lower index unchanged.
    // The removed layer moves into the undo event if there is one; otherwise the reset below frees
    // it, after the frames have let go of it.
    std::unique_ptr<CLayer> removed = doc->RemoveLayerAt(index);
    if (remove) {
        remove->Record(std::move(removed), index);
        doc->AddUndoRecord(std::move(remove), "Delete Layer");
    }
    removed.reset();
    doc->SelectLayer(doc->GetLayerIndex(lower));
    for (CFrame* frame : frames)
        IncludeFresh(frame, lower->GetId());
    doc->UpdateAllViewsAndItems(kHintLayerList);
    // Effects are rendered last, from the combined pixels.
    if (lower->GetEffectCount() > 0)
        lower->RenderEffects();
    CDocumentLayer hint(lower->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
}

void CLayerCt::OnMergeVisible() { MergeInto(GetActiveDocument(), true); }
void CLayerCt::OnMergeAll() { MergeInto(GetActiveDocument(), false); }

void CLayerCt::MergeInto(CCrestollDoc* doc, bool visibleOnly)
{
    if (!doc || doc->GetLayerCount() == 0)
        return;
    LeaveMaskEditing(doc);
    std::vector<CLayer*> layers;
    std::vector<int> ids;
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        if (!visibleOnly || doc->GetLayer(i)->IsVisible()) {
            // The pointers are collected from bottom to top, the order in which they are
            // composited. They stay usable until the layers are released near the end.
            layers.push_back(doc->GetLayer(i));
            ids.push_back(doc->GetLayer(i)->GetId());
        }
    if (visibleOnly && layers.size() < 2)
        return;
    CLayer* lowest = layers.front();
    auto merged = std::make_unique<CLayer>();
    // Merging everything gives an opaque layer. Once it is alone at index 0, IsBackground accepts
    // it as the background. Merging the visible layers keeps the kind of the lowest one.
    const bool transparent = visibleOnly && lowest->IsTransparent();
    // The merged picture is finished before a layer is removed, so running out of memory here
    // leaves the layers and frames unchanged.
    if (!merged->CreateBitmap(doc->GetWidth(), doc->GetHeight(), transparent)) {
        AfxMessageBox(kNoMemory);
        return;
    }
    merged->SetName(visibleOnly ? lowest->GetName() : CString("Background"));
    for (CLayer* layer : layers)
        merged->Composite(layer, true);
    // Only the lowest layer's effects are carried over, as clones, because the originals stay with
    // the layer that is removed.
    if (visibleOnly)
        for (int e = 0; e < lowest->GetEffectCount(); ++e)
            merged->AddEffect(LayerEffects::Clone(*lowest->GetEffect(e)));

    const char* name = visibleOnly ? "Merge Visible Layers" : "Merge All Layers";
    CUndoGroupScope group(doc);
    std::vector<CFrame*> frames;
    if (doc->IsAnimation()) {
        frames = FramesIncluding(doc, ids);
        RecordFrames(doc, frames);
        for (CFrame* frame : frames)
            for (int id : ids)
                frame->ExcludeLayer(id);
    }
    auto remove = MakeUndoEvent<CUndoRemLayer>(doc, kUndoRemLayer);
    std::vector<std::unique_ptr<CLayer>> removed;
    // Removal goes from the top down so that the recorded indexes fit their moment. With layers 0,
    // 2 and 3 chosen, they leave at 3, 2 and 0; from the bottom up, the second would already have
    // slid from 2 to 1.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const int index = doc->GetLayerIndex(*it);
        std::unique_ptr<CLayer> layer = doc->RemoveLayerAt(index);
        if (remove)
            remove->Record(std::move(layer), index);
        else
            removed.push_back(std::move(layer));
    }
    if (remove)
        doc->AddUndoRecord(std::move(remove), name);
    // Holds layers only when there is no undo event. They are freed here, after the frames have
    // excluded them.
    removed.clear();
    CLayer* added = doc->AddLayer(std::move(merged));
    if (auto event = MakeUndoEvent<CUndoAddLayer>(doc, kUndoAddLayer)) {
        event->Record(added);
        doc->AddUndoRecord(std::move(event), name);
    }
    // Frames that showed at least one merged layer show the result; the others stay without it.
    for (CFrame* frame : frames)
        IncludeFresh(frame, added->GetId());
    doc->UpdateAllViewsAndItems(kHintLayerList);
    if (added->GetEffectCount() > 0)
        added->RenderEffects();
    CDocumentLayer hint(added->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
}

// ---- order

void CLayerCt::Reorder(CCrestollDoc* doc, int from, int to)
{
    // The range check is part of how callers work: OnMoveUp on the top of three layers asks for
    // index 3 and OnBringToTop for its own index, and both end here without an undo step.
    const int count = doc->GetLayerCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // The pointer is kept because the index stands for another layer after the move, and the last
    // hint needs this layer's id.
    CLayer* moved = doc->GetLayer(from);
    CUndoGroupScope group(doc);
    auto event = MakeUndoEvent<CUndoOrderLayer>(doc, kUndoOrderLayer);
    if (event)
        event->RecordBefore();
    doc->MoveLayer(from, to);
    if (event) {
        event->RecordAfter();
        doc->AddUndoRecord(std::move(event), "Order Layers");
    }
    doc->UpdateAllViewsAndItems(kHintLayerOrder);
    doc->UpdateAllViewsAndItems(kHintPixels);
    CDocumentLayer hint(moved->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
}

void CLayerCt::OnBringToTop()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int index = doc ? doc->GetCurrentLayerIndex() : -1;
    if (index < 0)
        return;
    if (IsBackground(doc, doc->GetLayer(index))) {
        AfxMessageBox(kBackgroundFixed);
        return;
    }
    Reorder(doc, index, doc->GetLayerCount() - 1);
}

void CLayerCt::OnSendToBottom()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int index = doc ? doc->GetCurrentLayerIndex() : -1;
    if (index < 0 || IsBackground(doc, doc->GetLayer(index)))
        return;
    // A background keeps index 0, so the lowest place for another layer is then 1.
    Reorder(doc, index, IsBackground(doc, doc->GetLayer(0)) ? 1 : 0);
}

void CLayerCt::OnMoveUp()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int index = doc ? doc->GetCurrentLayerIndex() : -1;
    if (index < 0)
        return;
    if (IsBackground(doc, doc->GetLayer(index))) {
        AfxMessageBox(kBackgroundFixed);
        return;
    }
    Reorder(doc, index, index + 1);
}

void CLayerCt::OnMoveDown()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int index = doc ? doc->GetCurrentLayerIndex() : -1;
    // This also covers the background itself: it has index 0, so nothing is shown and nothing
    // happens.
    if (index < 1)
        return;
    if (IsBackground(doc, doc->GetLayer(index - 1))) {
        AfxMessageBox(kBelowBackground);
        return;
    }
    Reorder(doc, index, index - 1);
}

// Moves a dragged row, with the list's numbers taken as layer indexes. It returns false when the
// move is refused. Dropping a row on itself returns true although Reorder then does nothing.
bool CLayerCt::MoveRow(int from, int to)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return false;
    const int count = doc->GetLayerCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (IsBackground(doc, doc->GetLayer(from))) {
        AfxMessageBox(kBackgroundFixed);
        return false;
    }
    if (to == 0 && IsBackground(doc, doc->GetLayer(0))) {
        AfxMessageBox(kBelowBackground);
        return false;
    }
    Reorder(doc, from, to);
    return true;
}

// ---- rows

void CLayerCt::SelectRow(int index)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || index < 0 || index >= doc->GetLayerCount())
        return;
    CLayer* layer = doc->GetLayer(index);
    // Picking the current layer again stops here, so a mask being edited stays in editing and no
    // hints are sent.
    if (layer == doc->GetCurrentLayer())
        return;
    // Mask editing and mask viewing belong to the layer being left, so both end before another one
    // becomes current.
    LeaveMaskEditing(doc);
    if (doc->IsViewingMask())
        doc->SetViewingMask(false);
    doc->SelectLayer(index);
    layer->SetVisible(true);
    if (doc->IsAnimation())
        if (CFrame* frame = doc->GetCurrentFrame())
            frame->IncludeLayer(layer->GetId(), 0, 0, 100);
    // Comes after the layer has joined the frame, because in an animation the box shows the
    // opacity of the frame's entry.
    ShowOpacity(doc);
    CUndoGroupScope group(doc);
    doc->UpdateAllViewsAndItems(kHintLayerPicked);
    doc->UpdateAllViewsAndItems(kHintLayerOrder);
}

void CLayerCt::SetRowState(int index, DWORD dwOn)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || index < 0 || index >= doc->GetLayerCount())
        return;
    CLayer* layer = doc->GetLayer(index);
    CLayer* current = doc->GetCurrentLayer();
    // The row's three state bits match layer flags 0 to 2. The XOR keeps just those that flipped:
    // going from 5 to 4 gives 1, so only visibility changed and the link part is skipped.
    const DWORD before = layer->GetFlags();
    for (int bit = 0; bit < 3; ++bit)
        layer->SetFlag(bit, (dwOn >> bit) & 1u);
    const DWORD changed = (before ^ layer->GetFlags()) & 7u;
    if (changed & 4u) {
        if (layer->IsLinked()) {
            if (current && layer != current) {
                // Linking joins the clicked layer to the current one. If the current layer has no
                // link id yet, it gets a new one first, so that both end up sharing a real id.
                if (current->GetLinkId() == CLayer::kNoLinkId)
                    current->NewLinkId();
                layer->SetLinkId(current->GetLinkId());
            }
        } else {
            layer->SetLinkId(CLayer::kNoLinkId);
        }
    }
    CUndoGroupScope group(doc);
    // In an animation the visibility click applies to the picked frames, by including the layer in
    // them or excluding it. Other flags do not touch the frames.
    if (doc->IsAnimation() && (changed & 1u)) {
        CDocumentFrame hint;
        for (CFrame* frame : GetSelectedFrames(doc)) {
            if (layer->IsVisible())
                frame->IncludeLayer(layer->GetId(), 0, 0, 100);
            else
                frame->ExcludeLayer(layer->GetId());
            hint.Add(frame->GetId());
        }
        doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    }
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CLayerCt::SetOpacity(int value)
{
    // The box can report a value it already shows; without this test, such a report would add an
    // undo step and redraw. The value is compared as reported, before it is limited to 0 to 100.
    if (value == g_nLastOpacity)
        return;
    g_nLastOpacity = value;
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    value = std::clamp(value, 0, 100);
    CUndoGroupScope group(doc);
    if (doc->IsAnimation()) {
        std::vector<CFrame*> frames;
        // Only picked frames that show the layer are kept, which also makes the entry lookups
        // below valid.
        for (CFrame* frame : GetSelectedFrames(doc))
            if (frame->IncludesLayer(layer->GetId()))
                frames.push_back(frame);
        // In an animation the layer itself stays at 100 and the frames carry the value. An undo
        // step is recorded only if something will change: with the layer at 100 and entries at 60
        // and 80, setting 60 differs because of the second.
        bool differs = layer->GetOpacity() != 100;
        for (CFrame* frame : frames)
            differs |= frame->GetEntry(frame->GetLayerIndex(layer->GetId()))->opacity != value;
        if (differs) {
            if (auto event = MakeUndoEvent<CUndoEditLayerProperties>(doc, kUndoEditLayerProperties)) {
                event->Record(layer);
                doc->AddUndoRecord(std::move(event), "Layer Properties");
            }
            RecordFrames(doc, frames);
        }
        layer->SetOpacity(100);
        for (CFrame* frame : frames)
            frame->GetEntry(frame->GetLayerIndex(layer->GetId()))->opacity = value;
    } else {
        if (layer->GetOpacity() != value)
            if (auto event = MakeUndoEvent<CUndoEditLayerProperties>(doc, kUndoEditLayerProperties)) {
                event->Record(layer);
                doc->AddUndoRecord(std::move(event), "Layer Properties");
            }
        layer->SetOpacity(value);
    }
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->UpdateAllViewsAndItems(kHintOperationDone);
}

void CLayerCt::SetBlendMode(int mode)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    layer->SetBlendMode(mode);
    CUndoGroupScope group(doc);
    doc->UpdateAllViewsAndItems(kHintPixels);
    CDocumentLayer hint(layer->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
}

void CLayerCt::OnPromote()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsTransparent())
        return;
    CUndoGroupScope group(doc);
    auto event = MakeUndoEvent<CUndoEditLayerProperties>(doc, kUndoEditLayerProperties);
    if (event)
        event->Record(layer);
    // Being transparent is what frees the layer: IsBackground no longer matches it, so it can be
    // moved, masked and given properties. The event has already taken the old flag and name.
    layer->SetFlag(CLayer::kFlagTransparent, true);
    CString name;
    doc->GetNextLayerName(name);
    layer->SetName(name);
    if (event)
        doc->AddUndoRecord(std::move(event), "Promote to Layer");
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CLayerCt::OnRenderText()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* text = doc ? doc->GetCurrentLayer() : nullptr;
    if (!text || !text->IsTextLayer())
        return;
    const int index = doc->GetCurrentLayerIndex();
    const int textId = text->GetId();
    const CRect rect = text->GetRect(false);
    CUndoGroupScope group(doc);
    const std::vector<CFrame*> frames = FramesIncluding(doc, {textId});
    auto remove = MakeUndoEvent<CUndoRemLayer>(doc, kUndoRemLayer);
    if (remove)
        RecordFrames(doc, frames);
    // The framework copy of the layer: pixels and attributes, no text.
    auto plain = std::make_unique<CLayer>(*text);
    // The plain layer goes in at the index the text layer leaves, so the stacking order stays the
    // same.
    std::unique_ptr<CLayer> removed = doc->RemoveLayerAt(index);
    CLayer* added = doc->InsertLayer(index, std::move(plain));
    for (CFrame* frame : frames) {
        // Copied by value, because excluding the text layer and including the new one change the
        // frame's entries while the old offset and opacity are still needed.
        const CFrameEntry entry = *frame->GetEntry(frame->GetLayerIndex(textId));
        if (remove)
            remove->RecordFrame(frame, textId);
        frame->ExcludeLayer(textId);
        frame->IncludeLayer(added->GetId(), entry.x - rect.left, entry.y - rect.top, entry.opacity);
    }
    if (remove) {
        remove->Record(std::move(removed), index);
        doc->AddUndoRecord(std::move(remove), "Render Text Layer");
    }
    removed.reset();
    if (auto event = MakeUndoEvent<CUndoAddLayer>(doc, kUndoAddLayer)) {
        event->Record(added);
        doc->AddUndoRecord(std::move(event), "Render Text Layer");
    }
    doc->UpdateAllViewsAndItems(kHintLayerList);
}

// Fits the canvas into a square of 90, keeping its proportions. A canvas of 1200 by 800 gives 90
// by 60 and 800 by 1200 gives 60 by 90. For 2000 by 10 the short side would come to 0 and is
// raised to 1. An empty canvas gives 90 by 90, which avoids dividing by zero.
CSize CLayerCt::ThumbnailSize(CSize canvas)
{
    const int longer = std::max(canvas.cx, canvas.cy);
    const int shorter = std::min(canvas.cx, canvas.cy);
    // A sliver of a picture still gets a row of pixels.
    const int side = longer > 0 ? std::max(1, MulDiv(kThumbnailSide, std::max(shorter, 0), longer)) : kThumbnailSide;
    return canvas.cx >= canvas.cy ? CSize(kThumbnailSide, side) : CSize(side, kThumbnailSide);
}

std::unique_ptr<CLayer> CLayerCt::MakeThumbnail(CCrestollDoc* doc, CLayer* layer)
{
    if (!doc || !layer)
        return nullptr;
    const CSize size = ThumbnailSize(doc->GetSize());
    auto thumbnail = std::make_unique<CLayer>();
    if (!thumbnail->CreateBitmap(size.cx, size.cy, false))
        return nullptr;
    thumbnail->FillChecker(0, 0, RGB(255, 255, 255), RGB(0xCC, 0xCC, 0xCC), 8);
    // The whole canvas is mapped onto the thumbnail, not just the layer's rectangle, so a small
    // layer appears small and in its place over the checkerboard.
    const CLtGeneral toCanvas(doc->GetCanvasRect(), CRect(0, 0, size.cx, size.cy));
    thumbnail->CompositeTransformed(layer, toCanvas);
    return thumbnail;
}

// ---- the tab

void CLayerCt::ShowOpacity(CCrestollDoc* doc)
{
    CLayerPropertiesDlg* pane = GetPane();
    CEditEx* box = pane ? pane->GetOpacityBox() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!box || !layer)
        return;
    int opacity = layer->GetOpacity();
    if (doc->IsAnimation())
        if (CFrame* frame = doc->GetCurrentFrame()) {
            const int at = frame->GetLayerIndex(layer->GetId());
            // An entry can remain in the frame after the layer was excluded, so its included flag
            // is tested too. Without a shown entry, the layer's own opacity is used.
            if (at >= 0 && frame->GetEntry(at)->included)
                opacity = frame->GetEntry(at)->opacity;
        }
    box->setEnabled(!IsBackground(doc, layer));
    box->SetValue(opacity);
    // What the box shows now is what a report is compared with, whichever
    // layer the last report was for.
    g_nLastOpacity = opacity;
    box->update();
}

// Writes the document's layers into the list, row i for layer i. There must be no return between
// the two SetNoRedraw calls, or the list would stay frozen.
void CLayerCt::RebuildRows(CCrestollDoc* doc)
{
    CListCtrlEx* list = GetList();
    if (!list)
        return;
    CLayer* current = doc->GetCurrentLayer();
    const int link = current ? current->GetLinkId() : CLayer::kNoLinkId;
    const std::vector<CFrame*> selected = doc->IsAnimation() ? GetSelectedFrames(doc) : std::vector<CFrame*>();
    CFrame* frame = doc->GetCurrentFrame();
    const int count = doc->GetLayerCount();
    list->SetNoRedraw(TRUE);
    for (int i = 0; i < count; ++i) {
        const CLayer* layer = doc->GetLayer(i);
        DWORD state = 0;
        // In an animation the visible mark means that the frame on screen includes the layer,
        // whatever the layer's own flag says.
        const bool visible = doc->IsAnimation() ? frame && frame->IncludesLayer(layer->GetId()) : layer->IsVisible();
        state |= visible ? 1u : 0u;
        state |= layer->IsProtectTransparency() ? 2u : 0u;
        // The current layer always carries the link mark, and layers sharing its link id carry it
        // too. The test against kNoLinkId keeps unlinked layers from counting as one group.
        state |= (layer == current || (link != CLayer::kNoLinkId && layer->GetLinkId() == link)) ? 4u : 0u;
        DWORD icons = 0;
        icons |= layer->GetEffectCount() > 0 ? 1u : 0u;
        icons |= layer->IsTextLayer() ? 2u : 0u;
        icons |= layer->HasMask() ? 4u : 0u;
        DWORD dim = 0;
        if (doc->IsAnimation()) {
            // The visible mark is dimmed when the picked frames disagree. If two of three include
            // the layer, one comparison with the first frame differs and the bit is set; if all
            // three do, it is not.
            bool mixed = selected.empty();
            for (CFrame* f : selected)
                mixed |= f->IncludesLayer(layer->GetId()) != selected.front()->IncludesLayer(layer->GetId());
            dim = mixed ? 1u : 0u;
        }
        const DWORD disabled = layer->IsTextLayer() ? 2u : 0u;
        // Existing rows are overwritten, missing ones added and surplus ones removed afterwards.
        // Going from five layers to three sets rows 0 to 2 and then deletes row 4 and row 3.
        if (i < list->GetItemCount())
            list->SetItem(i, layer->GetName(), state, icons, dim, disabled);
        else
            list->AddItem(i, layer->GetName(), state, icons, dim, disabled);
    }
    while (list->GetItemCount() > count)
        list->DeleteItem(list->GetItemCount() - 1);
    const int index = doc->GetCurrentLayerIndex();
    if (index >= 0)
        list->MarkItem(index, TRUE);
    // With no row marked, one is chosen: the topmost layer that the frame on screen includes, or
    // else the bottom layer. The document is told directly, because SelectRow would send update
    // hints from inside an update.
    if (list->GetFirstSelectedIndex() < 0 && count > 0) {
        int pick = 0;
        if (doc->IsAnimation() && frame && frame->GetEntryCount() > 0)
            for (int i = count - 1; i >= 0; --i)
                if (frame->IncludesLayer(doc->GetLayer(i)->GetId())) {
                    pick = i;
                    break;
                }
        doc->SelectLayer(pick);
        list->MarkItem(pick, TRUE);
    }
    list->SetNoRedraw(FALSE);
}

void CLayerCt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    CCrestollDoc* doc = GetActiveDocument();
    CListCtrlEx* list = GetList();
    CLayerPropertiesDlg* pane = GetPane();
    // Without a current layer the list is emptied and the opacity box switched off, so no rows of
    // a closed document remain.
    if (!doc || !doc->GetCurrentLayer()) {
        if (pane && pane->GetOpacityBox())
            pane->GetOpacityBox()->setEnabled(false);
        if (list)
            list->DeleteAll();
        return;
    }
    // Hints can arrive in quick succession while a tool is dragged, so the tab waits; a later hint
    // brings it up to date.
    if (const CBaseMt* tool = GetToolManager()->GetCurrentTool())
        if (tool->IsDragging())
            return;
    ShowOpacity(doc);
    // The hints named here rebuild the rows. Others refresh just the opacity box and repaint the
    // list.
    switch (DWORD(hint)) {
    case kHintAll:
    case kHintPixels:
    case kHintLayerList:
    case kHintLayerOrder:
    case kHintLayerPicked: RebuildRows(doc); break;
    default: break;
    }
    if (list)
        list->update();
}

void CLayerCt::OnContextMenu(QMenu* menu)
{
    if (!menu)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // Includes the document test, so the cases below may use the document once idle is true.
    // Entries with other command ids keep the state they came with.
    const bool idle = doc && !doc->IsPlaying();
    for (QAction* action : menu->actions()) {
        switch (TUIGetCommandId(action)) {
        case ID_LISTCTRLEX_NEW: action->setEnabled(idle); break;
        case ID_LISTCTRLEX_DELETE: action->setEnabled(idle && doc->GetLayerCount() > 1); break;
        case ID_LISTCTRLEX_PROMOTE: action->setEnabled(idle && layer && !layer->IsTransparent()); break;
        case ID_LISTCTRLEX_PROPERTIES: action->setEnabled(idle && layer && layer->IsTransparent()); break;
        case ID_LISTCTRLEX_RENDERTEXT: action->setEnabled(idle && layer && layer->IsTextLayer()); break;
        default: break;
        }
    }
}

void CLayerCt::OnDoubleClick(int index)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || index < 0 || index >= doc->GetLayerCount())
        return;
    // The row becomes current first, because OnLayerProperties works on the current layer and not
    // on an index.
    SelectRow(index);
    CLayer* layer = doc->GetLayer(index);
    if (auto* text = dynamic_cast<CTextLayer*>(layer)) {
        // The layer takes its name from the edited text. When the edit returns false, name and
        // display stay as they were. An opaque layer without text gets no dialog at all.
        if (text->EditText()) {
            CString name;
            text->GetShortText(name);
            text->SetName(name);
            CUndoGroupScope group(doc);
            doc->UpdateAllViewsAndItems(kHintPixels);
            doc->UpdateAllViewsAndItems(kHintLayerOrder);
        }
    } else if (layer->IsTransparent()) {
        OnLayerProperties();
    }
}

void CLayerCt::OnHover(int index)
{
    CCrestollDoc* doc = GetActiveDocument();
    CListCtrlEx* list = GetList();
    if (!doc || !list || index < 0 || index >= doc->GetLayerCount())
        return;
    // The list receives the raw pointer and this method gives up ownership. When no thumbnail
    // could be made, the list is not called.
    if (std::unique_ptr<CLayer> thumbnail = MakeThumbnail(doc, doc->GetLayer(index)))
        list->SetPreviewLayer(thumbnail.release());
}

void CLayerCt::OnListNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMLISTCTRLEX*>(pNMHDR);
    switch (pNMHDR->code) {
    case LCXN_SELECT: SelectRow(nm->item.nIndex); break;
    case LCXN_MOVE:
        // The list learns through the result whether the row was moved: -1 for yes, 0 for a
        // refused move.
        if (pResult)
            *pResult = MoveRow(nm->item.nIndex, nm->target.nIndex) ? -1 : 0;
        break;
    case LCXN_TOGGLEICON: {
        // The list has already changed the row's icons; the copy is the
        // state before.
        auto* list = dynamic_cast<CListCtrlEx*>(pNMHDR->hwndFrom);
        const ListItem* row = list ? list->GetItem(nm->item.nIndex) : nullptr;
        // If the sender is not a list or the row no longer exists, the state carried by the
        // notification is used instead.
        SetRowState(nm->item.nIndex, row ? row->dwOn : nm->item.dwOn);
        break;
    }
    case LCXN_HOVER: OnHover(nm->target.nIndex); break;
    case LCXN_DELETE: OnDeleteLayer(); break;
    case LCXN_NEW: OnNewLayer(); break;
    case LCXN_SELECTALL:
        if (CListCtrlEx* list = GetList()) {
            for (int i = 0; i < list->GetItemCount(); ++i)
                list->MarkItem(i, FALSE);
            list->update();
        }
        break;
    case LCXN_PROPERTIES: OnLayerProperties(); break;
    case LCXN_DBLCLK: OnDoubleClick(nm->item.nIndex); break;
    case LCXN_CONTEXTMENU: OnContextMenu(nm->pMenu); break;
    case LCXN_PROMOTE: OnPromote(); break;
    case LCXN_RENDERTEXT: OnRenderText(); break;
    default: break;
    }
}
