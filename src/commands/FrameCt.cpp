/*
 * Drives the frame strip of an animation. Commands and strip notifications change the active
 * document's frames, and the document's update hints come back through OnUpdate, which brings the
 * strip's items and thumbnails into line. Command handlers fetch the active document afresh rather
 * than keeping a pointer to it. A change to the frame list is made first, recorded for undo and
 * then announced; the announcement has to come last because the strip is rebuilt from whatever the
 * document holds at that moment. The selection flags live in the strip's items and decide which
 * frames the next command acts on.
 */
#include "commands/FrameCt.h"

#include "effects/ui/AnimateMoveLayer.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/UndoEvent.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "shell/AnimationDialog.h"
#include "shell/AnimationOptions.h"
#include "shell/FrameIds.h"
#include "shell/FrameParts.h"
#include "shell/PreviewList.h"
#include "shell/ShellFactories.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CFrameCt, CBaseCt)

namespace {

constexpr int kFrameList = CAnimationDialog::IDC_FRAME_LIST;

// A null frame still yields a controller, one without dialogs: GetTab and GetList then return
// null, which is why their callers test the result before using it.
const ControllerRegistration kRegistration("CFrameCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    if (!frame)
        return std::make_unique<CFrameCt>(nullptr, nullptr, nullptr);
    return std::make_unique<CFrameCt>(FrameBroadcast(frame), FrameDialog(frame, CAnimationDialog::IDD), FrameDialog(frame, 250));
});

// Shared by all controllers. As a function-local static it exists from its first use, whatever the
// order in which other globals are initialised. While it is empty, OnAnimationEffects runs the
// built-in dialog.
std::function<void()>& EffectsRunner()
{
    static std::function<void()> runner;
    return runner;
}

// Announces one change to the views and controllers. Leaving the object null means the change is
// not narrowed to certain layers or frames, so RenderThumbnails redraws the whole strip.
void Hint(CCrestollDoc* doc, DWORD hint, CObject* object = nullptr)
{
    CUndoGroupScope group(doc);
    doc->UpdateAllViewsAndItems(hint, object);
}

bool IsAnimating(const CCrestollDoc* doc) { return doc && doc->IsAnimation(); }
bool IsIdleAnimation(const CCrestollDoc* doc) { return IsAnimating(doc) && !doc->IsPlaying(); }

// OnUpdate asks this so that the strip is left alone in the middle of a drag. No current tool
// counts as not dragging.
bool ToolIsDragging()
{
    const CBaseMt* tool = GetToolManager()->GetCurrentTool();
    return tool && tool->IsDragging();
}

// The opaque thumbnail as the strip draws it.
QImage ThumbnailPicture(LockedLTB& bitmap)
{
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // QImage is null when its memory cannot be allocated; the loop condition below then skips the
    // copy and the null image is returned.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h && !image.isNull(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t v = bitmap.GetPixel(x, y);  // 0xAABBGGRR
            // Red sits in the low byte, the reverse of QRgb, so the channels are taken out one by
            // one: 0xFF0000FF gives red 255, green 0, blue 0. Alpha is dropped, as the RGB32
            // format ignores it.
            line[x] = qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        }
    }
    return image;
}

}  // namespace

