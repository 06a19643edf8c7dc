// Replace colour on small fixtures: the colour model both ways, which
// pixels the ranges select, the shifts, and picking a range along a line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/core/ImageReplaceColourFilter.h"
#include "raster/LockedLTB.h"

namespace {

// Works on 32-bit bitmaps only; the mask test at the end indexes single bytes instead.
uint32_t& At(LockedBitmap* b, int x, int y)
{
    return *reinterpret_cast<uint32_t*>(b->pixels + y * GetSurfaceStride(&b->surface) + x * 4);
}

// One row of the given pixels.
std::unique_ptr<LockedLTB> Row(const std::vector<uint32_t>& pixels)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(int(pixels.size()), 1, 32, false);
    for (size_t i = 0; i < pixels.size(); ++i)
        At(b.get(), int(i), 0) = pixels[i];
    return b;
}

std::vector<uint32_t> Read(LockedBitmap* b)
{
    std::vector<uint32_t> out;
    for (int x = 0; x < b->GetWidth(); ++x)
        out.push_back(At(b, x, 0));
    return out;
}

// Red, yellow, green, cyan, blue, a dull orange, and two greys.
const std::vector<uint32_t> kColours = {0xFFFF0000u, 0x80FFFF00u, 0xFF00FF00u, 0xFF00FFFFu,
                                        0xFF0000FFu, 0xFFB46432u, 0xFF808080u, 0xFF000000u};

// A range bar 360 pixels wide over 0..360: pixels are degrees.
void Ranges(ImageReplaceColourFilter& f, std::vector<ImageReplaceColourFilter::HueRange> ranges)
{
    f.SetHueRanges(std::move(ranges), 360, 0, 360);
}

TEST(ReplaceColourFilter, ColourModelBothWays)
{
    // The grey row has lightness 128 / 255 = 0.5019608 and no hue, and kNoHue must also be
    // accepted on the way back.
    const struct {
        uint32_t pixel;
        float h, s, l;
    } cases[] = {{0x00FF0000u, 0.0f, 1.0f, 0.5f},   {0x0000FF00u, 120.0f, 1.0f, 0.5f},
                 {0x000000FFu, 240.0f, 1.0f, 0.5f}, {0x00FF00FFu, 300.0f, 1.0f, 0.5f},
                 {0x00808080u, ImageReplaceColourFilter::kNoHue, 0.0f, 0.5019608f}};
    for (const auto& c : cases) {
        float h, s, l;
        // The fourth byte is set going in but plays no part in the model: HslToPixel returns it as
        // 0, so the result is compared with the bare colour.
        ImageReplaceColourFilter::RgbToHsl(c.pixel | 0xFF000000u, h, s, l);
        EXPECT_FLOAT_EQ(h, c.h) << std::hex << c.pixel;
        EXPECT_FLOAT_EQ(s, c.s) << std::hex << c.pixel;
        EXPECT_FLOAT_EQ(l, c.l) << std::hex << c.pixel;
        EXPECT_EQ(ImageReplaceColourFilter::HslToPixel(h, s, l), c.pixel) << std::hex << c.pixel;
    }
}

TEST(ReplaceColourFilter, OnlyHuesInARangeChangeAndGreyNever)
{
    auto b = Row(kColours);
    ImageReplaceColourFilter f;
    Ranges(f, {{100, 140}});  // green only
    // The shifts run to 255 for a full turn, so 85 adds 120 degrees and moves green from 120 to
    // 240, pure blue. Yellow at 60 and cyan at 180 lie outside the range.
    f.m_nHue = 85;            // a third of a turn
    f.Process(0, 0, 0, 0, b.get());
    std::vector<uint32_t> expected = kColours;
    expected[2] = 0xFF0000FFu;
    EXPECT_EQ(Read(b.get()), expected);

    // Every hue selected: grey still stays, and shows black.
    Ranges(f, {{0, 360}});
    f.m_bShowSelected = true;
    auto shown = Row(kColours);
    f.Process(0, 0, 0, 0, shown.get());
    // Selected pixels turn white and the others black, all with fourth byte 0xFF, even the yellow
    // that came in with 0x80. The hue shift still set on the filter has no effect on this view.
    EXPECT_EQ(Read(shown.get()), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u}));
}

TEST(ReplaceColourFilter, NoRangeChangesNothingAndShowsAllBlack)
{
    auto b = Row(kColours);
    ImageReplaceColourFilter f;
    f.m_nHue = 100;
    f.m_nLightness = 255;
    f.Process(0, 0, 0, 0, b.get());
    EXPECT_EQ(Read(b.get()), kColours);
    f.m_bShowSelected = true;
    // The bitmap can be used again because the first pass left it unchanged.
    f.Process(0, 0, 0, 0, b.get());
    EXPECT_EQ(Read(b.get()), std::vector<uint32_t>(kColours.size(), 0xFF000000u));
}

