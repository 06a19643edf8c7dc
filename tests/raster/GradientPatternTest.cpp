/*
 * Paints each gradient shape into a small buffer and compares chosen pixels with ramp entries or
 * with values worked out by hand. Most colour tests build the expected ramp with the same builder
 * as the rasterisers, so they check which entry a pixel picks; the ramp arithmetic is taken as
 * given. Axes are usually 255 or 256 pixels long, which makes one pixel equal one ramp entry and
 * lets a coordinate be read as an index. Beyond the end of a shape the colour is the stop itself,
 * which differs slightly from the last ramp entry.
 */
#include <gtest/gtest.h>

#include "GradientTestSupport.h"
#include "raster/Gradients.h"
#include "raster/LevelGradients.h"

namespace {

const uint32_t kBlackWhite[] = {0x000000, 0xFFFFFF};
const int32_t kEnds[] = {0, 100};
const GradientStops kTwo{kBlackWhite, kEnds, 2};
const uint32_t kRgb[] = {0x0000FF, 0x00FF00, 0xFF0000};
const int32_t kThirds[] = {0, 50, 100};
const GradientStops kThree{kRgb, kThirds, 3};

// The size is the last index, not the count, so size 255 needs 256 entries. The order must match
// that of the buffer the result is compared with.
std::vector<uint32_t> Ramp(const GradientStops& g, int32_t size, int32_t order = 0)
{
    std::vector<uint32_t> r(static_cast<size_t>(size) + 1);
    BuildColourRamp(g.colours, g.positions, g.count, order, size, r.data());
    return r;
}

}  // namespace

TEST(GradientLinear, StepsExactly1024PerPixelFrom0To255)
{
    TestBuffer b(32, 300, 2);
    RasterizeLinear(&b.s, {0, 0}, {255, 0}, kTwo);
    const auto ramp = Ramp(kTwo, 255);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(b.Word(x, y), ramp[x]) << x;
        // Past the end the pixel takes the stop unchanged. The last ramp entry is 0xFEFEFE because
        // of rounding down, so the step from x = 255 to 256 is visible and deliberate in the
        // expected values.
        for (int x = 256; x < 300; ++x)
            ASSERT_EQ(b.Word(x, y), 0xFFFFFFu) << x;  // the last stop itself
    }
}

TEST(GradientLinear, VerticalAxisAndTheAreaBeforeTheStart)
{
    TestBuffer b(32, 3, 300, 1);
    // The axis runs 255 pixels from y = 10 to 265, so row 140 picks entry 140 - 10 = 130.
    RasterizeLinear(&b.s, {0, 10}, {0, 265}, kThree);
    const auto ramp = Ramp(kThree, 255, 1);
    EXPECT_EQ(b.Word(1, 0), 0xFF0000u);  // first stop, layers' order
    EXPECT_EQ(b.Word(1, 9), 0xFF0000u);
    // Row 9 has the pure stop, 0xFF0000, and row 10 the first ramp entry, 0xFE0000, so these lines
    // pin down exactly where the ramp begins.
    EXPECT_EQ(b.Word(2, 10), ramp[0]);
    EXPECT_EQ(b.Word(0, 140), ramp[130]);
    EXPECT_EQ(b.Word(0, 299), 0x0000FFu);
}

TEST(GradientLinear, DegenerateGeometryLeavesTheBuffer)
{
    TestBuffer colour(32, 8, 8, 0, 0, 0xAB), level(8, 8, 8, 1, 0, 0xAB);
    const std::vector<uint8_t> before = colour.bytes;
    // Coinciding or collinear points leave no axis or area to divide by, so the shapes must return
    // before writing.
    RasterizeLinear(&colour.s, {3, 3}, {3, 3}, kTwo);
    RasterizeRadial(&colour.s, {3, 3}, {3, 3}, kTwo);
    RasterizeRadial(&colour.s, {3, 3}, {3, 3}, kThree);
    RasterizeEllipse(&colour.s, {3, 3}, {5, 5}, {7, 7}, kTwo);   // collinear
    RasterizeSquare(&colour.s, {3, 3}, {3, 3}, {3, 9}, kTwo);
    RasterizeFourColour(&colour.s, {3, 3}, {3, 3}, {3, 3}, kRgb, 3, 1);
    RasterizeThreeColour(&colour.s, {3, 3}, {9, 3}, {6, 3}, kRgb, 3, 0);
    EXPECT_EQ(colour.bytes, before);
    const std::vector<uint8_t> levelBefore = level.bytes;
    // The two levels differ on purpose: with equal levels the 8-bit versions fill the clip
    // rectangle even when the points coincide.
    RasterizeLinear8(&level.s, {3, 3}, {3, 3}, 0, 255);
    RasterizeRadial8(&level.s, {3, 3}, {3, 3}, 0, 255);
    RasterizeEllipse8(&level.s, {3, 3}, {3, 3}, {3, 3}, 0, 255);
    EXPECT_EQ(level.bytes, levelBefore);
}

