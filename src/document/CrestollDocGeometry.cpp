// Flipping, rotating and resizing the picture or a layer, and the canvas.
// The document members record their undo step and call the plain
// operations, which the undo events also call.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/ImageGeometry.h"
#include "document/ImageMap.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/Progress.h"
#include "document/Slices.h"
#include "document/TextLayer.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/DeformerCrestoll.h"
#include "effects/core/Matrix.h"
#include "effects/core/Quad.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"

namespace {

template <class T>
std::unique_ptr<T> NewEvent(CCrestollDoc* document, int kind)
{
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(document, kind);
    T* typed = dynamic_cast<T*>(event.get());
    if (!typed)
        return nullptr;
    event.release();
    return std::unique_ptr<T>(typed);
}

bool SelectionCounts(const CCrestollDoc& document, bool selectionOnly)
{
    return selectionOnly && document.GetSelection() && !document.GetSelection()->IsEmpty();
}

// The layers an operation works on: every layer, or the current one.
std::vector<CLayer*> TargetLayers(const CCrestollDoc& document, bool wholeImage)
{
    std::vector<CLayer*> layers;
    if (wholeImage) {
        for (int i = 0; i < document.GetLayerCount(); ++i)
            layers.push_back(document.GetLayer(i));
    } else if (document.GetCurrentLayer()) {
        layers.push_back(document.GetCurrentLayer());
    }
    return layers;
}

void LayerQuad(const CCrestollDoc& document, CLayer* layer, bool selectionOnly, double quad[8])
{
    if (layer->IsTextLayer())
        static_cast<const CTextLayer*>(layer)->GetCornerPoints(quad);
    else if (selectionOnly)
        QuadFromRect(quad, document.GetSelection()->GetBoundsRect());
    else
        QuadFromRect(quad, layer->GetRect());
}

// Hands one job per layer to the deformer; true when it moves selected
// pixels, whose selection mask then follows once after every layer.
bool AddJobs(CDeformerCrestoll& deformer, CCrestollDoc& document, CLayer* layer, const double quad[8],
             bool selectionOnly, int quality)
{
    if (layer->IsTextLayer()) {
        auto* text = static_cast<CTextLayer*>(layer);
        if (deformer.SetQuadForText(text, quad))
            deformer.AddTextLayerJob(text, true);
    } else if (selectionOnly) {
        CSelection* selection = document.GetSelection();
        if (deformer.SetQuadForSelection(selection, quad)) {
            deformer.AddLayerSelectionJob(&document, layer, selection, CDeformerCrestoll::kSelectionMove, quality);
            return true;
        }
    } else if (deformer.SetQuadForLayer(&document, layer, quad, false, false)) {
        deformer.AddLayerJob(&document, layer, quality, false, false);
    }
    return false;
}

void RunDeformer(CDeformerCrestoll& deformer, const char* status)
{
    SetProgressText(status);
    // These operations cannot be cancelled: a 0 would stop the deformer
    // after its first row and leave the rest of every job undone.
    deformer.SetProgressCallback([](int percent) {
        ShowProgress(percent);
        return 1;
    });
    deformer.Run();
    EndProgress();
}

// The selection mask moves last: every layer's pixels are taken through the
// selection where it stood before the change.
void MoveSelection(CCrestollDoc& document, const double quad[8], int quality, const char* status)
{
    CSelection* selection = document.GetSelection();
    CDeformerCrestoll deformer;
    if (!deformer.SetQuadForSelection(selection, quad))
        return;
    deformer.AddSelectionJob(&document, selection, quality);
    RunDeformer(deformer, status);
}

// Mirrors a bitmap in place: a flip is an exact pixel permutation, so it
// does not go through resampling. `rowsDone` hears of each finished row.
template <class RowsDone>
void MirrorSurface(RasterSurface& surface, bool vertical, RowsDone rowsDone)
{
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0)
        return;
    const int64_t stride = GetSurfaceStride(&surface);
    const size_t bytesPerPixel = size_t(surface.bitsPerPixel / 8);
    const size_t rowBytes = size_t(surface.width) * bytesPerPixel;
    if (vertical) {
        std::vector<uint8_t> row(rowBytes);
        for (int top = 0, bottom = surface.height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = surface.pixels + top * stride;
            uint8_t* b = surface.pixels + bottom * stride;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
            rowsDone(2);
        }
        rowsDone(surface.height % 2);
        return;
    }
    uint8_t pixel[4];
    for (int y = 0; y < surface.height; ++y) {
        uint8_t* line = surface.pixels + y * stride;
        for (int left = 0, right = surface.width - 1; left < right; ++left, --right) {
            uint8_t* a = line + size_t(left) * bytesPerPixel;
            uint8_t* b = line + size_t(right) * bytesPerPixel;
            std::memcpy(pixel, a, bytesPerPixel);
            std::memcpy(a, b, bytesPerPixel);
            std::memcpy(b, pixel, bytesPerPixel);
        }
        rowsDone(1);
    }
}