TEST(ReplaceColourFilter, FullHueTurnReturnsEachColourAndLightnessAddsAHalf)
{
    ImageReplaceColourFilter unshifted;
    Ranges(unshifted, {{0, 360}});
    auto reference = Row(kColours);
    // The reference is an unshifted pass rather than kColours, so anything the trip through the
    // colour model alters by itself is on both sides of the comparison.
    unshifted.Process(0, 0, 0, 0, reference.get());

    // 255 is a full turn of 360 degrees in either direction, so the hue must wrap round to where
    // it began.
    for (int shift : {255, -255}) {
        ImageReplaceColourFilter f;
        Ranges(f, {{0, 360}});
        f.m_nHue = shift;
        auto b = Row(kColours);
        f.Process(0, 0, 0, 0, b.get());
        EXPECT_EQ(Read(b.get()), Read(reference.get())) << shift;
    }

    ImageReplaceColourFilter lighter;
    Ranges(lighter, {{0, 360}});
    lighter.m_nLightness = 255;
    auto b = Row({0xFF800000u});  // l = 0.25
    lighter.Process(0, 0, 0, 0, b.get());
    float h, s, l;
    ImageReplaceColourFilter::RgbToHsl(At(b.get(), 0, 0), h, s, l);
    // Lightness 255 adds 0.5. The start is really 128 / 255 / 2 = 0.251, and the margin of 0.004
    // is about one step of 1 / 255.
    EXPECT_NEAR(l, 0.75f, 0.004f);
    EXPECT_EQ(At(b.get(), 0, 0) >> 24, 0xFFu);
}

TEST(ReplaceColourFilter, ToleranceWidensARange)
{
    ImageReplaceColourFilter f;
    Ranges(f, {{100, 140}});
    EXPECT_FALSE(f.HitTestRange(95.0f, 0.0f));
    // The tolerance moves the lower end from 100 to 95, and the ends themselves belong to the
    // range, as 140 shows next.
    EXPECT_TRUE(f.HitTestRange(95.0f, 5.0f));
    EXPECT_TRUE(f.HitTestRange(140.0f, 0.0f));
    // A bar without width selects nothing.
    f.SetHueRanges({{0, 100}}, 0, 0, 360);
    EXPECT_FALSE(f.HitTestRange(50.0f, 0.0f));
}

TEST(ReplaceColourFilter, PickedLineGivesTheHuesWidenedByThree)
{
    // Hues 0 (red), 60 (yellow), 120 (green), then grey, on one row.
    auto b = Row({0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF808080u, 0xFF808080u});
    // Each result is the lowest hue met less 3 and the highest plus 3: yellow and green give 60 -
    // 3 = 57 and 120 + 3 = 123. With red the low end would be -3 and is held at 0. Points off the
    // five pixel row are passed over, and grey adds no hue, so a line of nothing else finds no
    // range.
    const struct {
        const char* what;
        CPoint from, to;
        bool found;
        int low, high;
    } cases[] = {
        {"across", CPoint(1, 0), CPoint(2, 0), true, 57, 123},
        {"backwards, from off the bitmap", CPoint(40, 0), CPoint(0, 0), true, 0, 123},
        {"zero length", CPoint(1, 0), CPoint(1, 0), true, 57, 63},
        {"only grey", CPoint(3, 0), CPoint(4, 0), false, 0, 0},
        {"off the bitmap", CPoint(-5, -5), CPoint(-1, -9), false, 0, 0},
    };
    for (const auto& c : cases) {
        int low = 0, high = 0;
        EXPECT_EQ(ImageReplaceColourFilter::PickHueRange(*b, c.from, c.to, low, high), c.found) << c.what;
        // Without a find there is no range to check, so low and high are looked at only on
        // success.
        if (c.found) {
            EXPECT_EQ(low, c.low) << c.what;
            EXPECT_EQ(high, c.high) << c.what;
        }
    }
}

TEST(ReplaceColourFilter, LayerMaskIsLeftAlone)
{
    auto mask = std::make_unique<LockedLTB>(1, 2);
    mask->Create(4, 4, 8, false);
    // x * 60 + y is different for each of the 16 pixels and at most 183, so it fits a byte and any
    // changed or moved value shows.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            mask->pixels[y * GetSurfaceStride(&mask->surface) + x] = uint8_t(x * 60 + y);
    ImageReplaceColourFilter f;
    Ranges(f, {{0, 360}});
    // Every hue selected and the black and white view switched on would repaint a colour bitmap
    // entirely, which makes this the strictest setting for the mask.
    f.m_bShowSelected = true;
    f.Process(0, 0, 4, 4, mask.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(mask->pixels[y * GetSurfaceStride(&mask->surface) + x], uint8_t(x * 60 + y));
}

}  // namespace
