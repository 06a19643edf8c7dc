/*
 * Carries out the commands that resize, rotate, flip, crop, filter and recolour the active
 * document. The constructor ties command ids to handlers and to update callbacks that grey the
 * items while an animation plays or the current layer does not suit. A handler fetches the
 * document and its current layer afresh, runs its dialog if it has one, then changes the document
 * and sends hints so the views follow. Undo copies have to be taken before the change they cover,
 * and the steps of one command share an undo group. The one piece of state shared by the handlers
 * here is the dialog runner, which can answer dialogs in place of DoModal.
 */
#include "commands/ImageCt.h"

#include <QGuiApplication>

#include <cstring>
#include <memory>

#include <QApplication>

#include "commands/CanvasSizeDlg.h"
#include "platform/framework/MessageBox.h"
#include "commands/ImageSizeDlg.h"
#include "commands/RotateDlg.h"
#include "tools/CropMt.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/EffectTable.h"
#include "effects/ui/LayerEffectDialogs.h"
#include "effects/core/ImageInsertFilter.h"
#include "document/UndoEvents.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Progress.h"
#include "document/Layer.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/ui/CmdUI.h"
#include "raster/Selection.h"
#include "shell/HistogramDialog.h"
#include "shell/FrameParts.h"
#include "shell/MenuSearch.h"
#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>
#include "shell/ShellFactories.h"
#include "platform/ui/TUIMDIFrameWnd.h"

IMPLEMENT_DYNAMIC(CImageCt, CBaseCt)

namespace {
// Holds the replacement dialog runner in a function-local static, so it is constructed on first
// use whatever the order of static initialization. It starts empty, which Run takes to mean a
// modal dialog.
CImageCt::DialogRunner& Runner()
{
    static CImageCt::DialogRunner runner;
    return runner;
}

// The factory receives the main frame and passes its broadcaster on, which is what the constructor
// registers with.
const ControllerRegistration kRegistration("CImageCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CImageCt>(FrameBroadcast(frame));
});

// Shows the wait cursor for the lifetime of the object, so early returns restore it too. Qt stacks
// override cursors, so one set needs exactly one restore.
class WaitCursor {
public:
    WaitCursor()
    {
        // The cast gives null when there is no application object or only a console one, and
        // override cursors need a QGuiApplication. The destructor repeats the test to keep set and
        // restore paired.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

// Creates an undo event of the given kind and adds it to the document. Call it before the change,
// while the document still holds the state that undo must bring back; a null name adds the record
// without a label of its own.
void AddEvent(CCrestollDoc* doc, int kind, const char* name)
{
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kind), name);
}

// Puts a copy of all layers into one undo record. The records are filled before the event is
// handed over, because the move leaves nothing here to record into.
void RecordAllLayers(CCrestollDoc* doc)
{
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoEditLayer);
    if (auto* edit = dynamic_cast<CUndoEditLayer*>(event.get()))
        for (int i = 0; i < doc->GetLayerCount(); ++i)
            edit->Record(doc->GetLayer(i));
    doc->AddUndoRecord(std::move(event), nullptr);
}

// The selection goes before the canvas changes: its copy comes first so
// undo brings it back.
void ClearSelection(CCrestollDoc* doc)
{
    AddEvent(doc, kUndoSelectionEdit, nullptr);
    // The views hear of the replacement before and after it, so the two hints have to stay paired
    // around Clear even when the document has no selection object.
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    if (CSelection* selection = doc->GetSelection())
        selection->Clear();
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
}

}  // namespace

