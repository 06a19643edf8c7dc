/*
 * Checks a 2D vector's length, angles, projection onto integer points and operators, plus
 * assignment of a line between two points. Each test builds its own values and compares results
 * directly, so no order between tests matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "tamsk2d/T2DLine.h"
#include "tamsk2d/T2DVector.h"

TEST(T2DVector, LengthAndNormalize)
{
    // A zero vector has no direction, so normalizing must leave it at (0, 0) rather than divide by
    // its length.
    T2DVector zero;
    zero.Normalize();
    EXPECT_EQ(zero, T2DVector(0, 0));
    T2DVector v(3, 4);
    EXPECT_EQ(v.Mod(), 5.0);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    EXPECT_EQ(T2DVector(CPoint(1, 2), CPoint(4, 6)), T2DVector(3, 4));
}

TEST(T2DVector, Angles)
{
    const double pi = std::numbers::pi;
    // Angles run from 0 upwards: straight down the y axis gives 3*pi/2, not -pi/2.
    EXPECT_DOUBLE_EQ(T2DVector(0, -1).AntiClockwiseAngle(), 3 * pi / 2);
    EXPECT_DOUBLE_EQ(T2DVector(0, 1).AntiClockwiseAngle(), pi / 2);
    EXPECT_DOUBLE_EQ(T2DVector(-1, 0).AntiClockwiseAngle(), pi);
    EXPECT_DOUBLE_EQ(T2DVector(1, 0).AngleBetween(T2DVector(0, 1)), pi / 2);
    // (1, 0) to (0, 1): a quarter turn one way, three quarters the other.
    EXPECT_DOUBLE_EQ(T2DVector(0, 1).ClockwiseAngle(T2DVector(1, 0)), pi / 2);
    EXPECT_DOUBLE_EQ(T2DVector(1, 0).ClockwiseAngle(T2DVector(0, 1)), 3 * pi / 2);

    // A dot product rounded just past 1 must not give NaN.
    T2DVector u(1.0, 1e-9);
    u.Normalize();
    EXPECT_FALSE(std::isnan(u.AngleBetween(u)));
}

TEST(T2DVector, ProjectAndOperators)
{
    // The offset (1.5, -1.5) loses its fraction towards zero, becoming (1, -1), hence (11, 9).
    EXPECT_EQ(T2DVector(0.5, -0.5).Project(CPoint(10, 10), 3), CPoint(11, 9));
    // The offset is limited to the int range before the point is added: 10 + INT_MAX stays at
    // INT_MAX, while 10 + INT_MIN still fits.
    EXPECT_EQ(T2DVector(1e10, -1e10).Project(CPoint(10, 10), 1e10), CPoint(INT_MAX, INT_MIN + 10));

    T2DVector a, b;
    T2DVector(2.0, 3.0).Perpendiculars(a, b);
    EXPECT_EQ(a, T2DVector(-3, 2));
    EXPECT_EQ(b, T2DVector(3, -2));
    T2DVector r(2, -3);
    r.Reverse();
    EXPECT_EQ(r, T2DVector(-2, 3));

    EXPECT_EQ(T2DVector(1, 2) + T2DVector(3, 4), T2DVector(4, 6));
    EXPECT_EQ(CPoint(1, 2) - T2DVector(3, 4), T2DVector(-2, -2));
    EXPECT_EQ(T2DVector(2, 3) * T2DVector(4, 5), T2DVector(8, 15));
    EXPECT_EQ(2 * T2DVector(1, -1), T2DVector(2, -2));
    EXPECT_EQ(0.5 * CPoint(4, 6), T2DVector(2, 3));
    EXPECT_EQ(T2DVector(4, 6) / 2, T2DVector(2, 3));
    T2DVector s(1, 1);
    s += T2DVector(1, 2);
    s -= T2DVector(0, 1);
    EXPECT_EQ(s, T2DVector(2, 2));

    const T2DLine line(CPoint(1, 2), CPoint(3, 4));
    T2DLine copy;
    copy = line;
    EXPECT_EQ(copy.end, CPoint(3, 4));
}
