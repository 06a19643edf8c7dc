// ImageDynamicUpdateFilter: colour adjustments that preview live in the
// document view. Every preview starts again from a copy of the layer saved
// at the first apply, so adjustments never accumulate; the committing apply
// records one pixel-difference undo step.
#pragma once

#include <memory>

#include "effects/core/ImageFilter.h"

class CUndoEvent;

class ImageDynamicUpdateFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageDynamicUpdateFilter)
public:
    ~ImageDynamicUpdateFilter() override;

    bool NeedsUndoDiff() const override;
    std::unique_ptr<CLayer> Apply(int left, int top, int right, int bottom, bool commit) override;

    // The copy of the layer taken at the first apply (null before it).
    const CLayer* GetSavedLayer() const { return m_pSaved.get(); }

protected:
    ImageDynamicUpdateFilter();

    bool m_bFirstApply = true;
    // Created at the first apply, handed to the document by the commit.
    std::unique_ptr<CUndoEvent> m_pUndoEvent;
    std::unique_ptr<CLayer> m_pSaved;
};
