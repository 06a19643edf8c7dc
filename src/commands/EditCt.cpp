/*
 * Carries out the Edit commands on the active document. The commands that change pixels share one
 * order: check that the change is possible, open an undo group, record the layer before and after
 * the change, store the record, tell the views, close the group. The pastes all get their picture
 * from ReadClipboardBitmap and finish the steps that can be refused before the group opens, so a
 * failure leaves the document as it was. When no fitting undo event can be made, the change still
 * goes ahead without a record.
 */
#include "commands/EditCt.h"

#include <algorithm>
#include <new>

#include "commands/DocumentOpener.h"
#include "commands/LayerCt.h"
#include "document/CrestollDoc.h"
#include "document/CrestollSrvrItem.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UndoStack.h"
#include "document/UpdateHints.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/ui/CmdUI.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"
#include "shell/ClipboardSink.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/MoveMt.h"

IMPLEMENT_DYNAMIC(CEditCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CEditCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CEditCt>(FrameBroadcast(frame));
});

bool IsTextLayer(const CLayer* layer) { return layer && layer->IsTextLayer(); }

bool HasSelection(const CCrestollDoc* doc)
{
    // A selection object may exist and still be empty; both cases count as no selection here.
    const CSelection* selection = doc ? doc->GetSelection() : nullptr;
    return selection && !selection->IsEmpty();
}

// Hint 0x4 (the selection's bounds when there is a selection), then 0x800
// naming the layer.
void SendLayerChanged(CCrestollDoc* doc, CLayer* layer, bool limitToSelection)
{
    if (limitToSelection && HasSelection(doc)) {
        CDocumentRect rect(doc->GetSelection()->GetBoundsRect());
        doc->UpdateAllViewsAndItems(kHintPixels, &rect);
    } else {
        doc->UpdateAllViewsAndItems(kHintPixels);
    }
    CDocumentLayer named(layer->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &named);
}

// The frames picked in the Frames tab (the frame on screen when none is).
std::vector<CFrame*> PickedFrames(CCrestollDoc* doc)
{
    return CLayerCt::PickedFrames(AsMainFrame(CBaseCt::GetMainFrame()), doc);
}

std::unique_ptr<CUndoDiff> NewDiffEvent(CCrestollDoc* doc)
{
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    if (!diff)
        return nullptr;
    // Ownership moves only after the cast has succeeded. On a failed cast the event is still held
    // by its unique_ptr and is freed on return. Callers must accept null.
    event.release();
    return std::unique_ptr<CUndoDiff>(diff);
}

}  // namespace

CEditCt::CEditCt(TUIBroadcast* pFrame)
{
    RegisterWith(pFrame);
    // A whole-layer drag moves the layer in every picked frame, as a paste
    // adds it to each.
    CMoveMt::SetSelectedFramesQuery(PickedFrames);

    MapCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    MapCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
    MapCommand(ID_EDIT_CLEAR, [this] { OnEditClear(); });
    MapCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    MapCommand(ID_EDIT_COPY_MERGED, [this] { OnEditCopyMerged(); });
    MapCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    MapCommand(ID_EDIT_PASTE_NEW_IMAGE, [this] { OnEditPasteNewImage(); });
    MapCommand(ID_EDIT_PASTE_NEW_LAYER, [this] { OnEditPasteNewLayer(); });
    MapCommand(ID_EDIT_PASTE_INTO_SELECTION, [this] { OnEditPasteIntoSelection(); });

    MapUpdateCommandUI(ID_EDIT_UNDO, [this](CCmdUI* ui) { UpdateUndoRedo(ui, false); });
    MapUpdateCommandUI(ID_EDIT_REDO, [this](CCmdUI* ui) { UpdateUndoRedo(ui, true); });
    MapUpdateCommandUI(ID_EDIT_CLEAR, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
        ui->Enable(layer && !IsTextLayer(layer));
    });
    // Cut stays enabled on a text layer, because OnEditCut still copies it and only leaves out the
    // clearing.
    auto whenDocument = [](CCmdUI* ui) { ui->Enable(GetActiveDocument() != nullptr); };
    MapUpdateCommandUI(ID_EDIT_COPY, whenDocument);
    MapUpdateCommandUI(ID_EDIT_CUT, whenDocument);
    MapUpdateCommandUI(ID_EDIT_COPY_MERGED, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && doc->GetLayerCount() > 1);
    });
    MapUpdateCommandUI(ID_EDIT_PASTE_NEW_IMAGE, [](CCmdUI* ui) {
        // Without a document the item stands alone in the menu's wording.
        if (ui->m_pMenu)
            ui->SetText(GetActiveDocument() ? "As &New Image\tCtrl+V" : "Paste As New Image\tCtrl+V");
        ui->Enable(ClipboardHasPicture());
    });
    MapUpdateCommandUI(ID_EDIT_PASTE_NEW_LAYER,
                       [](CCmdUI* ui) { ui->Enable(GetActiveDocument() && ClipboardHasPicture()); });
    MapUpdateCommandUI(ID_EDIT_PASTE_INTO_SELECTION, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && HasSelection(doc) && !IsTextLayer(doc->GetCurrentLayer()) && ClipboardHasPicture());
    });
}