CFrameCt::CFrameCt(TUIBroadcast* pFrame, TUIDialog* pFramesTab, TUIDialog* pLayersTab)
    : m_pFramesTab(pFramesTab), m_pLayersTab(pLayersTab)
{
    RegisterWith(pFrame);
    RegisterWith(pFramesTab);
    RegisterWith(pLayersTab);

    // Wraps a member function as a mapped command. The handlers capture this, so they must not be
    // called after the controller is gone.
    auto command = [this](UINT id, void (CFrameCt::*handler)()) { MapCommand(id, [this, handler] { (this->*handler)(); }); };
    command(ID_FRAME_NEW, &CFrameCt::OnNewFrame);
    command(ID_FRAME_DELETE, &CFrameCt::OnDeleteFrames);
    command(ID_FRAME_NEXT, &CFrameCt::OnNextFrame);
    command(ID_FRAME_PREVIOUS, &CFrameCt::OnPreviousFrame);
    command(ID_FRAME_FIRST, &CFrameCt::OnFirstFrame);
    command(ID_FRAME_LAST, &CFrameCt::OnLastFrame);
    command(ID_FRAME_PLAY, &CFrameCt::OnPlay);
    command(ID_FRAME_STOP, &CFrameCt::OnStop);
    command(ID_FRAME_CAPTIONS, &CFrameCt::OnToggleCaptions);
    command(ID_FIXED_LOOP, &CFrameCt::OnFixedLoop);
    command(ID_ENDLESS_LOOP, &CFrameCt::OnEndlessLoop);
    MapCommand(CAnimationDialog::IDC_EFFECTS, [this] { OnAnimationEffects(); });

    // --- the tab's buttons
    auto idle = [](CCmdUI* ui) { ui->Enable(IsIdleAnimation(GetActiveDocument())); };
    for (int id : {CAnimationDialog::IDC_NEW, CAnimationDialog::IDC_NEXT, CAnimationDialog::IDC_PREVIOUS,
                   CAnimationDialog::IDC_FIRST, CAnimationDialog::IDC_LAST, CAnimationDialog::IDC_PLAY,
                   CAnimationDialog::IDC_EFFECTS})
        MapUpdateCommandUI(UINT(id), idle);
    // Needs two frames because OnDeleteFrames refuses to remove the last one.
    MapUpdateCommandUI(CAnimationDialog::IDC_DELETE, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(IsIdleAnimation(doc) && doc->GetFrameCount() >= 2);
    });
    MapUpdateCommandUI(CAnimationDialog::IDC_STOP, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(IsAnimating(doc) && doc->IsPlaying());
    });
    MapUpdateCommandUI(ID_FIXED_LOOP, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc != nullptr);
        ui->SetCheck(doc && doc->IsFixedLoop() ? 1 : 0);
    });
    // The mirror image of the fixed loop item: with a document open exactly one of the two is
    // checked, with none neither is.
    MapUpdateCommandUI(ID_ENDLESS_LOOP, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc != nullptr);
        ui->SetCheck(doc && !doc->IsFixedLoop() ? 1 : 0);
    });
    MapUpdateCommandUI(CAnimationDialog::IDC_LOOP_COUNT, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && doc->IsFixedLoop());
        // What the user is typing stays as typed.
        if (!doc || (ui->m_pOther && ui->m_pOther->hasFocus()))
            return;
        CString text;
        // Only the text shown is clamped, the document keeps its own value: a stored count of 0
        // shows as 1.
        text.Format("%i", std::clamp(doc->GetLoopCount(), 1, CAnimationDialog::kMaxLoopCount));
        ui->SetText(text.GetString());
    });

    // --- the strip
    for (UINT code : {LCXN_SELECT, LCXN_MOVE, LCXN_HOVER, LCXN_DELETE, LCXN_NEW, LCXN_SELECTALL, LCXN_PROPERTIES,
                      LCXN_CONTEXTMENU})
        MapNotify(kFrameList, int(code), [this](NMHDR* pNMHDR, LRESULT* pResult) { OnListNotify(pNMHDR, pResult); });
}

CFrameCt::~CFrameCt() = default;

// The runner replaces the whole built-in path of OnAnimationEffects, including the stop and the
// choice of frames. An empty function brings the built-in dialog back.
void CFrameCt::SetAnimationEffectsRunner(std::function<void()> runner) { EffectsRunner() = std::move(runner); }

// Returned by reference so a caller can swap the modal dialog for something else; OnProperties
// uses whatever is stored at that moment.
CFrameCt::OptionsRunner& CFrameCt::AnimationOptionsRunner()
{
    static OptionsRunner runner = [](CAnimationOptions& dlg) { return dlg.DoModal(); };
    return runner;
}

