/*
 * Checks the lookup tables and whole-surface colour operations that the gradient shapes build on.
 * Ramps are compared with numbers worked out by hand, including truncation, stop lists with gaps
 * or repeats, and a partial range that must agree with the full ramp. The table search is compared
 * with a plain linear scan. The remaining tests run the solid fill, recolouring and brightness
 * functions on tiny buffers and look at how each one treats byte order and alpha.
 */
#include <gtest/gtest.h>

#include "GradientTestSupport.h"
#include "raster/GradientTables.h"
#include "raster/Gradients.h"
#include "raster/Textures.h"

namespace {

const uint32_t kBlackWhite[] = {0x000000, 0xFFFFFF};
const int32_t kEnds[] = {0, 100};
const uint32_t kRgb[] = {0x0000FF, 0x00FF00, 0xFF0000};
const int32_t kThirds[] = {0, 50, 100};

}  // namespace

TEST(GradientRamp, TwoStopEntriesFollowTheHundredthsFormula)
{
    uint32_t ramp[256];
    BuildColourRamp(kBlackWhite, kEnds, 2, 0, 255, ramp);
    // c = i * 10000 / 255, t = c * 255 / 10000, channel = 255 * t >> 8.
    EXPECT_EQ(ramp[0], 0x000000u);
    // For i = 61, c is 610000 / 255 = 2392, t is 609960 / 10000 = 60, and 255 * 60 >> 8 is 59, or
    // 0x3B. Dividing in a different order would lose different fractions and change the entry.
    EXPECT_EQ(ramp[61], 0x3B3B3Bu);
    EXPECT_EQ(ramp[128], 0x7E7E7Eu);
    EXPECT_EQ(ramp[255], 0xFEFEFEu);  // the >> 8 never reaches 255
}

TEST(GradientRamp, ThreeStopsAndChannelOrder)
{
    uint32_t ramp[5], swapped[5];
    BuildColourRamp(kRgb, kThirds, 3, 0, 4, ramp);
    BuildColourRamp(kRgb, kThirds, 3, 1, 4, swapped);
    // Entry 1 lies at 25, halfway to the stop at 50, so t is 127. The incoming colour gets 255 *
    // 127 >> 8 = 0x7E and the outgoing one 255 * 128 >> 8 = 0x7F.
    const uint32_t expected[5] = {0x0000FE, 0x007E7F, 0x00FE00, 0x7E7F00, 0xFE0000};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ramp[i], expected[i]) << i;
        EXPECT_EQ(swapped[i], GradientPixelWord(expected[i], 1)) << i;
    }
    EXPECT_EQ(swapped[0], 0xFE0000u);
}

TEST(GradientRamp, OddStopListsStayInRange)
{
    // A single stop, a repeated position and a first stop above 0.
    const uint32_t one[] = {0x123456};
    const int32_t onePos[] = {0};
    uint32_t ramp[11];
    BuildColourRamp(one, onePos, 1, 0, 10, ramp);
    // A single stop is copied unchanged, without the loss that blending two stops brings.
    for (uint32_t w : ramp)
        EXPECT_EQ(w, 0x123456u);
    // Two stops at 0 leave a span of zero width, which must not be divided by. The later of the
    // two wins, so entry 0 is green.
    const int32_t repeated[] = {0, 0, 100};
    BuildColourRamp(kRgb, repeated, 3, 0, 10, ramp);
    EXPECT_EQ(ramp[0], 0x00FE00u);
    const int32_t late[] = {40, 100};
    BuildColourRamp(kBlackWhite, late, 2, 0, 10, ramp);
    EXPECT_EQ(ramp[0], 0x000000u);
    BuildColourRamp(kBlackWhite, kEnds, 2, 0, 0, ramp);  // size 0: one entry
    EXPECT_EQ(ramp[0], 0x000000u);
}

TEST(GradientRamp, RangeMatchesTheWholeRamp)
{
    std::vector<uint32_t> whole(1001), part(101);
    BuildColourRamp(kRgb, kThirds, 3, 1, 1000, whole.data());
    // Both bounds are included, hence 101 entries, and the range straddles the middle stop at
    // index 500, so it also tests the change from one span to the next.
    BuildColourRampRange(kRgb, kThirds, 3, 1, 1000, 450, 550, part.data());
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(part[i], whole[450 + i]);
}

