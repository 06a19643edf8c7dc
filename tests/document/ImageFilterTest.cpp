// The effect base: apply for preview and commit, selections, mask editing,
// preview composites and the dynamic-update and layer-effect families.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "effects/core/ImageDynamicUpdateFilter.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {

// Steps by the stride because rows may be padded, and works for 8-bit masks as well as 32-bit
// images. It does no bounds check.
uint8_t* Pixel(LockedBitmap* b, int x, int y)
{
    return b->pixels + y * GetSurfaceStride(&b->surface) + x * (b->surface.bitsPerPixel / 8);
}

// Inverts the colour bytes (or the mask bytes) of the rectangle, and keeps
// what it was asked to do.
class InvertFilter : public ImageFilter {
public:
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override
    {
        seen = CRect(left, top, right, bottom);
        bits = bitmap->surface.bitsPerPixel;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint8_t* p = Pixel(bitmap, x, y);
                // Only three bytes are inverted at 32 bits, so alpha stays; a mask has a single
                // byte, which is the value itself.
                for (int k = 0; k < (bits == 32 ? 3 : 1); ++k)
                    p[k] = uint8_t(255 - p[k]);
            }
    }
    CRect seen;
    // Stays 0 until Process runs, so a test can tell that the filter was never called.
    int bits = 0;
};

// Writes one BGRA value over the rectangle; with `keep` it changes nothing.
class SetPixelFilter : public ImageFilter {
public:
    // Copies four bytes for each pixel and so must only be given 32-bit bitmaps.
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override
    {
        if (keep)
            return;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                std::memcpy(Pixel(bitmap, x, y), value, 4);
    }
    bool keep = true;
    uint8_t value[4] = {};
};

// A colour adjustment that adds a fixed amount to blue.
class AddBlueFilter : public ImageDynamicUpdateFilter {
public:
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint8_t* p = Pixel(bitmap, x, y);
                // The sum is formed as an int and limited to 255 before it is narrowed, or a
                // bright blue would wrap round to a dark one.
                p[0] = uint8_t(std::min(255, p[0] + amount));
            }
    }
    int amount = 0;
};

// Each test starts with an 8 x 4 document holding one opaque black layer. The document owns that
// layer and `current` only points to it.
class ImageFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.SetSize(8, 4);
        auto layer = std::make_unique<CLayer>();
        ASSERT_TRUE(layer->CreateBitmap(8, 4, false));
        layer->FillSelection(nullptr, 0x000000, 100);
        current = doc.AddLayer(std::move(layer));
    }

    // Selects the columns from `from` up to but not including `to` over all four rows, then gives
    // one column another mask value.
    void SelectColumns(int from, int to, uint8_t partialValue, int partialColumn)
    {
        auto sel = std::make_unique<CSelection>();
        sel->SetRect(CRect(from, 0, to, 4));
        // The mask covers only the selected rectangle, so its rows are to - from wide and columns
        // count from `from`. For (2, 5, 128, 4) that is index 2 of each three-byte row. The
        // partial column must lie inside the range, or the write hits another row or leaves the
        // mask.
        for (int y = 0; y < 4; ++y)
            sel->GetMask()[y * (to - from) + (partialColumn - from)] = partialValue;
        doc.SetSelection(std::move(sel));
    }

    CCrestollDoc doc;
    CLayer* current = nullptr;
};

}  // namespace

TEST_F(ImageFilterTest, PreviewClipsTheRectangleAndLeavesTheDocumentAlone)
{
    InvertFilter filter;
    filter.SetTarget(&doc, current);
    filter.SetCurrentLayerOnly(true);
    // The last argument chooses between preview and commit. With false the work is done on a
    // separate layer, which is returned, and the document's own pixels stay.
    std::unique_ptr<CLayer> preview = filter.Apply(-5, -5, 100, 3, false);
    ASSERT_TRUE(preview);
    EXPECT_EQ(filter.seen, CRect(0, 0, 8, 3));
    EXPECT_EQ(preview->GetWidth(), 8);
    EXPECT_EQ(Pixel(preview->GetImage(), 0, 0)[0], 255);
    // Row 3 is below the rectangle's exclusive bottom, so the returned layer still shows it
    // unprocessed.
    EXPECT_EQ(Pixel(preview->GetImage(), 0, 3)[0], 0);
    EXPECT_EQ(Pixel(current->GetImage(), 0, 0)[0], 0);

    // Nothing of the rectangle on the layer: Process is not called.
    InvertFilter outside;
    outside.SetTarget(&doc, current);
    // An empty intersection is not a failure: a layer is still returned, so callers can show it as
    // usual.
    EXPECT_TRUE(outside.Apply(20, 20, 30, 30, false));
    EXPECT_EQ(outside.bits, 0);
}

