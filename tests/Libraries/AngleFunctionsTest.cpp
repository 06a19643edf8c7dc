// The direction from one point to another, clockwise from the positive x
// axis with y down, in every quadrant and on the axes.
#include <gtest/gtest.h>

#include "Libraries/General/AngleFunctions.h"

TEST(AngleFromPoints, QuadrantsAndAxes)
{
    const struct {
        float x, y;
        float angle;
    } cases[] = {{10, 0, 0.0f},   {10, 10, 45.0f},  {0, 10, 90.0f},   {-10, 10, 135.0f},
                 {-10, 0, 180.0f}, {-10, -10, 225.0f}, {0, -10, 270.0f}, {10, -10, 315.0f},
                 {0, 0, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(AngleFromPoints(c.x + 5.0f, c.y + 7.0f, 5.0f, 7.0f), c.angle, 1e-3f) << c.x << "," << c.y;
}
