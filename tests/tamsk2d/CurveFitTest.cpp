/*
 * Checks how runs of stroke points are turned into curves of lines and cubics. The helpers build
 * the input runs and look up on-curve points in the result; the tests then cover short runs,
 * closeness to the stroke, splits at corners and gaps, coincident points and the seam of a closed
 * stroke. Several tests reuse one curve, so what an earlier fit left in it matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DGeometry.h"

using T2DGeometry::FitCurve;

namespace {

T2DArrayPoint Points(std::initializer_list<CPoint> pts)
{
    T2DArrayPoint a;
    for (const CPoint& p : pts)
        a.Add(p);
    return a;
}

// Both ends of the sweep are included, which is why the step divides by n - 1; n must be at least
// 2.
T2DArrayPoint Arc(int n, double radius, double sweep)
{
    T2DArrayPoint a;
    for (int i = 0; i < n; ++i) {
        const double t = sweep * i / (n - 1);
        a.Add(CPoint(int(std::lround(radius * std::cos(t))), int(std::lround(radius * std::sin(t)))));
    }
    return a;
}

// Returns the first match or -1. A control point lying at p does not count, so a hit means the
// curve has a node there.
int IndexOf(const T2DCurve& c, CPoint p)
{
    for (int i = 0; i < c.GetPointCount(); ++i)
        if (c.GetPoint(i) == p && c.IsOnCurve(i))
            return i;
    return -1;
}

} // namespace

TEST(T2DCurveFit, ShortRunsBecomePolylines)
{
    T2DCurve c;
    FitCurve(c, Points({{0, 0}, {10, 5}}), false, 0, 0, 0);
    ASSERT_EQ(c.GetPointCount(), 2);
    EXPECT_TRUE(c.IsOnCurve(1));

    // The curve still holds two points from the call above. Four points now, not six, mean that a
    // short run replaces the contents; the fourth repeats the start to close the triangle.
    FitCurve(c, Points({{0, 0}, {10, 0}, {0, 10}}), true, 4, 0, 0);
    EXPECT_TRUE(c.IsClosed());
    ASSERT_EQ(c.GetPointCount(), 4);
    EXPECT_EQ(c.GetOnCurveCount(), 4);
    EXPECT_EQ(c.GetPoint(3), CPoint(0, 0));

    FitCurve(c, Points({{7, 7}}), false, 4, 0, 0);
    EXPECT_TRUE(c.IsEmpty());
}

TEST(T2DCurveFit, FollowsASmoothStroke)
{
    const T2DArrayPoint arc = Arc(40, 1000, 2.5);
    T2DCurve c;
    FitCurve(c, arc, false, 4, 0, 0);
    ASSERT_GE(c.GetPointCount(), 4);
    EXPECT_EQ(c.GetPoint(0), arc[0]);
    EXPECT_EQ(c.GetPoint(c.GetPointCount() - 1), arc[arc.GetSize() - 1]);
    EXPECT_LT(c.GetPointCount(), arc.GetSize());  // fewer points than the stroke
    T2DArrayPoint flat;
    c.Expand(flat, nullptr, 6, 0);
    for (int i = 0; i < arc.GetSize(); ++i) {
        // Measures to the nearest flattened vertex, not to the segments between. IDist also
        // overstates slanted distances (6 for an offset of 3 and 4), so the limit of 12 allows for
        // both.
        int best = INT_MAX;
        for (int k = 0; k < flat.GetSize(); ++k)
            best = std::min(best, T2DGeometry::IDist(flat[k], arc[i]));
        EXPECT_LE(best, 12) << "point " << i;  // the smoothing pass moves handles after the fit
    }
    // Joins between fitted cubics are smooth (flag 2 on both controls).
    for (int i = 1; i + 1 < c.GetPointCount(); ++i)
        if (c.IsOnCurve(i) && (c.GetType(i - 1) & 0x70) == 0x30 && (c.GetType(i + 1) & 0x70) == 0x20) {
            EXPECT_EQ(c.GetType(i - 1) & 7, 2);
            EXPECT_EQ(c.GetType(i + 1) & 7, 2);
        }
}

TEST(T2DCurveFit, CornersCutTheRun)
{
    // A spike of about 10 degrees at (100, 0).
    const T2DArrayPoint v = Points({{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}, {75, 4}, {51, 9}, {26, 13}, {2, 17}});
    T2DCurve c;
    // A tolerance of 1000 is larger than the whole figure, so closeness alone forces no split and
    // the last argument decides whether (100, 0) becomes a node.
    FitCurve(c, v, false, 1000, 0, 30);
    EXPECT_GE(IndexOf(c, {100, 0}), 0);
    T2DCurve whole;
    FitCurve(whole, v, false, 1000, 0, 0);
    EXPECT_EQ(IndexOf(whole, {100, 0}), -1);  // one loose cubic for the whole run
    EXPECT_EQ(whole.GetPoint(whole.GetPointCount() - 1), CPoint(2, 17));

    // The fit appends to what the curve holds.
    const int before = whole.GetPointCount();
    FitCurve(whole, v, false, 1000, 0, 0);
    EXPECT_EQ(whole.GetPointCount(), 2 * before);
}

TEST(T2DCurveFit, GapSplitsWithCorners)
{
    T2DCurve c;
    // The step from 2 to 42 is 40 long while the others are 1.
    FitCurve(c, Points({{0, 0}, {1, 0}, {2, 0}, {42, 0}, {43, 0}}), false, 2, 1, 0);
    const int at = IndexOf(c, {42, 0});
    ASSERT_GT(at, 0);
    EXPECT_EQ(c.GetPoint(at - 1), CPoint(2, 0));  // a straight segment across the gap
    EXPECT_TRUE(c.IsOnCurve(at - 1));
}

TEST(T2DCurveFit, DegenerateRunsGiveStraightSegments)
{
    T2DCurve c;
    FitCurve(c, Points({{5, 5}, {5, 5}, {5, 5}, {5, 5}}), false, 3, 0, 0);
    ASSERT_GE(c.GetPointCount(), 1);
    EXPECT_EQ(c.GetPoint(c.GetPointCount() - 1), CPoint(5, 5));

    // Repeated end points leave zero tangents.
    c.ReInit();
    // Longer runs are appended, so without the ReInit above point 0 would still be (5, 5).
    FitCurve(c, Points({{0, 0}, {0, 0}, {50, 50}, {100, 0}, {100, 0}}), false, 2, 0, 0);
    EXPECT_EQ(c.GetPoint(0), CPoint(0, 0));
    EXPECT_EQ(c.GetPoint(c.GetPointCount() - 1), CPoint(100, 0));

    // Two points with a zero tangent.
    T2DCurve pair;
    FitCurve(pair, Points({{0, 0}, {0, 0}, {9, 9}}), false, 5, 0, 90);
    EXPECT_EQ(pair.GetPoint(pair.GetPointCount() - 1), CPoint(9, 9));
}

TEST(T2DCurveFit, ClosedStrokeHasASmoothSeam)
{
    T2DArrayPoint ring = Arc(48, 500, 2 * 3.141592653589793);
    // Makes the two ends equal whatever the rounding in Arc gave.
    ring[ring.GetSize() - 1] = ring[0];
    T2DCurve c;
    FitCurve(c, ring, true, 3, 0, 0);
    EXPECT_TRUE(c.IsClosed());
    const int n = c.GetPointCount();
    EXPECT_EQ(c.GetPoint(0), c.GetPoint(n - 1));
    // Index 1 and index n - 2 are the controls on either side of the seam; flag 2 on both makes
    // the join smooth there too.
    ASSERT_EQ(c.GetType(1) & 0x70, 0x20);
    EXPECT_EQ(c.GetType(1) & 7, 2);
    EXPECT_EQ(c.GetType(n - 2) & 7, 2);
}