TEST(GradientRamp, LevelRampTruncatesEachEntry)
{
    uint8_t up[256], down[256];
    BuildLevelRamp(0, 255, up);
    BuildLevelRamp(200, 10, down);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(up[i], i);
        // Division truncates towards zero, which matters when the ramp falls: at 128 the quotient
        // is -24320 / 255 = -95, giving 105, where rounding down would give 104.
        EXPECT_EQ(down[i], 200 + (i * -190) / 255) << i;
    }
    EXPECT_EQ(down[128], 105);
}

TEST(GradientRamp, TableSearchStopsAtOrJustBeforeTheFirstEntryNotBelow)
{
    EXPECT_EQ(TableSearch(kGradientSquareTable, 255, 0), 0);
    EXPECT_EQ(TableSearch(kGradientSquareTable, 255, 5), 2);
    EXPECT_EQ(TableSearch(kGradientSquareTable, 255, 9), 2);
    EXPECT_EQ(TableSearch(kGradientSquareTable, 255, 65025), 255);
    // The wide value must reach the comparison uncut; it lies beyond the table, so the search ends
    // at the last index.
    EXPECT_EQ(TableSearch(kGradientSquareTable, 255, int64_t(1) << 40), 255);
    EXPECT_EQ(TableSearch(kGradientAngleTable, 127, 1024), 64);
    EXPECT_EQ(kGradientAngleTable[63], 999);
    EXPECT_EQ(kGradientAngleTable[127], 753695996);
    for (int32_t x = 0; x <= 66000; x += 7) {
        const int32_t k = TableSearch(kGradientSquareTable, 255, x);
        int32_t first = 0;
        while (first < 255 && kGradientSquareTable[first] < x)
            ++first;
        // The search may settle one entry early, as 9 does on entry 2, so callers that need the
        // exact entry have to step forward themselves.
        EXPECT_TRUE(k == first || k == first - 1) << x;
    }
}

TEST(GradientSolid, WritesColourBytesOfTheWholeSurfaceAndKeepsAlpha)
{
    TestBuffer layers(32, 3, 2, 1, 0, 0x77), plain(32, 3, 2, 0, 0, 0x77);
    layers.s.clip = RasterRect{1, 1, 2, 2};  // ignored
    FillBufferSolid(&layers.s, 0x00C86432);
    FillBufferSolid(&plain.s, 0x00C86432);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The layers' order puts the colour's bytes the other way round, while 0x77 in the
            // alpha byte survives in both buffers.
            EXPECT_EQ(layers.Word(x, y), 0x773264C8u);  // bytes B, G, R
            EXPECT_EQ(plain.Word(x, y), 0x77C86432u);
        }
}

TEST(GradientRecolour, GreyOfEachPixelPicksTheRampEntry)
{
    TestBuffer b(32, 2, 1, 1);
    // The alphas 200 and 7 are set so that clearing them is visible.
    const uint8_t px[8] = {30, 60, 90, 200, 255, 255, 255, 7};
    std::memcpy(b.bytes.data(), px, 8);
    const GradientStops stops{kBlackWhite, kEnds, 2};
    RecolourThroughRamp(&b.s, stops);
    // (10 * 60 + 5 * 30 + 6 * 90) / 21 = 61; white picks entry 255; alpha cleared.
    EXPECT_EQ(b.Word(0, 0), 0x003B3B3Bu);
    EXPECT_EQ(b.Word(1, 0), 0x00FEFEFEu);
}

TEST(GradientBrightness, DarkensAndLightensColourBytesOnly)
{
    struct Case {
        int32_t amount;
        uint8_t in, out;
    } cases[] = {{-50, 200, 100}, {50, 100, 178}, {-100, 200, 0}, {100, 3, 255}, {0, 91, 91}, {-300, 200, 0}};
    // Negative amounts scale towards 0 and positive ones towards 255: 100 at 50 has 155 left to
    // go, and half of it brings the result to 178. An amount of -300 acts like -100.
    for (const Case& c : cases) {
        TestBuffer b(32, 1, 1);
        const uint8_t px[4] = {c.in, c.in, c.in, 33};
        std::memcpy(b.bytes.data(), px, 4);
        AdjustBrightness(&b.s, c.amount);
        EXPECT_EQ(b.bytes[0], c.out) << c.amount;
        EXPECT_EQ(b.bytes[2], c.out) << c.amount;
        EXPECT_EQ(b.bytes[3], 33);
    }
    // Each channel is halved separately: 0xC8 to 0x64, 0x64 to 0x32 and 0x32 to 0x19.
    EXPECT_EQ(TintColour(0x00C86432, -50), 0x00643219u);
    EXPECT_EQ(TintColour(0x00C86432, 0), 0x00C86432u);
}
