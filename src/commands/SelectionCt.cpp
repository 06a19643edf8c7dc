/*
 * Carries out the Select menu's commands on the active document. Those that alter the selection
 * check their precondition and end in ChangeSelection, which wraps the change in an undo group,
 * tells the views before and after, and redraws the marching ants. Contract, Expand and Feather
 * first ask for a number of pixels through AskAndModify. The marquee toggle is the exception: it
 * acts on the active view alone and does not go through ChangeSelection.
 */
#include "commands/SelectionCt.h"

#include <algorithm>
#include <memory>

#include "Libraries/General/RegistryKey.h"
#include "commands/NumPixelsDlg.h"
#include "document/CrestollDoc.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "raster/LockedBitmap.h"
#include "raster/Selection.h"
#include "commands/DocumentViewSite.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CSelectionCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CSelectionCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CSelectionCt>(FrameBroadcast(frame));
});

// A function-local static is built at its first use, so the order in which static objects are set
// up does not matter. An empty runner means the dialog runs modally.
CSelectionCt::DialogRunner& Runner()
{
    static CSelectionCt::DialogRunner runner;
    return runner;
}

// Gives a document that has no selection object a new canvas-sized one, so that Select All has
// something to work on; a null document gives null.
CSelection* SelectionOf(CCrestollDoc* doc)
{
    if (!doc)
        return nullptr;
    if (!doc->GetSelection())
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight()));
    return doc->GetSelection();
}

bool HasSelection(CCrestollDoc* doc)
{
    return doc && doc->GetSelection() && !doc->GetSelection()->IsEmpty();
}

// One undoable selection change: the record, hint 0x10, the change, hint 0x20.
template <class Change>
void ChangeSelection(CCrestollDoc* doc, const char* name, Change change)
{
    CSelection* selection = SelectionOf(doc);
    if (!selection)
        return;
    doc->BeginUndoGroup();
    // The record is made while the old selection still stands; after the change there would be
    // nothing left to go back to.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit), name);
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    change(selection);
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
    doc->EndUndoGroup();
    // The new outline at once: the old one's area is repainted first, so
    // the repaint cannot wipe the new ants (an inverted selection keeps the
    // old edges) until the next marquee tick.
    for (CView* v : doc->GetViews())
        if (CDocumentViewSite* view = GetDocumentViewSite(v))
            view->RedrawMarqueeNow();
}

}  // namespace

// The previous runner is returned so that the caller can put it back.
CSelectionCt::DialogRunner CSelectionCt::SetDialogRunner(DialogRunner runner)
{
    DialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

CSelectionCt::CSelectionCt(TUIBroadcast* pFrame)
{
    RegisterWith(pFrame);
    MapCommand(ID_SELECT_ALL, [] { SelectAll(GetActiveDocument()); });
    MapUpdateCommandUI(ID_SELECT_ALL, [](CCmdUI* ui) { ui->Enable(GetActiveDocument() != nullptr); });
    MapCommand(ID_SELECT_NONE, [] { Deselect(GetActiveDocument()); });
    MapCommand(ID_SELECT_INVERT, [] { Invert(GetActiveDocument()); });
    MapCommand(ID_SELECT_CONTRACT, [this] { AskAndModify("Contract Selection", CSelection::modifyGrow, -1); });
    MapCommand(ID_SELECT_EXPAND, [this] { AskAndModify("Expand Selection", CSelection::modifyGrow, 1); });
    MapCommand(ID_SELECT_FEATHER, [this] { AskAndModify("Feather Selection", CSelection::modifyFeather, 1); });
    MapCommand(ID_SELECT_GROW, [] { AddSimilar(GetActiveDocument(), true); });
    MapCommand(ID_SELECT_SIMILAR, [] { AddSimilar(GetActiveDocument(), false); });
    // Select All is left out: it works without a selection and needs only a document.
    for (UINT id : {ID_SELECT_NONE, ID_SELECT_INVERT, ID_SELECT_CONTRACT, ID_SELECT_EXPAND, ID_SELECT_FEATHER,
                    ID_SELECT_GROW, ID_SELECT_SIMILAR})
        MapUpdateCommandUI(id, [this](CCmdUI* ui) { UpdateNeedsSelection(ui); });
    MapCommand(ID_SELECT_MARQUEE, [] {
        if (CDocumentViewSite* view = GetDocumentViewSite(GetActiveView())) {
            view->SetMarqueeShown(!view->MarqueeShown());
        }
    });
    MapUpdateCommandUI(ID_SELECT_MARQUEE, [](CCmdUI* ui) {
        CDocumentViewSite* view = GetDocumentViewSite(GetActiveView());
        ui->SetCheck(view && view->MarqueeShown() ? 1 : 0);
    });
}

void CSelectionCt::UpdateNeedsSelection(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasSelection(GetActiveDocument()));
}