// The query is set on the CMoveMt class and not on one tool object, so it would otherwise stay set
// after this controller is gone.
CEditCt::~CEditCt() { CMoveMt::SetSelectedFramesQuery({}); }

// Builds the item's text from the verb, the step's name if it has one, and the shortcut. A step
// named "Clear" gives "&Undo Clear", then a tab and "Ctrl+Z". Redo is not held back during
// playback, which matches OnEditRedo.
void CEditCt::UpdateUndoRedo(CCmdUI* pCmdUI, bool redo)
{
    CCrestollDoc* doc = GetActiveDocument();
    CUndoStack* stack = doc ? doc->GetUndoStack() : nullptr;
    // While the animation plays Undo waits and keeps its text.
    if (!stack || (!redo && doc->IsPlaying())) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const bool can = redo ? stack->CanRedo() : stack->CanUndo();
    CString text = redo ? "&Redo" : "&Undo";
    if (can) {
        const CString name = redo ? stack->GetRedoName() : stack->GetUndoName();
        if (!name.IsEmpty())
            text += " " + name;
    }
    text += redo ? "\tCtrl+Y" : "\tCtrl+Z";
    // Tool-bar buttons keep their own label.
    if (pCmdUI->m_pMenu)
        pCmdUI->SetText(text);
    pCmdUI->Enable(can);
}

void CEditCt::OnEditUndo()
{
    CCrestollDoc* doc = GetActiveDocument();
    // The same conditions as in UpdateUndoRedo, tested again when the command arrives. Returning
    // before BeginUndoGroup keeps each begin paired with an end.
    if (!doc || !doc->GetUndoStack() || doc->IsPlaying())
        return;
    doc->BeginUndoGroup();
    doc->Undo();
    doc->EndUndoGroup();
}

void CEditCt::OnEditRedo()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || !doc->GetUndoStack())
        return;
    doc->BeginUndoGroup();
    doc->Redo();
    doc->EndUndoGroup();
}

void CEditCt::OnEditClear()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // A text layer keeps its pixels from its text.
    if (!layer || IsTextLayer(layer))
        return;
    doc->BeginUndoGroup();
    std::unique_ptr<CUndoDiff> diff = NewDiffEvent(doc);
    // The earlier state must be taken before the fill and the later one after it; otherwise the
    // two would not differ by the change and Undo could not bring the old pixels back.
    if (diff)
        diff->RecordBefore(layer);
    const COLORREF back = GetPreferences()->GetBackColour();
    const CSelection* selection = doc->GetSelection();
    // A mask holds one value per pixel, so only the low byte of the background colour is used,
    // which is red in a COLORREF. A colour of 0x204080 fills the mask with 0x80, or 128.
    if (doc->IsEditingMask())
        layer->FillMask(selection, int(back & 0xFF));
    else
        layer->FillSelection(selection, back, 0);
    if (diff) {
        diff->RecordAfter(layer);
        doc->AddUndoRecord(std::move(diff), "Clear");
    }
    // Effects are rendered from the cleared pixels, and before the views are told, so that the
    // repaint shows both together.
    if (layer->GetEffectCount() > 0)
        layer->RenderEffects();
    SendLayerChanged(doc, layer, true);
    doc->EndUndoGroup();
}

