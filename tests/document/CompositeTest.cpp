#include "document/CrestollDoc.h"

#include "Libraries/Geometry/LtGeneral.h"
#include "document/Layer.h"
#include "platform/gdi/ImageDC.h"
#include "raster/LockedLTB.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QRgb kSentinel = 0xFF00FF00;  // never a composite colour here
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFFCCCCCC;      // the second checker colour
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

// A layer of one colour; percent 0 leaves it empty and transparent.
std::unique_ptr<CLayer> Solid(int x, int y, int width, int height, COLORREF colour, int percent = 100)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(width, height, true));
    layer->FillSelection(nullptr, colour, percent);
    layer->SetPosition(CPoint(x, y));
    return layer;
}

std::unique_ptr<CCrestollDoc> NewDoc(int width, int height)
{
    auto doc = std::make_unique<CCrestollDoc>();
    doc->SetSize(width, height);
    return doc;
}

// Device pixels to document: a scroll by (dx, dy).
CLtGeneral Scroll(int dx, int dy) { return CLtGeneral(1.0f, 0.0f, double(dx), 0.0f, 1.0f, double(dy)); }

QImage Render(CCrestollDoc& doc, const CLtGeneral& viewToDocument, const CRect* clip = nullptr, bool checker = true)
{
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(kSentinel);
    CImageDC dc(&image);
    doc.DrawComposite(&dc, clip, viewToDocument, checker);
    return image;
}

QRgb Px(const QImage& image, int x, int y) { return image.pixel(x, y); }

TEST(CompositeTest, LayerOutsideTheCanvasShowsOnlyInside)
{
    auto doc = NewDoc(60, 60);
    doc->AddLayer(Solid(0, 0, 60, 60, kRed));
    doc->AddLayer(Solid(40, -10, 30, 30, kBlue));

    const QImage image = Render(*doc, CLtGeneral());
    EXPECT_EQ(Px(image, 45, 5), 0xFF0000FFu);   // blue layer
    EXPECT_EQ(Px(image, 45, 25), 0xFFFF0000u);  // red background below it
    EXPECT_EQ(Px(image, 59, 59), 0xFFFF0000u);  // second tile row and column
    EXPECT_EQ(Px(image, 65, 5), kSentinel);     // layer beyond the canvas
    EXPECT_EQ(Px(image, 5, 65), kSentinel);
}

TEST(CompositeTest, CheckerboardStaysOnDevicePixelsWhileScrolling)
{
    auto doc = NewDoc(100, 100);
    doc->AddLayer(Solid(0, 0, 100, 100, kRed, 0));  // transparent picture

    for (const CPoint scroll : {CPoint(0, 0), CPoint(3, 5), CPoint(11, 2)}) {
        const QImage image = Render(*doc, Scroll(scroll.x, scroll.y));
        // Cells of 8 device pixels, whatever part of the picture is there.
        EXPECT_EQ(Px(image, 10, 10), kWhite) << scroll.x;
        EXPECT_EQ(Px(image, 10, 2), kGrey) << scroll.x;
        EXPECT_EQ(Px(image, 2, 10), kGrey) << scroll.x;
        EXPECT_EQ(Px(image, 60, 60), kWhite) << scroll.x;  // a later tile
        EXPECT_EQ(Px(image, 52, 60), kGrey) << scroll.x;
    }

    // Without the checker flag the transparent picture shows white.
    const QImage plain = Render(*doc, CLtGeneral(), nullptr, false);
    EXPECT_EQ(Px(plain, 10, 2), kWhite);
}