TEST_F(ImageFilterTest, SelectionLimitsAndWeightsTheEffect)
{
    SelectColumns(2, 5, 128, 4);
    InvertFilter filter;
    filter.SetTarget(&doc, current);
    std::unique_ptr<CLayer> result = filter.Apply(0, 0, 8, 4, true);
    ASSERT_TRUE(result);
    LockedLTB* image = current->GetImage();
    EXPECT_EQ(Pixel(image, 1, 1)[0], 0);    // outside
    EXPECT_EQ(Pixel(image, 2, 1)[0], 255);  // fully selected
    EXPECT_EQ(Pixel(image, 5, 1)[0], 0);    // outside
    const int partial = Pixel(image, 4, 1)[0];
    // Mask value 128 should put this pixel about halfway between 0 and 255. The wide limits only
    // tell it from selected and unselected; the next test checks exact values.
    EXPECT_GT(partial, 60);
    EXPECT_LT(partial, 195);
    EXPECT_EQ(Pixel(image, 4, 1)[3], 255);
}

// A partly selected pixel takes the processed one by its coverage once,
// every byte alike; fully selected and unselected ones stay exact.
TEST_F(ImageFilterTest, PartlySelectedPixelsMixOnceByTheirCoverage)
{
    // The expected byte is before * (255 - m) + processed * m, divided by 255 and rounded to the
    // nearest. With m = 64, 40 and 240 give 90.2, so 90; 80 and 0 give 59.9, so 60. Applying the
    // coverage twice would leave the first at about 53. Alpha follows the same rule: 200 and 100
    // give 175.
    struct Case {
        bool transparent;
        int m;
        bool keep;
        uint8_t before[4], processed[4], expected[4];
    } cases[] = {
        {false, 128, true, {112, 78, 225, 255}, {}, {112, 78, 225, 255}},  // an effect that changes nothing
        {true, 128, true, {112, 78, 225, 255}, {}, {112, 78, 225, 255}},
        {true, 128, true, {10, 20, 30, 40}, {}, {10, 20, 30, 40}},
        {true, 64, false, {40, 80, 120, 200}, {240, 0, 60, 100}, {90, 60, 105, 175}},
        {false, 1, false, {0, 0, 0, 255}, {255, 255, 255, 255}, {1, 1, 1, 255}},
        {false, 254, false, {0, 0, 0, 255}, {255, 128, 1, 255}, {254, 127, 1, 255}},
        {true, 0, false, {7, 8, 9, 10}, {200, 200, 200, 200}, {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.m << (c.transparent ? " transparent" : " opaque"));
        // Each case builds the bitmap anew and fills it entirely, so nothing of the previous case
        // shows through and the transparency kind can change.
        ASSERT_TRUE(current->CreateBitmap(8, 4, c.transparent));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                std::memcpy(Pixel(current->GetImage(), x, y), c.before, 4);
        // Columns 2 and 3 are fully selected and column 4 has coverage m. With m = 0 it lies
        // inside the selection's rectangle and still must not change.
        SelectColumns(2, 5, uint8_t(c.m), 4);
        SetPixelFilter filter;
        filter.keep = c.keep;
        std::memcpy(filter.value, c.processed, 4);
        filter.SetTarget(&doc, current);
        ASSERT_TRUE(filter.Apply(0, 0, 8, 4, true));
        LockedLTB* image = current->GetImage();
        // A filter that keeps the pixels never writes `value`, so the fully selected result is
        // then the starting pixel.
        const uint8_t* full = c.keep ? c.before : c.processed;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Pixel(image, 4, 2)[k], c.expected[k]) << "byte " << k;
            EXPECT_EQ(Pixel(image, 2, 2)[k], full[k]) << "fully selected, byte " << k;
            EXPECT_EQ(Pixel(image, 6, 2)[k], c.before[k]) << "unselected, byte " << k;
        }
    }
}

