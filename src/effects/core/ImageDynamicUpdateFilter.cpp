#include "effects/core/ImageDynamicUpdateFilter.h"

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/UndoEvent.h"
// The pixel-difference event comes with the undo module; without it the
// adjustment is still made, only not recorded.
#if __has_include("document/UndoEvents.h")
#include "document/UndoEvents.h"
#define LUMARBO_HAS_UNDO_DIFF 1
#endif
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "raster/LockedLTB.h"
#include "raster/MaskKernels.h"
#include "raster/Selection.h"

IMPLEMENT_DYNAMIC(ImageDynamicUpdateFilter, ImageFilter)

namespace {

// Copies all pixels of one plane into another of the same size and depth;
// false when they do not match.
bool CopyPlane(LockedLTB* to, const LockedLTB* from)
{
    if (!to || !from || !to->pixels || !from->pixels || to->GetWidth() != from->GetWidth() ||
        to->GetHeight() != from->GetHeight() || to->surface.bitsPerPixel != from->surface.bitsPerPixel)
        return false;
    CopySurfaceRect(&to->surface, 0, 0, to->GetWidth(), to->GetHeight(), &from->surface, 0, 0);
    return true;
}

}  // namespace

ImageDynamicUpdateFilter::ImageDynamicUpdateFilter() = default;
ImageDynamicUpdateFilter::~ImageDynamicUpdateFilter() = default;

bool ImageDynamicUpdateFilter::NeedsUndoDiff() const { return false; }

std::unique_ptr<CLayer> ImageDynamicUpdateFilter::Apply(int left, int top, int right, int bottom, bool commit)
{
    ImageFilterWaitCursor wait;
    CCrestollDoc* doc = m_pDocument;
    CLayer* source = m_pSourceLayer;
    if (!doc || !source)
        return nullptr;

    if (m_bFirstApply) {
        m_bFirstApply = false;
        m_pUndoEvent = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
#ifdef LUMARBO_HAS_UNDO_DIFF
        if (auto* diff = dynamic_cast<CUndoDiff*>(m_pUndoEvent.get()))
            diff->RecordBefore(source);
#endif
        m_pSaved = CloneLayer(*source);
    }
    if (!m_pSaved)
        return nullptr;

    // Every run starts from the saved pixels, so adjustments never add up.
    std::unique_ptr<CLayer> work = CloneLayer(*source);
    if (!work)
        return nullptr;
    const bool editingMask = doc->IsEditingMask();
    CopyPlane(work->GetImage(), m_pSaved->GetImage());
    CopyPlane(work->GetMask(), m_pSaved->GetMask());

    if (editingMask)
        ProcessClipped(left, top, right, bottom, work->GetMask());
    else
        ProcessClipped(left, top, right, bottom, work->GetImage());

    const CSelection* selection = doc->GetSelection();
    if (selection && !selection->IsEmpty()) {
        // Unselected and partly selected pixels are measured against the
        // unadjusted layer, not against the previous preview that the
        // document's layer now holds.
        if (editingMask) {
            MixMaskThroughSelection(work.get(), m_pSaved.get(), selection);
        } else {
            std::unique_ptr<CLayer> result = CloneLayer(*m_pSaved);
            result->RemoveAllEffects();
            result->CompositeThroughSelection(work.get(), selection, false);
            work = std::move(result);
        }
    }

    LockedLTB* const target = editingMask ? source->GetMask() : source->GetImage();
    CopyPlane(target, editingMask ? work->GetMask() : work->GetImage());
    if (!editingMask && source->GetEffectCount() > 0)
        source->RenderEffects();

    if (commit) {
#ifdef LUMARBO_HAS_UNDO_DIFF
        if (auto* diff = dynamic_cast<CUndoDiff*>(m_pUndoEvent.get()))
            diff->RecordAfter(source);
#endif
        const CString name = m_pOwner ? m_pOwner->GetFilterName() : GetName();
        doc->AddUndoRecord(std::move(m_pUndoEvent), name.GetString());
    } else {
        doc->BeginUndoGroup();
        doc->UpdateAllViewsAndItems(kHintPixels);
        doc->EndUndoGroup();
    }
    return work;
}
