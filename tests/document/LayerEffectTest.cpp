// Bevel and drop shadow: placement, rendering, ownership inside layers and
// the stored record.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "document/Layer.h"
#include "effects/core/ImageBevelFilter.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MemFile.h"
#include "raster/LockedLTB.h"

namespace {

// Tests the bevel and drop shadow as filters on their own, as effects owned by a layer, and as
// stored records. The rendering tests paint opaque alpha on a cleared bitmap and look at the alpha
// and colours the effect leaves behind. The storage tests send an effect through an in-memory
// archive with Store and Load, and spoil single values at offsets counted from the end of the
// stream, so they depend on the order in which the values are written.
uint8_t* Pixel(LockedBitmap* b, int x, int y) { return b->pixels + y * GetSurfaceStride(&b->surface) + x * 4; }

std::unique_ptr<LockedLTB> Transparent(int w, int h)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    EXPECT_TRUE(b->Create(w, h, 32, false));
    // Clears row by row, so that the tests start from alpha 0 and colour 0 without relying on what
    // Create leaves in the pixels.
    for (int y = 0; y < h; ++y)
        std::memset(Pixel(b.get(), 0, y), 0, size_t(w) * 4);
    return b;
}

// Stands in for the dialog that owns an effect. Its apply flag is the one answer a test varies; it
// starts as false, so an effect attached to it is off until the test turns it on.
class NoApplyOwner : public ImageFilterOwner {
public:
    bool GetApplyEffect() const override { return apply; }
    CString GetFilterName() const override { return "Test"; }
    void GetPreviewOrigin(CPoint& origin, float& zoom) const override
    {
        origin = CPoint(0, 0);
        zoom = 1.0f;
    }
    void RedrawPreview() override {}
    void RequestPreview() override {}
    void CapturePreviewMouse(CImagePreviewWnd*) override {}
    void ReleasePreviewMouse() override {}
    bool apply = false;
};

// Writes an effect to memory and returns the bytes. With asObject the archive also records the
// run-time class, which Load needs to create the right type; without it the result is just the
// fields that Serialize writes.
std::vector<uint8_t> Store(const CObject& effect, bool asObject)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (asObject)
            ar << &effect;
        else
            const_cast<CObject&>(effect).Serialize(ar);
        // Closing flushes what the archive still buffers; before that the file could be shorter
        // than the record.
        ar.Close();
    }
    const auto length = size_t(file.GetLength());
    std::vector<uint8_t> bytes(length);
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(length));
    return bytes;
}

// Recreates an effect from bytes written with asObject and hands it to the caller, who must delete
// it. The vector is taken by value because the memory file works directly on a writable buffer, so
// the caller's bytes stay as they are. Archive exceptions pass through.
ImageInsertFilter* Load(std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ImageInsertFilter* effect = nullptr;
    ar >> effect;
    return effect;
}

}  // namespace

TEST(LayerEffectTest, DefaultsNamesAndPlacement)
{
    ImageDropShadowFilter shadow;
    EXPECT_EQ(shadow.GetName(), "Drop Shadow Filter");
    EXPECT_EQ(shadow.GetOpacity(), 75);
    EXPECT_EQ(shadow.GetDistance(), 5);
    EXPECT_EQ(shadow.GetAngle(), 315);
    EXPECT_FALSE(shadow.IsAbove());
    EXPECT_TRUE(shadow.IsLivePreview());
    EXPECT_EQ(shadow.GetHelpContext(), 70);
    // trunc(5 cos 45 deg) = 3 right and 3 down, less the 2 x blur growth.
    EXPECT_EQ(shadow.GetOffsetX(), 3 - 10);
    EXPECT_EQ(shadow.GetOffsetY(), 3 - 10);
    // The extent is the rectangle grown by twice the blur; the shadow's distance is not part of
    // it.
    EXPECT_EQ(shadow.GetExtent(CRect(0, 0, 20, 10)), CRect(-10, -10, 30, 20));

    ImageBevelFilter bevel;
    EXPECT_EQ(bevel.GetName(), "Bevel Filter");
    EXPECT_TRUE(bevel.IsAbove());
    EXPECT_EQ(bevel.GetExtent(CRect(0, 0, 20, 10)), CRect(-5, -5, 25, 15));
    // For a bevel the angle does not move the picture. The offset just makes up for the 5 pixels
    // of growth, at both ends of the turn and in between.
    for (int angle : {0, 45, 135, 315, 360}) {
        bevel.SetAngle(angle);
        EXPECT_EQ(bevel.GetOffsetX(), -5) << angle;
        EXPECT_EQ(bevel.GetOffsetY(), -5) << angle;
    }

    // The base follows the angle directly, truncating toward zero (the
    // degree factor leaves sin 90 just below 1).
    ImageInsertFilter base;
    // The base puts the cosine in x and the sine in y, so angle 0 sends the whole distance of 10
    // to the right and 90 sends it down. The shadow's 315 also points down, so the two classes do
    // not share the sign of y.
    base.SetDistance(10);
    base.SetAngle(0);
    EXPECT_EQ(base.GetOffsetX(), 10);
    EXPECT_EQ(base.GetOffsetY(), 0);
    base.SetAngle(90);
    EXPECT_EQ(base.GetOffsetX(), 0);
    EXPECT_EQ(base.GetOffsetY(), 9);
}