CAnimationDialog* CFrameCt::GetTab() const { return dynamic_cast<CAnimationDialog*>(m_pFramesTab); }

CPreviewList* CFrameCt::GetList() const
{
    if (CAnimationDialog* tab = GetTab())
        return tab->GetList();
    // A frames tab of another dialog class can still supply the strip, as long as it has a preview
    // list under the same control id.
    return m_pFramesTab ? dynamic_cast<CPreviewList*>(m_pFramesTab->GetDlgItem(kFrameList)) : nullptr;
}

// ---- frame commands

void CFrameCt::OnNewFrame()
{
    CCrestollDoc* doc = GetActiveDocument();
    CFrame* current = doc ? doc->GetCurrentFrame() : nullptr;
    if (!current)
        return;
    // RebuildItems carries the old selection over by frame id. Clearing it here leaves the new
    // frame, which becomes current below, as the only one selected.
    if (CPreviewList* list = GetList())
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->GetItem(i)->bSelected = 0;
    CFrame* added = nullptr;
    {
        CUndoGroupScope group(doc);
        // The copy goes right after the current frame: with frame 2 current it lands at index 3
        // and later frames move up by one. InsertFrame takes ownership and hands back the plain
        // pointer used from here on.
        added = doc->InsertFrame(doc->GetFrameIndex(current) + 1, current->Duplicate());
        // Without an event the frame is still added, just with no undo record.
        if (auto event = MakeUndoEvent<CUndoFrameAdd>(doc, kUndoFrameAdd)) {
            event->Record(added);
            doc->AddUndoRecord(std::move(event), "New Frame");
        }
    }
    // Has to precede the hints, since RebuildItems selects whichever frame is current when
    // kHintOperationDone arrives.
    doc->SetCurrentFrame(added);
    Hint(doc, kHintOperationDone);
    Hint(doc, kHintLayerOrder);
    AfterFrameStep();
}

// Removes the selected frames together with the current one, whether or not that is selected, as
// one undo record. At least one frame remains.
void CFrameCt::OnDeleteFrames()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int count = doc ? doc->GetFrameCount() : 0;
    if (count <= 1)
        return;
    // Every frame to go is known before any goes, so removing one cannot
    // shift which thumbnails the others are.
    std::vector<CFrame*> doomed;
    CPreviewList* list = GetList();
    for (int i = 0; i < count; ++i) {
        CFrame* frame = doc->GetFrame(i);
        const ListItem* item = list ? list->GetItem(i) : nullptr;
        // The item's frame id is checked against the document as well, so a flag on an item that
        // no longer matches the frame at its index deletes nothing.
        const bool selected = item && item->bSelected && doc->GetFrameById(item->nReference) == frame;
        if (selected || frame == doc->GetCurrentFrame())
            doomed.push_back(frame);
    }
    // One frame always stays.
    if (int(doomed.size()) >= count)
        doomed.resize(size_t(count - 1));
    const int oldIndex = doc->GetCurrentFrameIndex();
    {
        CUndoGroupScope group(doc);
        auto event = MakeUndoEvent<CUndoFrameRemove>(doc, kUndoFrameRemove);
        for (CFrame* frame : doomed) {
            // Taken just before each removal, so it already allows for the frames removed earlier:
            // deleting frames 1 and 2 of four records index 1 twice. An undo has to put them back
            // in the reverse order.
            const int index = doc->GetFrameIndex(frame);
            std::unique_ptr<CFrame> removed = doc->RemoveFrame(frame);
            if (event)
                event->Record(std::move(removed), index);
        }
        if (event)
            doc->AddUndoRecord(std::move(event), "Delete Frame(s)");
    }
    // Keeps the old position where it still exists, else takes the new last frame. With frame 3
    // current and frames 2 and 3 of four deleted, two remain and min(3, 1) selects frame 1.
    const int index = std::min(oldIndex, doc->GetFrameCount() - 1);
    doc->SelectFrame(index);
    doc->ApplyFrame(doc->GetCurrentFrame());
    Hint(doc, kHintOperationDone);
    if (list)
        list->Select(index, TRUE, TRUE);
    AfterFrameStep();
}

