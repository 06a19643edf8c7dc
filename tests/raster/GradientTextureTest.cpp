/*
 * Exercises texture placement and plasma generation on buffers small enough to work out by hand.
 * The texture cases place a tiny bitmap by three points, its centre, right middle and top middle,
 * and check which texel lands on which pixel when tiling, mirroring, flipping or swapping
 * channels. The plasma cases replay the random draws from a seed, compare the grid with them, then
 * check the drawn result through a colour or level ramp. The generator is process-wide, so the
 * order of draws matters throughout.
 */
#include <gtest/gtest.h>

#include "GradientTestSupport.h"
#include "platform/framework/Random.h"
#include "raster/Plasma.h"
#include "raster/Textures.h"

namespace {

// 4 x 4 texture, 24-bit, texel (x, y) = bytes (x, y, 100 + x + 10 y).
TestBuffer MakeTexture(int32_t order = 0)
{
    // Twelve bytes a row without padding; order only labels the channels, the bytes written are
    // the same either way.
    TestBuffer t(24, 4, 4, order);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = t.At(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(100 + x + 10 * y);
        }
    return t;
}

// The word a 32-bit buffer should hold when the texel's bytes are copied in order; the fourth byte
// is expected to be zero.
uint32_t Texel(int x, int y)
{
    return uint32_t(x) | uint32_t(y) << 8 | uint32_t(100 + x + 10 * y) << 16;
}

const uint32_t kBlackWhite[] = {0x000000, 0xFFFFFF};
const int32_t kEnds[] = {0, 100};

}  // namespace