TEST(CompositeTest, ClipLimitsThePaintedArea)
{
    auto doc = NewDoc(60, 60);
    doc->AddLayer(Solid(0, 0, 60, 60, kRed));
    const CRect clip(10, 10, 20, 30);
    const QImage image = Render(*doc, CLtGeneral(), &clip);
    EXPECT_EQ(Px(image, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(Px(image, 19, 29), 0xFFFF0000u);
    EXPECT_EQ(Px(image, 20, 29), kSentinel);
    EXPECT_EQ(Px(image, 9, 10), kSentinel);
}

TEST(CompositeTest, ViewMaskModeShowsTheMaskOnWhite)
{
    auto doc = NewDoc(60, 60);
    doc->SetAnimation(true);  // layers keep their own size
    doc->AddLayer(Solid(0, 0, 60, 60, kRed));
    CLayer* current = doc->AddLayer(Solid(10, 10, 20, 20, kBlue));
    ASSERT_EQ(current->GetRect(false), CRect(10, 10, 30, 30));
    ASSERT_TRUE(current->CreateMask(CLayer::kMaskRevealAll, nullptr));
    current->FillMask(nullptr, 128);
    doc->SetViewingMask(true);

    const QImage image = Render(*doc, CLtGeneral());
    EXPECT_EQ(Px(image, 12, 12), 0xFF808080u);  // the mask in grey
    EXPECT_EQ(Px(image, 29, 29), 0xFF808080u);
    EXPECT_EQ(Px(image, 35, 12), kWhite);       // rest of the canvas
    EXPECT_EQ(Px(image, 5, 55), kWhite);
    EXPECT_EQ(Px(image, 70, 70), kSentinel);    // beyond the canvas

    // A clip that misses the layer paints nothing at all.
    const CRect away(30, 30, 60, 60);
    const QImage none = Render(*doc, CLtGeneral(), &away);
    EXPECT_EQ(Px(none, 40, 40), kSentinel);
    EXPECT_EQ(Px(none, 12, 12), kSentinel);
}

// The work layer is drawn as if it were already part of the current layer:
// the pair takes the current layer's opacity and blend mode once, and the
// current layer's protect-transparency holds for the stroke.
TEST(CompositeTest, WorkLayerDrawsAsPartOfTheCurrentLayer)
{
    struct Case { int opacity; int blend; bool protect; };
    for (const Case c : {Case{50, 0, false}, Case{100, 1, false}, Case{70, 4, true}}) {
        auto build = [&c](bool mergeStroke, std::unique_ptr<CLayer>& stroke) {
            auto doc = NewDoc(60, 60);
            doc->AddLayer(Solid(0, 0, 60, 60, 0x00408080));
            auto current = Solid(0, 0, 60, 60, kRed, 0);
            // Some content on the left half, so protect-transparency matters.
            auto half = Solid(0, 0, 30, 60, 0x0000C0FF);
            current->Composite(half.get(), true);
            current->SetOpacity(c.opacity);
            current->SetBlendMode(c.blend);
            current->SetFlag(CLayer::kFlagProtectTransparency, c.protect);
            stroke = Solid(10, 10, 40, 20, kBlue);
            if (mergeStroke)
                current->Composite(stroke.get(), true);
            doc->AddLayer(std::move(current));
            if (!mergeStroke)
                doc->SetWorkLayer(stroke.get());
            return doc;
        };
        std::unique_ptr<CLayer> stroke, mergedStroke;
        auto withWork = build(false, stroke);
        auto merged = build(true, mergedStroke);

        const QImage actual = Render(*withWork, CLtGeneral());
        const QImage expected = Render(*merged, CLtGeneral());
        EXPECT_EQ(actual, expected) << c.opacity << " " << c.blend;
        // The stroke shows: the same content without it looks different.
        EXPECT_NE(Px(expected, 15, 15), Px(expected, 15, 45)) << c.opacity;

        // The current layer gets its own settings back.
        CLayer* current = withWork->GetCurrentLayer();
        EXPECT_EQ(current->GetOpacity(), c.opacity);
        EXPECT_EQ(current->GetBlendMode(), c.blend);
        EXPECT_EQ(current->IsProtectTransparency(), c.protect);
    }
}

TEST(CompositeTest, AnimationDrawsTheCurrentFrameAtItsPositions)
{
    auto doc = NewDoc(60, 60);
    doc->SetAnimation(true);
    CLayer* red = doc->AddLayer(Solid(0, 0, 60, 60, kRed));
    CLayer* blue = doc->AddLayer(Solid(0, 0, 10, 10, kBlue));
    auto frame = std::make_unique<CFrame>();
    frame->IncludeLayer(blue->GetId(), 20, 30, 100);
    doc->SetCurrentFrame(doc->AddFrame(std::move(frame)));
    red->SetVisible(true);  // visible, but not in the frame

    const QImage image = Render(*doc, CLtGeneral());
    EXPECT_EQ(blue->GetPosition(), CPoint(20, 30));
    EXPECT_EQ(Px(image, 25, 35), 0xFF0000FFu);  // the frame's layer at its frame position
    EXPECT_EQ(Px(image, 2, 2), kWhite);          // the excluded layer leaves the checkerboard
}

TEST(CompositeTest, MergedAndPickedColoursFollowVisibleLayers)
{
    auto doc = NewDoc(40, 40);
    EXPECT_EQ(doc->MergeVisibleToNewLayer(true), nullptr);
    EXPECT_EQ(doc->HitTestVisible(CPoint(5, 5)), 0u);
    EXPECT_EQ(doc->FlattenToNewLayer(), nullptr);

    CLayer* bottom = doc->AddLayer(Solid(0, 0, 40, 40, kRed));
    CLayer* top = doc->AddLayer(Solid(0, 0, 40, 40, kBlue));
    top->SetVisible(false);
    EXPECT_EQ(doc->HitTestVisible(CPoint(5, 5)), 0xFF0000FFu);
    auto merged = doc->MergeVisibleToNewLayer(true);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetSize(), CSize(40, 40));
    EXPECT_EQ(merged->GetPixel(CPoint(5, 5)), 0xFF0000FFu);
    // Flattening takes hidden layers too.
    auto flat = doc->FlattenToNewLayer();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetPixel(CPoint(5, 5)), 0xFFFF0000u);

    bottom->SetVisible(false);
    EXPECT_EQ(doc->MergeVisibleToNewLayer(true), nullptr);
    EXPECT_EQ(doc->HitTestVisible(CPoint(5, 5)), 0u);
}

