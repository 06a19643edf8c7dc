/*
 * Checks a rectangle that grows to enclose points and other rectangles, and its centre, overlap
 * test and hit box. Being empty is not the same as having no area: a box around a single point has
 * no width or height and still counts as filled.
 */
#include <gtest/gtest.h>

#include "platform/common/TCRect.h"

namespace {

void ExpectRect(const RECT& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST(TCRect, DefaultIsEmptyAndTheFirstPointBecomesTheBox)
{
    TCRect r;
    EXPECT_TRUE(r.IsEmpty());
    ExpectRect(r, 0, 0, 0, 0);
    r |= POINT{10, 10};
    EXPECT_FALSE(r.IsEmpty());
    ExpectRect(r, 10, 10, 10, 10);
    r |= POINT{20, 20};
    ExpectRect(r, 10, 10, 20, 20);
    r |= POINT{-5, 15};
    ExpectRect(r, -5, 10, 20, 20);
}

TEST(TCRect, PointAtTheOriginIsHeld)
{
    TCRect r;
    // The box now has the same four zeros as a default one, yet the origin must survive: adding
    // (5, 7) may not move left and top to 5 and 7.
    r |= POINT{0, 0};
    r |= POINT{5, 7};
    ExpectRect(r, 0, 0, 5, 7);
}

TEST(TCRect, InvertedStartGrowsToTheBoundingBox)
{
    TCRect r(99999999, 99999999, -99999999, -99999999);
    EXPECT_TRUE(r.IsEmpty());
    for (POINT p : {POINT{3, 9}, POINT{-2, 4}, POINT{8, -1}})
        r |= p;
    ExpectRect(r, -2, -1, 8, 9);
}

TEST(TCRect, UnionIgnoresEmptyAndNullRectangles)
{
    TCRect r(0, 0, 0, 0);
    r |= TCRect(10, 10, 20, 20);
    ExpectRect(r, 10, 10, 20, 20);
    r |= TCRect();
    r |= TCRect(0, 0, 0, 0);
    ExpectRect(r, 10, 10, 20, 20);
    // A horizontal line's box has no height but still counts.
    r |= TCRect(0, 15, 30, 15);
    ExpectRect(r, 0, 10, 30, 20);
}

TEST(TCRect, CentreOverlapsAndHitRegion)
{
    EXPECT_EQ(TCRect(0, 0, 50000, 50000).GetCenter(), CPoint(25000, 25000));
    EXPECT_EQ(TCRect(-3, -3, 0, 0).GetCenter(), CPoint(-1, -1));  // halves truncate

    const TCRect box(0, 0, 10, 10);
    EXPECT_TRUE(box.Overlaps(CRect(10, 10, 20, 20)));  // shared corner
    EXPECT_TRUE(box.Overlaps(CRect(2, 5, 8, 5)));      // zero height inside
    // Touching edges overlap, so a box misses only from 11 on, one past the right edge.
    EXPECT_FALSE(box.Overlaps(CRect(11, 0, 20, 10)));

    // The size is a half extent: 100 - 3 to 100 + 3 across, 50 - 4 to 50 + 4 down.
    const CRect hit = TCRect::AsCRectC(POINT{100, 50}, SIZE{3, 4});
    ExpectRect(hit, 97, 46, 103, 54);
}