TEST(LayerEffectTest, CloneAndEnabledState)
{
    ImageDropShadowFilter shadow;
    shadow.SetBlur(7);
    shadow.SetColour(0x123456);
    shadow.SetOpacity(40);
    shadow.SetAngle(10);
    shadow.SetDistance(12);
    NoApplyOwner owner;
    shadow.SetOwnerDialog(&owner);
    EXPECT_FALSE(shadow.IsEnabled());
    // The flag is changed without attaching the owner again, so IsEnabled has to ask the owner on
    // each call.
    owner.apply = true;
    EXPECT_TRUE(shadow.IsEnabled());

    std::unique_ptr<ImageInsertFilter> clone = shadow.Clone();
    // Clone returns the base type; the cast shows that the copy is still a drop shadow and did not
    // lose its derived part.
    auto* copy = dynamic_cast<ImageDropShadowFilter*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBlur(), 7);
    EXPECT_EQ(copy->GetColour(), 0x123456u);
    EXPECT_EQ(copy->GetOpacity(), 40);
    EXPECT_EQ(copy->GetAngle(), 10);
    EXPECT_EQ(copy->GetDistance(), 12);

    ImageBevelFilter bevel;
    bevel.SetBlur(3);
    bevel.SetHighlightColour(0x00FF00);
    bevel.SetShadowColour(0x0000FF);
    auto bevelClone = bevel.Clone();
    auto* b = dynamic_cast<ImageBevelFilter*>(bevelClone.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBlur(), 3);
    EXPECT_EQ(b->GetHighlightColour(), 0x00FF00u);
    EXPECT_EQ(b->GetShadowColour(), 0x0000FFu);
    // No owner: a loaded or cloned effect is on.
    EXPECT_TRUE(b->IsEnabled());
}

// Blur 1 gives the weights 0, 180, 180: centred on c / 2, so one opaque
// pixel spreads up and to the left only.
TEST(LayerEffectTest, DropShadowGoldenPixels)
{
    auto bitmap = Transparent(5, 5);
    Pixel(bitmap.get(), 2, 2)[3] = 255;
    // A stray colour in the source pixel, which the shadow colour must replace.
    Pixel(bitmap.get(), 2, 2)[0] = 77;
    ImageDropShadowFilter shadow;
    shadow.SetBlur(1);
    shadow.SetColour(0x332211);
    shadow.Process(0, 0, 5, 5, bitmap.get());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = Pixel(bitmap.get(), x, y);
            const bool spread = (x == 1 || x == 2) && (y == 1 || y == 2);
            // Each direction halves the alpha, so a quarter is left: 255 / 4 = 63. The default
            // opacity of 75 would bring that down to 47, so Process does not apply it.
            EXPECT_EQ(p[3], spread ? 63 : 0) << x << "," << y;
            // The lowest byte of the colour value is red, while the bitmap stores blue first, so
            // 0x332211 comes out as 33, 22, 11. The colour is written even where the alpha is 0.
            EXPECT_EQ(p[0], 0x33);
            EXPECT_EQ(p[1], 0x22);
            EXPECT_EQ(p[2], 0x11);
        }
}

TEST(LayerEffectTest, EffectsRefuseEightBitPlanes)
{
    LockedLTB mask(1, 2);
    ASSERT_TRUE(mask.Create(6, 3, 8, false));
    // Pixel steps four bytes at a time and cannot address this plane, so the bytes are filled and
    // read through the stride directly.
    std::memset(mask.pixels, 200, size_t(GetSurfaceStride(&mask.surface)) * 3);
    ImageDropShadowFilter shadow;
    shadow.Process(0, 0, 6, 3, &mask);
    ImageBevelFilter bevel;
    bevel.Process(0, 0, 6, 3, &mask);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.pixels[y * GetSurfaceStride(&mask.surface) + x], 200);
}