TEST(CompositeTest, EditBitmapIsTheLayersOwnOnlyAtCanvasSize)
{
    auto doc = NewDoc(40, 30);
    CLayer* current = doc->AddLayer(Solid(0, 0, 40, 30, kRed));
    bool owned = true;
    EXPECT_EQ(doc->GetEditBitmap(false, owned), current->GetImage());
    EXPECT_FALSE(owned);

    std::unique_ptr<LockedBitmap> all(doc->GetEditBitmap(true, owned));
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(owned);
    EXPECT_NE(all.get(), current->GetImage());
    EXPECT_EQ(all->GetPixel(3, 3), 0xFF0000FFu);
}

TEST(CompositeTest, EditMaskBitmapPlacesTheMaskOnTheCanvas)
{
    auto doc = NewDoc(40, 30);
    doc->SetAnimation(true);  // layers keep their own size
    auto layer = Solid(30, 20, 20, 20, kRed);
    CLayer* current = doc->AddLayer(std::move(layer));
    current->SetPosition(CPoint(30, 20));
    ASSERT_TRUE(current->CreateMask(CLayer::kMaskHideAll, nullptr));
    doc->SetEditingMask(true);

    bool owned = false;
    std::unique_ptr<LockedBitmap> mask(doc->GetEditBitmap(false, owned));
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(owned);
    EXPECT_EQ(mask->GetWidth(), 40);
    EXPECT_EQ(mask->GetHeight(), 30);
    EXPECT_EQ(mask->surface.bitsPerPixel, 8);
    EXPECT_EQ(mask->GetPixel(5, 5) & 0xFF, 255u);   // outside the layer
    EXPECT_EQ(mask->GetPixel(35, 25) & 0xFF, 0u);   // the layer's mask
    EXPECT_EQ(mask->GetPixel(39, 29) & 0xFF, 0u);
}

TEST(CompositeTest, FrameCompositeIsOpaqueAndTakesOnlyIncludedLayers)
{
    auto doc = NewDoc(20, 20);
    doc->SetAnimation(true);
    CLayer* red = doc->AddLayer(Solid(0, 0, 20, 20, kRed, 50));
    CLayer* blue = doc->AddLayer(Solid(0, 0, 10, 10, kBlue));
    blue->SetVisible(false);
    CFrame frame;
    frame.IncludeLayer(blue->GetId(), 0, 0, 100);
    (void)red;

    auto composite = doc->CompositeFrame(&frame);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetPixel(CPoint(5, 5)), 0xFFFF0000u);   // hidden but included
    EXPECT_EQ(composite->GetPixel(CPoint(15, 15)), 0xFFFFFFFFu); // white ground, opaque
}

}  // namespace