// A commit puts the new pixels into the existing layer object. Pointers to the layer and frame
// entries that refer to its id therefore stay valid, and the returned layer is a different object.
TEST_F(ImageFilterTest, CommitKeepsTheLayerObjectAndItsFrameEntries)
{
    doc.SetAnimation(true);
    auto frame = std::make_unique<CFrame>();
    // Offset and opacity differ from plain defaults, so an entry that was removed and included
    // afresh would be noticed.
    frame->IncludeLayer(current->GetId(), 3, -2, 40);
    CFrame* f = doc.AddFrame(std::move(frame));
    doc.SetCurrentFrame(f);

    InvertFilter filter;
    filter.SetTarget(&doc, current);
    std::unique_ptr<CLayer> result = filter.Apply(0, 0, 8, 4, true);
    ASSERT_TRUE(result);
    EXPECT_NE(result.get(), current);
    EXPECT_EQ(doc.GetLayer(0), current);
    EXPECT_EQ(doc.GetCurrentLayer(), current);
    EXPECT_EQ(Pixel(current->GetImage(), 7, 3)[1], 255);
    const CFrameEntry* entry = f->GetEntry(f->GetLayerIndex(current->GetId()));
    EXPECT_TRUE(entry->included);
    EXPECT_EQ(entry->x, 3);
    EXPECT_EQ(entry->y, -2);
    EXPECT_EQ(entry->opacity, 40);
}

TEST_F(ImageFilterTest, MaskEditingChangesOnlyTheMaskThroughTheSelection)
{
    // The mask starts at 255 everywhere, so inverted mask pixels become 0.
    ASSERT_TRUE(current->CreateMask(CLayer::kMaskRevealAll, nullptr));
    doc.SetEditingMask(true);
    SelectColumns(0, 2, 255, 0);
    InvertFilter filter;
    filter.SetTarget(&doc, current);
    filter.Apply(0, 0, 8, 4, true);
    // While the mask is being edited Process gets the 8-bit mask and not the image, which is why
    // the black image pixel below is still 0.
    EXPECT_EQ(filter.bits, 8);
    EXPECT_EQ(Pixel(current->GetImage(), 0, 0)[0], 0);
    EXPECT_EQ(Pixel(current->GetMask(), 0, 0)[0], 0);
    EXPECT_EQ(Pixel(current->GetMask(), 1, 0)[0], 0);
    EXPECT_EQ(Pixel(current->GetMask(), 2, 0)[0], 255);
}