// Maps commands and their update callbacks. The callbacks look up the active document each time
// they run instead of capturing one, since the active document can change or be absent between
// calls.
CImageCt::CImageCt(TUIBroadcast* pFrame)
{
    RegisterWith(pFrame);
    MapCommand(ID_IMAGE_SIZE, [this] { OnImageSize(); });
    MapCommand(ID_IMAGE_CANVAS_SIZE, [this] { OnCanvasSize(); });
    MapCommand(ID_IMAGE_ROTATE, [this] { OnRotate(); });
    MapCommand(ID_IMAGE_HISTOGRAM, [this] { OnHistogram(); });
    auto notPlaying = [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && !doc->IsPlaying());
    };
    for (UINT id : {ID_IMAGE_SIZE, ID_IMAGE_CANVAS_SIZE, ID_IMAGE_ROTATE, ID_IMAGE_HISTOGRAM})
        MapUpdateCommandUI(id, notPlaying);
    // Enables an item only for a current layer that is not a text layer, for effects whose table
    // entry asks for pixels.
    auto pixelLayer = [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
        ui->Enable(doc && !doc->IsPlaying() && layer && !layer->IsTextLayer());
    };
    // The effect table decides how an effect runs: through a pane, as an operation code, or by a
    // handler of its own. A new table entry of an existing kind needs no change here.
    for (const EffectDescriptor& effect : EffectTable()) {
        const UINT id = effect.id;
        switch (effect.run) {
        case EffectRun::Pane:
        case EffectRun::LivePane: {
            // Live panes change the layer while the dialog is open, so this flag becomes
            // restoreOnCancel. The pane is created inside the command, giving each run a fresh
            // one.
            const bool live = effect.run == EffectRun::LivePane;
            MapCommand(id, [this, id, live] { OnParameterEffect(CreateEffectPane(id), live); });
            break;
        }
        case EffectRun::Operation: {
            const int code = effect.operation;
            MapCommand(id, [this, code] { OnImageOperation(code); });
            break;
        }
        case EffectRun::Soften: MapCommand(id, [this] { OnSoften(); }); break;
        case EffectRun::Grayscale: MapCommand(id, [this] { OnGrayscale(); }); break;
        }
        if (effect.needsPixelLayer)
            MapUpdateCommandUI(id, pixelLayer);
        else
            MapUpdateCommandUI(id, notPlaying);
    }
    // One handler serves six flip commands. In a row, all set means the whole image, selection set
    // means the selected area, and neither means the current layer.
    const struct {
        UINT id;
        bool vertical, all, selection;
    } flips[] = {{ID_FLIP_H_IMAGE, false, true, false},  {ID_FLIP_H_LAYER, false, false, false},
                 {ID_FLIP_H_SELECTION, false, false, true}, {ID_FLIP_V_IMAGE, true, true, false},
                 {ID_FLIP_V_LAYER, true, false, false},  {ID_FLIP_V_SELECTION, true, false, true}};
    for (const auto& f : flips) {
        MapCommand(f.id, [this, f] { OnFlip(f.vertical, f.all, f.selection); });
        MapUpdateCommandUI(f.id, [f](CCmdUI* ui) {
            CCrestollDoc* doc = GetActiveDocument();
            bool on = doc && !doc->IsPlaying();
            // Flipping just the layer is offered only when there are at least two layers; with a
            // single one, the image flip remains.
            if (on && !f.all && !f.selection)
                on = doc->GetLayerCount() > 1;
            // A selection flip needs selected pixels to move, so an empty selection or a text
            // layer disables it.
            if (on && f.selection) {
                const CSelection* selection = doc->GetSelection();
                CLayer* layer = doc->GetCurrentLayer();
                on = selection && !selection->IsEmpty() && layer && !layer->IsTextLayer();
            }
            ui->Enable(on);
        });
    }
    // Crop's update handler also greys the Effects sub-menus for text layers.
    MapCommand(ID_CROP_TO_SELECTION, [this] { OnCropToSelection(); });
    MapUpdateCommandUI(ID_CROP_TO_SELECTION, [pFrame](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
        const CSelection* selection = doc ? doc->GetSelection() : nullptr;
        ui->Enable(doc && !doc->IsPlaying() && selection && !selection->IsEmpty());
        // The broadcaster is cast across to the window that owns the menu bar; a null or
        // differently typed frame skips the sub-menu update.
        if (auto* frame = dynamic_cast<QMainWindow*>(pFrame)) {
            for (QAction* action : frame->menuBar()->actions()) {
                // The position stays -1 unless a sub-menu starting with the brightness command is
                // found, which is how the Effects menu is recognised without relying on its title
                // or place.
                int pos = -1;
                FindSubMenuByFirstId(action->menu(), ID_EFFECT_BRIGHTNESS_CONTRAST, pos);
                if (pos >= 0)
                    UpdateEffectSubMenus(action->menu(), layer && layer->IsTextLayer());
            }
        }
    });
    MapCommand(ID_LAYER_BEVEL, [this] { OnLayerEffect(true); });
    MapCommand(ID_LAYER_DROP_SHADOW, [this] { OnLayerEffect(false); });
    for (UINT id : {ID_LAYER_BEVEL, ID_LAYER_DROP_SHADOW})
        MapUpdateCommandUI(id, [](CCmdUI* ui) {
            CCrestollDoc* doc = GetActiveDocument();
            CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
            // An opaque background has no edges to bevel or shadow.
            ui->Enable(doc && !doc->IsPlaying() && layer && layer->IsTransparent());
        });
}

