#include <gtest/gtest.h>

#include <cmath>

#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DLine.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyPolygon.h"

using namespace T2DGeometry;

namespace {

T2DArrayPoint Points(std::initializer_list<CPoint> pts)
{
    T2DArrayPoint a;
    for (const CPoint& p : pts)
        a.Add(p);
    return a;
}

const double kPi = 3.141592653589793;

} // namespace

TEST(T2DGeometry, DistancesAndAngles)
{
    EXPECT_EQ(IDist({0, 0}, {3, 4}), 6);
    EXPECT_EQ(IDist({0, 0}, {10, 0}), 10);
    EXPECT_EQ(IDist({0, 0}, {10, 10}), 15);
    EXPECT_EQ(IDist({INT_MIN, 0}, {INT_MAX, 0}), INT_MAX);  // saturates
    EXPECT_EQ(CalcDist({0, 0}, {1, 1}), 1);
    EXPECT_EQ(CalcDist({0, 0}, {3, 4}), 5);

    EXPECT_DOUBLE_EQ(CalcAngle(POINT{0, -10}, POINT{0, 0}), kPi / 2);
    EXPECT_DOUBLE_EQ(CalcAngle(POINT{0, 10}, POINT{0, 0}), 3 * kPi / 2);
    EXPECT_EQ(CalcAngle(POINT{4, 4}, POINT{4, 4}), 0);
    EXPECT_EQ(CalcAngle({1, 0}, {0, 0}, {0, -1}).Get(), 9000);
    EXPECT_EQ(CalcAngle({0, -1}, {0, 0}, {1, 0}).Get(), 27000);
    EXPECT_EQ(CalcAngle({1, 0}, {0, 0}, {5, 0}).Get(), 0);
    EXPECT_EQ(CalcAngle({0, 0}, {0, 0}, {5, 0}).Get(), 0);
}

TEST(T2DGeometry, SegmentIntersection)
{
    struct Case {
        T2DLine a, b;
        bool meet;
        CPoint at;
    } cases[] = {
        {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true, {5, 5}},
        {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, false, {}},
        {{{0, 0}, {10, 10}}, {{10, 10}, {20, 0}}, true, {10, 10}},   // shared end point
        {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, false, {}},           // collinear overlap
        {{{0, 0}, {3, 0}}, {{1, -1}, {2, 1}}, true, {2, 0}},         // 1.5 rounds away from zero
        {{{0, 0}, {10, 10}}, {{20, 0}, {11, 9}}, false, {}},         // lines meet beyond the segments
    };
    for (const Case& c : cases) {
        CPoint at(-99, -99);
        EXPECT_EQ(Intersection(&at, c.a, c.b), c.meet);
        if (c.meet) {
            EXPECT_EQ(at, c.at);
        }
    }
}