void CEditCt::Copy(bool merged)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    CCrestollSrvrItem item(doc);
    item.SetAllVisibleLayers(merged);
    item.CopyToClipboard(FALSE);
}

void CEditCt::OnEditCopy() { Copy(false); }

void CEditCt::OnEditCopyMerged() { Copy(true); }

void CEditCt::OnEditCut()
{
    // The copy must come first, since clearing removes the pixels it takes. It runs for a text
    // layer too.
    Copy(false);
    // Clear leaves a text layer alone; so does Cut.
    CCrestollDoc* doc = GetActiveDocument();
    if (doc && !IsTextLayer(doc->GetCurrentLayer()))
        OnEditClear();
}

void CEditCt::ReportNoPicture() { AfxMessageBox("Insufficient memory to perform operation."); }

std::unique_ptr<LockedLTB> CEditCt::ReadClipboardBitmap(bool* fromPrivate)
{
    ClipboardPicture picture;
    if (!ReadClipboardPicture(picture))
        return nullptr;
    try {
        // Returns a bitmap only if it has pixels and is 32 bits deep, so the pastes need not test
        // this again. Running out of memory during the conversion also ends in null, and callers
        // report it like an unreadable picture.
        auto bitmap = std::make_unique<LockedLTB>(1, 2);
        if (!bitmap->LoadFromDIB(reinterpret_cast<const BITMAPINFOHEADER*>(picture.dib.data()), picture.dib.size()) ||
            !bitmap->surface.pixels || bitmap->surface.bitsPerPixel != 32)
            return nullptr;
        // In an ordinary 32-bit DIB the fourth byte is often unused and 0, which would make the
        // picture fully transparent.
        if (!picture.fromPrivateFormat)
            bitmap->AddToAlpha(255);
        // Written only on success, so a caller that reads it must set its own starting value.
        if (fromPrivate)
            *fromPrivate = picture.fromPrivateFormat;
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CEditCt::OnEditPasteNewImage()
{
    bool fromPrivate = false;
    std::unique_ptr<LockedLTB> bitmap = ReadClipboardBitmap(&fromPrivate);
    CDocumentOpener* app = GetDocumentOpener();
    if (!bitmap || !app) {
        ReportNoPicture();
        return;
    }
    // The private format's flag decides whether the new picture is transparent, since only that
    // format kept its alpha.
    if (!app->NewDocumentFromBitmap(std::move(bitmap), fromPrivate))
        ReportNoPicture();
}

void CEditCt::OnEditPasteNewLayer()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    std::unique_ptr<LockedLTB> bitmap = ReadClipboardBitmap(nullptr);
    if (!bitmap) {
        ReportNoPicture();
        return;
    }
    // The layer takes the larger extent in each direction: an 800 x 600 document and a 1000 x 400
    // picture give a layer of 1000 x 600. No part of the picture is cut off, and the document's
    // own size is not changed here.
    const int width = std::max(doc->GetWidth(), bitmap->GetWidth());
    const int height = std::max(doc->GetHeight(), bitmap->GetHeight());
    auto layer = std::make_unique<CLayer>();
    // The larger size may be more than a bitmap can have: Resize checks it.
    if (!layer->AttachBitmap(std::move(bitmap), true) ||
        (layer->GetSize() != CSize(width, height) &&
         !layer->Resize(CSize(width, height), false, 0, 0, 0, 0, 0xFFFFFF))) {
        ReportNoPicture();
        return;
    }
    CString name;
    doc->GetNextLayerName(name);
    layer->SetName(name);
    layer->SetBlendMode(0);
    layer->SetOpacity(100);

    doc->BeginUndoGroup();
    // AddLayer takes ownership and leaves the local pointer null, so the steps below use the
    // returned pointer.
    CLayer* added = doc->AddLayer(std::move(layer));
    // Only the frames picked in the Frames tab show the new layer.
    if (doc->IsAnimation())
        for (CFrame* frame : PickedFrames(doc))
            frame->IncludeLayer(added->GetId(), 0, 0, 100);
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoAddLayer);
    if (auto* record = dynamic_cast<CUndoAddLayer*>(event.get())) {
        // Record needs the layer already in the document. It must also come before the move below,
        // which hands over the event that record points into.
        record->Record(added);
        doc->AddUndoRecord(std::move(event), "New Layer");
    }
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->UpdateAllViewsAndItems(kHintOperationDone);
    doc->EndUndoGroup();
}

