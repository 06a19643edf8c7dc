/*
 * Checks CLayer on real bitmaps: fills, masks, resizing, cropping, compositing, effects,
 * transforms and archive records. The helpers read and write bytes straight in the image and mask
 * surfaces, so results can be compared with what is stored. Selections, crop rectangles and
 * content bounds are in document coordinates while the helpers take layer-relative ones, so a test
 * with a layer away from the origin has to convert. The archive tests store a layer or a
 * hand-written record to bytes and load it into another layer.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/Layer.h"
#include "effects/core/ImageInsertFilter.h"
#include "platform/common/TCFF.h"
#include "support/ArchiveBytes.h"
#include "platform/framework/Exception.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {

// B, G, R, A of the image pixel at layer-relative (x, y).
uint32_t Raw(const CLayer& layer, int x, int y)
{
    // The image must exist and (x, y) must lie inside it, as nothing here checks. Rows are reached
    // by the stride because they may carry padding.
    const RasterSurface& s = layer.GetImage()->surface;
    const uint8_t* p = s.pixels + y * GetSurfaceStride(&s) + x * 4;
    // Byte 0 ends up lowest, so the value reads as 0xAARRGGBB and a shift right by 24 leaves the
    // alpha.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Returns a reference into the mask's own bytes, one per pixel, so tests can write through it even
// on a const layer. It must not be kept across a call that replaces the mask.
uint8_t& MaskAt(const CLayer& layer, int x, int y)
{
    const RasterSurface& s = layer.GetMask()->surface;
    return s.pixels[y * GetSurfaceStride(&s) + x];
}

void SetRaw(CLayer& layer, int x, int y, uint32_t bgra)
{
    const RasterSurface& s = layer.GetImage()->surface;
    uint8_t* p = s.pixels + y * GetSurfaceStride(&s) + x * 4;
    // Undoes the packing of Raw: 0x11223344 is stored as 44, 33, 22, 11. The pixel is overwritten,
    // not blended.
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(bgra >> (8 * k));
}

std::unique_ptr<CLayer> MakeLayer(int x, int y, int w, int h, bool transparent)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(w, h, transparent));
    layer->SetPosition(CPoint(x, y));
    return layer;
}

std::unique_ptr<ImageInsertFilter> MakeEffect(int opacity)
{
    auto effect = std::make_unique<ImageInsertFilter>();
    effect->SetOpacity(opacity);
    return effect;
}

// Saves the link id counter before each test and puts it back afterwards. The counter is static
// and loading a record can raise it, so one test could otherwise affect the next.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override { savedCounter_ = CLayer::GetLinkIdCounter(); }
    void TearDown() override { CLayer::SetLinkIdCounter(savedCounter_); }
    int savedCounter_ = 0;
};

}  // namespace

TEST_F(LayerTest, NewLayerDefaultsAndBitmaps)
{
    CLayer layer;
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_FALSE(layer.IsTransparent());
    EXPECT_EQ(layer.GetFlags(), 1u);
    EXPECT_EQ(layer.GetOpacity(), 100);
    EXPECT_EQ(layer.GetBlendMode(), 0);
    EXPECT_EQ(layer.GetLinkId(), -1);
    EXPECT_EQ(layer.GetImage(), nullptr);
    EXPECT_EQ(layer.GetMask(), nullptr);
    EXPECT_EQ(layer.GetImageContext(), nullptr);

    ASSERT_TRUE(layer.CreateBitmap(4, 3, false));
    EXPECT_EQ(layer.GetSize(), CSize(4, 3));
    EXPECT_EQ(Raw(layer, 3, 2), 0xFFFFFFFFu);
    ASSERT_TRUE(layer.CreateBitmap(4, 3, true));
    EXPECT_TRUE(layer.IsTransparent());
    EXPECT_EQ(Raw(layer, 0, 0), 0x00FFFFFFu);
    // A zero width has to be refused before the current image is given up.
    EXPECT_FALSE(layer.CreateBitmap(0, 3, true));
    EXPECT_EQ(layer.GetSize(), CSize(4, 3));  // the old image stays
    EXPECT_NE(layer.GetImage(), nullptr);
}

TEST_F(LayerTest, FillSelectionAlphaAndErase)
{
    auto layer = MakeLayer(10, 10, 4, 4, true);
    layer->FillSelection(nullptr, RGB(1, 2, 3), 50);
    EXPECT_EQ(Raw(*layer, 2, 2), 0x7F010203u);  // 50 * 255 / 100 = 127

    CSelection selection;
    // In document coordinates: with the layer at (10, 10), corner (12, 12) is layer pixel (2, 2).
    // The part beyond the layer is clipped.
    selection.SetRect(CRect(12, 12, 20, 20));
    layer->FillSelection(&selection, RGB(9, 9, 9), 100);
    EXPECT_EQ(Raw(*layer, 1, 1) >> 24, 0x7Fu);
    // On a transparent layer a fill through a selection takes alpha away instead of painting: at
    // 100 the selected pixels drop from 0x7F to 0.
    EXPECT_EQ(Raw(*layer, 2, 2) >> 24, 0u);
    EXPECT_EQ(Raw(*layer, 3, 3) >> 24, 0u);

    auto opaque = MakeLayer(0, 0, 4, 4, false);
    selection.SetRect(CRect(2, 0, 4, 4));
    // On an opaque layer the selected pixels take the full colour even at 10. Left edge 2 is
    // included, so pixel 1 stays white.
    opaque->FillSelection(&selection, RGB(255, 0, 0), 10);
    EXPECT_EQ(Raw(*opaque, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Raw(*opaque, 2, 0), 0xFFFF0000u);
}

TEST_F(LayerTest, MasksCreateFillAndMerge)
{
    auto layer = MakeLayer(0, 0, 4, 1, true);
    layer->FillSelection(nullptr, 0, 100);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    EXPECT_TRUE(layer->IsMaskEnabled());
    EXPECT_EQ(MaskAt(*layer, 0, 0), 255);
    MaskAt(*layer, 1, 0) = 128;
    MaskAt(*layer, 2, 0) = 0;
    // Merging scales the image alpha by the mask, 255 * 128 / 255 = 128, and drops the mask with
    // its enabled state. A mask left behind would count a second time in a composite.
    layer->MergeMask();
    EXPECT_FALSE(layer->HasMask());
    EXPECT_FALSE(layer->IsMaskEnabled());
    EXPECT_EQ(Raw(*layer, 0, 0) >> 24, 255u);
    EXPECT_EQ(Raw(*layer, 1, 0) >> 24, 128u);
    EXPECT_EQ(Raw(*layer, 2, 0) >> 24, 0u);

    CSelection selection;
    selection.SetRect(CRect(1, 0, 3, 1));
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealSelection, &selection));
    EXPECT_EQ(MaskAt(*layer, 0, 0), 0);
    EXPECT_EQ(MaskAt(*layer, 1, 0), 255);
    EXPECT_EQ(MaskAt(*layer, 3, 0), 0);
    layer->FillMask(&selection, 40);
    EXPECT_EQ(MaskAt(*layer, 0, 0), 0);
    EXPECT_EQ(MaskAt(*layer, 2, 0), 40);
    layer->FillMask(nullptr, 7);
    EXPECT_EQ(MaskAt(*layer, 0, 0), 7);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideAll, nullptr));
    EXPECT_EQ(MaskAt(*layer, 3, 0), 0);
}

TEST_F(LayerTest, CanvasResizeKeepsPixelsAtTheirOffsets)
{
    auto layer = MakeLayer(0, 0, 3, 3, false);
    SetRaw(*layer, 0, 0, 0xFF0000FFu);
    SetRaw(*layer, 2, 2, 0xFF00FF00u);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideAll, nullptr));
    // Kept to tell an early return from a rebuilt image: at an unchanged size the context must
    // stay the same pointer, although the offsets are not zero.
    RasterContext* before = layer->GetImageContext();
    ASSERT_NE(before, nullptr);

    EXPECT_TRUE(layer->Resize(CSize(3, 3), false, 1, 1, 1, 1, 0));  // nothing to do
    EXPECT_EQ(layer->GetImageContext(), before);

    // Grow by one on the left and top: the old pixels move by (1, 1).
    ASSERT_TRUE(layer->Resize(CSize(4, 4), false, 1, 1, 0, 0, RGB(10, 20, 30)));
    EXPECT_EQ(layer->GetSize(), CSize(4, 4));
    EXPECT_EQ(Raw(*layer, 0, 0), 0xFF0A141Eu);  // fill colour, opaque
    EXPECT_EQ(Raw(*layer, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(Raw(*layer, 3, 3), 0xFF00FF00u);
    // The new strip of the mask is filled with 255, so added canvas is revealed, while the old
    // value 0 moves by (1, 1) with the pixels.
    EXPECT_EQ(MaskAt(*layer, 0, 0), 255);
    EXPECT_EQ(MaskAt(*layer, 1, 1), 0);

    // Shrink taking the old pixels from (1, 1): a negative destination or a
    // source partly outside is clipped on both sides.
    ASSERT_TRUE(layer->Resize(CSize(2, 2), false, -1, 0, 1, 1, 0));
    // Destination column -1 is cut off, so column 0 reads source pixel (2, 1), which is white. If
    // the source start did not move too, it would read the blue pixel at (1, 1).
    EXPECT_EQ(Raw(*layer, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(layer->GetMask()->GetWidth(), 2);

    EXPECT_FALSE(layer->Resize(CSize(0, 5), false, 0, 0, 0, 0, 0));
    EXPECT_EQ(layer->GetSize(), CSize(2, 2));
}

TEST_F(LayerTest, ResampleKeepsTheMaskTheLayersSize)
{
    auto layer = MakeLayer(0, 0, 4, 4, false);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    // With the third argument true the content is scaled, not moved. The mask has to follow, since
    // a record whose mask differs in size from the layer is refused on loading.
    ASSERT_TRUE(layer->Resize(CSize(8, 6), true, 0, 0, 0, 0, 0));
    EXPECT_EQ(layer->GetImage()->GetWidth(), 8);
    EXPECT_EQ(layer->GetImage()->GetHeight(), 6);
    EXPECT_EQ(layer->GetMask()->GetWidth(), 8);
    EXPECT_EQ(layer->GetMask()->GetHeight(), 6);
}

TEST_F(LayerTest, CropAndContentBounds)
{
    auto layer = MakeLayer(10, 10, 40, 40, true);
    EXPECT_TRUE(layer->GetContentBounds(CLayer::kPlaneImage, false).IsRectEmpty());
    EXPECT_TRUE(layer->GetContentBounds(CLayer::kPlaneMask, false).IsRectEmpty());
    SetRaw(*layer, 5, 6, 0x80000000u);
    // The bounds are in document coordinates, 10 + 5 = 15 and 10 + 6 = 16, with right and bottom
    // excluded. Alpha 0x80 makes the pixel count although its colour is black.
    EXPECT_EQ(layer->GetContentBounds(CLayer::kPlaneImage, false), CRect(15, 16, 16, 17));

    // The crop corner becomes the new origin. The layer covers (10, 10) to (50, 50), all inside
    // the rectangle, so only its position changes: 10 - 5 = 5.
    layer->CropTo(CRect(5, 5, 50, 50));
    EXPECT_EQ(layer->GetPosition(), CPoint(5, 5));
    EXPECT_EQ(layer->GetSize(), CSize(40, 40));
    // Now at (5, 5): the pixel lies at (10, 11) of the document.
    layer->CropTo(CRect(8, 8, 20, 30));
    EXPECT_EQ(layer->GetPosition(), CPoint(0, 0));
    // The layer spans 5 to 45 on both axes, so 20 - 8 = 12 columns and 30 - 8 = 22 rows remain.
    // The pixel moves to (10 - 8, 11 - 8) = (2, 3).
    EXPECT_EQ(layer->GetSize(), CSize(12, 22));
    EXPECT_EQ(Raw(*layer, 2, 3), 0x80000000u);
}

TEST_F(LayerTest, CheckerAndColourTransparency)
{
    auto layer = MakeLayer(0, 0, 4, 4, false);
    // The leading 2 and 0 shift the pattern and the last 2 is the cell size, so column 0 is in
    // cell (0 + 2) / 2 = 1. An even sum of column and row cell gives the first colour, an odd one
    // the second.
    layer->FillChecker(2, 0, RGB(255, 255, 255), RGB(0, 0, 0), 2);
    EXPECT_EQ(Raw(*layer, 0, 0), 0xFF000000u);  // column cell 1, row cell 0
    EXPECT_EQ(Raw(*layer, 2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Raw(*layer, 2, 2), 0xFF000000u);

    layer->MakeColourTransparent(RGB(0, 0, 0));
    EXPECT_TRUE(layer->IsTransparent());
    EXPECT_EQ(Raw(*layer, 0, 0) >> 24, 0u);
    EXPECT_EQ(Raw(*layer, 2, 0) >> 24, 255u);
    EXPECT_EQ(layer->GetPixel(CPoint(2, 0)), 0xFFFFFFFFu);
    // A point outside the layer reads as 0, which a caller cannot tell from a pixel whose four
    // bytes are 0.
    EXPECT_EQ(layer->GetPixel(CPoint(9, 0)), 0u);

    layer->ClearToBackground(0, 0, 0);
    EXPECT_EQ(Raw(*layer, 0, 0), 0xFFFFFFFFu);  // transparent: white and grey cells
    EXPECT_EQ(Raw(*layer, 0, 8 % 4), 0xFFFFFFFFu);
}

TEST_F(LayerTest, CompositeOverlapOpacityAndMask)
{
    auto target = MakeLayer(0, 0, 4, 1, false);
    target->FillSelection(nullptr, RGB(0, 0, 0), 100);
    auto source = MakeLayer(2, 0, 4, 1, false);
    source->FillSelection(nullptr, RGB(255, 0, 0), 100);
    // Source pixel 0 lies over target pixel 2, so only target pixels 2 and 3 may change.
    target->Composite(source.get(), true);
    EXPECT_EQ(Raw(*target, 1, 0), 0xFF000000u);
    EXPECT_EQ(Raw(*target, 2, 0), 0xFFFF0000u);
    EXPECT_EQ(Raw(*target, 3, 0), 0xFFFF0000u);
    EXPECT_EQ(source->GetImage()->GetClipRect(), CRect(0, 0, 4, 1));  // clips restored
    EXPECT_EQ(target->GetImage()->GetClipRect(), CRect(0, 0, 4, 1));

    // A disabled mask does not take part; an enabled one does.
    ASSERT_TRUE(source->CreateMask(CLayer::kMaskHideAll, nullptr));
    // The mask would hide everything, so blue reaching the target shows that it was left out. Once
    // it is enabled, the green fill must not get through and the blue stays.
    source->SetMaskEnabled(false);
    source->FillSelection(nullptr, RGB(0, 0, 255), 100);
    target->Composite(source.get(), false);
    EXPECT_EQ(Raw(*target, 2, 0), 0xFF0000FFu);
    source->SetMaskEnabled(true);
    source->FillSelection(nullptr, RGB(0, 255, 0), 100);
    target->Composite(source.get(), true);
    EXPECT_EQ(Raw(*target, 2, 0), 0xFF0000FFu);

    // No overlap: nothing happens.
    auto far = MakeLayer(100, 100, 2, 2, false);
    target->Composite(far.get(), true);
    EXPECT_EQ(Raw(*target, 0, 0), 0xFF000000u);
}

TEST_F(LayerTest, EffectsCompositeAtScaledOpacity)
{
    auto target = MakeLayer(0, 0, 2, 1, false);
    target->FillSelection(nullptr, RGB(0, 0, 0), 100);
    auto source = MakeLayer(0, 0, 2, 1, false);
    // The layer itself is hidden by its mask; its effect layer (a copy of its
    // pixels) shows at 100 % x 100 %, which is alpha 254.
    ASSERT_TRUE(source->CreateMask(CLayer::kMaskHideAll, nullptr));
    source->AddEffect(CEffectPtr(MakeEffect(100).release()));
    // Has to run before Composite, as it gives the effect layer the pixels that are drawn there.
    source->RenderEffects();
    ASSERT_EQ(source->GetEffectCount(), 1);
    ASSERT_NE(source->GetEffectLayer(0)->GetImage(), nullptr);
    target->Composite(source.get(), true);
    // White at alpha 254 over black gives 255 * 254 / 255 = 254 = 0xFE per channel, and the opaque
    // target keeps alpha 255.
    EXPECT_EQ(Raw(*target, 0, 0), 0xFFFEFEFEu);

    target->FillSelection(nullptr, RGB(0, 0, 0), 100);
    target->CompositeEffect(5, source.get(), true);  // out of range: nothing
    EXPECT_EQ(Raw(*target, 0, 0), 0xFF000000u);
}

TEST_F(LayerTest, EffectListCopyAndRemove)
{
    CLayer layer;
    ASSERT_TRUE(layer.CreateBitmap(3, 3, true));
    // Three effects against the source's one: a Copy that appended instead of replacing would
    // leave four.
    for (int i = 0; i < 3; ++i)
        layer.AddEffect(CEffectPtr(MakeEffect(10 * i).release()));
    CLayer source;
    ASSERT_TRUE(source.CreateBitmap(2, 2, false));
    source.AddEffect(CEffectPtr(MakeEffect(90).release()));
    source.SetLinkId(4);
    layer.SetLinkId(9);
    layer.GetImageContext();

    layer.Copy(source);
    EXPECT_EQ(layer.GetEffectCount(), 1);
    // Effects are duplicated, not shared: another object with the same opacity, so changing one
    // layer's effect leaves the other layer alone.
    EXPECT_NE(layer.GetEffect(0), source.GetEffect(0));
    EXPECT_EQ(layer.GetEffect(0)->GetOpacity(), 90);
    EXPECT_NE(layer.GetEffectLayer(0), nullptr);
    EXPECT_EQ(layer.GetLinkId(), 9);  // not copied
    EXPECT_NE(layer.GetImage(), source.GetImage());
    EXPECT_EQ(layer.GetSize(), CSize(2, 2));
    layer.Copy(layer);  // onto itself: nothing
    EXPECT_EQ(layer.GetEffectCount(), 1);

    std::unique_ptr<CLayer> clone = CloneLayer(layer);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEffectCount(), 1);

    // Held in a CString of its own, as the name is still needed after the effect has left the
    // layer.
    const CString name = layer.GetEffect(0)->GetName();
    EXPECT_EQ(layer.FindEffect(name), layer.GetEffect(0));
    CEffectPtr kept = layer.RemoveEffect(name, false);
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(layer.GetEffectCount(), 0);
    EXPECT_EQ(layer.RemoveEffect(name, true), nullptr);
}

TEST_F(LayerTest, TransformMapsByTheFlooredInverse)
{
    auto layer = MakeLayer(0, 0, 2, 1, false);
    SetRaw(*layer, 0, 0, 0xFF0000FFu);
    SetRaw(*layer, 1, 0, 0xFF00FF00u);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideAll, nullptr));
    // Maps x to 2x + 3 and y to y + 1, so the 2 by 1 layer lands at (3, 1) as 4 by 1. New columns
    // 0 to 3 read source column floor(x / 2): 0, 0, 1, 1.
    layer->Transform(CLtGeneral(2.0f, 0.0f, 3.0, 0.0f, 1.0f, 1.0));
    EXPECT_EQ(layer->GetPosition(), CPoint(3, 1));
    ASSERT_EQ(layer->GetMask()->GetWidth(), 4);  // the mask follows
    EXPECT_EQ(layer->GetMask()->GetPixel(3, 0), 0xFF000000u);
    EXPECT_EQ(layer->GetSize(), CSize(4, 1));
    EXPECT_EQ(Raw(*layer, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Raw(*layer, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(Raw(*layer, 2, 0), 0xFF00FF00u);
    EXPECT_EQ(Raw(*layer, 3, 0), 0xFF00FF00u);
}

TEST_F(LayerTest, RecordRoundTripAndLinkCounter)
{
    auto layer = MakeLayer(3, -4, 3, 2, true);
    layer->SetName("Layer 2");
    layer->SetBlendMode(5);
    layer->SetOpacity(60);
    // Four different bytes reveal a swapped channel, and colour values above the alpha 0x11 would
    // not survive a conversion to premultiplied form.
    SetRaw(*layer, 1, 1, 0x11223344u);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideAll, nullptr));
    layer->SetLinkId(7);
    const std::vector<BYTE> bytes = ArchiveBytes::Store([&](CArchive& ar) { layer->Serialize(ar); });

    CLayer::SetLinkIdCounter(3);
    CLayer loaded;
    EXPECT_EQ(ArchiveBytes::Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), 0u);
    // The stored id 7 is above the counter's 3, so loading moves the counter to 7 + 1 = 8, past
    // the id now in use.
    EXPECT_EQ(CLayer::GetLinkIdCounter(), 8);
    EXPECT_EQ(loaded.GetName(), CString("Layer 2"));
    EXPECT_EQ(loaded.GetBlendMode(), 5);
    EXPECT_EQ(loaded.GetOpacity(), 60);
    EXPECT_EQ(loaded.GetPosition(), CPoint(3, -4));
    EXPECT_EQ(loaded.GetSize(), CSize(3, 2));
    EXPECT_TRUE(loaded.IsTransparent());
    EXPECT_TRUE(loaded.IsMaskEnabled());
    ASSERT_NE(loaded.GetMask(), nullptr);
    EXPECT_EQ(loaded.GetLinkId(), 7);
    EXPECT_EQ(Raw(loaded, 1, 1), 0x11223344u);

    layer->SetLinkId(2);
    const std::vector<BYTE> low = ArchiveBytes::Store([&](CArchive& ar) { layer->Serialize(ar); });
    // Id 2 is already below 8, so the counter stays. Setting it to 3 would put it below the id 7
    // loaded before.
    ArchiveBytes::Load(low, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(CLayer::GetLinkIdCounter(), 8);
}

namespace {

// A layer record written field by field, for older schemas and damage.
std::vector<BYTE> Record(int schema, int width, int height, const LockedLTB* image, const LockedLTB* mask,
                         int x = 1, int y = 2)
{
    return ArchiveBytes::Store([&](CArchive& ar) {
        int s = schema;
        TCFF::SerializeSchema(ar, s);
        ar << CString("old");
        // Width and height are written apart from the bitmaps, so a caller can make them disagree.
        ar << 0 << x << y << width << height << 100 << DWORD(1);
        if (schema >= 12)
            ar << 1;
        if (schema >= 13)
            ar << 0;
        if (schema >= 14)
            ar << 5;
        // The mask object comes before the image, and a null mask still takes its place in the
        // stream, so the reader finds the same sequence either way.
        if (schema >= 12)
            ar.WriteObject(mask);
        ar.WriteObject(image);
    });
}

std::unique_ptr<LockedLTB> Bitmap(int w, int h, int bits)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    EXPECT_TRUE(b->Create(w, h, bits, true));
    return b;
}

}  // namespace

TEST_F(LayerTest, OlderSchemaAndDamagedRecords)
{
    auto image = Bitmap(2, 2, 32);
    auto mask = Bitmap(2, 2, 8);
    CLayer::SetLinkIdCounter(0);
    CLayer loaded;
    // Schema 11 holds just the common fields and the image, so mask, link id and effects must come
    // out as in a new layer.
    EXPECT_EQ(ArchiveBytes::Load(Record(11, 2, 2, image.get(), nullptr), [&](CArchive& ar) { loaded.Serialize(ar); }),
              0u);
    EXPECT_EQ(loaded.GetMask(), nullptr);
    EXPECT_FALSE(loaded.IsMaskEnabled());
    EXPECT_EQ(loaded.GetLinkId(), -1);
    EXPECT_EQ(loaded.GetEffectCount(), 0);
    EXPECT_EQ(CLayer::GetLinkIdCounter(), 0);

    const auto wrongImage = Bitmap(3, 2, 32);
    const auto wrongMask = Bitmap(2, 3, 8);
    // Each record breaks one rule. INT_MAX - 1 plus width 2 is one more than an int holds; INT_MIN
    // is refused as a top edge although INT_MIN + 2 would fit.
    const std::vector<BYTE> damaged[] = {
        Record(14, 2, 2, wrongImage.get(), nullptr),  // image not of the stored size
        Record(14, 2, 2, image.get(), wrongMask.get()),  // mask of another size
        Record(14, 2, 2, image.get(), image.get()),  // mask not 8-bit (also a repeated object)
        Record(14, 2, 2, nullptr, nullptr),  // size without pixels
        Record(14, -1, 2, image.get(), nullptr),
        Record(14, 2, 2, image.get(), nullptr, INT_MAX - 1),  // right edge past the integer range
        Record(14, 2, 2, image.get(), nullptr, 0, INT_MIN),
    };
    for (const auto& bytes : damaged) {
        CLayer layer;
        // The size differs from those in the records, so a load that changed the layer before
        // finishing its checks would be noticed.
        ASSERT_TRUE(layer.CreateBitmap(5, 5, false));
        EXPECT_THROW(ArchiveBytes::Load(bytes, [&](CArchive& ar) { layer.Serialize(ar); }), CArchiveException);
        // The layer is left as it was.
        EXPECT_EQ(layer.GetSize(), CSize(5, 5));
        EXPECT_EQ(layer.GetImage()->GetWidth(), 5);
    }
}

TEST_F(LayerTest, OpacityOutsideItsRangeCompositesAsItsNearestEnd)
{
    // Such values only come from damaged records; they must neither overflow
    // nor hand the kernels an alpha beyond 255.
    const struct {
        int opacity;
        uint32_t expected;
    } cases[] = {{1000, 0xFFFF0000u}, {INT_MAX, 0xFFFF0000u}, {-5, 0xFF000000u}, {INT_MIN, 0xFF000000u}};
    for (const auto& c : cases) {
        auto target = MakeLayer(0, 0, 1, 1, false);
        target->FillSelection(nullptr, RGB(0, 0, 0), 100);
        auto source = MakeLayer(0, 0, 1, 1, false);
        source->FillSelection(nullptr, RGB(255, 0, 0), 100);
        // The value has to be limited to 0..100 before it is scaled, since INT_MAX * 255 does not
        // fit in an int. The upper cases then give full red and the lower ones leave the black
        // target.
        source->SetOpacity(c.opacity);
        target->Composite(source.get(), true);
        EXPECT_EQ(Raw(*target, 0, 0), c.expected) << c.opacity;
    }
}

TEST_F(LayerTest, HideSelectionMaskIsTheInverseOfRevealSelection)
{
    // A selection over pixels 1 and 2 of a four-pixel layer; the second case
    // is a selection whose owner never gave it the canvas.
    for (const bool withExtent : {true, false}) {
        SCOPED_TRACE(withExtent);
        auto layer = MakeLayer(0, 0, 4, 1, true);
        CSelection selection;
        selection.SetRect(CRect(1, 0, 3, 1));
        if (withExtent)
            selection.SetExtent(CRect(0, 0, 4, 1));
        // The inverse has to cover the whole layer even when the selection has no extent, or
        // pixels 0 and 3 would not be revealed. It must not be made in the caller's selection,
        // which is checked below.
        ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideSelection, &selection));
        EXPECT_EQ(MaskAt(*layer, 0, 0), 255);
        EXPECT_EQ(MaskAt(*layer, 1, 0), 0);
        EXPECT_EQ(MaskAt(*layer, 2, 0), 0);
        EXPECT_EQ(MaskAt(*layer, 3, 0), 255);
        // The document's selection itself is left as it was.
        EXPECT_EQ(selection.GetBoundsRect(), CRect(1, 0, 3, 1));
        EXPECT_EQ(selection.GetValueAt(1, 0), 255);
    }
}

TEST_F(LayerTest, CompositeTransformedFollowsARotation)
{
    // Destination (x, y) reads source (y, 2 - x): a quarter turn, whose
    // matrix differs from its transpose.
    const CLtGeneral turn(0.0f, 1.0f, 0.0, -1.0f, 0.0f, 2.0);
    auto target = MakeLayer(0, 0, 3, 3, true);
    auto source = MakeLayer(0, 0, 3, 3, false);
    source->FillSelection(nullptr, RGB(0, 0, 255), 100);
    const uint32_t blue = 0xFF0000FFu, red = 0xFFFF0000u;  // B, G, R, A from the low byte
    SetRaw(*source, 2, 0, red);
    // The matrix runs from destination to source, the reverse of the one given to Transform. Red
    // at source (2, 0) needs y = 2 and 2 - x = 0, so it appears at (2, 2).
    target->CompositeTransformed(source.get(), turn);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Raw(*target, x, y), x == 2 && y == 2 ? red : blue) << x << "," << y;
}
