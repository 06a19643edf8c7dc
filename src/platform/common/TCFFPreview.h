// The preview a compound document keeps beside its contents, for file
// dialogs: one bitmap, or the frames of an animation.
#pragma once

#include <memory>

#include "platform/common/TCBitmap.h"
#include "platform/framework/Object.h"
#include "platform/imagingkit/KitBitmapList.h"

class TCFFPreview : public CObject {
    DECLARE_DYNAMIC(TCFFPreview)
public:
    ~TCFFPreview() override = default;

    // Width and height of what is shown (the first frame for a list).
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

class TCFFBitmapPreview : public TCFFPreview {
    DECLARE_SERIAL(TCFFBitmapPreview)
public:
    TCFFBitmapPreview() = default;

    // Takes ownership (null clears).
    void SetBitmap(TCBitmap* bitmap)
    {
        if (m_pBitmap.get() != bitmap)
            m_pBitmap.reset(bitmap);
    }
    TCBitmap* GetBitmap() const { return m_pBitmap.get(); }

    int GetWidth() const override { return m_pBitmap ? m_pBitmap->GetWidth() : 0; }
    int GetHeight() const override { return m_pBitmap ? m_pBitmap->GetHeight() : 0; }

    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<TCBitmap> m_pBitmap;
};

class TCFFLTImageListPreview : public TCFFPreview {
    DECLARE_SERIAL(TCFFLTImageListPreview)
public:
    TCFFLTImageListPreview() = default;
    ~TCFFLTImageListPreview() override;

    // Takes ownership of a list made with new (null clears).
    void SetBitmapList(KitBitmapList* list);
    KitBitmapList* GetBitmapList() const { return m_pList.get(); }

    int GetWidth() const override;
    int GetHeight() const override;

    // Stored: frame count, loop, logical width and height, then per frame
    // its delay, disposal, left, top and pixels.
    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<KitBitmapList> m_pList;
};