// Gives the stepping commands their starting point. The first selected thumbnail wins over the
// current frame, but an index past the document's frames, from a strip not yet rebuilt, is
// ignored. The document must not be null.
int CFrameCt::SelectedOrCurrent(CCrestollDoc* doc) const
{
    CPreviewList* list = GetList();
    const int selected = list ? list->GetFirstSelectedIndex() : -1;
    if (selected >= 0 && selected < doc->GetFrameCount())
        return selected;
    return doc->GetCurrentFrameIndex();
}

// Common end of the stepping commands. The caller has already made sure that there is an active
// document and that target is a valid frame index; neither is tested here. With apply set, the
// frame's state is also put onto the layers.
void CFrameCt::GoToFrame(int target, bool apply, bool ensureVisible)
{
    CCrestollDoc* doc = GetActiveDocument();
    doc->SelectFrame(target);
    if (apply)
        doc->ApplyFrame(doc->GetCurrentFrame());
    if (CPreviewList* list = GetList()) {
        // Holds back repainting so that scrolling and selecting show up as one change. Each TRUE
        // needs its FALSE, or the strip stays frozen.
        list->SetNoRedraw(TRUE);
        if (ensureVisible)
            list->EnsureVisible(target);
        list->Select(target, TRUE, FALSE);
        list->SetNoRedraw(FALSE);
    }
    AfterFrameStep();
}

void CFrameCt::AfterFrameStep()
{
    if (CAnimationDialog* tab = GetTab()) {
        tab->update();
        tab->UpdateFrameInfo();
    }
}

void CFrameCt::OnNextFrame()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int count = doc ? doc->GetFrameCount() : 0;
    if (count == 0)
        return;
    const int at = SelectedOrCurrent(doc);
    // Wraps around: in a strip of 5, index 4 steps to 0. While the animation plays the strip is
    // not scrolled to follow it.
    GoToFrame(at + 1 >= count ? 0 : at + 1, true, !doc->IsPlaying());
}

void CFrameCt::OnPreviousFrame()
{
    CCrestollDoc* doc = GetActiveDocument();
    const int count = doc ? doc->GetFrameCount() : 0;
    if (count == 0)
        return;
    const int at = SelectedOrCurrent(doc);
    // Wraps the other way, so index 0 of 5 steps to 4. An index below 0, meaning no current frame,
    // also goes to the last one.
    GoToFrame(at <= 0 ? count - 1 : at - 1, false, true);
}

void CFrameCt::OnFirstFrame()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (doc && doc->GetFrameCount() > 0)
        GoToFrame(0, false, true);
}

void CFrameCt::OnLastFrame()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (doc && doc->GetFrameCount() > 0)
        GoToFrame(doc->GetFrameCount() - 1, false, true);
}

void CFrameCt::OnPlay()
{
    if (!GetActiveDocument())
        return;
    // Playback runs on the tab's timer, so without the tab this command does nothing.
    if (CAnimationDialog* tab = GetTab())
        tab->StartTimer();
}

void CFrameCt::OnAnimationEffects()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!IsIdleAnimation(doc))
        return;
    if (EffectsRunner()) {
        EffectsRunner()();
        return;
    }
    OnStop();
    // The selected run, or the current frame when fewer than two are
    // selected.
    int first = doc->GetCurrentFrameIndex();
    int last = first;
    CPreviewList* list = GetList();
    // Only the ends of the selection count, and unselected frames between them are included:
    // thumbnails 2 and 5 give the run 2 to 5.
    if (list && list->GetSelectedCount() >= 2) {
        first = -1;
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->IsSelected(i)) {
                if (first < 0)
                    first = i;
                last = i;
            }
    }
    RunAnimationEffectsDialog(doc, first, last, dynamic_cast<QWidget*>(GetMainFrame()));
    // The list is fetched again and the index clamped because the dialog may have changed the
    // frames while it was open.
    if ((list = GetList()) != nullptr && doc->GetFrameCount() > 0)
        list->Select(std::min(doc->GetCurrentFrameIndex(), doc->GetFrameCount() - 1), TRUE, TRUE);
}