void CEditCt::OnEditPasteIntoSelection()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* current = doc ? doc->GetCurrentLayer() : nullptr;
    // Repeats the menu item's conditions on document, layer and selection, so the code below can
    // rely on a current layer that is not text and a selection that is not empty.
    if (!current || IsTextLayer(current) || !HasSelection(doc))
        return;
    std::unique_ptr<LockedLTB> bitmap = ReadClipboardBitmap(nullptr);
    if (!bitmap) {
        ReportNoPicture();
        return;
    }
    const CSelection* selection = doc->GetSelection();

    if (doc->IsEditingMask()) {
        // The picture's grey values go into the mask from its top-left
        // corner, as far as the mask reaches.
        LockedLTB* mask = current->GetMask();
        KitBitmap& grey = bitmap->kitBitmap;
        // Turns the clipboard bitmap grey in place; it is this method's own copy. Both sides must
        // be 8 bits deep, because the rows are copied byte for byte.
        if (!mask || !mask->surface.pixels || mask->surface.bitsPerPixel != 8 || KitGrayScale(grey) != KIT_SUCCESS ||
            grey.bitsPerPixel != 8) {
            ReportNoPicture();
            return;
        }
        doc->BeginUndoGroup();
        std::unique_ptr<CUndoDiff> diff = NewDiffEvent(doc);
        if (diff)
            diff->RecordBefore(current);
        RasterSurface& m = mask->surface;
        // Copies only the area both share. A 300 x 200 picture in a 256 x 256 mask fills 256 x
        // 200, and the lowest 56 rows keep their values. The selection's shape plays no part in
        // this branch.
        const int width = std::min(grey.width, int(m.width));
        const int height = std::min(grey.height, int(m.height));
        const int32_t stride = GetSurfaceStride(&m);
        // Rows are found by the mask's stride, which may differ from its width. The cast to
        // ptrdiff_t keeps the offset from overflowing 32 bits on a 64-bit build.
        for (int y = 0; y < height; ++y)
            std::copy_n(grey.Row(y), width, m.pixels + ptrdiff_t(y) * stride);
        if (diff) {
            diff->RecordAfter(current);
            doc->AddUndoRecord(std::move(diff), "Paste");
        }
        SendLayerChanged(doc, current, false);
        doc->EndUndoGroup();
        return;
    }

    auto pasted = std::make_unique<CLayer>();
    if (!pasted->AttachBitmap(std::move(bitmap), true)) {
        ReportNoPicture();
        return;
    }
    const CRect bounds = selection->GetBoundsRect();
    // Centres the picture on the selection's bounds. With left 100 and width 200, a picture 80
    // wide starts at 160; one 300 wide starts at 50 and reaches past both sides.
    pasted->SetPosition(CPoint(bounds.left + (bounds.Width() - pasted->GetWidth()) / 2,
                               bounds.top + (bounds.Height() - pasted->GetHeight()) / 2));
    doc->BeginUndoGroup();
    std::unique_ptr<CUndoDiff> diff = NewDiffEvent(doc);
    if (diff)
        diff->RecordBefore(current);
    // The pasted layer is only a carrier and never joins the document. The current layer receives
    // the pixels, so a diff of that layer alone covers the whole paste.
    current->CompositeThroughSelection(pasted.get(), selection, false);
    pasted.reset();
    if (diff) {
        diff->RecordAfter(current);
        doc->AddUndoRecord(std::move(diff), "Paste");
    }
    SendLayerChanged(doc, current, false);
    doc->EndUndoGroup();
}
