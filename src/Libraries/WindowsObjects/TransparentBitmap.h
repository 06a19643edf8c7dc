// CTransparentBitmap: an image drawn only where its mask allows (mask
// pixels that are white show the image; black ones keep what is below).
// Its archive form is the base class's.
#pragma once

#include "Libraries/WindowsObjects/DIBitmap.h"

#include <memory>

class CTransparentBitmap : public CGdiFile {
    DECLARE_SERIAL(CTransparentBitmap)
public:
    CTransparentBitmap() = default;
    ~CTransparentBitmap() override;

    void Draw(CDC* pDC, const CRect& rect) override;

    // Takes the image (owned from now on) with its resolution and bounds.
    void SetImage(CDIBitmap* pImage);
    // Takes the mask (owned from now on).
    void SetMask(CDIBitmap* pMask);
    CDIBitmap* GetImage() const { return m_pImage.get(); }
    CDIBitmap* GetMask() const { return m_pMask.get(); }

private:
    std::unique_ptr<CDIBitmap> m_pImage;
    std::unique_ptr<CDIBitmap> m_pMask;
};
