#include "commands/ImageCt.h"

#include <QGuiApplication>

#include <cstring>
#include <memory>

#include <QApplication>

#include "commands/CanvasSizeDlg.h"
#include "platform/framework/MessageBox.h"
#include "commands/ImageSizeDlg.h"
#include "commands/RotateDlg.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/CustomDialog.h"
#include "effects/ui/EffectDialogs.h"
#include "effects/ui/LayerEffectDialogs.h"
#include "effects/core/ImageInsertFilter.h"
#include "document/UndoEvents.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/ui/CmdUI.h"
#include "raster/Selection.h"
#include "shell/HistogramDialog.h"
#include "shell/MainFrame.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CImageCt, CBaseCt)

namespace {

CImageCt::DialogRunner& Runner()
{
    static CImageCt::DialogRunner runner;
    return runner;
}

const ControllerRegistration kRegistration("CImageCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CImageCt>(frame);
});

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

void AddEvent(CCrestollDoc* doc, int kind, const char* name)
{
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kind), name);
}

// The selection goes before the canvas changes: its copy comes first so
// undo brings it back.
void ClearSelection(CCrestollDoc* doc)
{
    AddEvent(doc, kUndoSelectionEdit, nullptr);
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    if (CSelection* selection = doc->GetSelection())
        selection->Clear();
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
}

}  // namespace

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
    for (UINT id : {ID_EFFECT_HSL, ID_EFFECT_BRIGHTNESS_CONTRAST, ID_EFFECT_THRESHOLD, ID_EFFECT_GAMMA,
                    ID_EFFECT_GAUSSIAN, ID_EFFECT_DIFFUSE_GLOW, ID_EFFECT_TWIRL, ID_EFFECT_RIPPLE, ID_EFFECT_WAVE,
                    ID_EFFECT_PINCH_PUNCH, ID_EFFECT_CUSTOM}) {
        const bool live = id == ID_EFFECT_HSL || id == ID_EFFECT_BRIGHTNESS_CONTRAST || id == ID_EFFECT_THRESHOLD;
        MapCommand(id, [this, id, live] { OnParameterEffect(CreateEffectPane(id), live); });
        MapUpdateCommandUI(id, notPlaying);
    }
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
    if (whole) {
        CHintBool keepZoom(true);
        doc->UpdateAllViewsAndItems(kHintImageSize, &keepZoom);
    }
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

std::unique_ptr<CFilterDialog> CImageCt::CreateEffectPane(UINT id)
{
    switch (id) {
    case ID_EFFECT_HSL: return std::make_unique<CAdjustHSVDialog>();
    case ID_EFFECT_BRIGHTNESS_CONTRAST: return std::make_unique<CBrightnessAndContrastDialog>();
    case ID_EFFECT_THRESHOLD: return std::make_unique<CThresholdDialog>();
    case ID_EFFECT_GAMMA: return std::make_unique<CGammaDialog>();
    case ID_EFFECT_GAUSSIAN: return std::make_unique<CGaussianDialog>();
    case ID_EFFECT_DIFFUSE_GLOW: return std::make_unique<CDiffuseGlowDialog>();
    case ID_EFFECT_TWIRL: return std::make_unique<CTwirlDialog>();
    case ID_EFFECT_RIPPLE: return std::make_unique<CRippleDialog>();
    case ID_EFFECT_WAVE: return std::make_unique<CWaveDialog>();
    case ID_EFFECT_PINCH_PUNCH: return std::make_unique<CPinchPunchDialog>();
    case ID_EFFECT_CUSTOM: return std::make_unique<CCustomDialog>();
    default: return nullptr;
    }
}

void CImageCt::OnParameterEffect(std::unique_ptr<CFilterDialog> pane, bool restoreOnCancel)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!pane || !layer)
        return;
    std::unique_ptr<CLayer> saved = restoreOnCancel ? CloneLayer(*layer) : nullptr;
    CCommonFilterDialog host(QApplication::activeWindow());
    host.SetDocument(doc);
    host.SetPane(std::move(pane));
    const INT_PTR result = Run(host);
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
        const size_t rowBytes = size_t(to->GetWidth()) * size_t(to->surface.bitsPerPixel / 8);
        for (int y = 0; y < to->GetHeight(); ++y)
            std::memcpy(to->pixels + ptrdiff_t(y) * GetSurfaceStride(&to->surface),
                        from->pixels + ptrdiff_t(y) * GetSurfaceStride(&from->surface), rowBytes);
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
    const CString name(bevel ? "Bevel Filter" : "Drop Shadow Filter");
    const char* step = bevel ? "Bevel" : "Drop Shadow";
    std::unique_ptr<CBevelDialog> pane =
        bevel ? std::make_unique<CBevelDialog>() : std::unique_ptr<CBevelDialog>(std::make_unique<CDropShadowDialog>());
    CBevelDialog* dialog = pane.get();
    std::unique_ptr<ImageInsertFilter> backup;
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
        layer->RemoveEffect(name, true);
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
            layer->AddEffect(CEffectPtr(effect->Clone().release()));
            layer->RenderEffects();
        } else if (backup) {
            std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoRemoveLayerEffect);
            if (auto* remove = dynamic_cast<CUndoRemoveLayerEffect*>(event.get())) {
                remove->Record(layer);
                remove->SetEffect(backup.get());
            }
            if (event)
                doc->AddUndoRecord(std::move(event), step);
        }
        doc->EndUndoGroup();
    } else {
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