// Installs a runner and returns the one it replaces, so a caller can put the old one back
// afterwards. Passing an empty function restores modal dialogs.
CImageCt::DialogRunner CImageCt::SetDialogRunner(DialogRunner runner)
{
    DialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

INT_PTR CImageCt::Run(CDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.DoModal(); }

void CImageCt::OnImageSize()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->IsPlaying())
        return;
    CImageSizeDlg dlg(doc->GetWidth(), doc->GetHeight(), doc->GetResolution());
    if (Run(dlg) != IDOK)
        return;
    doc->BeginUndoGroup();
    const CSize size(dlg.GetNewWidth(), dlg.GetNewHeight());
    // Layers are resampled only if the dialog asks for it and the size really differs. Otherwise
    // just the resolution changes and the pixels stay as they are.
    const bool resample = dlg.GetResizeLayers() && size != doc->GetSize();
    // Resampling records the layers and the canvas itself; a change of
    // resolution alone records the canvas here.
    AddEvent(doc, kUndoFormatChange, "Image Size");
    ClearSelection(doc);
    if (resample)
        doc->ResizeImage(size, dlg.GetMethod());
    doc->SetResolution(dlg.GetResolution());
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViewsAndItems(kHintImageSize);
    doc->EndUndoGroup();
}

// The dialog runs before the undo group opens, so Cancel leaves no trace. The selection is cleared
// inside the group, so undoing the step brings back both selection and canvas.
void CImageCt::OnCanvasSize()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->IsPlaying())
        return;
    CCanvasSizeDlg dlg(doc->GetWidth(), doc->GetHeight(), doc->GetResolution());
    dlg.SetDocument(doc);
    if (Run(dlg) != IDOK)
        return;
    doc->BeginUndoGroup();
    ClearSelection(doc);
    // Records the canvas and every layer under "Canvas Size".
    doc->ResizeCanvas(CSize(dlg.GetNewWidth(), dlg.GetNewHeight()), dlg.GetAnchor());
    doc->UpdateAllViewsAndItems(kHintImageSize);
    doc->EndUndoGroup();
}

void CImageCt::OnRotate()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->IsPlaying())
        return;
    CRotateDlg dlg(doc);
    if (Run(dlg) != IDOK)
        return;
    WaitCursor wait;
    const bool whole = dlg.GetTarget() == CRotateDlg::kImage;
    const bool selectionOnly = dlg.GetTarget() == CRotateDlg::kSelection;
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    // Records canvas, selection and layers under "Rotate" before turning.
    doc->Rotate(dlg.GetAngle() * 100, whole, selectionOnly, 1);
    doc->UpdateAllViewsAndItems(kHintOutlineChanged);
    doc->UpdateAllViewsAndItems(kHintPixels);
    // Only turning the whole image can change the canvas size, so only then are the views told of
    // a new size. The hint object asks them to keep their zoom and needs to live just for the
    // call.
    if (whole) {
        CHintBool keepZoom(true);
        doc->UpdateAllViewsAndItems(kHintImageSize, &keepZoom);
    }
    // In an animation the hint carries the id of the current layer, telling observers which layer
    // the finished operation touched.
    if (doc->IsAnimation() && doc->GetCurrentLayer()) {
        CDocumentLayer layer(doc->GetCurrentLayer()->GetId());
        doc->UpdateAllViewsAndItems(kHintOperationDone, &layer);
    }
    doc->EndUndoGroup();
}

