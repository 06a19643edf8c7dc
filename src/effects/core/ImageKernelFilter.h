// ImageKernelFilter: neighbourhood effects. They work on a copy of the
// bitmap grown by a border of replicated edge pixels, so that every kernel
// tap lands on a pixel.
#pragma once

#include <memory>

#include "effects/core/ImageFilter.h"

class LockedLTB;

class ImageKernelFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageKernelFilter)
public:
    ~ImageKernelFilter() override;

    // Builds the padded copy of the target (same depth), replacing an
    // earlier one. False when it cannot be made.
    bool MakePaddedBitmap(LockedBitmap* target);
    // The rectangle in padded coordinates: moved by the border and grown by
    // it on every side.
    CRect GetPaddedRect(const CRect& rect) const;
    // Copies the inner block back into the target and drops the padded copy.
    void CopyBackFromPadded();

    int GetBorder() const { return m_nBorder; }
    void SetBorder(int border) { m_nBorder = border; }
    LockedLTB* GetPaddedBitmap() const { return m_pPadded.get(); }

protected:
    ImageKernelFilter();

    int m_nBorder = 0;
    std::unique_ptr<LockedLTB> m_pPadded;
    LockedBitmap* m_pTarget = nullptr;  // borrowed while an effect runs
};
