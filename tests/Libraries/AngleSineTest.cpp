/*
 * Checks an integer sine whose angles are hundredths of a degree, 36000 to the turn, and whose
 * results are scaled to 32767, along with the helpers that normalise angles and convert radians.
 */
#include "Libraries/Geometry/AngleSine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

TEST(AngleSine, KnownValuesAndNormalisedArguments)
{
    // Results are cut toward zero: 3000 gives 16383 from 16383.5, and 35999 gives -5 from about
    // -5.7.
    struct Case {
        int angle;
        int sine;
    } cases[] = {{0, 0},          {9000, 32767},   {18000, 0},     {27000, -32767}, {3000, 16383},
                 {15000, 16383},  {21000, -16383}, {-9000, -32767}, {45000, 32767},  {-36000, 0},
                 {35999, -5}};
    for (const Case& c : cases)
        EXPECT_EQ(AngleSine(c.angle), c.sine) << c.angle;
    EXPECT_EQ(AngleSine(INT_MIN), AngleSine(24352));
}

// The first quarter is compared with std::sin, and the other three must mirror it exactly.
TEST(AngleSine, WholeTurnFollowsTheQuarterWave)
{
    for (int a = 0; a <= 9000; ++a) {
        int s = AngleSine(a);
        EXPECT_EQ(s, int(std::sin(a * std::numbers::pi / 18000.0) * 32767.0)) << a;
        EXPECT_EQ(AngleSine(18000 - a), s) << a;
        EXPECT_EQ(AngleSine(18000 + a), -s) << a;
        EXPECT_EQ(AngleSine(36000 - a), a == 0 ? 0 : -s) << a;
    }
}

TEST(AngleSine, NormaliseAndRadians)
{
    struct Case {
        int angle;
        int normalised;
    } cases[] = {{-36000, 0}, {36001, 1}, {-1, 35999}, {0, 0}, {35999, 35999}, {72000, 0}, {INT_MAX, 11647}, {INT_MIN, 24352}};
    // Negative angles wrap upwards into 0 to 35999, so -1 becomes 35999 and INT_MIN, which leaves
    // -11648, becomes 24352.
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseAngle(c.angle), c.normalised) << c.angle;

    EXPECT_EQ(RadiansToAngle(float(std::numbers::pi / 2)), 9000);
    EXPECT_EQ(RadiansToAngle(float(-std::numbers::pi / 2)), 27000);
    EXPECT_EQ(RadiansToAngle(0.0f), 0);
    EXPECT_EQ(RadiansToAngle(float(std::numbers::pi)), 18000);
    // Beyond the int range the angle saturates before it is normalised.
    EXPECT_EQ(RadiansToAngle(1e30f), NormaliseAngle(INT_MAX));
}