void CFrameCt::OnStop()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    // The playing flag is cleared even when there is no tab whose timer could be stopped.
    doc->SetPlaying(false);
    if (CAnimationDialog* tab = GetTab())
        tab->StopTimer();
}

void CFrameCt::OnToggleCaptions()
{
    CAnimationDialog* tab = GetTab();
    if (!tab)
        return;
    tab->SetCaptionsShown(!tab->AreCaptionsShown());
    if (CCrestollDoc* doc = GetActiveDocument())
        Hint(doc, kHintOperationDone);
}

void CFrameCt::OnFixedLoop()
{
    CCrestollDoc* doc = GetActiveDocument();
    // Choosing the mode already in force returns early, so it does not mark the document as
    // modified. The switch itself makes no undo record.
    if (!doc || doc->IsFixedLoop())
        return;
    doc->SetFixedLoop(true);
    doc->SetModifiedFlag(TRUE);
}

void CFrameCt::OnEndlessLoop()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || !doc->IsFixedLoop())
        return;
    doc->SetFixedLoop(false);
    doc->SetModifiedFlag(TRUE);
}

// ---- the strip

void CFrameCt::SelectThumbnail(int index)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || index < 0 || index >= doc->GetFrameCount())
        return;
    TUIMDIFrameWnd* frame = GetMainFrame();
    // Mask editing and mask viewing are left before the frame changes. Each command is sent only
    // while its mode is on, through the main frame, so it takes the same route as the menu item.
    if (frame && doc->IsEditingMask())
        SendMessageTo(frame, WM_COMMAND, ID_MASK_EDIT, 0);
    if (frame && doc->IsViewingMask())
        SendMessageTo(frame, WM_COMMAND, ID_MASK_VIEW, 0);
    doc->SelectFrame(index);
    if (CAnimationDialog* tab = GetTab())
        tab->UpdateFrameInfo();
    doc->ApplyFrame(doc->GetCurrentFrame());
    CUndoGroupScope group(doc);
    doc->UpdateAllViewsAndItems(kHintLayerOrder);
    doc->UpdateAllViewsAndItems(kHintPixels);
}

// Moves by taking the frame out and inserting it again, so the target index refers to the list
// without the frame. Moving 1 to 3 in A B C D leaves A C D, and inserting at 3 gives A C D B.
void CFrameCt::MoveFrame(int from, int to)
{
    CCrestollDoc* doc = GetActiveDocument();
    CFrame* frame = doc ? doc->GetFrame(from) : nullptr;
    if (!frame || from == to)
        return;
    {
        CUndoGroupScope group(doc);
        // Has to be read before the removal, because taking the frame out may change which one is
        // current.
        const bool wasCurrent = frame == doc->GetCurrentFrame();
        CFrame* moved = doc->InsertFrame(to, doc->RemoveFrame(frame));
        if (wasCurrent && moved)
            doc->SetCurrentFrame(moved);
        if (auto event = MakeUndoEvent<CUndoFrameMove>(doc, kUndoFrameMove)) {
            // Records where the frame really ended up rather than the index asked for.
            event->Set(from, doc->GetFrameIndex(moved));
            doc->AddUndoRecord(std::move(event), "Move Frame");
        }
    }
    Hint(doc, kHintOperationDone);
    Hint(doc, kHintLayerOrder);
}

void CFrameCt::OnProperties()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    CAnimationOptions dialog(doc, GetMainFrame());
    AnimationOptionsRunner()(dialog);
}