TEST(GradientRadial, SquareTableIndexFollowsTheDistance)
{
    TestBuffer b(32, 260, 4);
    RasterizeRadial(&b.s, {0, 0}, {255, 0}, kTwo);
    const auto ramp = Ramp(kTwo, 255);
    EXPECT_EQ(b.Word(0, 0), 0x000000u);  // d^2 = 0: the first colour
    EXPECT_EQ(b.Word(1, 0), ramp[1]);
    EXPECT_EQ(b.Word(100, 0), ramp[100]);
    EXPECT_EQ(b.Word(255, 0), ramp[255]);
    EXPECT_EQ(b.Word(256, 0), 0xFFFFFFu);
    // Row starts take the table search as it falls (9 -> entry 2); then the
    // index climbs until q[k] >= d^2.
    EXPECT_EQ(b.Word(0, 3), ramp[2]);
    // At (1,3) d^2 is 10 and at (2,3) it is 13; the first square not below either is 16, entry 4.
    // At (3,3) d^2 is 18, which moves on to 25, entry 5.
    EXPECT_EQ(b.Word(1, 3), ramp[4]);
    EXPECT_EQ(b.Word(2, 3), ramp[4]);
    EXPECT_EQ(b.Word(3, 3), ramp[5]);
}

TEST(GradientRadial, MoreStopsUseOneEntryPerPixelOfRadius)
{
    TestBuffer b(32, 20, 20, 1);
    RasterizeRadial(&b.s, {0, 0}, {10, 0}, kThree);
    // Radius 10 gives a ramp with last index 9, so whole distances 0 to 9 pick their own entry and
    // 10 already falls outside. The point (3,4) is a 3-4-5 triangle and gives 5.
    const auto ramp = Ramp(kThree, 9, 1);
    EXPECT_EQ(b.Word(0, 0), ramp[0]);
    EXPECT_EQ(b.Word(3, 4), ramp[5]);
    EXPECT_EQ(b.Word(9, 0), ramp[9]);
    EXPECT_EQ(b.Word(6, 8), 0x0000FFu);  // r = 10: the last colour
    EXPECT_EQ(b.Word(19, 19), 0x0000FFu);
}

TEST(GradientRadial, FarCentreBuildsOnlyTheReachableRamp)
{
    // A radius of two million pixels: the ramp is built over the few
    // distances this buffer spans.
    TestBuffer b(32, 16, 16);
    RasterizeRadial(&b.s, {-1000000, 0}, {1000000, 0}, kThree);
    const uint32_t expect[] = {0x0000FF, 0x00FF00, 0xFF0000};
    std::vector<uint32_t> one(1);
    // Equal bounds ask for a single entry. Pixel x = 5 is 1000005 from the centre, and the last
    // index is the radius less one, 1999999, so this is the entry a full two-million-entry ramp
    // would hold there.
    BuildColourRampRange(expect, kThirds, 3, 0, 1999999, 1000005, 1000005, one.data());
    EXPECT_EQ(b.Word(5, 0), one[0]);
}