void CSelectionCt::SelectAll(CCrestollDoc* doc)
{
    if (!doc)
        return;
    ChangeSelection(doc, "Select All", [doc](CSelection* s) { s->SetRect(doc->GetCanvasRect()); });
}

void CSelectionCt::Deselect(CCrestollDoc* doc)
{
    // Without this test, deselecting nothing would still add an undo step.
    if (!HasSelection(doc))
        return;
    ChangeSelection(doc, "Deselect", [](CSelection* s) { s->Clear(); });
}

void CSelectionCt::Invert(CCrestollDoc* doc)
{
    ModifySelection(doc, CSelection::modifyInvert, 10, "Invert Selection");
}

void CSelectionCt::ModifySelection(CCrestollDoc* doc, int mode, int amount, const char* name)
{
    if (!HasSelection(doc))
        return;
    ChangeSelection(doc, name, [mode, amount](CSelection* s) { s->Modify(mode, amount, nullptr, nullptr); });
}

// One dialog serves three commands. The sign tells Contract from Expand, which share modifyGrow: 5
// pixels become -5 or 5. The title doubles as the name of the undo step.
void CSelectionCt::AskAndModify(const char* title, int mode, int sign)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!HasSelection(doc))
        return;
    CNumPixelsDlg dialog(dynamic_cast<QWidget*>(GetMainFrame()));
    dialog.m_strTitle = title;
    dialog.m_nPixels = kDefaultPixels;
    dialog.m_nHelpContext = kHelpContext;
    const INT_PTR result = Runner() ? Runner()(dialog) : dialog.DoModal();
    if (result != IDOK)
        return;
    ModifySelection(doc, mode, sign * dialog.m_nPixels, title);
}

void CSelectionCt::AddSimilar(CCrestollDoc* doc, bool connected)
{
    if (!HasSelection(doc))
        return;
    // The Magic Wand's own settings.
    int tolerance = 0;
    bool merged = false;
    if (CRegistryKey* key = GetRegistryKey(0)) {
        // CMagicWandCt writes these two values. The stored tolerance is clamped to 0..255 because
        // preferences can hold any number; without a key the settings stay at 0 and false.
        tolerance = std::clamp(int(key->ReadDwordDefault("Preferences\\MagicWand", "Tolerance", 0)), 0, 255);
        merged = key->ReadDwordDefault("Preferences\\MagicWand", "Sample Merged", 0) != 0;
    }
    // Capturing by reference works because ChangeSelection runs the change before it returns.
    ChangeSelection(doc, "Similar Selection", [&](CSelection* s) {
        // GetEditBitmap reports through this flag whether the bitmap is the caller's to delete; if
        // it is not, it must be left alone.
        bool owned = false;
        LockedBitmap* bitmap = doc->GetEditBitmap(merged, owned);
        if (!bitmap)
            return;
        const RECT canvas = doc->GetCanvasRect();
        s->Modify(connected ? CSelection::modifyGrowByColour : CSelection::modifySimilar, tolerance, bitmap, &canvas);
        if (owned)
            delete bitmap;
    });
}