// Adapts the strip's own context menu before it opens. Without a document, or during playback, the
// three known commands are greyed and the menu keeps its layout; otherwise Delete is greyed for a
// single frame and Properties is taken out.
void CFrameCt::OnStripContextMenu(QMenu* menu)
{
    if (!menu)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    auto find = [menu](UINT id) -> QAction* {
        for (QAction* action : menu->actions())
            if (TUIGetCommandId(action) == id)
                return action;
        return nullptr;
    };
    QAction* add = find(ID_LISTCTRLEX_NEW);
    QAction* remove = find(ID_LISTCTRLEX_DELETE);
    QAction* properties = find(ID_LISTCTRLEX_PROPERTIES);
    if (!doc || doc->IsPlaying()) {
        for (QAction* action : {add, remove, properties})
            if (action)
                action->setEnabled(false);
        return;
    }
    if (remove && doc->GetFrameCount() <= 1)
        remove->setEnabled(false);
    if (properties)
        menu->removeAction(properties);
    // Read again after the removal above, so position 4, the fifth entry, is counted without
    // Properties. Adding or reordering entries in the strip's menu changes which one is dropped
    // here.
    const QList<QAction*> actions = menu->actions();
    if (actions.size() > 4)
        menu->removeAction(actions[4]);
}

void CFrameCt::OnListNotify(NMHDR* pNMHDR, LRESULT*)
{
    // The cast holds because this handler is mapped only to the strip's own notification codes,
    // whose header is the start of an NMLISTCTRLEX.
    auto* nm = reinterpret_cast<NMLISTCTRLEX*>(pNMHDR);
    switch (pNMHDR->code) {
    case LCXN_SELECT: SelectThumbnail(nm->item.nIndex); break;
    case LCXN_MOVE: MoveFrame(nm->item.nIndex, nm->target.nIndex); break;
    case LCXN_DELETE: OnDeleteFrames(); break;
    case LCXN_NEW: OnNewFrame(); break;
    case LCXN_SELECTALL:
        if (CPreviewList* list = GetList()) {
            // Sets the flags directly and repaints, so the current frame stays as it is and
            // SelectThumbnail does not run for each item.
            for (int i = 0; i < list->GetItemCount(); ++i)
                list->GetItem(i)->bSelected = 1;
            list->update();
        }
        break;
    case LCXN_PROPERTIES: OnProperties(); break;
    case LCXN_CONTEXTMENU: OnStripContextMenu(nm->pMenu); break;
    default: break;  // hover: the thumbnails are this controller's own
    }
}

// ---- following the document

void CFrameCt::ShowExportItems(bool show)
{
    TUIMDIFrameWnd* frame = GetMainFrame();
    if (!frame || !frame->menuBar() || frame->menuBar()->actions().isEmpty())
        return;
    // The file menu is found by position, as the first one on the menu bar. Another menu put in
    // front of it would leave the export items untouched.
    QMenu* file = frame->menuBar()->actions().first()->menu();
    if (!file)
        return;
    for (QAction* action : file->actions()) {
        const UINT id = TUIGetCommandId(action);
        if ((id == ID_FILE_EXPORT || id == ID_FILE_EXPORT_OPTIMIZER) && action->isVisible() != show)
            action->setVisible(show);
    }
}

