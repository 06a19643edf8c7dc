/*
 * Pins down the geometry of quads held as eight doubles, four x values followed by four y values.
 * Corners reads a quad back through QuadGetCorner, so that whole quads can be compared exactly. A
 * fresh rectangle runs bottom left, bottom right, top right, top left, with y growing downwards,
 * and the expected values rest on that order.
 */
#include "effects/core/Matrix.h"
#include "effects/core/Quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<double, double>> Corners(const double q[8])
{
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        QuadGetCorner(q, i, x, y);
        v.emplace_back(x, y);
    }
    return v;
}

} // namespace

TEST(Quad, FromRectAndSetCorners)
{
    double q[8];
    // RECT excludes its right and bottom edges, so the corners sit on the last pixels inside: 30 -
    // 1 = 29 and 40 - 1 = 39.
    QuadFromRect(q, RECT{10, 20, 30, 40});
    const std::vector<std::pair<double, double>> expected = {{10, 39}, {29, 39}, {29, 20}, {10, 20}};
    EXPECT_EQ(Corners(q), expected);

    double s[8];
    QuadSetCorners(s, 10, 20, 29, 20, 10, 39, 29, 39);  // P3, P2, P0, P1
    EXPECT_EQ(Corners(s), expected);

    double xs[4], ys[4];
    QuadSplit(q, xs, ys);
    EXPECT_EQ(xs[1], 29);
    EXPECT_EQ(ys[3], 20);

    double c[8];
    QuadCopy(c, q);
    EXPECT_EQ(Corners(c), expected);
}

TEST(Quad, CentreOfRectanglesAndGeneralQuads)
{
    double q[8];
    QuadFromRect(q, RECT{10, 20, 30, 40});
    double cx, cy;
    EXPECT_TRUE(QuadCentre(q, cx, cy));
    EXPECT_DOUBLE_EQ(cx, 19.5);
    EXPECT_DOUBLE_EQ(cy, 29.5);

    // The lines between opposite edge midpoints bisect each other: the
    // centre is the mean of the corners for any proper quadrilateral.
    const double skew[8] = {0, 10, 12, 1, 0, 1, 9, 7};
    EXPECT_TRUE(QuadCentre(skew, cx, cy));
    EXPECT_NEAR(cx, 23.0 / 4, 1e-12);
    EXPECT_NEAR(cy, 17.0 / 4, 1e-12);

    // Degenerate cases: coinciding midpoints pick an edge midpoint; parallel
    // centre lines have no crossing.
    const double point[8] = {3, 3, 3, 3, 4, 4, 4, 4};
    EXPECT_TRUE(QuadCentre(point, cx, cy));
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 4);
    const double flat[8] = {0, 1, 3, 7, 0, 0, 0, 0};
    EXPECT_FALSE(QuadCentre(flat, cx, cy));
    // The centre is written even on failure, here as the corner mean (0 + 1 + 3 + 7) / 4.
    EXPECT_DOUBLE_EQ(cx, 2.75);
}

TEST(Quad, RotateFlipTransform)
{
    double q[8];
    QuadFromRect(q, RECT{0, 0, 10, 10});
    // The angle is in hundredths of a degree. The comparison is exact, so a quarter turn must
    // leave no rounding residue.
    QuadRotate(q, 9000);
    // A quarter turn about (4.5, 4.5): each corner lands on its neighbour.
    const std::vector<std::pair<double, double>> turned = {{9, 9}, {9, 0}, {0, 0}, {0, 9}};
    EXPECT_EQ(Corners(q), turned);

    double f[8] = {0, 4, 4, 0, 0, 0, 2, 2};  // centre (2, 1)
    QuadFlipHorizontal(f);
    EXPECT_EQ(f[0], 4);
    EXPECT_EQ(f[1], 0);
    QuadFlipVertical(f);
    EXPECT_EQ(f[4], 2);
    EXPECT_EQ(f[6], 0);

    CMatrix m;
    m.SetTranslation(1, -1);
    QuadTransform(f, m);
    EXPECT_EQ(f[0], 5);
    EXPECT_EQ(f[4], 1);
}

TEST(Quad, BoundsAndPointsRound)
{
    const double q[8] = {0.5, 1.5, 2.5, -0.5, -1.25, 3.0, 7.75, 0.0};
    // The box rounds outwards with right and bottom exclusive: the largest x, 2.5, rises to 3 and
    // the edge lies one past it, at 4.
    RECT b = QuadBounds(q);
    EXPECT_EQ(b.left, -1);
    EXPECT_EQ(b.top, -2);
    EXPECT_EQ(b.right, 4);
    EXPECT_EQ(b.bottom, 9);

    POINT p[4];
    QuadToPoints(q, p);  // ties to even
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 2);
    EXPECT_EQ(p[2].x, 2);
    EXPECT_EQ(p[3].x, 0);
    EXPECT_EQ(p[2].y, 8);

    const double wild[8] = {std::nan(""), 1e20, -1e20, std::numeric_limits<double>::infinity(), 0, 0, 0, 0};
    // Converting NaN or an out-of-range double to int is undefined, so NaN must become 0 and large
    // values must be clamped first.
    QuadToPoints(wild, p);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, std::numeric_limits<int>::max());
    EXPECT_EQ(p[2].x, std::numeric_limits<int>::min());
}
