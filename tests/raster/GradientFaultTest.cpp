// Extreme control points and stale clip rectangles: every rasteriser stays
// inside its surface and its tables.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "GradientTestSupport.h"
#include "raster/Gradients.h"
#include "raster/LevelGradients.h"
#include "raster/Plasma.h"
#include "raster/Textures.h"

namespace {

// Subtracting these two limits overflows 32 bits, so they exercise the rasterisers' handling of
// differences between control points as well as the points themselves.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

const uint32_t kRgb[] = {0x0000FF, 0x00FF00, 0xFF0000};
const int32_t kThirds[] = {0, 50, 100};
const GradientStops kThree{kRgb, kThirds, 3};
// Starting one entry into kThirds pairs the first two colours with 50 and 100, so the stretch
// before 50 has no stop of its own to start from.
const GradientStops kTwo{kRgb, kThirds + 1, 2};  // positions 50, 100: outside the usual rule
const uint8_t kLevels[] = {0, 100, 200, 255};

using Paint = std::function<void(RasterSurface*, RasterPoint, RasterPoint, RasterPoint)>;

// Ties a rasteriser to the surface depth it writes. The common Paint signature passes three
// points, and the entries that need two leave the third unnamed.
struct Named {
    const char* name;
    int bpp;
    Paint paint;
};

std::vector<Named> AllRasterisers()
{
    // The textures are static because the returned lambdas use them after this function has ended.
    // Static storage also lets the lambdas name them without a capture. Each depth has its own
    // texture, although bitmap8 reads the 24-bit one while writing an 8-bit surface.
    static TestBuffer tex24(24, 5, 3), tex8(8, 5, 3);
    return {
        {"linear", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeLinear(s, a, b, kThree); }},
        {"radial2", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeRadial(s, a, b, kTwo); }},
        {"radial3", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeRadial(s, a, b, kThree); }},
        {"ellipse2", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeEllipse(s, a, b, c, kTwo); }},
        {"ellipse3", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeEllipse(s, a, b, c, kThree); }},
        {"conical", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeConical(s, a, b, kThree); }},
        {"square", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeSquare(s, a, b, c, kThree); }},
        {"four", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeFourColour(s, a, b, c, kRgb, 3, 1); }},
        {"three", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeThreeColour(s, a, b, c, kRgb, 3, 0); }},
        {"texture", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { SampleTexture(s, &tex24.s, a, b, c, 1); }},
        {"fractal", 32, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeFractal(s, 3, kMax, a, b, c, kThree, 0, 9); }},
        {"linear8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeLinear8(s, a, b, -40, 900); }},
        {"radial8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeRadial8(s, a, b, 255, 0); }},
        {"ellipse8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeEllipse8(s, a, b, c, 3, 250); }},
        {"conical8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint) { RasterizeConical8(s, a, b, 0, 255); }},
        {"square8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeSquare8(s, a, b, c, 0, 255); }},
        {"four8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeFourLevel8(s, a, b, c, kLevels); }},
        {"three8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeThreeLevel8(s, a, b, c, kLevels); }},
        {"texture8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { SampleTexture(s, &tex8.s, a, b, c, 0); }},
        {"bitmap8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeBitmap8(s, &tex24.s, a, b, c, 0, 255, 1); }},
        {"fractal8", 8, [](RasterSurface* s, RasterPoint a, RasterPoint b, RasterPoint c) { RasterizeFractal8(s, 3, kMin, a, b, c, 100, 200, 1, 9); }},
    };
}

}  // namespace

// Runs each rasteriser over each set of points with a fresh block, so damage from one run cannot
// hide in or carry over to the next.
TEST(GradientFaults, ExtremePointsAndOversizedClipStayInsideTheSurface)
{
    // The sets mix limits that overflow when subtracted, one-pixel axes, far-off but moderate
    // coordinates, and degenerate shapes in which two or three points coincide. The pictures are
    // not compared, since what matters here is where the writes land.
    const RasterPoint points[][3] = {
        {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}},
        {{kMax, 0}, {kMin, 0}, {0, kMax}},
        {{0, 0}, {1, 0}, {0, 1}},
        {{5, 5}, {5, 6}, {6, 5}},
        {{5, 5}, {kMax, 5}, {5, 5}},
        {{-3000000, 7}, {3000000, 9}, {0, -2000000}},
        {{4, 3}, {4, 3}, {4, 3}},
    };
    for (const Named& r : AllRasterisers()) {
        for (const auto& p : points) {
            // The surface sits inside a larger block whose margins must survive.
            const int32_t bpp = r.bpp / 8, w = 9, h = 7, pad = 3, margin = 64;
            std::vector<uint8_t> block(static_cast<size_t>(margin * 2 + (w * bpp + pad) * h), 0xEE);
            RasterSurface s;
            s.pixels = block.data() + margin;
            s.bitsPerPixel = r.bpp;
            s.width = w;
            s.height = h;
            s.rowPadding = pad;
            // The clip reaches 5 pixels past the top and left and 20 past the right and bottom, so
            // a rasteriser has to intersect it with the surface before using it for addresses.
            s.clip = RasterRect{-5, -5, w + 20, h + 20};
            r.paint(&s, p[0], p[1], p[2]);
            for (int i = 0; i < margin; ++i) {
                ASSERT_EQ(block[i], 0xEE) << r.name;
                ASSERT_EQ(block[block.size() - 1 - i], 0xEE) << r.name;
            }
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < pad; ++i)
                    ASSERT_EQ(s.pixels[y * (w * bpp + pad) + w * bpp + i], 0xEE) << r.name << " padding";
        }
    }
}

TEST(GradientFaults, WrongDepthsAndMissingInputsDoNothing)
{
    // 0x42 fills both buffers so that a write of zeros or of full white would show.
    TestBuffer colour(32, 4, 4, 0, 0, 0x42), level(8, 4, 4, 1, 0, 0x42);
    const std::vector<uint8_t> c0 = colour.bytes, l0 = level.bytes;
    for (const Named& r : AllRasterisers())
        r.paint(r.bpp == 32 ? &level.s : &colour.s, {1, 1}, {3, 1}, {1, 3});
    // From here the depths are right and an input is missing instead: no stops, no level table or
    // no texture.
    RasterizeLinear(&colour.s, {0, 0}, {3, 0}, GradientStops{});
    RasterizeFourLevel8(&level.s, {0, 0}, {3, 0}, {0, 3}, nullptr);
    RecolourThroughRamp(&colour.s, GradientStops{});
    SampleTexture(&colour.s, nullptr, {1, 1}, {3, 1}, {1, 3}, 0);
    // Comparing whole byte vectors covers alpha and any padding too, which a check of single
    // pixels could pass over.
    EXPECT_EQ(colour.bytes, c0);
    EXPECT_EQ(level.bytes, l0);
}
