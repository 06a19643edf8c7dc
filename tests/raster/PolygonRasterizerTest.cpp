/*
 * Checks how polygons become 8-bit coverage, from sub-sample counts up to whole shapes. A test
 * passes integer points, a count per polygon and a matrix to Rasterize, then reads single pixels
 * back from the coverage surface. The anti-alias switch and the fill rule are shared state outside
 * the rasterizer objects, so they are set before the call that depends on them and put back to
 * their defaults around each test. Expected values follow from edges that include their last
 * sample and from hits scaled to 255 and cut down to a whole number. The last test compares the
 * row-based output with the surface output pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/PolygonRasterizer.h"

namespace {

class PolygonRasterizerTest : public ::testing::Test {
protected:
    // The reset runs on both sides because the switches outlive a rasterizer: a test that stops
    // early at an ASSERT would otherwise hand its fill rule or anti-alias setting to the next one.
    void SetUp() override { ResetPolygonRasterizerState(); }
    void TearDown() override { ResetPolygonRasterizerState(); }

    // Rows are a stride apart, which may be more than the width, so y must be multiplied by the
    // stride. There is no bounds check: x and y have to lie on the surface.
    static uint8_t At(const PolygonRasterizer& r, int x, int y)
    {
        const RasterSurface* s = r.GetCoverage();
        return s->pixels[y * GetSurfaceStride(s) + x];
    }

    // Exchanging the second and fourth corners walks the same outline the other way round, which
    // changes the winding sign but not the area.
    static std::vector<RasterPoint> Square(int x, int y, int size, bool clockwise = true)
    {
        std::vector<RasterPoint> p{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        if (!clockwise)
            std::swap(p[1], p[3]);
        return p;
    }
};

TEST_F(PolygonRasterizerTest, SquareAtEightTimesSampling)
{
    PolygonRasterizer r(20, 20, 8);
    const auto pts = Square(0, 0, 10);
    const int32_t count = 4;
    ASSERT_TRUE(r.Rasterize(pts.data(), &count, 1, Affine2D()));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // At 8 times the square runs from sub-sample 0 to 80 with 80 included, so pixel 10 is
            // touched by one sub-column or sub-row. That is 8 of 64 samples, 8 * 255 / 64 = 31,
            // and at the corner 1 of 64, giving 3.
            int want = 0;
            if (x < 10 && y < 10)
                want = 255;
            else if ((x == 10 && y < 10) || (y == 10 && x < 10))
                want = 31;
            else if (x == 10 && y == 10)
                want = 3;
            ASSERT_EQ(At(r, x, y), want) << x << "," << y;
        }
}

TEST_F(PolygonRasterizerTest, SquareAtOneTimesSamplingIsAliased)
{
    PolygonRasterizer r(20, 20, 1);
    const auto pts = Square(0, 0, 10);
    const int32_t count = 4;
    ASSERT_TRUE(r.Rasterize(pts.data(), &count, 1, Affine2D()));
    // With one sample per pixel the included last edge fills a whole pixel, so a square of size 10
    // covers 11 pixels each way, 0 to 10.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(r, x, y), (x <= 10 && y <= 10) ? 255 : 0) << x << "," << y;
}

TEST_F(PolygonRasterizerTest, MatrixIsAppliedBeforeSampling)
{
    PolygonRasterizer r(20, 20, 8);
    const auto pts = Square(0, 0, 5);
    const int32_t count = 4;
    Affine2D m;
    m.SetScale(2, 2);
    ASSERT_TRUE(r.Rasterize(pts.data(), &count, 1, m));
    // 5 scaled by 2 ends at 10, so the edge values must equal those of the unscaled square of size
    // 10.
    EXPECT_EQ(At(r, 9, 9), 255);
    EXPECT_EQ(At(r, 10, 9), 31);
    EXPECT_EQ(At(r, 10, 10), 3);
}

TEST_F(PolygonRasterizerTest, FlatPolygonDrawsOnePartialRow)
{
    // Points on sub-row 3 of pixel row 0, columns 4..19 at n = 8.
    struct Case {
        int n;
        int aa;
        std::vector<int> want;  // pixels 0..3 of row 0
    };
    // At 8 times the points span sub-columns 4 to 16, both included: 4 samples in pixel 0, 8 in
    // pixel 1 and 1 in pixel 2. Over 64 samples these give 15, 31 and 3. With anti-aliasing off a
    // single hit is enough for 255.
    const Case cases[] = {
        {8, 1, {15, 31, 3, 0}},  // B = 4, 8, 1, 0
        {8, 0, {255, 255, 255, 0}},
        {1, 1, {255, 255, 255, 0}},
    };
    for (const auto& c : cases) {
        ResetPolygonRasterizerState();
        SetPolygonAntiAlias(c.aa);
        PolygonRasterizer r(4, 2, c.n);
        std::vector<RasterPoint> pts;
        if (c.n == 8) {
            Affine2D m;
            pts = {{4, 3}, {12, 3}, {16, 3}};
            // Pass sub-sample coordinates straight through.
            m.SetScale(1.0f / 8, 1.0f / 8);
            const int32_t count = 3;
            ASSERT_TRUE(r.Rasterize(pts.data(), &count, 1, m));
        } else {
            // Two points are enough for a flat polygon; 0 to 2 with both ends included fills three
            // pixels.
            pts = {{0, 0}, {2, 0}};
            const int32_t count = 2;
            ASSERT_TRUE(r.Rasterize(pts.data(), &count, 1, Affine2D()));
        }
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(r, x, 0), c.want[size_t(x)]) << "n=" << c.n << " aa=" << c.aa << " x=" << x;
            EXPECT_EQ(At(r, x, 1), 0);
        }
    }
}

TEST_F(PolygonRasterizerTest, FillRulesOnOverlappingSquares)
{
    struct Case {
        int32_t rule;
        bool sameOrientation;
        int overlap;
    };
    // The overlap is crossed by two outlines. Alternate counts an even number and leaves a hole;
    // winding adds 1 + 1 = 2 and fills, or 1 - 1 = 0 and leaves it empty.
    const Case cases[] = {
        {kPolygonFillAlternate, true, 0},
        {kPolygonFillWinding, true, 255},
        {kPolygonFillWinding, false, 0},
    };
    for (const auto& c : cases) {
        // Without this reset the check below would see the rule left by the previous case.
        ResetPolygonRasterizerState();
        EXPECT_EQ(SetPolygonFillRule(c.rule), kPolygonFillAlternate);
        PolygonRasterizer r(30, 30, 4);
        auto pts = Square(2, 2, 16);
        const auto second = Square(10, 10, 16, c.sameOrientation);
        pts.insert(pts.end(), second.begin(), second.end());
        const int32_t counts[] = {4, 4};
        ASSERT_TRUE(r.Rasterize(pts.data(), counts, 2, Affine2D()));
        EXPECT_EQ(At(r, 14, 14), c.overlap) << "rule " << c.rule;
        EXPECT_EQ(At(r, 5, 5), 255);
        EXPECT_EQ(At(r, 22, 22), 255);
        EXPECT_EQ(At(r, 5, 22), 0);
    }
}

TEST_F(PolygonRasterizerTest, SwitchesReturnPreviousValue)
{
    EXPECT_EQ(SetPolygonAntiAlias(0), 1);
    EXPECT_EQ(SetPolygonAntiAlias(1), 0);
    EXPECT_EQ(SetPolygonFillRule(kPolygonFillWinding), kPolygonFillAlternate);
    // Only the returned previous rule is checked for the unknown value 7; the reset comes before
    // the rule is read again.
    EXPECT_EQ(SetPolygonFillRule(7), kPolygonFillWinding);
    ResetPolygonRasterizerState();
    EXPECT_EQ(SetPolygonFillRule(kPolygonFillAlternate), kPolygonFillAlternate);
}

TEST_F(PolygonRasterizerTest, OutsideAndInvalidInputWriteNothing)
{
    const auto above = Square(2, -40, 10);
    const auto below = Square(2, 40, 10);
    const int32_t count = 4;
    PolygonRasterizer r(20, 20, 8);
    // A shape wholly off the surface is a success that draws nothing, unlike a negative count,
    // which is refused.
    EXPECT_TRUE(r.Rasterize(above.data(), &count, 1, Affine2D()));
    EXPECT_TRUE(r.Rasterize(below.data(), &count, 1, Affine2D()));
    // A flat polygon on a row outside the surface.
    const RasterPoint flat[] = {{0, 25}, {10, 25}};
    const int32_t two = 2;
    EXPECT_TRUE(r.Rasterize(flat, &two, 1, Affine2D()));
    const int32_t negative = -3;
    EXPECT_FALSE(r.Rasterize(above.data(), &negative, 1, Affine2D()));
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(r.GetCoverage()->pixels[i], 0);

    for (int n : {0, 3, 5, 32, -8}) {
        EXPECT_FALSE(IsValidOversampling(n));
        // Construction with a refused factor still yields a readable, zeroed coverage surface; the
        // failure shows only in the result of Rasterize.
        PolygonRasterizer bad(20, 20, n);
        const auto sq = Square(0, 0, 10);
        EXPECT_FALSE(bad.Rasterize(sq.data(), &count, 1, Affine2D()));
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(bad.GetCoverage()->pixels[i], 0);
    }
}

TEST_F(PolygonRasterizerTest, ClipsToTheSurfaceAndHonoursRowPadding)
{
    // Coverage surface with padding; a square running off every side.
    std::vector<uint8_t> mem(10 * 16, 0xEE);
    RasterSurface s;
    s.pixels = mem.data();
    s.bitsPerPixel = 8;
    s.width = 10;
    s.height = 10;
    s.rowPadding = 6;
    s.clip = {0, 0, 10, 10};
    for (int y = 0; y < 10; ++y)
        std::fill(mem.begin() + y * 16, mem.begin() + y * 16 + 10, 0);
    const auto pts = Square(-50, -50, 200);
    const int32_t count = 4;
    ASSERT_EQ(RasterizePolyPolygon(&s, pts.data(), &count, 1, Affine2D(), 4), 1);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(mem[size_t(y * 16 + x)], 255);
        for (int x = 10; x < 16; ++x)
            ASSERT_EQ(mem[size_t(y * 16 + x)], 0xEE);
    }
}

TEST_F(PolygonRasterizerTest, AliasedGapsDoNotLoseTheNextSpan)
{
    // Two squares side by side on the same rows, with a gap between them.
    for (int n : {1, 2, 8}) {
        PolygonRasterizer r(30, 8, n);
        auto pts = Square(1, 1, 4);
        const auto second = Square(9, 1, 4);
        pts.insert(pts.end(), second.begin(), second.end());
        const int32_t counts[] = {4, 4};
        ASSERT_TRUE(r.Rasterize(pts.data(), counts, 2, Affine2D()));
        // The squares cover 1 to 5 and 9 to 13. Pixels 5 and 13 are left out because their value
        // depends on n.
        EXPECT_EQ(At(r, 8, 2), 0) << n;
        EXPECT_EQ(At(r, 9, 2), 255) << n;
        EXPECT_EQ(At(r, 12, 2), 255) << n;
    }
}

TEST_F(PolygonRasterizerTest, LiftsTheOldFixedLimits)
{
    // 20,000 points in one polygon and 300 spans in one sub-row.
    const int teeth = 150;
    std::vector<RasterPoint> comb;
    // Each step adds a tooth 2 wide and a gap 2 wide, so row 5 crosses 300 upright edges that pair
    // into 150 spans. Tooth 149 starts at 596, hence 597 is filled and 599 is gap.
    for (int i = 0; i < teeth; ++i) {
        comb.push_back({i * 4, 0});
        comb.push_back({i * 4 + 2, 0});
        comb.push_back({i * 4 + 2, 10});
        comb.push_back({i * 4 + 4, 10});
    }
    comb.push_back({teeth * 4, 20});
    comb.push_back({0, 20});
    PolygonRasterizer r(700, 30, 1);
    int32_t count = int32_t(comb.size());
    ASSERT_TRUE(r.Rasterize(comb.data(), &count, 1, Affine2D()));
    EXPECT_EQ(At(r, 1, 5), 255);
    EXPECT_EQ(At(r, 3, 5), 0);
    EXPECT_EQ(At(r, 597, 5), 255);
    EXPECT_EQ(At(r, 599, 5), 0);

    std::vector<RasterPoint> circle;
    // Rounding 20,000 points to whole coordinates on a radius of 80 repeats many of them, so
    // zero-length edges are exercised too.
    for (int i = 0; i < 20000; ++i) {
        const double a = i * 2 * M_PI / 20000;
        circle.push_back({int(std::lround(100 + 80 * std::cos(a))), int(std::lround(100 + 80 * std::sin(a)))});
    }
    PolygonRasterizer c(200, 200, 4);
    count = int32_t(circle.size());
    ASSERT_TRUE(c.Rasterize(circle.data(), &count, 1, Affine2D()));
    EXPECT_EQ(At(c, 100, 100), 255);
    EXPECT_EQ(At(c, 100, 25), 255);
    EXPECT_EQ(At(c, 5, 5), 0);
}

TEST_F(PolygonRasterizerTest, PointBounds)
{
    const RasterPoint p[] = {{3, -2}, {-1, 7}, {5, 4}};
    const RasterRect b = GetPointBounds(p, 3);
    EXPECT_EQ(b.left, -1);
    EXPECT_EQ(b.top, -2);
    // Right and bottom are the largest coordinates themselves, not one past them.
    EXPECT_EQ(b.right, 5);
    EXPECT_EQ(b.bottom, 7);
    const RasterRect e = GetPointBounds(p, 0);
    EXPECT_EQ(e.right - e.left, 0);
}

}  // namespace

TEST_F(PolygonRasterizerTest, CoverageRowsHoldWhatTheSurfaceGets)
{
    // Flat polygons sharing rows with each other and with a scanned shape
    // (each later one reaching further out), shapes off every edge, and a
    // shape wholly outside.
    struct Case {
        const char* what;
        std::vector<RasterPoint> points;
        std::vector<int32_t> counts;
    };
    const Case cases[] = {
        {"flat rows grown both ways",
         {{60, 43}, {70, 43}, {20, 43}, {120, 43}, {5, 43}, {300, 43}, {40, 20}, {100, 35}, {60, 90}},
         {2, 2, 2, 3}},
        {"off every edge", {{-50, 10}, {400, -30}, {420, 200}, {-30, 170}, {150, 60}}, {5}},
        {"outside", {{-80, -80}, {-10, -80}, {-10, -10}}, {3}},
    };
    for (const int32_t n : {1, 8})
        for (const int32_t aa : {0, 1})
            for (const Case& c : cases) {
                // Both rasterizations below read this same switch, so it has to be set before the
                // first.
                SetPolygonAntiAlias(aa);
                PolygonRasterizer whole(37, 15, n);
                Affine2D quarter;
                // A quarter scale puts the points between pixels and sends some past the edge: 300
                // becomes 75 on a surface 37 wide.
                quarter.SetScale(0.25f, 0.25f);
                ASSERT_TRUE(whole.Rasterize(c.points.data(), c.counts.data(), int32_t(c.counts.size()), quarter));
                CoverageRows rows(37, 15);
                ASSERT_TRUE(RasterizePolyPolygonRows(&rows, c.points.data(), c.counts.data(),
                                                     int32_t(c.counts.size()), quarter, n));
                for (int y = 0; y < 15; ++y) {
                    EXPECT_LE(0, rows.GetLeft(y));
                    EXPECT_LE(rows.GetRight(y), 37);
                    for (int x = 0; x < 37; ++x) {
                        // A row stores just the columns from left up to, but not including, right,
                        // and its first byte belongs to column left. Columns outside that range
                        // count as 0 and must be 0 on the surface as well.
                        const bool held = x >= rows.GetLeft(y) && x < rows.GetRight(y);
                        const uint8_t got = held ? rows.GetRow(y)[x - rows.GetLeft(y)] : 0;
                        EXPECT_EQ(got, At(whole, x, y)) << c.what << " n=" << n << " aa=" << aa << " " << x << ","
                                                        << y;
                    }
                }
            }
}
