/*
 * Deforms whole layers with their masks, the selected part of a layer, a selection mask, or a text
 * layer with a projective matrix. A set-up call leaves the forward matrix giving positions
 * relative to m_origin, and an added job carries its own copy of the matrices and that origin.
 * RunJob reloads them before choosing a handler from the pointers set in the job, so a handler may
 * shift the matrix without disturbing the next job. The pixel handlers have a counting pass, then
 * a pass that deforms into fresh surfaces and puts the result back; a text job hands the matrix to
 * the layer instead.
 */
#include "effects/core/DeformerCrestoll.h"

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/TextLayer.h"
#include "effects/core/Quad.h"
#include "raster/Blit.h"
#include "raster/LockedLTB.h"
#include "raster/MaskKernels.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DOutline.h"

#include <climits>

namespace {

// Pixels a job works on for a while; freed with the job.
class CScratchSurface {
public:
    CScratchSurface(int bitsPerPixel, int width, int height)
    {
        // The size test comes first, so an empty size never reaches CreateSurface and m_surface
        // stays zeroed. Callers must check IsValid before using the pixels.
        m_bOk = width > 0 && height > 0 && CreateSurface(&m_surface, bitsPerPixel, 0, width, height) != 0 &&
                m_surface.pixels != nullptr;
    }
    ~CScratchSurface() { FreeSurface(&m_surface); }
    // A copy would hold the same pixel pointer, and both destructors would free it.
    CScratchSurface(const CScratchSurface&) = delete;
    CScratchSurface& operator=(const CScratchSurface&) = delete;

    bool IsValid() const { return m_bOk; }
    RasterSurface* Get() { return &m_surface; }

private:
    RasterSurface m_surface{};
    bool m_bOk = false;
};

// A descriptor of the same pixels with another clip.
RasterSurface WithClip(const RasterSurface& s, const CRect& clip)
{
    // This is a shallow copy: writes through it reach the pixels of s, even though s is const, and
    // the owner of those pixels must outlive the descriptor.
    RasterSurface out = s;
    out.clip = RasterRect{clip.left, clip.top, clip.right, clip.bottom};
    return out;
}

// The rectangle of a layer image a job deforms: with useContent the part
// of its clip that holds content, which is the region the deform tool
// builds its quad around; otherwise the whole bitmap.
CRect SourceRectOf(const LockedBitmap* image, bool useContent)
{
    // The set-up and the job both derive the rectangle here, so they must pass the same useContent
    // value; otherwise the matrix built for one rectangle would be applied to another. The result
    // can be empty when there is no content, which callers have to handle.
    const CRect whole(0, 0, image->GetWidth(), image->GetHeight());
    if (!useContent)
        return whole;
    CRect content;
    content.IntersectRect(image->GetContentRect(), whole);
    return content;
}

// The mask is deformed from the image's rectangle, so that it stays in
// register with the pixels it covers.
CRect MaskSourceOf(const LockedBitmap* mask, const CRect& imageSource, bool useContent)
{
    const CRect whole(0, 0, mask->GetWidth(), mask->GetHeight());
    if (!useContent)
        return whole;
    CRect part;
    // imageSource is in bitmap coordinates and is used unchanged on the mask, so one matrix serves
    // both. Where the mask is smaller than the image the part shrinks, possibly to nothing.
    part.IntersectRect(imageSource, whole);
    return part;
}

// A rectangle whose size fits the int range and describes a bitmap.
bool IsAllocatable(const CRect& r)
{
    // The subtraction is done in 64 bits because mapped corners can lie near both ends of the int
    // range: from -2000000000 to 2000000000 the width is 4000000000, which would overflow an int
    // and is rejected below.
    const LONGLONG w = LONGLONG(r.right) - r.left;
    const LONGLONG h = LONGLONG(r.bottom) - r.top;
    return w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX;
}

// White with alpha 0 for transparent layers, the background colour made
// opaque for the others (fill values are 0xAABBGGRR).
uint32_t LayerFill(const CLayer& layer, COLORREF background)
{
    // A COLORREF keeps red in its low byte just as the fill value does, so only the top byte needs
    // replacing: 0x00112233 becomes 0xFF112233.
    return layer.IsTransparent() ? 0x00FFFFFFu : 0xFF000000u | (background & 0xFFFFFF);
}

COLORREF BackgroundColour()
{
    return GetPreferences()->GetBackColour();
}

// Returns null for an empty size or a failed Create, which lets the caller give up before it has
// changed the layer.
std::unique_ptr<LockedLTB> NewBitmap(int bitsPerPixel, int width, int height, uint32_t fill)
{
    auto bitmap = std::make_unique<LockedLTB>(1, 2);
    if (width <= 0 || height <= 0 || !bitmap->Create(width, height, bitsPerPixel, false))
        return nullptr;
    bitmap->SetClipRect(CRect(0, 0, width, height));
    FillSurfaceRect(&bitmap->surface, nullptr, fill);
    return bitmap;
}

void MoveLayer(CCrestollDoc* pDoc, CLayer* pLayer, CPoint point)
{
    // Without a document, or for a layer the document does not list, the index is negative and the
    // position is set on the layer directly.
    const int index = pDoc ? pDoc->GetLayerIndex(pLayer) : -1;
    if (index >= 0)
        pDoc->MoveLayerTo(index, point);
    else
        pLayer->SetPosition(point);
}

} // namespace

