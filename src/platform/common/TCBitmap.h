// The library's bitmap: owns one imaging-kit bitmap. Serialized in a compact
// form of its own (32-bit pixels, deflated) for stored previews.
#pragma once

#include <memory>

#include "platform/framework/Object.h"
#include "platform/imagingkit/KitBitmap.h"

class TCBitmap : public CObject {
    DECLARE_SERIAL(TCBitmap)
public:
    TCBitmap() = default;
    // A new 32-bit bitmap (pixels 0); empty when the size is not allowed.
    TCBitmap(int width, int height, int colourOrder = KIT_ORDER_BGR, int viewPerspective = KIT_TOP_DOWN);
    // A copy of the kit bitmap.
    explicit TCBitmap(const KitBitmap& bitmap);
    // Takes the kit bitmap over.
    explicit TCBitmap(KitBitmap&& bitmap);
    ~TCBitmap() override;

    std::unique_ptr<TCBitmap> Clone() const;

    KitBitmap& GetKitBitmap() { return m_bitmap; }
    const KitBitmap& GetKitBitmap() const { return m_bitmap; }
    bool IsEmpty() const { return m_bitmap.IsEmpty(); }
    int GetWidth() const { return m_bitmap.width; }
    int GetHeight() const { return m_bitmap.height; }

    void Serialize(CArchive& ar) override;

    // The pixel block of the stored form, shared with the bitmap lists:
    // width, height, deflated byte count, then the deflated rows (top first,
    // 32-bit B, G, R, A, no padding). An empty bitmap is stored as 0 x 0.
    // Loading replaces `bitmap` with a 32-bit top-down bitmap in BGR order.
    static void SerializePixels(CArchive& ar, KitBitmap& bitmap);

private:
    KitBitmap m_bitmap;
};
