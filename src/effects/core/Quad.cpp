/*
 * Works on quadrilaterals held as eight doubles, with corner i at quad[i] and quad[i + 4]. Flips
 * and rotation first ask QuadCentre for a fixed point and then move the corners about it, in
 * place. Corners keep their index while they move, which is how a flip mirrors the picture mapped
 * onto them. Conversions to integers go through ToLong.
 */
#include "effects/core/Quad.h"

#include "effects/core/Line2D.h"
#include "effects/core/Matrix.h"

#include <climits>
#include <cmath>

namespace {

// Converting a NaN or an out-of-range double to an integer is undefined, so these cases are
// settled first: NaN gives 0, the rest is held at the int limits. The final cast truncates, so
// callers round beforehand.
LONG ToLong(double v)
{
    if (!(v == v))
        return 0;
    if (v <= double(INT_MIN))
        return INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return LONG(v);
}

} // namespace

// The arguments run in reading order: top left, top right, bottom left, bottom right.
void QuadSetCorners(double quad[8], int x3, int y3, int x2, int y2, int x0, int y0, int x1, int y1)
{
    QuadSetCorner(quad, 0, x0, y0);
    QuadSetCorner(quad, 1, x1, y1);
    QuadSetCorner(quad, 2, x2, y2);
    QuadSetCorner(quad, 3, x3, y3);
}

void QuadCopy(double dst[8], const double src[8])
{
    for (int i = 0; i < 8; ++i)
        dst[i] = src[i];
}

void QuadFromRect(double quad[8], const RECT& rc)
{
    const double l = rc.left;
    const double t = rc.top;
    // For the rectangle 0, 0, 10, 5 the last pixel is (9, 4), so P1 is (9, 4) and P3 is (0, 0).
    const double r = double(rc.right) - 1.0;
    const double b = double(rc.bottom) - 1.0;
    QuadSetCorner(quad, 0, l, b);
    QuadSetCorner(quad, 1, r, b);
    QuadSetCorner(quad, 2, r, t);
    QuadSetCorner(quad, 3, l, t);
}

void QuadSplit(const double quad[8], double xs[4], double ys[4])
{
    for (int i = 0; i < 4; ++i) {
        xs[i] = quad[i];
        ys[i] = quad[i + 4];
    }
}

void QuadToPoints(const double quad[8], POINT points[4])
{
    for (int i = 0; i < 4; ++i) {
        points[i].x = ToLong(std::nearbyint(quad[i]));
        points[i].y = ToLong(std::nearbyint(quad[i + 4]));
    }
}

void QuadSetCorner(double quad[8], int i, double x, double y)
{
    if (i < 0 || i > 3)
        return;
    quad[i] = x;
    quad[i + 4] = y;
}

// An index outside 0 to 3 leaves x and y untouched, so the caller must have set them.
void QuadGetCorner(const double quad[8], int i, double& x, double& y)
{
    if (i < 0 || i > 3)
        return;
    x = quad[i];
    y = quad[i + 4];
}

// Sets cx and cy on every path, which lets the flips and the rotation ignore the result.
bool QuadCentre(const double quad[8], double& cx, double& cy)
{
    double mx[4], my[4];
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) & 3;
        mx[k] = (quad[k] + quad[n]) / 2.0;
        my[k] = (quad[k + 4] + quad[n + 4]) / 2.0;
    }
    CLine2D first, second;
    if (!first.SetFromPoints(mx[0], my[0], mx[2], my[2])) {
        cx = mx[0];
        cy = my[0];
        return true;
    }
    if (!second.SetFromPoints(mx[1], my[1], mx[3], my[3])) {
        cx = mx[1];
        cy = my[1];
        return true;
    }
    if (first.Intersect(second, cx, cy) && std::isfinite(cx) && std::isfinite(cy))
        return true;
    // Lines joining opposite edge midpoints bisect each other at the corners' mean, so this
    // fallback agrees with the crossing. It serves when the lines coincide, as with corners in one
    // row.
    cx = (quad[0] + quad[1] + quad[2] + quad[3]) / 4.0;
    cy = (quad[4] + quad[5] + quad[6] + quad[7]) / 4.0;
    return false;
}

RECT QuadBounds(const double quad[8])
{
    double minX = quad[0], maxX = quad[0], minY = quad[4], maxY = quad[4];
    for (int i = 1; i < 4; ++i) {
        minX = std::fmin(minX, quad[i]);
        maxX = std::fmax(maxX, quad[i]);
        minY = std::fmin(minY, quad[i + 4]);
        maxY = std::fmax(maxY, quad[i + 4]);
    }
    RECT rc;
    rc.left = ToLong(std::floor(minX));
    rc.top = ToLong(std::floor(minY));
    // Right and bottom are exclusive: a largest x of 9 gives 10, and 9.2 gives 11.
    rc.right = ToLong(std::ceil(maxX) + 1.0);
    rc.bottom = ToLong(std::ceil(maxY) + 1.0);
    return rc;
}

void QuadFlipHorizontal(double quad[8])
{
    double cx, cy;
    QuadCentre(quad, cx, cy);
    // With the centre at 4.5, a corner at 0 moves to 9 and one at 9 to 0.
    for (int i = 0; i < 4; ++i)
        quad[i] = 2.0 * cx - quad[i];
}

void QuadFlipVertical(double quad[8])
{
    double cx, cy;
    QuadCentre(quad, cx, cy);
    for (int i = 4; i < 8; ++i)
        quad[i] = 2.0 * cy - quad[i];
}

void QuadRotate(double quad[8], int angle)
{
    double cx, cy;
    QuadCentre(quad, cx, cy);
    CMatrix m;
    // Read from the last step back: the centre goes to the origin, the turn is made there, and the
    // centre returns. Another order would turn about a different point.
    m.SetTranslation(cx, cy);
    m.Rotate(angle);
    m.Translate(-cx, -cy);
    QuadTransform(quad, m);
}

void QuadTransform(double quad[8], const CMatrix& m)
{
    for (int i = 0; i < 4; ++i)
        m.TransformPoint(quad[i], quad[i + 4], quad[i], quad[i + 4]);
}