void CImageCt::OnHistogram()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->IsPlaying() || !doc->GetCurrentLayer())
        return;
    TUIHistogramDialog dlg;
    dlg.SetImage(doc->GetCurrentLayer());
    dlg.SetDocument(doc);
    Run(dlg);
}

// Returns null for an id outside the effect table or an entry without a pane; OnParameterEffect
// takes null as nothing to do.
std::unique_ptr<CFilterDialog> CImageCt::CreateEffectPane(UINT id)
{
    const EffectDescriptor* effect = FindEffectDescriptor(id);
    return effect && effect->pane ? effect->pane() : nullptr;
}

void CImageCt::OnParameterEffect(std::unique_ptr<CFilterDialog> pane, bool restoreOnCancel)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!pane || !layer)
        return;
    // The copy must be taken before the dialog runs, because a live pane changes the layer while
    // it is open. Other panes skip the cost of cloning.
    std::unique_ptr<CLayer> saved = restoreOnCancel ? CloneLayer(*layer) : nullptr;
    CCommonFilterDialog host(QApplication::activeWindow());
    host.SetDocument(doc);
    host.SetPane(std::move(pane));
    const INT_PTR result = Run(host);
    // On OK the views are just told to repaint; this method adds no undo record of its own.
    if (result == IDOK) {
        doc->UpdateAllViewsAndItems(kHintPixels);
        return;
    }
    if (!saved)
        return;
    // The live preview changed the layer's pixels: they come back, but only
    // into a bitmap of the same size and depth.
    LockedLTB* to = layer->GetImage();
    const LockedLTB* from = saved->GetImage();
    if (to && from && to->pixels && from->pixels && to->GetWidth() == from->GetWidth() &&
        to->GetHeight() == from->GetHeight() && to->surface.bitsPerPixel == from->surface.bitsPerPixel) {
        // A row's pixel bytes are copied without its padding, for example 400 bytes for 100 pixels
        // at 32 bits. Source and target use their own strides, which may differ although the sizes
        // match.
        const size_t rowBytes = size_t(to->GetWidth()) * size_t(to->surface.bitsPerPixel / 8);
        for (int y = 0; y < to->GetHeight(); ++y)
            std::memcpy(to->pixels + ptrdiff_t(y) * GetSurfaceStride(&to->surface),
                        from->pixels + ptrdiff_t(y) * GetSurfaceStride(&from->surface), rowBytes);
        // Effects are drawn from the layer's pixels, so they are rendered again once the old
        // pixels are back.
        if (layer->GetEffectCount() > 0)
            layer->RenderEffects();
    }
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->EndUndoGroup();
}