// Keeps the tab, the export items and the strip in step with the active document. Without an
// animation the tab is hidden and the strip emptied. With one, items are rebuilt before pictures
// are rendered, because RenderThumbnails fills only items that already exist.
void CFrameCt::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    CCrestollDoc* doc = GetActiveDocument();
    TUITabDlgControlBarMgr* tabs = FrameTabs(AsMainFrame(GetMainFrame()));
    if (!IsAnimating(doc)) {
        if (tabs && tabs->TabVisible(CFrameIds::TAB_ANIMATION))
            tabs->HideTab(CFrameIds::TAB_ANIMATION);
        ShowExportItems(true);
        // Nothing of another document's frames stays behind.
        if (CPreviewList* list = GetList(); list && list->GetItemCount() > 0)
            list->DeleteAll();
        return;
    }
    if (tabs && !tabs->TabVisible(CFrameIds::TAB_ANIMATION))
        tabs->ShowTab(CFrameIds::TAB_ANIMATION);
    ShowExportItems(IsGifSupportInstalled() != 0);
    // Hints sent during a drag leave the strip as it is; it catches up with the first suitable
    // hint after the drag ends.
    if (ToolIsDragging())
        return;
    // An exact match, not a bit test: kHintOperationDone combined with other bits refreshes
    // pictures but not items. Handlers that change the frame list therefore send it as a hint of
    // its own.
    if (DWORD(hint) == kHintOperationDone)
        RebuildItems(doc);
    // Pictures follow what the hint says changed.
    const DWORD bits = DWORD(hint);
    constexpr DWORD kPictureHints =
        kHintImageSize | kHintRect | kHintPixels | kHintOperationDone | kHintLayerList | kHintLayerOrder;
    if (bits == kHintAll || (bits & kPictureHints))
        RenderThumbnails(doc, hintObject);
    if (CPreviewList* list = GetList())
        list->update();
    if (CAnimationDialog* tab = GetTab())
        tab->UpdateFrameInfo();
}

// Brings items into line with the frames by position, reusing existing ones, adding what is
// lacking and deleting the surplus from the end. Reused items keep their old picture until
// RenderThumbnails replaces it.
void CFrameCt::RebuildItems(CCrestollDoc* doc)
{
    CPreviewList* list = GetList();
    if (!list)
        return;
    // Collected by frame id before any item is overwritten, so after a move or a deletion the
    // selection stays with the frames and not with their old positions.
    std::set<int> selected;
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItem(i)->bSelected)
            selected.insert(list->GetItem(i)->nReference);
    if (const CFrame* current = doc->GetCurrentFrame())
        selected.insert(current->GetId());
    const int count = doc->GetFrameCount();
    for (int i = 0; i < count; ++i) {
        const CFrame* frame = doc->GetFrame(i);
        CString caption;
        // Positions are shown from 1: index 0 of 3 with a delay of 100 reads "Frame 1 of 3" above
        // "( 100ms )".
        caption.Format("Frame %i of %i\n( %ims )", i + 1, count, frame->GetDelay());
        auto* item = static_cast<PreviewListItem*>(list->GetItem(i));
        if (!item)
            item = list->AddItem(i, caption, frame->GetId());
        item->text = caption;
        item->nRef = frame->GetId();
        item->nReference = frame->GetId();
        item->bSelected = selected.count(frame->GetId()) ? 1 : 0;
    }
    while (list->GetItemCount() > count)
        list->DeleteItem(list->GetItemCount() - 1);
}

// Fits the canvas into the cell, keeping its proportions and using the tighter side. An 800 x 600
// canvas in a 100 x 100 cell is scaled by 0.125 to 100 x 75. An empty canvas or cell gives 1 x 1,
// so a bitmap can still be made.
CSize CFrameCt::ThumbnailSize(CSize canvas, CSize cell)
{
    if (canvas.cx <= 0 || canvas.cy <= 0 || cell.cx <= 0 || cell.cy <= 0)
        return CSize(1, 1);
    const double scale = double(canvas.cy) / canvas.cx > double(cell.cy) / cell.cx ? double(cell.cy) / canvas.cy
                                                                                    : double(cell.cx) / canvas.cx;
    // A sliver of a canvas still gets a pixel.
    return CSize(std::max(1, int(canvas.cx * scale)), std::max(1, int(canvas.cy * scale)));
}