// The origin is captured here and the matrices in AddJob, so the set-up call has to come before
// the job is added; a later set-up does not alter jobs already queued.
std::unique_ptr<CDeformerCrestollInfo> CDeformerCrestoll::NewJob()
{
    auto job = std::make_unique<CDeformerCrestollInfo>();
    job->m_origin = m_origin;
    return job;
}

void CDeformerCrestoll::MoveResultTo(CPoint origin)
{
    if (origin.x == 0 && origin.y == 0)
        return;
    CMatrix3x3 shift;
    shift.SetTranslation(-double(origin.x), -double(origin.y));
    CMatrix3x3 forward;
    // Points are row vectors, so the right-hand factor acts last: the shift is applied to already
    // mapped positions. With origin.x = 30, a point that mapped to x = 100 now maps to x = 70.
    // m_origin is not touched, so callers must keep it in step themselves where they still need
    // it.
    CMatrix::Multiply(forward, m_forward, shift);
    SetForwardMatrix(forward);
}

bool CDeformerCrestoll::SetQuadForLayer(CCrestollDoc* pDoc, CLayer* pLayer, const double quad[8],
                                        bool useContentBounds, bool includeCanvas)
{
    if (!pLayer || !pLayer->GetImage())
        return false;
    CRect area;
    if (includeCanvas && pDoc)
        area = pDoc->GetCanvasRect();
    const CRect source = SourceRectOf(pLayer->GetImage(), useContentBounds);
    if (!SetQuad(source, quad))
        return false;
    // The bounds are taken while the matrix still maps to document coordinates, before
    // MoveResultTo below. If the canvas was not requested, area is still empty and the union is
    // just the mapped source.
    area.UnionRect(area, MapRectBounds(source));
    if (const LockedLTB* mask = pLayer->GetMask()) {
        const CRect maskSource = MaskSourceOf(mask, source, useContentBounds);
        if (!maskSource.IsRectEmpty())
            area.UnionRect(area, MapRectBounds(maskSource));
    }
    m_origin = area.TopLeft();
    MoveResultTo(m_origin);
    return true;
}

bool CDeformerCrestoll::SetQuadForSelection(const CSelection* pSelection, const double quad[8])
{
    if (!pSelection || pSelection->IsEmpty())
        return false;
    CRect rect = pSelection->GetBoundsRect();
    // The selection's coverage surface starts at its own corner, so the source rectangle is moved
    // to (0, 0); the handlers use the same local rectangle.
    rect.OffsetRect(-rect.left, -rect.top);
    if (!SetQuad(rect, quad))
        return false;
    m_origin = MapRectBounds(rect).TopLeft();
    MoveResultTo(m_origin);
    return true;
}