void CImageCt::OnLayerEffect(bool bevel)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    // The name is the key that finds and removes the effect on the layer, so it must match the
    // filter's own name. The step is just the undo label.
    const CString name(bevel ? "Bevel Filter" : "Drop Shadow Filter");
    const char* step = bevel ? "Bevel" : "Drop Shadow";
    std::unique_ptr<CBevelDialog> pane =
        bevel ? std::make_unique<CBevelDialog>() : std::unique_ptr<CBevelDialog>(std::make_unique<CDropShadowDialog>());
    CBevelDialog* dialog = pane.get();
    std::unique_ptr<ImageInsertFilter> backup;
    // Two clones are made before the existing effect is removed: the dialog edits one, and the
    // other stays untouched for Cancel and for the undo record.
    if (ImageInsertFilter* existing = layer->FindEffect(name)) {
        backup = existing->Clone();
        dialog->SetFilter(existing->Clone());
        layer->RemoveEffect(name, true);
    }
    dialog->SetApplyEffect(true);
    CCommonFilterDialog host(QApplication::activeWindow());
    host.SetDocument(doc);
    host.SetPane(std::move(pane));
    const INT_PTR result = Run(host);
    if (result == IDOK) {
        doc->BeginUndoGroup();
        const auto* effect = dynamic_cast<const ImageInsertFilter*>(host.GetFilter());
        // Whatever effect of this name the layer holds after the dialog goes first, so that adding
        // the result below cannot leave two of them.
        layer->RemoveEffect(name, true);
        // Three outcomes follow OK. Effect applied: it is added, recorded as a change if there was
        // one before and as an addition if not. Switched off with an earlier effect: a removal is
        // recorded. Switched off without one: nothing is recorded.
        if (host.GetApplyState() && effect) {
            std::unique_ptr<CUndoEvent> event =
                GetUndoFactory().CreateUndoEvent(doc, backup ? kUndoChangeLayerEffect : kUndoAddLayerEffect);
            if (auto* change = dynamic_cast<CUndoChangeLayerEffect*>(event.get())) {
                change->m_nLayerIndex = doc->GetLayerIndex(layer);
                change->Record(backup.get(), effect);
            } else if (auto* add = dynamic_cast<CUndoAddLayerEffect*>(event.get())) {
                add->m_nLayerIndex = doc->GetLayerIndex(layer);
                add->Record(effect);
            }
            if (event)
                doc->AddUndoRecord(std::move(event), step);
            // The layer owns a clone of its own, as the filter belongs to the host dialog, which
            // is destroyed when this method returns.
            layer->AddEffect(CEffectPtr(effect->Clone().release()));
            layer->RenderEffects();
        } else if (backup) {
            std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoRemoveLayerEffect);
            if (auto* remove = dynamic_cast<CUndoRemoveLayerEffect*>(event.get())) {
                remove->Record(layer);
                // The layer has already lost the effect at this point, so the event is given the
                // backup to bring back on undo.
                remove->SetEffect(backup.get());
            }
            if (event)
                doc->AddUndoRecord(std::move(event), step);
        }
        doc->EndUndoGroup();
    } else {
        // Cancel discards the effect the dialog worked with and gives the backup to the layer,
        // which owns it from then on. No undo record is needed, as the layer ends as it began.
        layer->RemoveEffect(name, true);
        if (backup) {
            layer->AddEffect(CEffectPtr(backup.release()));
            layer->RenderEffects();
        }
    }
    doc->BeginUndoGroup();
    CDocumentLayer hint(layer->GetId());
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
}

void CImageCt::OnCropToSelection()
{
    CCrestollDoc* doc = GetActiveDocument();
    CSelection* selection = doc ? doc->GetSelection() : nullptr;
    TUIMDIFrameWnd* frame = GetMainFrame();
    if (!doc || doc->IsPlaying() || !selection || selection->IsEmpty() || !frame)
        return;
    CRect rect;
    // The selection may reach beyond the canvas, so its bounds are clipped. Bounds from (-10, 0)
    // to (50, 40) on a 100 x 100 canvas give a crop of 50 x 40; with no overlap the command does
    // nothing.
    if (!rect.IntersectRect(selection->GetBoundsRect(), doc->GetCanvasRect()) || rect.Width() <= 0 ||
        rect.Height() <= 0)
        return;
    WaitCursor wait;
    // Clear empties the mask instead of the pixels while the mask is edited.
    if (doc->IsEditingMask())
        frame->SendCommand(ID_MASK_EDIT);
    doc->BeginUndoGroup();
    AddEvent(doc, kUndoFormatChange, "Crop");
    // Making each layer current below shrinks and regrows the layers outside
    // the undo records, which can change the colour kept under transparent
    // pixels: the clears' pixel differences then no longer lead back to the
    // original exactly. A copy of every layer taken first, undone last, does.
    RecordAllLayers(doc);
    // Everything outside the selection goes on every layer, through the
    // ordinary Clear step, before the layers are cut down.
    const int current = doc->GetCurrentLayerIndex();
    // The commands act on the current layer, so each layer is made current in turn. Inverting,
    // clearing and inverting again leaves the selection as it was, ready for the next layer.
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        doc->SelectLayer(i);
        frame->SendCommand(ID_SELECT_INVERT);
        frame->SendCommand(ID_EDIT_CLEAR);
        frame->SendCommand(ID_SELECT_INVERT);
    }
    frame->SendCommand(ID_SELECT_NONE);
    // The layer that was current is chosen again if its index is still valid; the index can be
    // negative when there was none.
    if (current >= 0 && current < doc->GetLayerCount() && current != doc->GetCurrentLayerIndex())
        doc->SelectLayer(current);

    // The last argument tells the cut whether this is an animation of several frames. The cut
    // comes before SetSize because the rectangle is given in the old canvas's coordinates.
    CCropMt::CutLayersTo(doc, rect, doc->GetFrameCount() > 1);
    doc->SetSize(rect.Width(), rect.Height());
    // The emptied selection follows the canvas. The commands above may have
    // replaced the selection object.
    AddEvent(doc, kUndoSelectionEdit, nullptr);
    if (CSelection* emptied = doc->GetSelection())
        emptied->SetExtent(doc->GetCanvasRect());
    doc->UpdateAllViewsAndItems(kHintPixels);
    // Fitted as a picture just opened, as the Crop tool leaves it.
    doc->UpdateAllViewsAndItems(kHintImageSize);
    doc->EndUndoGroup();
}

