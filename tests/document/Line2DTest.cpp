/*
 * Checks the plane geometry of CLine2D and CLineSegment2D with values small enough to work out by
 * hand. A line is held as slope and intercept or, when vertical, as its x, so many cases come in a
 * sloped and a vertical form. A segment adds bounds along x, or along y when vertical, and these
 * limit its intersections, containment and midpoint.
 */
#include "effects/core/Line2D.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Line2D, FromPoints)
{
    CLine2D l;
    // Two equal points fix no direction, so no line is set and the result is false.
    EXPECT_FALSE(l.SetFromPoints(2, 3, 2, 3));
    ASSERT_TRUE(l.SetFromPoints(0, 0, 0, 5));
    EXPECT_TRUE(l.IsVertical());
    EXPECT_EQ(l.GetX(), 0);
    ASSERT_TRUE(l.SetFromPoints(1, 3, 3, 7));
    EXPECT_FALSE(l.IsVertical());
    EXPECT_EQ(l.GetSlope(), 2);
    EXPECT_EQ(l.GetIntercept(), 1);
}

TEST(Line2D, IntersectRespectsParallelsAndBounds)
{
    CLine2D a, b;
    a.SetFromPoints(0, 0, 1, 1);
    b.SetFromPoints(0, 1, 1, 2);
    double x, y;
    EXPECT_FALSE(a.Intersect(b, x, y));  // parallel
    a.SetVertical(1);
    b.SetVertical(2);
    EXPECT_FALSE(a.Intersect(b, x, y));  // both vertical

    b.SetFromPoints(0, 1, 1, 2);
    // The vertical x = 1 has no slope to solve with, so its x goes into y = x + 1, giving (1, 2).
    ASSERT_TRUE(a.Intersect(b, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);

    CLineSegment2D s, t;
    s.SetFromPoints(0, 0, 4, 4);
    t.SetFromPoints(0, 4, 4, 0);
    ASSERT_TRUE(s.Intersect(t, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    t.SetFromPoints(3, 0, 4, -1);  // its line crosses s at (1.5, 1.5), outside t
    EXPECT_FALSE(s.Intersect(t, x, y));
    s.SetFromPoints(1, 10, 1, 20);  // vertical: bounds along y
    t.SetFromPoints(0, 0, 2, 0);
    // The lines cross at (1, 0), inside t but below the lower bound 10 of s.
    EXPECT_FALSE(s.Intersect(t, x, y));
}

TEST(Line2D, PerpendicularNearestDistance)
{
    CLine2D l, p;
    l.SetFromPoints(0, 0, 2, 2);
    p.SetPerpendicularThrough(l, 0, 4);
    EXPECT_EQ(p.GetSlope(), -1);
    EXPECT_EQ(p.GetIntercept(), 4);

    double fx, fy;
    ASSERT_TRUE(l.NearestPoint(0, 4, fx, fy));
    EXPECT_EQ(fx, 2);
    EXPECT_EQ(fy, 2);
    // Starts at a value that is not a side, so a missing write shows. Side 1 is above a sloped
    // line or on it, and 0 is below.
    int side = -1;
    EXPECT_DOUBLE_EQ(l.Distance(0, 4, &side), std::sqrt(8.0));
    EXPECT_EQ(side, 1);
    l.Distance(4, 0, &side);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(l.Distance(1, 1, &side), 0);
    EXPECT_EQ(side, 1);

    CLine2D h, v;
    h.SetFromPoints(0, 3, 5, 3);
    v.SetPerpendicularThrough(h, 7, 9);
    EXPECT_TRUE(v.IsVertical());
    EXPECT_EQ(v.GetX(), 7);
    h.SetPerpendicularThrough(v, 1, 6);
    EXPECT_FALSE(h.IsVertical());
    EXPECT_EQ(h.GetIntercept(), 6);
    EXPECT_EQ(v.Distance(4, 0, &side), 3);
    EXPECT_EQ(side, 0);
}

TEST(Line2D, ParallelLines)
{
    CLine2D l, q;
    l.SetFromPoints(0, 0, 1, 1);
    q.SetParallel(l, std::sqrt(2.0), 0, 0);
    EXPECT_EQ(q.GetSlope(), 1);
    // Moving y = x by a distance d shifts the intercept by d * sqrt(1 + slope * slope): sqrt(2) *
    // sqrt(2) = 2.
    EXPECT_NEAR(q.GetIntercept(), 2, 1e-15);
    l.SetVertical(3);
    q.SetParallel(l, -2, 3, 0);
    EXPECT_TRUE(q.IsVertical());
    EXPECT_EQ(q.GetX(), 1);

    CLineSegment2D s;
    s.SetFromPoints(0, 0, 4, 2);
    CLineSegment2D t;
    t.SetParallelThrough(s, 0, 5);
    EXPECT_EQ(t.GetSlope(), 0.5);
    EXPECT_EQ(t.GetIntercept(), 5);
    EXPECT_FALSE(t.HasLowerBound() || t.HasUpperBound());
}

TEST(Line2D, SegmentBoundsContainsMidpoint)
{
    CLineSegment2D s;
    s.SetFromPoints(6, 5, 2, 3);
    EXPECT_EQ(s.GetLowerBound(), 2);
    EXPECT_EQ(s.GetUpperBound(), 6);
    EXPECT_TRUE(s.Contains(4, 4));
    EXPECT_FALSE(s.Contains(8, 6));   // on the line, beyond the bound
    EXPECT_FALSE(s.Contains(4, 4.5)); // off the line
    double x, y;
    ASSERT_TRUE(s.GetMidpoint(x, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);

    s.SetFromPoints(1, 9, 1, 3);
    EXPECT_EQ(s.GetLowerBound(), 3);
    // On a vertical segment the bounds apply to y and x is ignored, so x = 100 passes here.
    EXPECT_TRUE(s.WithinBounds(100, 5));
    EXPECT_FALSE(s.WithinBounds(1, 10));
    ASSERT_TRUE(s.GetMidpoint(x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 6);

    CLineSegment2D open;
    open.SetVertical(0);
    open.SetLowerBound(0, 2);
    EXPECT_FALSE(open.WithinBounds(0, 1));
    EXPECT_TRUE(open.WithinBounds(0, 1e9));
    // Without an upper bound there is no middle, so the call reports false.
    EXPECT_FALSE(open.GetMidpoint(x, y));
}