namespace {

// Document layer index by layer id.
std::unordered_map<int, int> LayerIndexById(const CCrestollDoc& doc)
{
    std::unordered_map<int, int> index;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        index[doc.GetLayer(i)->GetId()] = i;
    return index;
}

// The thumbnail walks the frame's own entries, not the whole layer list: an
// animation of thousands of frames has thousands of layers.
std::unique_ptr<CLayer> RenderFrameThumbnail(CCrestollDoc* doc, CFrame* frame, CSize cell,
                                             const std::unordered_map<int, int>& indexById)
{
    const CSize size = CFrameCt::ThumbnailSize(doc->GetSize(), cell);
    auto thumbnail = std::make_unique<CLayer>();
    if (!thumbnail->CreateBitmap(size.cx, size.cy, false))
        return nullptr;
    // The checkerboard shows through wherever the frame's layers leave the thumbnail transparent.
    thumbnail->FillChecker(0, 0, RGB(255, 255, 255), RGB(0xCC, 0xCC, 0xCC), 8);
    const CLtGeneral toCanvas(doc->GetCanvasRect(), CRect(0, 0, size.cx, size.cy));
    std::vector<std::pair<int, const CFrameEntry*>> shown;
    for (int k = 0; k < frame->GetEntryCount(); ++k) {
        const CFrameEntry* entry = frame->GetEntry(k);
        const auto found = indexById.find(entry->m_nLayerId);
        // Entries the frame leaves out, and entries whose layer is no longer in the document, are
        // passed over.
        if (entry->included && found != indexById.end())
            shown.emplace_back(found->second, entry);
    }
    // Entries need not follow the layer order, so they are sorted by layer index: lower layers are
    // drawn first and higher ones cover them.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each layer is drawn where the frame puts it, then put back: the
    // document keeps showing what it showed.
    for (const auto& [index, entry] : shown) {
        CLayer* layer = doc->GetLayer(index);
        const CPoint position = layer->GetPosition();
        const int opacity = layer->GetOpacity();
        // These are the document's real layers, changed for a moment without any hint. Leaving the
        // loop between here and the restoring calls would leave the layer at this frame's position
        // and opacity.
        layer->SetPosition(CPoint(entry->x, entry->y));
        layer->SetOpacity(entry->opacity);
        thumbnail->CompositeTransformed(layer, toCanvas);
        layer->SetPosition(position);
        layer->SetOpacity(opacity);
    }
    return thumbnail;
}

}  // namespace

// Renders a single frame and builds the layer index for that one call. RenderThumbnails shares one
// index over its whole pass instead. Returns null for a missing document or frame, or when the
// bitmap cannot be created.
std::unique_ptr<CLayer> CFrameCt::RenderThumbnail(CCrestollDoc* doc, CFrame* frame, CSize cell)
{
    if (!doc || !frame)
        return nullptr;
    return RenderFrameThumbnail(doc, frame, cell, LayerIndexById(*doc));
}

// Renders only the frames the hint object touches: those that include one of its layers, or those
// it names. An object of neither kind, or none, redraws them all. Nothing is rendered during
// playback.
void CFrameCt::RenderThumbnails(CCrestollDoc* doc, CObject* hintObject)
{
    CPreviewList* list = GetList();
    if (!list || doc->IsPlaying())
        return;
    const QRect cell = list->GetItemsRect();
    auto* layers = dynamic_cast<CDocumentLayer*>(hintObject);
    auto* frames = dynamic_cast<CDocumentFrame*>(hintObject);
    const std::unordered_map<int, int> indexById = LayerIndexById(*doc);
    // Bounded by both counts, since the strip may not have been rebuilt yet after frames were
    // added or removed.
    for (int i = 0; i < doc->GetFrameCount() && i < list->GetItemCount(); ++i) {
        CFrame* frame = doc->GetFrame(i);
        bool wanted = !layers && !frames;
        for (int k = 0; layers && !wanted && k < layers->GetCount(); ++k)
            wanted = frame->IncludesLayer(layers->GetAt(k));
        if (frames && frames->Contains(frame->GetId()))
            wanted = true;
        if (!wanted)
            continue;
        std::unique_ptr<CLayer> thumbnail =
            RenderFrameThumbnail(doc, frame, CSize(cell.width(), cell.height()), indexById);
        // A frame that cannot be rendered keeps its previous picture, and the others still get
        // theirs.
        if (!thumbnail)
            continue;
        list->SetPicture(i, ThumbnailPicture(*thumbnail->GetImage()));
    }
}