bool CDeformerCrestoll::SetQuadForText(const CTextLayer* pText, const double quad[8])
{
    if (!pText)
        return false;
    CRect box;
    {
        // The inner scope releases the outline as soon as its box is known. A missing outline
        // leaves the box empty and ends in the same failure as an empty text.
        std::unique_ptr<T2DOutline> outline = pText->GetOutline();
        if (outline)
            box = outline->GetBBox();
    }
    if (box.IsRectEmpty())
        return false;
    const RECT bounds = QuadBounds(quad);
    const CPoint origin(bounds.left, bounds.top);
    double scaled[8];
    for (int i = 0; i < 4; ++i) {
        // The quad holds four x values followed by four y values. Subtracting the origin before
        // SetQuad makes the matrix relative to it from the start, so no MoveResultTo follows. With
        // origin.x = 10, a corner at x = 14 becomes 4 * kOutlineScale outline units.
        scaled[i] = (quad[i] - origin.x) * CTextLayer::kOutlineScale;
        scaled[i + 4] = (quad[i + 4] - origin.y) * CTextLayer::kOutlineScale;
    }
    if (!SetQuad(box, scaled))
        return false;
    m_origin = origin;
    return true;
}

// The job borrows the document and layer pointers, so both must stay alive until the jobs have run
// or been cleared.
void CDeformerCrestoll::AddLayerJob(CCrestollDoc* pDoc, CLayer* pLayer, int quality, bool useContentBounds,
                                    bool includeCanvas)
{
    auto job = NewJob();
    job->m_pDocument = pDoc;
    job->m_pLayer = pLayer;
    job->m_nQuality = quality;
    job->m_bUseContentBounds = useContentBounds;
    job->m_bIncludeCanvas = includeCanvas;
    AddJob(std::move(job));
}

void CDeformerCrestoll::AddLayerSelectionJob(CCrestollDoc* pDoc, CLayer* pLayer, CSelection* pSelection,
                                             int selectionMode, int quality)
{
    auto job = NewJob();
    job->m_pDocument = pDoc;
    job->m_pLayer = pLayer;
    job->m_pSelection = pSelection;
    job->m_nSelectionMode = selectionMode;
    job->m_nQuality = quality;
    AddJob(std::move(job));
}

void CDeformerCrestoll::AddSelectionJob(CCrestollDoc* pDoc, CSelection* pSelection, int quality)
{
    auto job = NewJob();
    job->m_pDocument = pDoc;
    job->m_pSelection = pSelection;
    job->m_nQuality = quality;
    AddJob(std::move(job));
}

void CDeformerCrestoll::AddTextLayerJob(CTextLayer* pText, bool combine)
{
    auto job = NewJob();
    job->m_pTextLayer = pText;
    job->m_bCombine = combine;
    AddJob(std::move(job));
}

void CDeformerCrestoll::LoadJobMatrices(const CDeformerInfo& job)
{
    // The origin has to be restored together with the matrices, since the matrices give positions
    // relative to it.
    CDeformer::LoadJobMatrices(job);
    if (const auto* info = dynamic_cast<const CDeformerCrestollInfo*>(&job))
        m_origin = info->m_origin;
}

void CDeformerCrestoll::RunJob(CDeformerInfo& job, bool countOnly)
{
    auto* info = dynamic_cast<CDeformerCrestollInfo*>(&job);
    if (!info) {
        CDeformer::RunJob(job, countOnly);
        return;
    }
    LoadJobMatrices(job);
    // The order of the tests matters: a text job has no m_pLayer either and would otherwise be
    // taken for a selection job. Text jobs add nothing to the counted work. A layer job whose
    // selection is empty by now falls through to the whole layer.
    if (info->m_pTextLayer) {
        if (!countOnly)
            RunTextJob(*info);
    } else if (!info->m_pLayer) {
        RunSelectionJob(*info, countOnly);
    } else if (info->m_pSelection && !info->m_pSelection->IsEmpty()) {
        RunLayerSelectionJob(*info, countOnly);
    } else {
        RunLayerJob(*info, countOnly);
    }
}