TEST(LayerEffectTest, BevelWritesReliefColours)
{
    auto bitmap = Transparent(20, 20);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            Pixel(bitmap.get(), x, y)[3] = 255;
    ImageBevelFilter bevel;
    bevel.SetBlur(2);
    bevel.SetOpacity(100);
    bevel.SetHighlightColour(0xFFFFFF);
    bevel.SetShadowColour(0x000000);
    bevel.Process(0, 0, 20, 20, bitmap.get());
    // Opposite edges of the square are lit and shaded; its flat middle has
    // no relief.
    const uint8_t* left = Pixel(bitmap.get(), 5, 10);
    const uint8_t* right = Pixel(bitmap.get(), 14, 10);
    EXPECT_GT(left[3], 0);
    EXPECT_GT(right[3], 0);
    // Asks that the two edges differ, without fixing which of them is lit.
    EXPECT_NE(left[0], right[0]);
    EXPECT_EQ(Pixel(bitmap.get(), 10, 10)[3], 0);
}

TEST(LayerEffectTest, LayerRendersAndOwnsItsEffects)
{
    CLayer layer;
    ASSERT_TRUE(layer.CreateBitmap(10, 8, true));
    auto* image = layer.GetImage();
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 8; ++x)
            Pixel(image, x, y)[3] = 255;
    auto shadow = std::make_unique<ImageDropShadowFilter>();
    shadow->SetBlur(2);
    // Ownership passes from the unique_ptr to the effect pointer the layer keeps.
    layer.AddEffect(CEffectPtr(shadow.release()));
    layer.AddEffect(CEffectPtr(new ImageBevelFilter));
    layer.RenderEffects();
    ASSERT_EQ(layer.GetEffectCount(), 2);
    // A blur of 2 adds 2 x 2 = 4 pixels on each side, 8 in all. The bevel grows by its default
    // blur of 5 on each side, hence 10.
    EXPECT_EQ(layer.GetEffectLayer(0)->GetWidth(), 10 + 8);
    EXPECT_EQ(layer.GetEffectLayer(0)->GetHeight(), 8 + 8);
    EXPECT_EQ(layer.GetEffectLayer(1)->GetWidth(), 10 + 10);
    // The shadow has content near the copied pixels, none far outside them.
    LockedLTB* rendered = layer.GetEffectLayer(0)->GetImage();
    // Layer pixel (4, 3) lies inside the opaque block; the border of 4 moves it to (8, 7) in the
    // effect's bitmap.
    EXPECT_GT(Pixel(rendered, 4 + 4, 4 + 3)[3], 0);
    EXPECT_EQ(Pixel(rendered, 0, 0)[3], 0);

    // A copy of the layer owns copies of the effects.
    auto copy = CloneLayer(layer);
    ASSERT_EQ(copy->GetEffectCount(), 2);
    // Different pointers show that the effects were cloned and are not shared, so removing the
    // shadow from the original leaves the copy's in place.
    EXPECT_NE(copy->GetEffect(0), layer.GetEffect(0));
    layer.RemoveEffect("Drop Shadow Filter", true);
    EXPECT_EQ(layer.GetEffectCount(), 1);
    EXPECT_EQ(copy->FindEffect("Drop Shadow Filter") != nullptr, true);
}