// A plain layer flipped whole: its pixels mirrored, the layer placed on the
// mirrored quad's bounds. The progress counts the rows of image and mask,
// as the deformer's does for the layers it resamples.
void MirrorLayer(CCrestollDoc& document, CLayer* layer, const double quad[8], bool vertical)
{
    LockedLTB* image = layer->GetImage();
    LockedLTB* mask = layer->GetMask();
    const int64_t total = (image ? image->surface.height : 0) + (mask ? mask->surface.height : 0);
    int64_t done = 0;
    int shown = -1;
    auto rowsDone = [&](int rows) {
        done += rows;
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            ShowProgress(percent);
        }
    };
    SetProgressText("Flipping...");
    if (image)
        MirrorSurface(image->surface, vertical, rowsDone);
    if (mask)
        MirrorSurface(mask->surface, vertical, rowsDone);
    if (total == 0)
        rowsDone(0);
    EndProgress();
    const CRect bounds = QuadBounds(quad);
    const int index = document.GetLayerIndex(layer);
    if (index >= 0)
        document.MoveLayerTo(index, bounds.TopLeft());
    else
        layer->SetPosition(bounds.TopLeft());
    if (layer->GetEffectCount() > 0)
        layer->RenderEffects();
}

void ClearSelection(CCrestollDoc& document)
{
    if (CSelection* selection = document.GetSelection())
        selection->Clear();
}

// Image maps and slice guides follow a canvas change: both are recorded in
// one group before they change.
void RecordMapsAndSlices(CCrestollDoc& document)
{
    document.AddUndoRecord(NewEvent<CUndoImageMap>(&document, kUndoImageMap), "Edit Image Map");
    document.AddUndoRecord(NewEvent<CUndoImageSlice>(&document, kUndoImageSlice), "Edit Image Slice");
}

// Everything a whole-image change touches, so that it undoes as one step:
// the canvas format, the selection and every layer whole.
void RecordWholeImage(CCrestollDoc& document, const char* name)
{
    document.AddUndoRecord(NewEvent<CUndoFormatChange>(&document, kUndoFormatChange), name);
    document.AddUndoRecord(NewEvent<CUndoSelectionEdit>(&document, kUndoSelectionEdit), name);
    if (auto layers = NewEvent<CUndoEditLayer>(&document, kUndoEditLayer)) {
        for (int i = 0; i < document.GetLayerCount(); ++i)
            layers->Record(document.GetLayer(i));
        document.AddUndoRecord(std::move(layers), name);
    }
}

}  // namespace

CPoint CanvasAnchorOffset(CSize oldSize, CSize newSize, int anchor)
{
    const int dw = newSize.cx - oldSize.cx;
    const int dh = newSize.cy - oldSize.cy;
    switch (anchor) {
    case 0: return CPoint(0, 0);
    case 1: return CPoint(dw / 2, 0);
    case 2: return CPoint(dw, 0);
    case 3: return CPoint(0, dh / 2);
    case 4: return CPoint(dw / 2, dh / 2);
    case 5: return CPoint(dw, dh / 2);
    case 6: return CPoint(0, dh);
    case 7: return CPoint(dw / 2, dh);
    case 8: return CPoint(dw, dh);
    default: return CPoint(0, 0);
    }
}

double ResizeScale(int oldSize, int newSize)
{
    // A 1-pixel axis has no span to scale: the size ratio stands in.
    if (oldSize > 1)
        return double(newSize - 1) / double(oldSize - 1);
    if (oldSize == 1)
        return double(newSize);
    return 1.0;
}