void CDeformerCrestoll::RunLayerJob(CDeformerCrestollInfo& job, bool countOnly)
{
    CLayer* layer = job.m_pLayer;
    LockedLTB* image = layer->GetImage();
    if (!image)
        return;
    const CRect source = SourceRectOf(image, job.m_bUseContentBounds);
    if (source.IsRectEmpty())
        return;
    LockedLTB* mask = layer->GetMask();
    const CRect maskSource = mask ? MaskSourceOf(mask, source, job.m_bUseContentBounds) : CRect();
    if (countOnly) {
        // The new bitmap does not exist during the count, so the image is passed as both source
        // and destination, which also keeps the depths equal.
        DeformBitmap(true, &image->surface, &image->surface, source, job.m_nQuality, false, 0);
        if (mask && !maskSource.IsRectEmpty())
            DeformBitmap(true, &mask->surface, &mask->surface, maskSource, job.m_nQuality, false, 0);
        return;
    }

    CRect area;
    if (job.m_bIncludeCanvas && job.m_pDocument)
        area = job.m_pDocument->GetCanvasRect();
    CRect mapped = MapRectBounds(source);
    // Mapped bounds are relative to m_origin; adding it returns them to document coordinates,
    // where they can be joined with the canvas. For a job that includes the canvas while its
    // set-up did not, m_origin.x = 50 and area.left = 0 give a shift of -50, which moves the
    // result 50 pixels right in the wider bitmap.
    mapped.OffsetRect(m_origin);
    area.UnionRect(area, mapped);
    if (mask && !maskSource.IsRectEmpty()) {
        CRect mappedMask = MapRectBounds(maskSource);
        mappedMask.OffsetRect(m_origin);
        area.UnionRect(area, mappedMask);
    }
    if (!IsAllocatable(area))
        return;
    // The new bitmap starts at the area's corner, which is the result
    // origin unless the job's area reaches further than the set-up's.
    MoveResultTo(CPoint(area.left - m_origin.x, area.top - m_origin.y));

    const COLORREF background = BackgroundColour();
    const bool transparent = layer->IsTransparent();
    std::unique_ptr<LockedLTB> pixels = NewBitmap(32, area.Width(), area.Height(), LayerFill(*layer, background));
    std::unique_ptr<LockedLTB> newMask = mask ? NewBitmap(8, area.Width(), area.Height(), 0xFF) : nullptr;
    if (!pixels || (mask && !newMask))
        return;  // no memory: the layer stays as it was
    // For a transparent layer the resampler fades the edges out; for others they blend into the
    // background that also fills the new bitmap. The mask uses 0xFF outside its source, matching
    // its own fill.
    DeformBitmap(false, &pixels->surface, &image->surface, source, job.m_nQuality, transparent, int(background));
    if (mask && !maskSource.IsRectEmpty())
        DeformBitmap(false, &newMask->surface, &mask->surface, maskSource, job.m_nQuality, false, 0xFF);

    // Attaching gives the layer the area's size; the mask follows at once.
    layer->AttachBitmap(std::move(pixels), transparent);
    if (newMask)
        layer->ReplaceBitmap(std::move(newMask), CLayer::kPlaneMask);
    MoveLayer(job.m_pDocument, layer, area.TopLeft());
    if (layer->GetEffectCount() > 0)
        layer->RenderEffects();
}

