/*
 * Runs the rectangle helpers over small tables and single calls, comparing all four edges with
 * Same and printing failures through Text. The cases centre on integer rounding, exclusive right
 * and bottom edges, and values near the limits of int.
 */
#include <gtest/gtest.h>

#include "Libraries/General/RectHelpers.h"

#include <climits>

namespace {

// Compares edges as they stand, so an inverted rectangle differs from its normalised form.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(RectHelpers, FitRectToAspectCentresTheLargestFit)
{
    struct Case {
        RECT rect;
        SIZE aspect;
        RECT expected;
    } cases[] = {
        {{0, 0, 100, 50}, {1, 1}, {25, 0, 75, 50}},       // too wide: narrowed, centred across
        {{0, 0, 50, 100}, {1, 1}, {0, 25, 50, 75}},       // too tall: lowered, centred down
        {{10, 10, 110, 60}, {2, 1}, {10, 10, 110, 60}},   // already that aspect
        {{0, 0, 100, 100}, {4, 3}, {0, 12, 100, 87}},     // 75 high, the half of 25 truncated
        {{0, 0, 100, 50}, {0, 1}, {0, 0, 100, 50}},       // aspect not positive: unchanged
        {{0, 0, 100, 50}, {1, -1}, {0, 0, 100, 50}},
        {{0, 0, 10, INT_MAX}, {INT_MAX, 1}, {0, INT_MAX / 2, 10, INT_MAX / 2}},  // no overflow
    };
    // In the last case a width of 10 at INT_MAX:1 gives height 0, so top and bottom meet at half
    // the height.
    for (const Case& c : cases) {
        RECT out{};
        FitRectToAspect(out, c.rect, c.aspect);
        EXPECT_TRUE(Same(out, c.expected)) << Text(c.rect) << " gave " << Text(out);
    }
}

TEST(RectHelpers, ExtendRectToPointGrowsToHoldThePixel)
{
    struct Case {
        RECT rect;
        int x, y;
        RECT expected;
    } cases[] = {
        {{0, 0, 0, 0}, 5, 5, {5, 5, 6, 6}},          // empty: the 1 x 1 rect at the point
        {{3, 3, 1, 9}, 5, 5, {5, 5, 6, 6}},          // inverted counts as empty
        {{0, 0, 10, 10}, 10, 4, {0, 0, 11, 10}},     // right edge is exclusive
        {{0, 0, 10, 10}, -2, 12, {-2, 0, 10, 13}},
        {{0, 0, 10, 10}, 4, 4, {0, 0, 10, 10}},
    };
    // A point at y = 12 needs a bottom of 13, since that edge is exclusive.
    for (const Case& c : cases) {
        RECT r = c.rect;
        ExtendRectToPoint(r, c.x, c.y);
        EXPECT_TRUE(Same(r, c.expected)) << Text(c.rect) << " gave " << Text(r);
    }
}

TEST(RectHelpers, CentresAndOverlaps)
{
    RECT r{};
    // Half of 5 is cut to 2, so left is 10 - 2 = 8 and right 8 + 5 = 13.
    RectFromCentre(r, 10, 10, 5, 4);
    EXPECT_TRUE(Same(r, RECT{8, 8, 13, 12})) << Text(r);
    // -5 / 2 is -2, so left is 2 and right 2 - 5 = -3: a negative width stays inverted.
    RectFromCentre(r, 0, 0, -5, 3);  // halves truncate toward zero
    EXPECT_TRUE(Same(r, RECT{2, -1, -3, 2})) << Text(r);

    POINT p{};
    // Half the width is added to the left edge: -5 + 2 = -3, whereas halving the sum of the edges
    // would give -2.
    RectCentre(p, RECT{-5, 0, 0, 7});
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 3);

    EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {10, 0, 20, 10}));  // touching
    EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {0, 10, 10, 20}));
    EXPECT_TRUE(RectsOverlap({0, 0, 10, 10}, {9, 9, 20, 20}));
    EXPECT_TRUE(RectsOverlap({0, 0, 10, 10}, {2, 2, 3, 3}));
}

} // namespace
