/*
 * Checks the brush, clone, eraser and smudge stampers on small bitmaps whose pixels can be worked
 * out by hand. A stroke starts with MoveTo and goes on through LineTo, which places stamps at the
 * tip's spacing. A recording subclass catches positions and opacities, while the painting tests
 * pass a context with target, clip, matrix and selection and read the pixels back. The last test
 * compares the stamp's painting with PaintColourOver on pseudo-random pixels, with and without
 * AVX2.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "StamperTestSupport.h"
#include "raster/Composite.h"
#include "raster/CpuFeatures.h"
#include "raster/Stamper.h"

using namespace stampertest;

namespace {

// Records where stamps fall and at what opacity instead of painting.
class RecordingStamper : public BrushStamper {
public:
    using BrushStamper::BrushStamper;
    // Replaces the painting, so the context goes unused and may be null. The stroke's state still
    // has to move on, because LineTo measures from the last stamp and the fade follows the stamps
    // already placed.
    void StampAt(StamperContext*, int32_t x, int32_t y) override
    {
        stamps.push_back({x, y});
        // Read before CountStamp, so the first stamp gets the opacity for zero stamps placed.
        opacities.push_back(GetFadedOpacity());
        lastX = x;
        lastY = y;
        CountStamp();
    }
    std::vector<std::pair<int, int>> stamps;
    std::vector<int> opacities;
};

using Points = std::vector<std::pair<int, int>>;

TEST(BrushStamper, StampsAlongLines)
{
    struct Case {
        const char* what;
        int spacing;  // percent of a size-20 tip
        int x, y;
        Points stamps;
        // Where the last stamp fell, not the end of the line: a line to 12 ends at 10.
        std::pair<int, int> result;
    };
    // Size 20 at 25 percent gives a spacing of 5. Backwards is no mirror image of forwards: 5 and
    // 10 become -4 and -9. A spacing of zero or less must give no stamps, since a stroke that
    // never advances would not end.
    const Case cases[] = {
        // 12 pixels at 5: the step is 4.999, so two stamps, 10 pixels along.
        {"across", 25, 12, 0, {{5, 0}, {10, 0}}, {10, 0}},
        {"down", 25, 0, 12, {{0, 5}, {0, 10}}, {0, 10}},
        {"diagonal", 25, 30, 40, {{3, 4}, {6, 8}, {9, 12}, {12, 16}, {15, 20}, {18, 24}, {21, 28}, {24, 32}, {27, 36}, {30, 40}}, {30, 40}},
        {"exactly one spacing", 25, 5, 0, {{5, 0}}, {5, 0}},
        {"shorter than the spacing", 25, 3, 3, {}, {0, 0}},
        {"backwards truncates toward zero", 25, -12, 0, {{-4, 0}, {-9, 0}}, {-9, 0}},
        {"spacing 0", 0, 40, 0, {}, {0, 0}},
        {"negative spacing", -25, 40, 0, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        RecordingStamper s(new WinRXRoundBrushTip(20, 100, c.spacing), true);
        // MoveTo itself puts down a stamp; it is checked, then cleared so that the list holds the
        // line's stamps alone.
        s.MoveTo(nullptr, 0, 0);
        ASSERT_EQ(s.stamps, (Points{{0, 0}})) << c.what;
        s.stamps.clear();
        const RasterPoint r = s.LineTo(nullptr, c.x, c.y);
        EXPECT_EQ(s.stamps, c.stamps) << c.what;
        EXPECT_EQ(std::make_pair(r.x, r.y), c.result) << c.what;
    }
}

TEST(BrushStamper, TheRemainderCarriesIntoTheNextSegment)
{
    // Distances run from the last stamp, not from the last point given. The pieces here are 3, 4
    // and 4 pixels long, each below the spacing of 5, and would leave nothing if measured one by
    // one.
    RecordingStamper s(new WinRXRoundBrushTip(20, 100, 25), true);
    s.MoveTo(nullptr, 0, 0);
    s.LineTo(nullptr, 3, 0);  // too short: nothing
    s.LineTo(nullptr, 7, 0);  // 7 from the last stamp
    s.LineTo(nullptr, 11, 0);  // 6 from the stamp at 5
    EXPECT_EQ(s.stamps, (Points{{0, 0}, {5, 0}, {10, 0}}));
}

TEST(BrushStamper, OpacityFadesOverTheStroke)
{
    // The recorder never paints, so a tip without a mask will do. Spacing 1 over 29 pixels gives
    // 29 stamps, plus the one from MoveTo.
    RecordingStamper s(new WinRXBitmapBrushTip(nullptr, 1, false), true);
    s.fadeLength = 10;
    s.MoveTo(nullptr, 0, 0);
    s.LineTo(nullptr, 29, 0);
    ASSERT_EQ(s.opacities.size(), 30u);
    EXPECT_EQ(s.opacities[0], 255);
    EXPECT_EQ(s.opacities[5], 127);  // 50 percent
    for (size_t i = 10; i < 30; ++i)
        EXPECT_EQ(s.opacities[i], 0) << i;

    // A fade length of 0 switches fading off and leaves the plain opacity: 40 * 255 / 100 = 102.
    s.fadeLength = 0;
    s.opacity = 40;
    s.MoveTo(nullptr, 0, 0);
    EXPECT_EQ(s.opacities.back(), 102);
}

TEST(BrushStamper, PaintsThroughTheClipAndTheSelection)
{
    auto target = MakeBitmap(12, 12, 32);
    TestContext ctx(target.get());
    BrushStamper s(MakeBitmapTip(3, 3, std::vector<uint8_t>(9, 255)), true);
    // Red is the low byte of a COLORREF but the third byte of a pixel word, hence 0xFFFF0000
    // below.
    s.SetColour(0x000000FF);
    // The right edge is exclusive: a tip 3 wide at 5 covers 5 - 3 / 2 = 4 up to 6.
    EXPECT_EQ(s.GetStampRect(5, 5).left, 4);
    EXPECT_EQ(s.GetStampRect(5, 5).right, 7);

    s.MoveTo(&ctx, 5, 5);
    EXPECT_EQ(s.count, 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool in = x >= 4 && x < 7 && y >= 4 && y < 7;
            EXPECT_EQ(Word(*target, x, y), in ? 0xFFFF0000u : 0u) << x << "," << y;
        }

    // The clip and a selection whose device bounds are moved by the matrix.
    ctx.clip = RasterRect{0, 0, 10, 12};
    TestSelection sel(CRect(0, 0, 2, 2), 255);
    ctx.selection = &sel;
    ctx.matrix.SetTranslate(9, 9);  // selection covers device (9..10, 9..10)
    s.SetColour(0x0000FF00);
    // The stamp covers 9 to 11 both ways. The clip stops before x = 10 and the selection after y =
    // 10, so just (9, 9) and (9, 10) can change.
    s.StampAt(&ctx, 10, 10);
    EXPECT_EQ(Word(*target, 9, 9), 0xFF00FF00u);
    EXPECT_EQ(Word(*target, 10, 10), 0u);  // outside the clip
    EXPECT_EQ(Word(*target, 9, 11), 0u);   // outside the selection
    EXPECT_EQ(Word(*target, 11, 9), 0u);
    EXPECT_EQ(s.count, 2);
    // The tip's and the target's clips are left as they were.
    EXPECT_EQ(target->surface.clip.right, 12);
    // A clip left narrowed would cut the next stamp at some other place.
    EXPECT_EQ(s.tip->GetTipMask()->clip.right, 3);

    // Stamps wholly outside do nothing.
    s.StampAt(&ctx, 40, 40);
    s.StampAt(&ctx, -40, 5);
    EXPECT_EQ(Word(*target, 0, 5), 0u);
}

// Source pixel (x, y) is opaque with red x and green y.
std::unique_ptr<LockedLTB> Numbered(int w, int h)
{
    // Up to 256 pixels each way no two are alike, so a copied pixel tells where it came from.
    auto b = MakeBitmap(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetWord(*b, x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
    return b;
}

TEST(CloneStamper, UnalignedRestartsAtTheSourceAndAlignedKeepsTheOffset)
{
    auto source = Numbered(40, 40);
    auto target = MakeBitmap(40, 40, 32);
    TestContext from(source.get()), to(target.get());
    CloneStamper s(MakeBitmapTip(3, 3, std::vector<uint8_t>(9, 255)), true);
    s.sourceContext = &from;
    s.SetSource(RasterPoint{20, 20});

    s.MoveTo(&to, 5, 5);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(Word(*target, 5 + dx, 5 + dy), Word(*source, 20 + dx, 20 + dy)) << dx << "," << dy;
    EXPECT_EQ(s.sourcePosition.x, 20);
    // Unlike a brush stamp, a clone stamp does not raise the count.
    EXPECT_EQ(s.count, 0);

    s.LineTo(&to, 8, 5);  // spacing 1: three stamps, each from its own offset
    // The last stamp, at x = 8, reads around x = 23, so its right-hand pixel 9 comes from 24.
    EXPECT_EQ(Word(*target, 9, 5), Word(*source, 24, 20));

    s.MoveTo(&to, 30, 10);  // unaligned: from (20, 20) again
    EXPECT_EQ(Word(*target, 30, 10), Word(*source, 20, 20));

    s.SetAligned(true);
    // Set again now that alignment is on; the next MoveTo pairs this point with its own position.
    s.SetSource(RasterPoint{20, 20});
    s.MoveTo(&to, 10, 30);  // offset (+10, -10) found here is kept
    EXPECT_EQ(Word(*target, 10, 30), Word(*source, 20, 20));
    s.MoveTo(&to, 12, 35);
    EXPECT_EQ(Word(*target, 12, 35), Word(*source, 22, 25));
}

TEST(CloneStamper, CloningWithinOneLayerReadsUnchangedPixels)
{
    auto layer = Numbered(10, 3);
    TestContext ctx(layer.get());
    CloneStamper s(MakeBitmapTip(3, 1, std::vector<uint8_t>(3, 255)), true);
    s.sourceContext = &ctx;
    s.SetSource(RasterPoint{2, 1});
    // Saved before the stamp, as source and target are one layer. Copying in place from left to
    // right would read pixel 2 after it was overwritten and spread p1 over all three.
    const uint32_t p1 = Word(*layer, 1, 1), p2 = Word(*layer, 2, 1), p3 = Word(*layer, 3, 1);
    s.MoveTo(&ctx, 3, 1);  // copies 1..3 onto 2..4, overlapping
    EXPECT_EQ(Word(*layer, 2, 1), p1);
    EXPECT_EQ(Word(*layer, 3, 1), p2);
    EXPECT_EQ(Word(*layer, 4, 1), p3);
}

TEST(CloneStamper, SourceEdgesCutTheStamp)
{
    auto source = Numbered(8, 8);
    auto target = MakeBitmap(8, 8, 32);
    TestContext from(source.get()), to(target.get());
    CloneStamper s(MakeBitmapTip(3, 3, std::vector<uint8_t>(9, 255)), true);
    s.sourceContext = &from;
    s.SetSource(RasterPoint{0, 0});
    // The stamp wants source pixels from -1 to 1 both ways; those outside are skipped while the
    // others still copy.
    s.MoveTo(&to, 4, 4);
    EXPECT_EQ(Word(*target, 3, 3), 0u);  // its source (-1, -1) does not exist
    EXPECT_EQ(Word(*target, 4, 4), Word(*source, 0, 0));
    EXPECT_EQ(Word(*target, 5, 5), Word(*source, 1, 1));
}

TEST(EraserStamper, LowersAlphaThroughTheTip)
{
    struct Case {
        const char* what;
        int opacity;
        int selection;  // -1: none
        int alphas[4];  // under tip levels 255, 128, 0, 64
    };
    // Alpha falls by the product of tip, opacity and selection, rounded. At half, opacity is 50 *
    // 255 / 100 = 127; tip level 128 then takes 127 * 128 / 255, about 63.7 and so 64, leaving
    // 191.
    const Case cases[] = {
        {"full", 100, -1, {0, 127, 255, 191}},
        {"half", 50, -1, {128, 191, 255, 223}},
        {"selection 128", 100, 128, {127, 191, 255, 223}},
    };
    for (const Case& c : cases) {
        auto target = MakeBitmap(2, 2, 32, 0xFF102030u);
        TestContext ctx(target.get());
        TestSelection sel(CRect(0, 0, 2, 2), uint8_t(c.selection < 0 ? 0 : c.selection));
        if (c.selection >= 0)
            ctx.selection = &sel;
        EraserStamper s(MakeBitmapTip(2, 2, {255, 128, 0, 64}), true);
        s.opacity = c.opacity;
        // A 2 by 2 tip at (1, 1) starts at 1 - 2 / 2 = 0 and covers the whole target.
        s.MoveTo(&ctx, 1, 1);
        EXPECT_EQ(s.count, 1) << c.what;
        for (int i = 0; i < 4; ++i) {
            const uint32_t w = Word(*target, i % 2, i / 2);
            EXPECT_EQ(int(w >> 24), c.alphas[i]) << c.what << " " << i;
            // Erasing changes alpha alone; the colour stays even where alpha falls to 0.
            EXPECT_EQ(w & 0xFFFFFFu, 0x102030u) << c.what << " " << i;
        }
    }
}

TEST(EraserStamper, KeepAlphaPaintInsteadAndMasks)
{
    auto target = MakeBitmap(2, 2, 32, 0xFF102030u);
    TestContext ctx(target.get());
    // With alpha held there is nothing to erase, so the stamp is dropped and not counted.
    ctx.keepAlpha = 1;
    EraserStamper s(MakeBitmapTip(2, 2, std::vector<uint8_t>(4, 255)), true);
    s.MoveTo(&ctx, 1, 1);
    EXPECT_EQ(Word(*target, 0, 0), 0xFF102030u);
    EXPECT_EQ(s.count, 0);

    ctx.keepAlpha = 0;
    // Makes the eraser lay down its colour instead of lowering alpha.
    s.paintInstead = 1;
    s.SetColour(0x00FFFFFF);
    s.MoveTo(&ctx, 1, 1);
    EXPECT_EQ(Word(*target, 0, 0), 0xFFFFFFFFu);

    // An 8-bit target (a layer mask) loses level.
    auto mask = MakeBitmap(2, 2, 8, 200);
    TestContext maskCtx(mask.get());
    EraserStamper e(MakeBitmapTip(2, 2, {255, 128, 0, 64}), true);
    e.MoveTo(&maskCtx, 1, 1);
    EXPECT_EQ(*At(*mask, 0, 0), 0);
    // 65025 is 255 * 255, and 32512 is half of it, for rounding: (6528000 + 32512) / 65025 = 100,
    // so 100 is left.
    EXPECT_EQ(*At(*mask, 1, 0), 200 - (255 * 200 * 128 + 32512) / 65025);
    EXPECT_EQ(*At(*mask, 0, 1), 200);
}

TEST(SmudgeStamper, DragsColourForward)
{
    auto target = MakeBitmap(8, 1, 32, 0xFF0000FFu);  // blue
    for (int x = 0; x < 3; ++x)
        SetWord(*target, x, 0, 0xFFFF0000u);  // red
    TestContext ctx(target.get());
    SmudgeStamper s(MakeBitmapTip(1, 1, {255}), true);

    // Picks up the red under the tip; the line then carries it onto pixels 3 and 4.
    s.MoveTo(&ctx, 2, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Word(*target, x, 0), x < 3 ? 0xFFFF0000u : 0xFF0000FFu) << "MoveTo alone changes nothing";
    const RasterPoint end = s.LineTo(&ctx, 4, 0);
    EXPECT_EQ(end.x, 4);
    EXPECT_EQ(Word(*target, 3, 0), 0xFFFF0000u);
    EXPECT_EQ(Word(*target, 4, 0), 0xFFFF0000u);
    EXPECT_EQ(Word(*target, 5, 0), 0xFF0000FFu);
    EXPECT_EQ(s.count, 0);

    // At half opacity the colour mixes in.
    s.opacity = 50;
    // Goes on from 4 with red on the tip. Half opacity is 127 of 255, so red and blue both land
    // near the middle, and the bounds of 100 leave room for rounding.
    s.LineTo(&ctx, 5, 0);
    const uint32_t mixed = Word(*target, 5, 0);
    EXPECT_GT((mixed >> 16) & 0xFF, 100u);
    EXPECT_GT(mixed & 0xFF, 100u);
}

}  // namespace

namespace {

// The stamp's own paint path must give exactly what PaintColourOver gives,
// over every kind of target pixel (clear, opaque, partly covered).
TEST(BrushStamper, StampPaintMatchesTheKernel)
{
    uint32_t seed = 99;
    // Yields 15-bit numbers from a fixed seed, so one build meets the same pixels on each run.
    auto next = [&] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
    // 37 is not a multiple of 8, the number of 32-bit pixels in an AVX2 register, so a row leaves
    // a rest beyond full registers.
    const int w = 37, h = 23;
    // Both the vector and the baseline form where the processor has both.
    const bool avx2 = rastercpu::HasAvx2();
    for (int round = 0; round < 120; ++round) {
        rastercpu::HasAvx2() = avx2 && round % 2 == 0;
        auto target = MakeBitmap(w, h, 32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Round 1 is a clear work layer, round 2 an opaque picture.
                const uint32_t kind = round == 1 ? 0 : (round == 2 ? 1 : next() % 4);
                const uint32_t alpha = kind == 0 ? 0 : (kind == 1 ? 255 : next() & 0xFF);
                SetWord(*target, x, y, alpha << 24 | (next() & 0xFF) << 16 | (next() & 0xFF) << 8 | (next() & 0xFF));
            }
        std::vector<uint8_t> levels(size_t(w) * h);
        for (auto& l : levels) {
            const uint32_t kind = next() % 4;
            l = uint8_t(kind == 0 ? 0 : (kind == 1 ? 255 : next() & 0xFF));
        }
        auto expected = MakeBitmap(w, h, 32);
        // Copied before either side paints, so both start from the same pixels. A single memcpy
        // needs rows of exactly w * 4 bytes.
        std::memcpy(expected->surface.pixels, target->surface.pixels, size_t(w) * h * 4);
        RasterSurface mask{};
        ASSERT_TRUE(CreateSurface(&mask, 8, 1, w, h));
        std::memcpy(mask.pixels, levels.data(), levels.size());
        const uint32_t colour = (next() & 0xFF) << 16 | (next() & 0xFF) << 8 | (next() & 0xFF);
        const int opacity = round == 0 ? 100 : int(next() % 101);
        // The kernel takes opacity as 0 to 255, the stamper as percent; this conversion must agree
        // with the stamper's, or rounding alone would make pixels differ.
        PaintColourOver(&expected->surface, &mask, colour, opacity * 255 / 100);
        FreeSurface(&mask);

        TestContext ctx(target.get());
        BrushStamper s(MakeBitmapTip(w, h, levels), true);
        s.SetColour(colour);
        s.opacity = opacity;
        // At (18, 11) the 37 by 23 tip begins at (0, 0), so stamp and kernel cover the same
        // pixels.
        s.StampAt(&ctx, w / 2, h / 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(Word(*target, x, y), Word(*expected, x, y)) << round << ": " << x << "," << y;
        rastercpu::HasAvx2() = avx2;
    }
}

}  // namespace