void CDeformerCrestoll::RunLayerSelectionJob(CDeformerCrestollInfo& job, bool countOnly)
{
    CLayer* layer = job.m_pLayer;
    CSelection* selection = job.m_pSelection;
    LockedLTB* image = layer->GetImage();
    if (!image)
        return;
    const CRect bounds = selection->GetBoundsRect();
    const CRect local(0, 0, bounds.Width(), bounds.Height());
    if (countOnly) {
        // One count each for the pixels, the coverage and, if present, the layer mask, mirroring
        // the DeformBitmap calls of the real pass. All of them work on the same local rectangle,
        // so the image can serve for each.
        DeformBitmap(true, &image->surface, &image->surface, local, job.m_nQuality, false, 0);
        DeformBitmap(true, &image->surface, &image->surface, local, job.m_nQuality, false, 0);
        if (layer->GetMask())
            DeformBitmap(true, &image->surface, &image->surface, local, job.m_nQuality, false, 0);
        return;
    }

    // These bounds are kept relative to m_origin for MoveResultTo, while dest holds the same
    // rectangle in document coordinates for clipping against the layer.
    const CRect mappedLocal = MapRectBounds(local);
    CRect dest = mappedLocal;
    dest.OffsetRect(m_origin);
    if (!IsAllocatable(dest) || local.IsRectEmpty())
        return;
    // Destination bitmaps start at the mapped bounds' corner.
    MoveResultTo(mappedLocal.TopLeft());

    const CRect layerRect = layer->GetRect(false);
    CRect sourceOnLayer;
    sourceOnLayer.IntersectRect(bounds, layerRect);
    CRect destOnLayer;
    destOnLayer.IntersectRect(dest, layerRect);

    const COLORREF background = BackgroundColour();
    CScratchSurface selected(32, local.Width(), local.Height());
    CScratchSurface moved(32, dest.Width(), dest.Height());
    CScratchSurface movedCoverage(8, dest.Width(), dest.Height());
    if (!selected.IsValid() || !moved.IsValid() || !movedCoverage.IsValid())
        return;
    FillSurfaceRect(selected.Get(), nullptr, 0x00FFFFFFu);
    // The full rectangle is copied, unselected pixels included; the selection's shape is applied
    // later through the coverage. Parts beyond the layer stay transparent. With bounds.left = 10
    // and layerRect.left = 30, layer column 0 lands in column 20.
    if (!sourceOnLayer.IsRectEmpty())
        CopySurfaceRect(selected.Get(), sourceOnLayer.left - bounds.left, sourceOnLayer.top - bounds.top,
                        sourceOnLayer.Width(), sourceOnLayer.Height(), &image->surface,
                        sourceOnLayer.left - layerRect.left, sourceOnLayer.top - layerRect.top);
    FillSurfaceRect(moved.Get(), nullptr, LayerFill(*layer, background));
    FillSurfaceRect(movedCoverage.Get(), nullptr, 0);
    RasterSurface coverage;
    selection->GetMaskSurface(&coverage);

    // The layer mask under the selection, taken before a move changes it.
    LockedLTB* layerMask = layer->GetMask();
    std::unique_ptr<CScratchSurface> maskPart;
    std::unique_ptr<CScratchSurface> movedMask;
    if (layerMask) {
        maskPart = std::make_unique<CScratchSurface>(8, local.Width(), local.Height());
        movedMask = std::make_unique<CScratchSurface>(8, dest.Width(), dest.Height());
        // This is the last exit for lack of memory. The layer is first modified below, so a
        // failure up to here leaves it unchanged.
        if (!maskPart->IsValid() || !movedMask->IsValid())
            return;
        FillSurfaceRect(maskPart->Get(), nullptr, 0xFF);
        FillSurfaceRect(movedMask->Get(), nullptr, 0xFF);
        if (!sourceOnLayer.IsRectEmpty())
            CopySurfaceRect(maskPart->Get(), sourceOnLayer.left - bounds.left, sourceOnLayer.top - bounds.top,
                            sourceOnLayer.Width(), sourceOnLayer.Height(), &layerMask->surface,
                            sourceOnLayer.left - layerRect.left, sourceOnLayer.top - layerRect.top);
    }

    if (job.m_nSelectionMode == kSelectionMove) {
        // The selected pixels were copied out above; filling any earlier would deform the
        // background instead of them.
        layer->FillSelection(selection, background, 100);
        // The hole is revealed where the pixels left; unselected pixels of
        // the bounding rectangle keep their mask.
        if (layerMask && !sourceOnLayer.IsRectEmpty()) {
            CRect onMask = sourceOnLayer;
            onMask.OffsetRect(-layerRect.left, -layerRect.top);
            CRect onCoverage = sourceOnLayer;
            onCoverage.OffsetRect(-bounds.left, -bounds.top);
            // Both clips are the same document rectangle in two local frames, so they are equal in
            // size and each mask pixel meets its own weight.
            RasterSurface target = WithClip(layerMask->surface, onMask);
            const RasterSurface weights = WithClip(coverage, onCoverage);
            BlendValueThroughMask8(&target, &weights, 255);
        }
    }

    // Edges are kept for the pixels because the separately deformed coverage, which falls to 0
    // outside, shapes the border. Both use the same matrix and rectangle and therefore stay in
    // register.
    DeformBitmap(false, moved.Get(), selected.Get(), local, job.m_nQuality, true, int(background));
    DeformBitmap(false, movedCoverage.Get(), &coverage, local, job.m_nQuality, false, 0);
    if (layerMask)
        DeformBitmap(false, movedMask->Get(), maskPart->Get(), local, job.m_nQuality, false, 0xFF);

    if (!destOnLayer.IsRectEmpty()) {
        CRect onLayer = destOnLayer;
        onLayer.OffsetRect(-layerRect.left, -layerRect.top);
        CRect onMoved = destOnLayer;
        onMoved.OffsetRect(-dest.left, -dest.top);
        // The layer is not enlarged: whatever lands outside it is dropped. The two clips again
        // have equal size.
        RasterSurface target = WithClip(image->surface, onLayer);
        const RasterSurface source = WithClip(*moved.Get(), onMoved);
        // The layer's percentage is scaled to 0..255 with integer division, so 50 gives 127 and
        // 100 gives 255.
        BlitSurface(&target, &source, layer->GetOpacity() * 255 / 100, movedCoverage.Get(), layer->GetBlendMode(),
                    0);
        if (layerMask) {
            RasterSurface out = WithClip(layerMask->surface, onLayer);
            // out and first describe the same mask pixels, so the mix happens in place, between
            // the layer's mask and the deformed one, weighted by the moved coverage.
            const RasterSurface first = out;
            const RasterSurface second = WithClip(*movedMask->Get(), onMoved);
            const RasterSurface weights = WithClip(*movedCoverage.Get(), onMoved);
            MixThroughMask8(&out, &first, &second, &weights);
        }
    }
    if (layer->GetEffectCount() > 0)
        layer->RenderEffects();
}

