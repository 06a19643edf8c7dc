/*
 * Turns the difference of two points into an angle through a shared arc tangent, after which each
 * function adds its own half turn for points on the left and wraps the result.
 */
#include "Libraries/General/AngleFunctions.h"

#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The quadrant-corrected arc tangent of dy / dx in degrees, -270..270; a
// vertical line gives +-90.
float Direction(float dx, float dy)
{
    float a;
    if (dx == 0.0f)
        a = dy > 0.0f ? 90.0f : -90.0f;
    else
        a = float(std::atan(dy / dx)) * kDegreesPerRadian;
    return a;
}

float Wrap(float a)
{
    // Subtracting 360 from an infinity leaves it infinite, so the loop would not end.
    if (!std::isfinite(a))
        return 0.0f;
    while (a > 360.0f)
        a -= 360.0f;
    while (a < 0.0f)
        a += 360.0f;
    return a;
}

}  // namespace

float AngleBetweenPoints(float x, float y, float cx, float cy)
{
    const float dx = x - cx, dy = y - cy;
    if (dx == 0.0f && dy == 0.0f)
        return 0.0f;
    float a = Direction(dx, dy);
    if (dx < 0.0f)
        a += dy > 0.0f ? 180.0f : -180.0f;
    // For a point straight left, 0 - 180 - 90 = -270 wraps to 90, and 360 - 90 gives 270.
    return 360.0f - Wrap(a - 90.0f);
}

float AngleFromPoints(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2, dy = y1 - y2;
    if (dx == 0.0f && dy == 0.0f)
        return 0.0f;
    float a = Direction(dx, dy);
    if (dx < 0.0f)
        a += dy > 0.0f ? -180.0f : 180.0f;
    return Wrap(a);
}
