/*
 * Converts control points between target pixels and thousandths of a box, moves them by a matrix
 * and derives a default texture frame. The conversions and transforms rewrite the caller's array
 * in place and keep no state between calls.
 */
#include "raster/FillPoints.h"

#include "Libraries/General/RectHelpers.h"
#include "Libraries/Geometry/PointArrayOps.h"

#include <algorithm>
#include <cstdint>

namespace fillpoints {

namespace {

// Results of points far outside the box do not fit 32 bits: keep them at
// the limits rather than wrapping round.
LONG Narrow(int64_t v)
{
    return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Angles are in hundredths of a degree: 201 to 17799 and 18201 to 35799 pass, while 200 itself is
// refused.
bool AngleClear(int angle)
{
    return (angle > 200 && angle < 17800) || (angle > 18200 && angle < 35800);
}

} // namespace

void ToThousandths(POINT* points, int count, const RECT& box)
{
    const int64_t width = int64_t(box.right) - box.left;
    const int64_t height = int64_t(box.bottom) - box.top;
    if (width == 0 || height == 0)
        return;
    for (int i = 0; i < count; ++i) {
        points[i].x = Narrow((int64_t(points[i].x) - box.left) * 1000 / width);
        points[i].y = Narrow((int64_t(points[i].y) - box.top) * 1000 / height);
    }
}

void ToAbsolute(POINT* points, int count, const RECT& box)
{
    // Nothing is divided by the box size here, so an empty box needs no test: with width 0 every x
    // becomes box.left.
    const int64_t width = int64_t(box.right) - box.left;
    const int64_t height = int64_t(box.bottom) - box.top;
    for (int i = 0; i < count; ++i) {
        points[i].x = Narrow(box.left + width * points[i].x / 1000);
        points[i].y = Narrow(box.top + height * points[i].y / 1000);
    }
}

void Transform(POINT* points, int count, const Affine2D& matrix)
{
    for (int i = 0; i < count; ++i) {
        RasterPoint p{points[i].x, points[i].y};
        Affine2D::TransformPoint(matrix, p);
        points[i] = POINT{p.x, p.y};
    }
}

void TransformTextureFrame(POINT points[3], const Affine2D& matrix)
{
    // The test runs on a copy, so a refused transform leaves the caller's frame whole.
    POINT moved[3] = {points[0], points[1], points[2]};
    Transform(moved, 3, matrix);
    if (PointDistance(moved[0], moved[1]) < 50 || PointDistance(moved[0], moved[2]) < 50)
        return;
    if (!AngleClear(AngleBetweenSegments(moved[1], moved[0], moved[2])))
        return;
    for (int i = 0; i < 3; ++i)
        points[i] = moved[i];
}

void DefaultTextureFrame(int w, int h, int tw, int th, RasterPoint& p0, RasterPoint& p1, RasterPoint& p2)
{
    RECT fitted;
    // For a 200 x 100 target and a square texture the fitted box is 50,0 to 150,100. Both halves
    // are 50, the shift gives 100,-50 to 200,50, and so P0 is (150, 0), P1 (200, 0) and P2 (150,
    // -50).
    FitRectToAspect(fitted, RECT{0, 0, w, h}, tw, th);
    const LONG halfWidth = (fitted.right - fitted.left) / 2;
    const LONG halfHeight = (fitted.bottom - fitted.top) / 2;
    fitted.left += halfWidth;
    fitted.right += halfWidth;
    fitted.top -= halfHeight;
    fitted.bottom -= halfHeight;
    p0 = RasterPoint{(fitted.left + fitted.right) / 2, (fitted.top + fitted.bottom) / 2};
    p1 = RasterPoint{p0.x + halfWidth, p0.y};
    p2 = RasterPoint{p0.x, p0.y - halfHeight};
}

} // namespace fillpoints