TEST(T2DGeometry, PointInRegionEvenOdd)
{
    T2DPolyPolygon square(Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    struct Case {
        CPoint p;
        bool inside;
    } cases[] = {
        {{0, 5}, true},    // left edge counts
        {{10, 5}, false},  // right edge: both crossings at or left of the point
        {{5, 10}, true},   // bottom row: both vertical edges cross
        {{5, 0}, false},   // top row: no edge crosses
        {{5, 5}, true},
        {{-1, 5}, false},
        {{5, 11}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInRegion(c.p, square), c.inside) << c.p.x << "," << c.p.y;

    // A hole: the inner square of the same poly-polygon is outside.
    T2DPolyPolygon donut(square);
    donut += Points({{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}});
    EXPECT_FALSE(IsPointInRegion(CPoint(5, 5), donut));
    EXPECT_TRUE(IsPointInRegion(CPoint(1, 5), donut));

    // In an outline each poly-polygon stands alone: overlapping ones still hit.
    T2DOutline outline;
    outline.Add(new T2DPolyPolygon(square), true);
    outline.Add(new T2DPolyPolygon(Points({{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}})), true);
    EXPECT_TRUE(IsPointInRegion(CPoint(5, 5), outline));
    EXPECT_FALSE(IsPointInRegion(CPoint(50, 5), outline));

    // Counts that promise more points than there are stop at the last one.
    T2DArrayInt counts;
    counts.Add(100);
    EXPECT_TRUE(IsPointInRegion(CPoint(5, 5), square.GetPoints(), counts));
}

TEST(T2DGeometry, ScanConvertAppendsAndSorts)
{
    T2DPolyPolygon tri(Points({{0, 0}, {20, 10}, {0, 20}, {0, 0}}));
    T2DArrayInt out;
    out.Add(100);
    ScanConvert(out, tri, 5);
    ASSERT_EQ(out.GetSize(), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 100);
    out.RemoveAll();
    ScanConvert(out, tri, 7);  // 20 * 7 / 10 = 14
    EXPECT_EQ(out[1], 14);
    out.RemoveAll();
    ScanConvert(out, tri, 3);  // 20 * 3 / 10 = 6
    EXPECT_EQ(out[1], 6);
}

TEST(T2DGeometry, ClippingAndNearness)
{
    const CRect r(0, 0, 10, 10);
    T2DLine out;
    EXPECT_TRUE(ClipToRect(&out, T2DLine({-10, 5}, {5, 5}), r));
    EXPECT_EQ(out.start, CPoint(-10, 5));  // the end is inside: nothing moves
    EXPECT_EQ(out.end, CPoint(5, 5));
    EXPECT_TRUE(ClipToRect(&out, T2DLine({5, -10}, {5, 20}), r));
    EXPECT_EQ(out.start, CPoint(5, 0));  // only the start moves
    EXPECT_EQ(out.end, CPoint(5, 20));
    EXPECT_FALSE(ClipToRect(nullptr, T2DLine({-5, -5}, {20, -1}), r));  // both above
    EXPECT_TRUE(ClipToRect(&out, T2DLine({10, 10}, {30, 30}), r));  // the edge belongs to the rectangle
    EXPECT_FALSE(ClipToRect(nullptr, T2DLine({-10, 3}, {3, -10}), r));  // passes by the corner
    EXPECT_TRUE(ClipToRect(&out, T2DLine({-10, 20}, {20, -10}), r));
    EXPECT_EQ(out.start, CPoint(0, 10));  // below is tried before left

    T2DPolyPolygon square(Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_TRUE(IsPointNearRegion(CPoint(12, 5), square, 2));
    EXPECT_FALSE(IsPointNearRegion(CPoint(13, 5), square, 2));
    EXPECT_FALSE(IsPointNearRegion(CPoint(5, 5), square, 2));  // the edges, not the inside
}

TEST(T2DGeometry, CleanAndCollinear)
{
    struct Case {
        T2DArrayPoint in;
        int tolerance;
        T2DArrayPoint out;
    } cases[] = {
        {Points({{0, 0}, {0, 0}, {5, 5}, {5, 5}, {9, 9}}), -1, Points({{0, 0}, {5, 5}, {9, 9}})},
        {Points({{0, 0}, {5, 0}, {10, 0}}), 1, Points({{0, 0}, {10, 0}})},
        {Points({{0, 0}, {15, 0}, {10, 0}}), 1, Points({{0, 0}, {15, 0}, {10, 0}})},
        {Points({{0, 0}, {5, 0}, {10, 0}}), 0, Points({{0, 0}, {5, 0}, {10, 0}})},
    };
    for (Case& c : cases) {
        c.in.Clean(c.tolerance);
        EXPECT_EQ(c.in, c.out);
    }
    EXPECT_TRUE(ArePointsCoLinear({0, 0}, {1, 1}, {2, 2}, 1));
    EXPECT_FALSE(ArePointsCoLinear({0, 0}, {1, 1}, {2, 3}, 1));
    EXPECT_TRUE(ArePointsCoLinear({0, 0}, {1, 1}, {2, 3}, 2));
    EXPECT_FALSE(ArePointsCoLinear({INT_MIN, INT_MIN}, {0, 1}, {INT_MAX, INT_MIN}, INT_MAX));
}