// Finds sub-menus by the id of their first command, so they are recognised whatever their titles.
// One that is absent leaves the position at -1 and is skipped.
void CImageCt::UpdateEffectSubMenus(QMenu* effects, bool textLayer)
{
    for (UINT first : {32771u, 32873u, 32853u, 32856u, 32861u, 32886u, 32868u}) {
        int pos = -1;
        FindSubMenuByFirstId(effects, first, pos);
        if (pos >= 0)
            effects->actions()[pos]->setEnabled(!textLayer);
    }
}

// Needs a current layer even when the whole image is flipped. The outline hints enclose the flip,
// and the pixel hint follows once the new content is in place.
void CImageCt::OnFlip(bool vertical, bool allLayers, bool selectionOnly)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || !doc->GetCurrentLayer())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    // The document records the flip's undo step itself.
    doc->Flip(vertical, allLayers, selectionOnly);
    doc->UpdateAllViewsAndItems(kHintOutlineChanged);
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->EndUndoGroup();
    QGuiApplication::restoreOverrideCursor();
}

namespace {
// Runs a change of the current layer's pixels as one difference step.
template <class Change>
void DiffStep(CCrestollDoc* doc, CLayer* layer, const char* name, Change change)
{
    doc->BeginUndoGroup();
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    if (diff)
        diff->RecordBefore(layer);
    // The change runs between the two recordings, so the record holds just the difference it made.
    // Its return value is the hint for the views, which lets a caller choose one that depends on
    // the selection.
    const DWORD hint = change();
    if (diff) {
        diff->RecordAfter(layer);
        doc->AddUndoRecord(std::move(event), name);
    }
    doc->UpdateAllViewsAndItems(hint);
    doc->EndUndoGroup();
}

}  // namespace

void CImageCt::OnImageOperation(int code)
{
    // Indexed by the operation code, so the order must follow the codes 0 to 7; the range check
    // below keeps the index inside the table.
    static const char* const names[] = {"Negative",           "Equalize",         "Stretch",
                                        "Enhance Edges",      "Find Horizontal Edges",
                                        "Find Vertical Edges", "Find All Edges",  "Denoise"};
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || code < kOpNegative || code > kOpDenoise || !layer->GetImage())
        return;
    // Negative Image over the whole layer: one pass with its undo record.
    const CSelection* area = doc->GetSelection();
    // If the fast path reports failure, the negative falls through to the ordinary difference step
    // below.
    if (code == kOpNegative && (!area || area->IsEmpty()) && ApplyNegativeImage(doc, layer, names[code]))
        return;
    DiffStep(doc, layer, names[code], [&]() -> DWORD {
        CSelection* selection = doc->GetSelection();
        const bool selected = selection && !selection->IsEmpty();
        if (selected)
            doc->UpdateAllViewsAndItems(kHintOutlineChanging);
        LockedLTB* image = layer->GetImage();
        // The image is limited to the selection just for this operation. The previous one is put
        // back straight after, so later drawing is not clipped by it.
        LockedSelection* previous = image->SetSelection(selected ? selection : nullptr);
        image->ApplyImageOperation(code);
        image->SetSelection(previous);
        // With a selection, the hint sent by DiffStep closes the outline change announced above;
        // without one a plain repaint is enough.
        return selected ? kHintOutlineChanged : kHintPixels;
    });
}