TEST(LayerEffectTest, StoredRecordsAndRoundTrip)
{
    ImageDropShadowFilter shadow;
    shadow.SetAngle(300);
    shadow.SetDistance(7);
    shadow.SetOpacity(60);
    shadow.SetBlur(4);
    shadow.SetColour(0x00A0B0C0);
    const std::vector<uint8_t> shadowData = Store(shadow, false);
    // Five 32-bit values, low byte first: angle 300 = 0x012C, distance, opacity, blur and colour.
    // Later tests patch values by their place in this order.
    const std::vector<uint8_t> expectShadow = {
        0x2C, 0x01, 0, 0, 7, 0, 0, 0, 60, 0, 0, 0, 4, 0, 0, 0, 0xC0, 0xB0, 0xA0, 0,
    };
    EXPECT_EQ(shadowData, expectShadow);

    ImageBevelFilter bevel;
    bevel.SetBlur(9);
    bevel.SetOpacity(50);
    bevel.SetShadowColour(0x010203);
    bevel.SetHighlightColour(0x040506);
    const std::vector<uint8_t> bevelData = Store(bevel, false);
    // Unlike the shadow, the bevel writes its name first, as a length byte of 12 followed by the
    // characters.
    std::vector<uint8_t> expectBevel = {12};
    for (char c : std::string("Bevel Filter"))
        expectBevel.push_back(uint8_t(c));
    // Six 32-bit values: the default angle 315 = 0x013B, distance 0, opacity 50, blur 9, then the
    // shadow colour ahead of the highlight colour.
    const std::vector<uint8_t> rest = {
        0x3B, 0x01, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 9, 0, 0, 0, 3, 2, 1, 0, 6, 5, 4, 0,
    };
    expectBevel.insert(expectBevel.end(), rest.begin(), rest.end());
    EXPECT_EQ(bevelData, expectBevel);

    // Through the run-time class, read back as the layer reads them.
    std::unique_ptr<ImageInsertFilter> readShadow(Load(Store(shadow, true)));
    auto* s = dynamic_cast<ImageDropShadowFilter*>(readShadow.get());
    ASSERT_NE(s, nullptr);
    // The name is not among the shadow's stored values, so it has to come from constructing the
    // object.
    EXPECT_EQ(s->GetName(), "Drop Shadow Filter");
    EXPECT_EQ(s->GetAngle(), 300);
    EXPECT_EQ(s->GetDistance(), 7);
    EXPECT_EQ(s->GetOpacity(), 60);
    EXPECT_EQ(s->GetBlur(), 4);
    EXPECT_EQ(s->GetColour(), 0x00A0B0C0u);
    EXPECT_TRUE(s->IsEnabled());

    std::unique_ptr<ImageInsertFilter> readBevel(Load(Store(bevel, true)));
    auto* b = dynamic_cast<ImageBevelFilter*>(readBevel.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBlur(), 9);
    EXPECT_EQ(b->GetShadowColour(), 0x010203u);
    EXPECT_EQ(b->GetHighlightColour(), 0x040506u);
}

TEST(LayerEffectTest, ImplausibleStoredValuesAreRejected)
{
    ImageDropShadowFilter shadow;
    std::vector<uint8_t> bytes = Store(shadow, true);
    // The blur is the fourth value of the record, which ends the stream.
    const size_t blurAt = bytes.size() - 8;
    for (int32_t blur : {-1, 1 << 30}) {
        std::memcpy(&bytes[blurAt], &blur, 4);
        // The delete matters just when Load fails to throw; the test then reports the failure
        // without leaking the effect.
        EXPECT_THROW(delete Load(bytes), CArchiveException) << blur;
    }

    // The bevel's blur comes before its two colours.
    ImageBevelFilter bevel;
    bytes = Store(bevel, true);
    // The blur and two colours, three values of 4 bytes, end the stream.
    const size_t bevelBlurAt = bytes.size() - 12;
    // Both values lie inside the accepted range, so the limit is above 100; the next loop shows
    // that 517 is already past it.
    for (int32_t blur : {20, 100}) {
        std::memcpy(&bytes[bevelBlurAt], &blur, 4);
        std::unique_ptr<ImageInsertFilter> read(Load(bytes));
        ASSERT_NE(read, nullptr);
    }
    for (int32_t blur : {-1, 517, 1 << 30}) {
        std::memcpy(&bytes[bevelBlurAt], &blur, 4);
        EXPECT_THROW(delete Load(bytes), CArchiveException) << blur;
    }

    // The angle opens the bevel's values.
    bytes = Store(bevel, true);
    // The six values after the name take 24 bytes, and the angle is the first of them.
    const size_t angleAt = bytes.size() - 24;
    for (int32_t angle : {-720, 720}) {
        std::memcpy(&bytes[angleAt], &angle, 4);
        std::unique_ptr<ImageInsertFilter> read(Load(bytes));
        ASSERT_NE(read, nullptr);
        // Two full turns either way are accepted and kept as stored, not reduced to one turn.
        EXPECT_EQ(read->GetAngle(), angle);
    }
    for (int32_t angle : {INT_MIN, INT_MAX}) {
        std::memcpy(&bytes[angleAt], &angle, 4);
        EXPECT_THROW(delete Load(bytes), CArchiveException) << angle;
    }
}