TEST(GradientTexture, IdentityPlacementRepeatsWithThePeriodOneUnitShort)
{
    TestBuffer tex = MakeTexture();
    TestBuffer b(32, 10, 6);
    // Centre (2, 2), right middle (4, 2), top middle (2, 0): identity.
    SampleTexture(&b.s, &tex.s, {2, 2}, {4, 2}, {2, 0}, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(b.Word(x, y), Texel(x, y)) << x << "," << y;
    // Period 4 * 1024 - 1: x = 4 lands at 1/1024 of texel 0, x = 8 at 2/1024.
    EXPECT_EQ(b.Word(4, 0), Texel(0, 0));
    // 5 * 1024 - 4095 = 1025, just past the start of texel 1; for x = 9, 9216 - 2 * 4095 = 1026
    // gives texel 1 again.
    EXPECT_EQ(b.Word(5, 1), Texel(1, 1));
    EXPECT_EQ(b.Word(8, 2), Texel(0, 2));
    EXPECT_EQ(b.Word(9, 5), Texel(1, 1));
}

TEST(GradientTexture, MirroredTilesFoldBackAtEachEdge)
{
    TestBuffer tex = MakeTexture();
    TestBuffer b(32, 10, 1), shifted(32, 2, 1);
    SampleTexture(&b.s, &tex.s, {2, 2}, {4, 2}, {2, 0}, 1);
    // Each edge repeats its own texel: x = 3 and x = 4 both show column 3, and x = 7 and x = 8
    // both show column 0.
    const int expected[10] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(b.Word(x, 0), Texel(expected[x], 0)) << x;
    // Texture x = buffer x - 1: column -1 mirrors column 0.
    SampleTexture(&shifted.s, &tex.s, {3, 2}, {5, 2}, {3, 0}, 1);
    EXPECT_EQ(shifted.Word(0, 0), Texel(0, 0));
    SampleTexture(&shifted.s, &tex.s, {3, 2}, {5, 2}, {3, 0}, 0);
    EXPECT_EQ(shifted.Word(0, 0), Texel(2, 0));  // -1024 mod 4095 = 3071
}

TEST(GradientTexture, BottomUpTexturesAndChannelOrder)
{
    TestBuffer tex = MakeTexture(1);
    tex.s.bottomUp = 1;
    TestBuffer b(32, 4, 4, 0);
    SampleTexture(&b.s, &tex.s, {2, 2}, {4, 2}, {2, 0}, 0);
    // Texture order 1 meets buffer order 0, so the first and third bytes change places while the
    // middle one stays.
    auto swapped = [](uint32_t w) { return (w & 0xFF00) | (w & 0xFF) << 16 | (w >> 16 & 0xFF); };
    // The bottom edge's middle maps to p2: texture row 4 - y.
    EXPECT_EQ(b.Word(1, 1), swapped(Texel(1, 3)));
    EXPECT_EQ(b.Word(2, 3), swapped(Texel(2, 1)));
    EXPECT_EQ(b.Word(0, 0), swapped(Texel(0, 0)));  // 4096 wraps to row 0
}

TEST(GradientTexture, LevelBuffersAndGreyRamp)
{
    TestBuffer tex(24, 2, 2);
    // Row 0 is black then white; row 1 holds two colours that differ only in which outer byte is
    // 90, so exchanged weights would show.
    const uint8_t px[12] = {0, 0, 0, 255, 255, 255, 30, 60, 90, 90, 60, 30};
    std::memcpy(tex.bytes.data(), px, 12);
    TestBuffer b(8, 2, 2);
    // Centre (1, 1), right (2, 1), top (1, 0): identity.
    RasterizeBitmap8(&b.s, &tex.s, {1, 1}, {2, 1}, {1, 0}, 255, 0, 0);
    // The ramp runs from 255 down to 0, so black gives 255 and white gives 0.
    EXPECT_EQ(b.Level(0, 0), 255);
    EXPECT_EQ(b.Level(1, 0), 0);
    // Grey (10 G + 5 R + 6 B) / 21 = (600 + 450 + 180) / 21 = 58.
    EXPECT_EQ(b.Level(0, 1), 255 + 58 * -255 / 255);
    EXPECT_EQ(b.Level(1, 1), 255 - (600 + 150 + 540) / 21);
}

TEST(GradientTexture, DegeneratePlacementDrawsNothing)
{
    TestBuffer tex = MakeTexture();
    // A non-zero fill makes even a stray write of zero visible.
    TestBuffer b(32, 5, 5, 0, 0, 0x5A);
    const std::vector<uint8_t> before = b.bytes;
    // Right middle on the centre leaves the horizontal axis without length.
    SampleTexture(&b.s, &tex.s, {2, 2}, {2, 2}, {2, 0}, 0);
    // Three points on one diagonal span no area.
    SampleTexture(&b.s, &tex.s, {0, 0}, {4, 4}, {8, 8}, 1);
    TestBuffer flat(24, 4, 1);  // one row: its centre and top coincide
    SampleTexture(&b.s, &flat.s, {2, 2}, {4, 2}, {2, 0}, 0);
    EXPECT_EQ(b.bytes, before);
}

TEST(GradientPlasma, SmallGridFollowsTheDisplacementRecipe)
{
    for (int32_t seed : {0, 7, 12345}) {
        const int32_t roughness = 40;
        CrtSrand(seed);
        // The scaled draw is 0 to 253, so corners lie in 1 to 254 and zero never occurs.
        auto corner = [] { return (((CrtRand() >> 8) & 0x7F) * 255 >> 7) + 1; };
        const int tl = corner(), tr = corner(), br = corner(), bl = corner();
        // At roughness 40 the displacement reaches about 400 either way, more than the level
        // range, so the clamp to 1..255 is really used.
        auto edge = [&](int a, int b) {
            int v = ((160 * roughness * ((CrtRand() & 0x7FFF) - 16383)) >> 18) + ((a + b + 1) >> 1);
            return v < 1 ? 1 : v > 255 ? 255 : v;
        };
        // Draws follow declaration order: four corners clockwise, then top, right, bottom, left.
        // Reordering these names would change the expected grid.
        const int top = edge(tl, tr), right = edge(tr, br), bottom = edge(bl, br), left = edge(tl, bl);
        const int centre = (top + right + bottom + left + 2) >> 2;
        // The centre is a plain rounded average and takes no draw, so this is the ninth number
        // after seeding.
        const int next = CrtRand();
        const uint8_t expected[9] = {uint8_t(tl),   uint8_t(top),    uint8_t(tr),
                                     uint8_t(left), uint8_t(centre), uint8_t(right),
                                     uint8_t(bl),   uint8_t(bottom), uint8_t(br)};
        uint8_t grid[9];
        ASSERT_TRUE(BuildPlasmaGrid(grid, 3, seed, roughness));
        EXPECT_EQ(CrtRand(), next);  // the process-wide generator moved on
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(grid[i], expected[i]) << seed << ":" << i;

        // The same grid, drawn through a black-to-white ramp with an identity placement.
        TestBuffer b(32, 3, 3);
        RasterizeFractal(&b.s, seed, roughness, {1, 1}, {3, 1}, {1, 0}, GradientStops{kBlackWhite, kEnds, 2}, 0, 3);
        uint32_t ramp[256];
        BuildColourRamp(kBlackWhite, kEnds, 2, 0, 255, ramp);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(b.Word(i % 3, i / 3), ramp[expected[i]]) << i;
    }
}

TEST(GradientPlasma, LevelCornersAndMapping)
{
    CrtSrand(99);
    int corners[4];
    // The quotient is at most 128, and 254 * 128 >> 7 = 254, so corners span 1 to 255.
    for (int& c : corners)
        c = (0 + 1 + ((254 * ((CrtRand() & 0x7FFF) / 255)) >> 7)) & 0xFF;
    TestBuffer b(8, 2, 2);
    RasterizeFractal8(&b.s, 99, 40, {1, 1}, {2, 1}, {1, 0}, 0, 255, 0, 2);
    // Corners top-left, top-right, bottom-right, bottom-left; g -> g * 255 / 256.
    EXPECT_EQ(b.Level(0, 0), corners[0] * 255 / 256);
    EXPECT_EQ(b.Level(1, 0), corners[1] * 255 / 256);
    EXPECT_EQ(b.Level(1, 1), corners[2] * 255 / 256);
    EXPECT_EQ(b.Level(0, 1), corners[3] * 255 / 256);
    TestBuffer flat(8, 4, 4);
    // With both ends of the range at 60, each pixel must be 60 whatever the grid contains.
    RasterizeFractal8(&flat.s, 99, 40, {1, 1}, {2, 1}, {1, 0}, 60, 60, 1, 16);
    for (uint8_t v : flat.bytes)
        EXPECT_EQ(v, 60);
}

TEST(GradientPlasma, SameSeedRepeatsDifferentSeedsDiffer)
{
    auto render = [](int32_t seed, bool level) {
        TestBuffer b(level ? 8 : 32, 64, 48, 1);
        if (level)
            RasterizeFractal8(&b.s, seed, 60, {32, 24}, {64, 24}, {32, 48}, 20, 220, 1, 33);
        else
            RasterizeFractal(&b.s, seed, 60, {32, 24}, {64, 24}, {32, 48}, GradientStops{kBlackWhite, kEnds, 2}, 1, 33);
        return b.bytes;
    };
    for (bool level : {false, true}) {
        const auto a = render(5, level);
        // Moves the shared generator on between renders, so equality shows that each render seeds
        // it afresh.
        CrtRand();
        EXPECT_EQ(render(5, level), a);
        EXPECT_NE(render(6, level), a);
    }
    // Every cell of a larger grid is set, and stays in 1..255.
    std::vector<uint8_t> grid(129 * 129);
    // The vector starts zeroed, so a cell the builder skipped would fail the check below.
    ASSERT_TRUE(BuildPlasmaGrid(grid.data(), 129, 3, 255));
    for (uint8_t v : grid)
        ASSERT_NE(v, 0);
}

TEST(GradientPlasma, GridSizeOutsideTheLimitsDrawsNothing)
{
    TestBuffer b(32, 4, 4, 0, 0, 0x11);
    const std::vector<uint8_t> before = b.bytes;
    // A grid needs at least two points a side; zero, negative and just-over-limit sizes must leave
    // the buffer alone.
    for (int32_t size : {-5, 0, 1, kMaxPlasmaGrid + 1})
        RasterizeFractal(&b.s, 1, 40, {2, 2}, {4, 2}, {2, 0}, GradientStops{kBlackWhite, kEnds, 2}, 0, size);
    EXPECT_EQ(b.bytes, before);
}