void CImageCt::OnSoften()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->GetImage())
        return;
    DiffStep(doc, layer, "Soften", [&]() -> DWORD {
        const CSelection* selection = doc->GetSelection();
        // Soften works on the whole bitmap, so with a selection a copy is softened and then
        // blended into the layer through the selection. Without one the layer is softened
        // directly.
        if (!selection || selection->IsEmpty()) {
            layer->GetImage()->Soften();
        } else if (std::unique_ptr<CLayer> copy = CloneLayer(*layer)) {
            copy->GetImage()->Soften();
            layer->CompositeThroughSelection(copy.get(), selection, false);
        }
        return kHintPixels;
    });
}

void CImageCt::OnGrayscale()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    LockedLTB* image = layer ? layer->GetImage() : nullptr;
    // The loop writes three colour bytes per pixel, so bitmaps below 24 bits are refused. At 32
    // bits the fourth byte is stepped over and keeps its value.
    if (!image || !image->pixels || image->surface.bitsPerPixel < 24)
        return;
    DiffStep(doc, layer, "Grayscale", [&]() -> DWORD {
        const CSelection* selection = doc->GetSelection();
        const bool selected = selection && !selection->IsEmpty();
        const int bytes = image->surface.bitsPerPixel / 8;
        const CPoint at = layer->GetPosition();
        const int height = image->GetHeight();
        SetProgressText("Applying Grayscale");
        // Whole layer: percent, a step every hundredth of the pixels (at
        // least one pixel, for small layers); selection: a step per row.
        const int64_t pixelsPerStep = std::max<int64_t>(1, int64_t(image->GetWidth()) * height / 100);
        int64_t done = 0;
        int percent = 0;
        for (int y = 0; y < height; ++y) {
            uint8_t* p = image->pixels + ptrdiff_t(y) * GetSurfaceStride(&image->surface);
            for (int x = 0; x < image->GetWidth(); ++x, p += bytes) {
                // The weights favour green, and the result is cut off, not rounded: a pixel with
                // only p[2] at 255 gives 54.23, stored as 54. It is computed before any byte is
                // overwritten.
                const int grey = int((double(p[2]) / 255.0 * 0.212671 + double(p[1]) / 255.0 * 0.71516 +
                                      double(p[0]) / 255.0 * 0.072169) * 255.0);
                if (!selected) {
                    p[0] = p[1] = p[2] = uint8_t(grey);
                    // The cap matters for sizes that do not divide evenly: 199 pixels give steps
                    // of one pixel, which would otherwise count to 199 percent.
                    if (++done % pixelsPerStep == 0 && percent < 100)
                        SendProgressMessage(WPARAM(++percent), 100);
                    continue;
                }
                // Rounded over 255, so that unselected pixels stay exactly
                // as they were.
                const int m = selection->GetValueAt(x + at.x, y + at.y);
                // With m at 128, grey 54 and an old byte of 255, the sum is 6912 + 32385 + 127 =
                // 39424, and dividing by 255 gives 154. At m = 255 the result is the grey itself.
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t((m * grey + p[c] * (255 - m) + 127) / 255);
            }
            if (selected)
                SendProgressMessage(WPARAM(y + 1), LPARAM(height));
        }
        EndProgress();
        return kHintPixels;
    });
}