TEST(GradientEllipse, HalfAxesScaleTheCanonicalCircle)
{
    TestBuffer b(32, 700, 400);
    // The half axes are 510 and 255, and both are scaled to a circle of radius 255. Horizontal
    // distances are therefore halved: x = 609 gives 509 / 2 = 254, while x = 612 gives 256 and
    // falls outside.
    RasterizeEllipse(&b.s, {100, 100}, {610, 100}, {100, 355}, kThree);
    const auto ramp = Ramp(kThree, 255);
    EXPECT_EQ(b.Word(100, 100), ramp[0]);
    EXPECT_EQ(b.Word(140, 100), ramp[20]);   // u = 40 / 2
    EXPECT_EQ(b.Word(100, 120), ramp[20]);
    EXPECT_EQ(b.Word(609, 100), ramp[254]);
    EXPECT_EQ(b.Word(612, 100), 0xFF0000u);
    EXPECT_EQ(b.Word(100, 356), 0xFF0000u);
}

TEST(GradientConical, AxisPerpendicularAndTangentSteps)
{
    TestBuffer b(32, 100, 100);
    RasterizeConical(&b.s, {50, 50}, {90, 50}, kThree);
    const auto ramp = Ramp(kThree, 255);
    EXPECT_EQ(b.Word(70, 50), ramp[0]);     // ahead on the axis
    EXPECT_EQ(b.Word(20, 50), ramp[255]);   // behind
    EXPECT_EQ(b.Word(50, 10), ramp[128]);   // on the perpendicular
    EXPECT_EQ(b.Word(60, 60), ramp[64]);    // 45 degrees: ratio 1024
    // This is the 45 degree point mirrored to the rear half, so it picks 255 - 64 = 191.
    EXPECT_EQ(b.Word(40, 60), ramp[191]);
}

TEST(GradientConical, SymmetricAboutItsAxis)
{
    struct Axis {
        RasterPoint p0, p1;
        // Tells the loop which coordinate runs along the axis and which one is mirrored.
        bool horizontal;
    } axes[] = {{{50, 50}, {90, 50}, true}, {{50, 50}, {10, 50}, true}, {{50, 50}, {50, 0}, false}};
    // The three axes point right, left and up. With the centre at 50 on a 101-pixel side, offsets
    // of 1 to 50 exist on both sides, so no read leaves the buffer.
    for (const Axis& a : axes) {
        TestBuffer b(32, 101, 101);
        RasterizeConical(&b.s, a.p0, a.p1, kThree);
        for (int i = 0; i <= 100; ++i)
            for (int d = 1; d <= 50; ++d) {
                if (a.horizontal)
                    ASSERT_EQ(b.Word(i, 50 + d), b.Word(i, 50 - d)) << i << "," << d;
                else
                    ASSERT_EQ(b.Word(50 + d, i), b.Word(50 - d, i)) << i << "," << d;
            }
    }
}

TEST(GradientSquare, LastStopAtTheCentreFirstAtTheEdge)
{
    TestBuffer b(32, 400, 300);
    RasterizeSquare(&b.s, {128, 128}, {384, 128}, {128, 384}, kThree);
    const auto ramp = Ramp(kThree, 255);
    EXPECT_EQ(b.Word(128, 128), ramp[255]);
    // The index is 255 minus the larger of the two distances from the centre. Here they are 3 and
    // 2, giving 252; at (0,0) both are 128, giving 127.
    EXPECT_EQ(b.Word(131, 126), ramp[252]);
    EXPECT_EQ(b.Word(383, 128), ramp[0]);
    // At distance 256 the index would be -1, so the pixel takes the first stop itself rather than
    // an entry.
    EXPECT_EQ(b.Word(384, 128), 0x0000FFu);
    EXPECT_EQ(b.Word(0, 0), ramp[127]);  // u = v = -128
}