void FlipDocument(CCrestollDoc& document, bool vertical, bool wholeImage, bool selectionOnly)
{
    selectionOnly = SelectionCounts(document, selectionOnly);
    double selectionQuad[8];
    bool moveSelection = false;
    for (CLayer* layer : TargetLayers(document, wholeImage)) {
        double quad[8];
        LayerQuad(document, layer, selectionOnly, quad);
        if (wholeImage) {
            CMatrix mirror;
            if (vertical)
                mirror.SetFlipVertical((document.GetHeight() - 1) / 2.0);
            else
                mirror.SetFlipHorizontal((document.GetWidth() - 1) / 2.0);
            QuadTransform(quad, mirror);
        } else if (vertical) {
            QuadFlipVertical(quad);
        } else {
            QuadFlipHorizontal(quad);
        }
        if (!layer->IsTextLayer() && !selectionOnly) {
            MirrorLayer(document, layer, quad, vertical);
            continue;
        }
        CDeformerCrestoll deformer;
        if (AddJobs(deformer, document, layer, quad, selectionOnly, 0) && !moveSelection) {
            std::copy(quad, quad + 8, selectionQuad);
            moveSelection = true;
        }
        RunDeformer(deformer, "Flipping...");
    }
    if (moveSelection)
        MoveSelection(document, selectionQuad, 0, "Flipping...");
    if (!selectionOnly)
        ClearSelection(document);
}

void RotateDocument(CCrestollDoc& document, int angle, bool wholeImage, bool selectionOnly, int quality)
{
    selectionOnly = SelectionCounts(document, selectionOnly);
    double selectionQuad[8];
    bool moveSelection = false;
    CRect bounds;
    for (CLayer* layer : TargetLayers(document, wholeImage)) {
        double quad[8];
        LayerQuad(document, layer, selectionOnly, quad);
        if (wholeImage) {
            const double cx = (document.GetWidth() - 1) / 2.0;
            const double cy = (document.GetHeight() - 1) / 2.0;
            CMatrix turn;
            turn.SetTranslation(cx, cy);
            turn.Rotate(angle);
            turn.Translate(-cx, -cy);
            QuadTransform(quad, turn);
            bounds.UnionRect(bounds, QuadBounds(quad));
        } else {
            QuadRotate(quad, angle);
        }
        CDeformerCrestoll deformer;
        if (AddJobs(deformer, document, layer, quad, selectionOnly, quality) && !moveSelection) {
            std::copy(quad, quad + 8, selectionQuad);
            moveSelection = true;
        }
        RunDeformer(deformer, "Rotating...");
    }
    if (moveSelection)
        MoveSelection(document, selectionQuad, quality, "Rotating...");
    // Turning only the selected pixels keeps the canvas: fitting it to
    // their turned bounds would cut the rest of the picture away.
    if (wholeImage && !selectionOnly && !bounds.IsRectEmpty()) {
        for (int i = 0; i < document.GetLayerCount(); ++i) {
            CLayer* layer = document.GetLayer(i);
            layer->SetPosition(CPoint(layer->GetX() - bounds.left, layer->GetY() - bounds.top));
        }
        document.SetSize(bounds.Width(), bounds.Height());
    }
    if (!selectionOnly)
        ClearSelection(document);
}

void ResizeDocumentImage(CCrestollDoc& document, CSize size, int quality)
{
    if (size == document.GetSize() || size.cx <= 0 || size.cy <= 0)
        return;
    const double sx = ResizeScale(document.GetWidth(), size.cx);
    const double sy = ResizeScale(document.GetHeight(), size.cy);
    document.SetSize(size.cx, size.cy);
    // The picture scales about the canvas origin: each layer's pixels are
    // placed on the canvas first, so that a layer away from the origin
    // keeps its place in the scaled picture.
    CDeformerCrestoll deformer;
    CMatrix scale;
    scale.SetScale(sx, sy);
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        CLayer* layer = document.GetLayer(i);
        if (layer->IsTextLayer()) {
            // The corners already carry the text's own deformation.
            auto* text = static_cast<CTextLayer*>(layer);
            double quad[8];
            text->GetCornerPoints(quad);
            QuadTransform(quad, scale);
            if (deformer.SetQuadForText(text, quad))
                deformer.AddTextLayerJob(text, false);
            continue;
        }
        CMatrix placed = scale;
        placed.Translate(layer->GetX(), layer->GetY());
        deformer.SetForwardMatrix(placed);
        // The job puts the layer at its mapped bounds' corner.
        deformer.SetResultOrigin(CPoint(0, 0));
        deformer.AddLayerJob(&document, layer, quality, false, false);
    }
    RunDeformer(deformer, "Resizing...");
    document.BeginUndoGroup();
    RecordMapsAndSlices(document);
    for (int i = 0; i < document.GetImageMapCount(); ++i)
        document.GetImageMap(i)->Scale(sx, sy);
    CSlices* horizontal = document.GetHorizontalSlices();
    CSlices* vertical = document.GetVerticalSlices();
    for (int i = 0; horizontal && i < horizontal->GetSize(); ++i)
        horizontal->ElementAt(i) = LONG(horizontal->GetAt(i) * sy);
    for (int i = 0; vertical && i < vertical->GetSize(); ++i)
        vertical->ElementAt(i) = LONG(vertical->GetAt(i) * sx);
    document.EndUndoGroup();
    ClearSelection(document);
}