void CDeformerCrestoll::RunSelectionJob(CDeformerCrestollInfo& job, bool countOnly)
{
    CSelection* selection = job.m_pSelection;
    if (!selection || selection->IsEmpty())
        return;
    const CRect bounds = selection->GetBoundsRect();
    const CRect local(0, 0, bounds.Width(), bounds.Height());
    RasterSurface coverage;
    selection->GetMaskSurface(&coverage);
    if (countOnly) {
        DeformBitmap(true, &coverage, &coverage, local, job.m_nQuality, false, 0);
        return;
    }
    const CRect mappedLocal = MapRectBounds(local);
    CRect dest = mappedLocal;
    dest.OffsetRect(m_origin);
    if (!IsAllocatable(dest))
        return;
    MoveResultTo(mappedLocal.TopLeft());

    CRect onCanvas = dest;
    if (job.m_pDocument)
        onCanvas.IntersectRect(dest, job.m_pDocument->GetCanvasRect());
    // A result entirely off the canvas leaves nothing selected, so the selection is cleared rather
    // than kept as it was.
    if (onCanvas.IsRectEmpty()) {
        selection->Clear();
        return;
    }
    CScratchSurface out(8, dest.Width(), dest.Height());
    if (!out.IsValid())
        return;
    FillSurfaceRect(out.Get(), nullptr, 0);
    DeformBitmap(false, out.Get(), &coverage, local, job.m_nQuality, false, 0);

    // Only the part on the canvas is kept.
    RasterSurface part = *out.Get();
    const std::ptrdiff_t stride = GetSurfaceStride(out.Get());
    // At 8 bits a pixel is one byte, so columns add directly to the pointer: with dest.left = -5
    // and onCanvas.left = 0 it advances 5 bytes. part only borrows the pixels of out and must not
    // be freed.
    part.pixels += std::ptrdiff_t(onCanvas.top - dest.top) * stride + (onCanvas.left - dest.left);
    part.width = onCanvas.Width();
    part.height = onCanvas.Height();
    // The rows keep the spacing of the full surface, so the columns cut off count as padding: a
    // stride of 100 with a width of 60 gives 40.
    part.rowPadding = int32_t(stride - part.width);
    part.clip = RasterRect{0, 0, part.width, part.height};
    selection->SetFromSurface(&part);
    selection->SetOrigin(onCanvas.TopLeft());
}

void CDeformerCrestoll::RunTextJob(CDeformerCrestollInfo& job)
{
    CTextLayer* text = job.m_pTextLayer;
    if (job.m_bCombine && text->GetDeformer()) {
        std::unique_ptr<CDeformer> combined = text->CopyDeformer();
        CMatrix3x3 forward;
        // The existing matrix is the left factor and so acts first, with this deformation applied
        // to its result. The product goes to a copy of the layer's deformer, which is freed at the
        // end of this block.
        CMatrix::Multiply(forward, combined->GetForwardMatrix(), m_forward);
        combined->SetForwardMatrix(forward);
        text->SetDeformer(combined.get(), m_origin.x, m_origin.y, true);
    } else {
        text->SetDeformer(this, m_origin.x, m_origin.y, true);
    }
    // Unlike a layer job, a text job does not deform the mask but removes it. Effects are rendered
    // last, from the rebuilt text.
    text->DeleteMask();
    if (text->GetEffectCount() > 0)
        text->RenderEffects();
}
