#include "commands/ImageCt.h"

#include <QGuiApplication>

#include <memory>

#include "commands/CanvasSizeDlg.h"
#include "platform/framework/MessageBox.h"
#include "commands/ImageSizeDlg.h"
#include "commands/RotateDlg.h"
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