TEST(GradientFourColour, MissingColoursGiveThreeWhiteCornersAndOneBlack)
{
    TestBuffer b(32, 300, 300);
    const uint32_t two[] = {0x0000FF, 0x00FF00};
    // Two colours are too few for four corners, so both are ignored and the default corners are
    // used instead.
    RasterizeFourColour(&b.s, {0, 0}, {256, 0}, {0, 256}, two, 2, 0);
    EXPECT_EQ(b.Word(0, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Word(255, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Word(0, 255), 0xFFFFFFu);
    EXPECT_EQ(b.Word(255, 255), 0x010101u);  // 16.16 steps stop just short of black
    EXPECT_EQ(b.Word(299, 299), 0x010101u);  // untiled: cut to the edge
}

TEST(GradientFourColour, CornersAndMirroredTiles)
{
    const uint32_t four[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
    TestBuffer plain(32, 600, 2), tiled(32, 600, 2);
    RasterizeFourColour(&plain.s, {0, 0}, {256, 0}, {0, 256}, four, 4, 0);
    RasterizeFourColour(&tiled.s, {0, 0}, {256, 0}, {0, 256}, four, 4, 1);
    EXPECT_EQ(plain.Word(0, 0), 0x00FF00u);  // row 0 starts at the second colour
    EXPECT_EQ(tiled.Word(255, 0), plain.Word(255, 0));
    // A tile is mirrored about column 255 without repeating it: column x past 255 reads 510 - x,
    // so 256 gives 254 and 300 gives 210. The pattern starts again at 510.
    EXPECT_EQ(tiled.Word(256, 0), plain.Word(254, 0));
    EXPECT_EQ(tiled.Word(300, 0), plain.Word(210, 0));
    EXPECT_EQ(tiled.Word(510, 0), plain.Word(0, 0));
    EXPECT_EQ(tiled.Word(511, 0), plain.Word(1, 0));
    // Without tiling, columns past 255 repeat the edge pixel.
    EXPECT_EQ(plain.Word(599, 0), plain.Word(255, 0));
}

TEST(GradientThreeColour, DefaultCornersFoldingAndReflection)
{
    TestBuffer plain(32, 400, 300), tiled(32, 400, 300);
    RasterizeThreeColour(&plain.s, {0, 0}, {256, 0}, {0, 256}, nullptr, 0, 0);
    RasterizeThreeColour(&tiled.s, {0, 0}, {256, 0}, {0, 256}, nullptr, 0, 1);
    EXPECT_EQ(plain.Word(0, 0), 0x00FF00u);    // second colour (green)
    EXPECT_EQ(plain.Word(255, 0), 0xFE0000u);  // third (blue)
    EXPECT_EQ(plain.Word(0, 255), 0x0000FEu);  // first (red)
    EXPECT_EQ(plain.Word(300, 0), plain.Word(255, 0));
    // The coordinates add up to 300, which is 45 past the diagonal limit of 255. Half of that
    // rounded up, 23, is taken from each, leaving 254.
    EXPECT_EQ(plain.Word(200, 100), plain.Word(177, 77));  // both step back 23
    // Reflection swaps the coordinates and takes each from 255: 255 - 100 = 155 and 255 - 200 =
    // 55.
    EXPECT_EQ(tiled.Word(200, 100), plain.Word(155, 55));  // reflected
    EXPECT_EQ(tiled.Word(256, 0), plain.Word(254, 0));
}

TEST(GradientLevels, LinearRampOfOneEntryPerLevel)
{
    TestBuffer b(8, 300, 1);
    RasterizeLinear8(&b.s, {10, 0}, {265, 0}, 0, 255);
    // Scale 254 * 1024 over 255 pixels: 1019 per pixel.
    const struct {
        int x;
        uint8_t level;
    } cases[] = {{0, 0}, {9, 0}, {10, 0}, {110, 99}, {265, 253}, {266, 254}, {267, 255}, {299, 255}};
    // The step is truncated, so the ramp lags behind the axis. At x = 110 it gives 100 * 1019 /
    // 1024 = 99, at the end point 255 * 1019 / 1024 = 253, and 255 is first reached two pixels
    // later.
    for (auto c : cases)
        EXPECT_EQ(b.Level(c.x, 0), c.level) << c.x;
    TestBuffer down(8, 300, 1);
    RasterizeLinear8(&down.s, {0, 0}, {255, 0}, 200, 100);
    EXPECT_EQ(down.Level(0, 0), 200);
    EXPECT_EQ(down.Level(299, 0), 100);
}

TEST(GradientLevels, EqualLevelsFillTheClipRectangle)
{
    using Fn = void (*)(RasterSurface*);
    // The points coincide, which would normally stop these shapes, so a filled rectangle shows
    // that equal levels are handled before the geometry is looked at.
    const Fn fns[] = {
        [](RasterSurface* s) { RasterizeLinear8(s, {1, 1}, {1, 1}, 77, 77); },
        [](RasterSurface* s) { RasterizeRadial8(s, {1, 1}, {1, 1}, 77, 77); },
        [](RasterSurface* s) { RasterizeEllipse8(s, {1, 1}, {1, 1}, {1, 1}, 77, 77); },
        [](RasterSurface* s) { RasterizeSquare8(s, {1, 1}, {1, 1}, {1, 1}, 77, 77); },
        [](RasterSurface* s) { RasterizeConical8(s, {1, 1}, {1, 1}, 77, 77); },
    };
    for (Fn fn : fns) {
        TestBuffer b(8, 5, 4, 1, 3);
        b.s.clip = RasterRect{1, 1, 4, 3};
        fn(&b.s);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Rows are 5 pixels plus 3 padding bytes, and x runs over all 8, so the padding is
                // checked as well as the pixels outside the clip.
                const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
                ASSERT_EQ(b.bytes[y * 8 + x], inside ? 77 : 0) << x << "," << y;
            }
    }
}

TEST(GradientLevels, FillPlaneCoversPadding)
{
    TestBuffer b(8, 5, 3, 1, 3);
    b.s.clip = RasterRect{1, 1, 2, 2};
    // The value is cut to its low byte, 0xC3, and the clip set above has no effect on this
    // function.
    FillPlane8(&b.s, 0x1C3);
    for (uint8_t v : b.bytes)
        EXPECT_EQ(v, 0xC3);
}

TEST(GradientLevels, RadialSquareAndConical)
{
    TestBuffer radial(8, 260, 1), square(8, 400, 1), conical(8, 100, 100);
    RasterizeRadial8(&radial.s, {0, 0}, {255, 0}, 10, 210);
    RasterizeSquare8(&square.s, {128, 0}, {384, 0}, {128, 256}, 10, 210);
    RasterizeConical8(&conical.s, {50, 50}, {90, 50}, 0, 255);
    uint8_t ramp[256];
    BuildLevelRamp(10, 210, ramp);
    EXPECT_EQ(radial.Level(0, 0), 10);
    EXPECT_EQ(radial.Level(100, 0), ramp[100]);
    EXPECT_EQ(radial.Level(256, 0), 210);
    EXPECT_EQ(square.Level(128, 0), 10);  // l0 at the centre
    EXPECT_EQ(square.Level(138, 0), ramp[10]);
    EXPECT_EQ(square.Level(384, 0), 210);
    EXPECT_EQ(conical.Level(70, 50), 0);
    EXPECT_EQ(conical.Level(20, 50), 255);
    // The levels 0 to 255 make the ramp an identity, so the level read here is the ramp index
    // itself, 64 as in the colour version.
    EXPECT_EQ(conical.Level(60, 60), 64);
}

TEST(GradientLevels, FourAndThreeLevelTables)
{
    TestBuffer four(8, 600, 300), three(8, 400, 300);
    const uint8_t levels4[] = {10, 20, 30, 40};
    const uint8_t levels3[] = {0, 255, 128};
    RasterizeFourLevel8(&four.s, {0, 0}, {256, 0}, {0, 256}, levels4);
    RasterizeThreeLevel8(&three.s, {0, 0}, {256, 0}, {0, 256}, levels3);
    EXPECT_EQ(four.Level(0, 0), 10);
    // Interpolation stops just short of the far corner, so 40 shows as 39 and 20 as 19. Unlike the
    // colour version, the origin holds the first table value, not the second.
    EXPECT_EQ(four.Level(255, 0), 39);   // towards levels[3]
    EXPECT_EQ(four.Level(0, 255), 19);   // towards levels[1]
    EXPECT_EQ(four.Level(256, 0), four.Level(254, 0));  // always tiled
    EXPECT_EQ(three.Level(0, 0), 0);
    EXPECT_EQ(three.Level(255, 0), 254);
    EXPECT_EQ(three.Level(0, 255), 127);
    // The three-level pattern also reflects past the diagonal, with the same pair of points as the
    // tiled colour version.
    EXPECT_EQ(three.Level(200, 100), three.Level(155, 55));
}