void ResizeDocumentCanvas(CCrestollDoc& document, CSize size, int anchor)
{
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const CPoint offset = CanvasAnchorOffset(document.GetSize(), size, anchor);
    const CRect canvas(0, 0, size.cx, size.cy);
    const COLORREF fill = GetPreferences()->GetBackColour();
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        CLayer* layer = document.GetLayer(i);
        layer->SetPosition(CPoint(layer->GetX() + offset.x, layer->GetY() + offset.y));
    }
    // Layers are never cut: each grows to cover the new canvas as well.
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        CLayer* layer = document.GetLayer(i);
        CRect united;
        united.UnionRect(layer->GetRect(), canvas);
        if (united == layer->GetRect())
            continue;
        const CPoint at = layer->GetPosition();
        if (layer->Resize(united.Size(), false, at.x - united.left, at.y - united.top, 0, 0, fill))
            layer->SetPosition(united.TopLeft());
    }
    document.BeginUndoGroup();
    RecordMapsAndSlices(document);
    for (int i = 0; i < document.GetImageMapCount(); ++i)
        document.GetImageMap(i)->Offset(offset.x, offset.y);
    CSlices* horizontal = document.GetHorizontalSlices();
    CSlices* vertical = document.GetVerticalSlices();
    for (int i = 0; horizontal && i < horizontal->GetSize(); ++i)
        horizontal->ElementAt(i) += offset.y;
    for (int i = 0; vertical && i < vertical->GetSize(); ++i)
        vertical->ElementAt(i) += offset.x;
    document.EndUndoGroup();
    document.SetSize(size.cx, size.cy);
}

void CCrestollDoc::Flip(bool vertical, bool wholeImage, bool selectionOnly)
{
    BeginUndoGroup();
    if (auto event = NewEvent<CUndoFlip>(this, kUndoFlip)) {
        event->Record(vertical, wholeImage, SelectionCounts(*this, selectionOnly));
        AddUndoRecord(std::move(event), vertical ? "Flip Vertically" : "Flip Horizontally");
    }
    FlipDocument(*this, vertical, wholeImage, selectionOnly);
    UpdateAllViewsAndItems(kHintPixels);
    EndUndoGroup();
}

void CCrestollDoc::Rotate(int angle, bool wholeImage, bool selectionOnly, int quality)
{
    BeginUndoGroup();
    RecordWholeImage(*this, "Rotate");
    RotateDocument(*this, angle, wholeImage, selectionOnly, quality);
    UpdateAllViewsAndItems(wholeImage ? kHintImageSize : kHintPixels);
    EndUndoGroup();
}

void CCrestollDoc::ResizeImage(CSize size, int quality)
{
    if (size == GetSize())
        return;
    BeginUndoGroup();
    RecordWholeImage(*this, "Image Size");
    ResizeDocumentImage(*this, size, quality);
    UpdateAllViewsAndItems(kHintImageSize);
    EndUndoGroup();
}

void CCrestollDoc::ResizeCanvas(CSize size, int anchor)
{
    BeginUndoGroup();
    RecordWholeImage(*this, "Canvas Size");
    ResizeDocumentCanvas(*this, size, anchor);
    UpdateAllViewsAndItems(kHintImageSize);
    EndUndoGroup();
}