TEST_F(ImageFilterTest, PreviewCompositesOverAChecker)
{
    doc.SetSize(16, 16);
    // The opaque black layer would otherwise cover the checker in the columns and rows it
    // occupies.
    current->SetVisible(false);
    auto hidden = std::make_unique<CLayer>();
    ASSERT_TRUE(hidden->CreateBitmap(16, 16, true));
    hidden->FillSelection(nullptr, 0x0000FF, 100);
    hidden->SetVisible(false);
    doc.AddLayer(std::move(hidden));
    auto top = std::make_unique<CLayer>();
    ASSERT_TRUE(top->CreateBitmap(16, 16, true));
    CLayer* topLayer = doc.AddLayer(std::move(top));
    auto square = std::make_unique<CSelection>();
    square->SetRect(CRect(10, 10, 12, 12));
    // Filling at opacity 0 stores the colour but leaves the pixels clear. The next line then makes
    // only the 2 x 2 square opaque, so green shows there and the checker elsewhere.
    topLayer->FillSelection(nullptr, 0x00FF00, 0);
    topLayer->GetImage()->SetAlphaInRect(CRect(10, 10, 12, 12), 255);

    InvertFilter filter;
    filter.SetTarget(&doc, topLayer);
    std::unique_ptr<CLayer> all = filter.CompositeVisibleLayers();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetWidth(), 16);
    EXPECT_EQ(all->GetPixel(CPoint(0, 0)) & 0xFFFFFF, 0xFFFFFFu);
    // The checker changes shade at column 8 and again at row 8, so (0, 0) and (8, 8) match while
    // (8, 0) is grey.
    EXPECT_EQ(all->GetPixel(CPoint(8, 0)) & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(all->GetPixel(CPoint(8, 8)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(all->GetPixel(CPoint(10, 10)) & 0xFFFFFF, 0x00FF00u);

    // A stand-in layer is shown whatever its visibility, and moved.
    auto standIn = std::make_unique<CLayer>();
    ASSERT_TRUE(standIn->CreateBitmap(4, 4, false));
    standIn->FillSelection(nullptr, 0x0000FF, 100);
    standIn->SetVisible(false);
    // The given layer takes the place of layer 1, the hidden one, and covers (2, 2) to (5, 5). The
    // position is set on the caller's own object, so it keeps (2, 2) afterwards.
    std::unique_ptr<CLayer> with = filter.CompositeForPreview(1, standIn.get(), 2, 2, 100);
    EXPECT_EQ(with->GetPixel(CPoint(2, 2)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(with->GetPixel(CPoint(1, 1)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(standIn->GetPosition(), CPoint(2, 2));

    // Current layer only: the current layer without its effects.
    auto shadow = std::make_unique<ImageDropShadowFilter>();
    shadow->SetColour(0xFF0000);
    // The effect is released into the pointer the layer receives, so `shadow` is null from here
    // on.
    topLayer->AddEffect(CEffectPtr(shadow.release()));
    topLayer->RenderEffects();
    // The square ends before column and row 12, so a colour other than the checker's white at (12,
    // 12) can only come from the shadow.
    EXPECT_NE(filter.CompositeVisibleLayers()->GetPixel(CPoint(12, 12)) & 0xFFFFFF, 0xFFFFFFu);
    filter.SetCurrentLayerOnly(true);
    std::unique_ptr<CLayer> only = filter.CompositeVisibleLayers();
    EXPECT_EQ(only->GetPixel(CPoint(10, 10)) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(only->GetPixel(CPoint(12, 12)) & 0xFFFFFF, 0xFFFFFFu);
}

// Previews of this family write into the document's layer itself. Each must therefore start from
// the unadjusted pixels, or repeated slider changes would add up.
TEST_F(ImageFilterTest, DynamicUpdatePreviewsNeverAccumulate)
{
    SelectColumns(0, 4, 128, 3);
    AddBlueFilter filter;
    filter.SetTarget(&doc, current);
    // Repeating 100 must give 100 and not 200, and going down to 40 must give 40. The
    // half-selected column 3 gets about 50, 50 and 20, so its mixing starts afresh as well.
    for (int amount : {100, 100, 40}) {
        filter.amount = amount;
        filter.Apply(0, 0, 8, 4, false);
        EXPECT_EQ(Pixel(current->GetImage(), 0, 0)[0], amount);
        EXPECT_EQ(Pixel(current->GetImage(), 6, 0)[0], 0);
        const int partial = Pixel(current->GetImage(), 3, 0)[0];
        EXPECT_NEAR(partial, amount / 2, 2) << amount;
    }
    // Back to the start value: the unadjusted pixels again.
    filter.amount = 0;
    filter.Apply(0, 0, 8, 4, false);
    EXPECT_EQ(Pixel(current->GetImage(), 0, 0)[0], 0);
    EXPECT_EQ(Pixel(current->GetImage(), 3, 0)[0], 0);
    filter.amount = 10;
    doc.BeginUndoGroup();
    // The commit also counts from the unadjusted pixels and gives 10. It runs inside an open undo
    // group so that what it records forms one step.
    filter.Apply(0, 0, 8, 4, true);
    doc.EndUndoGroup();
    EXPECT_EQ(Pixel(current->GetImage(), 1, 1)[0], 10);
    EXPECT_FALSE(filter.NeedsUndoDiff());
#if __has_include("document/UndoEvents.h")
    // One undo step takes the committed adjustment back.
    doc.Undo();
    // The layer is fetched from the document again and not through `current`, so the check does
    // not depend on the same object surviving the undo.
    EXPECT_EQ(Pixel(doc.GetLayer(0)->GetImage(), 1, 1)[0], 0);
#endif
}

// An effect preview is kept as an entry in the layer's effect list and not in its pixels. A second
// preview replaces the first, so the count stays at 1.
TEST_F(ImageFilterTest, LayerEffectPreviewReplacesAndCommitRemoves)
{
    ImageDropShadowFilter shadow;
    shadow.SetTarget(&doc, current);
    shadow.Apply(0, 0, 8, 4, false);
    shadow.SetBlur(2);
    shadow.Apply(0, 0, 8, 4, false);
    ASSERT_EQ(current->GetEffectCount(), 1);
    // The layer holds an effect object of its own. `shadow` lives on the stack here, so the layer
    // must never own it.
    EXPECT_NE(current->GetEffect(0), &shadow);
    // The rendered effect has its own layer, which at blur 2 is 8 pixels wider than the image so
    // the soft edge has room.
    EXPECT_EQ(current->GetEffectLayer(0)->GetWidth(), 8 + 8);

    // Applying an effect the layer itself holds is safe.
    ImageInsertFilter* held = current->GetEffect(0);
    held->SetTarget(&doc, current);
    // The apply replaces the very effect it is called on, so the filter must not rely on the layer
    // keeping it alive during the call. `held` is not to be used after this line.
    held->Apply(0, 0, 8, 4, false);
    ASSERT_EQ(current->GetEffectCount(), 1);

    // A commit takes the preview entry away again and hands back a layer, leaving the effect list
    // as it was before the first preview.
    std::unique_ptr<CLayer> result = shadow.Apply(0, 0, 8, 4, true);
    EXPECT_TRUE(result);
    EXPECT_EQ(current->GetEffectCount(), 0);
    EXPECT_FALSE(shadow.NeedsUndoDiff());
}
