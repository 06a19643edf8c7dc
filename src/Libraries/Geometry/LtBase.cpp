/*
 * Maps points, rectangles, vectors and lengths through the six coefficients that the virtual
 * getters return, so a derived transform can reuse this code by overriding the getters. MapRect
 * chooses between mapping edges and boxing corners; the corner path and MapDelta go through
 * MapPoints, and MapLength builds on MapDelta. Sums stay in double and become integers in
 * TruncateToInt.
 */
#include "Libraries/Geometry/LtBase.h"

#include "Libraries/Geometry/LtGeneral.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CLtBase, CObject)

int TruncateToInt(double value)
{
    // NaN fails both range tests below, so it has to be caught before the cast, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return int(value);
}

int SaturateToInt(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

bool CLtBase::HasRotation() const
{
    return GetM12() != 0.0f || GetM21() != 0.0f;
}

CPoint CLtBase::MapPoint(int x, int y) const
{
    double m11 = GetM11(), m12 = GetM12(), dx = GetDx();
    double m21 = GetM21(), m22 = GetM22(), dy = GetDy();
    return CPoint(TruncateToInt(m11 * x + m12 * y + dx), TruncateToInt(m21 * x + m22 * y + dy));
}

void CLtBase::MapPoints(POINT* destination, const POINT* source, int n) const
{
    if (n <= 0)
        return;
    if (IsIdentity()) {
        if (destination != source)
            std::memmove(destination, source, size_t(n) * sizeof(POINT));
        return;
    }
    if (n == 1) {
        destination[0] = MapPoint(source[0].x, source[0].y);
        return;
    }
    // The coefficients are read once for the whole run.
    double m11 = GetM11(), m12 = GetM12(), dx = GetDx();
    double m21 = GetM21(), m22 = GetM22(), dy = GetDy();
    if (m12 == 0.0 && m21 == 0.0) {
        for (int i = 0; i < n; ++i) {
            double x = source[i].x, y = source[i].y;
            destination[i].x = TruncateToInt(m11 * x + dx);
            destination[i].y = TruncateToInt(m22 * y + dy);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // Both source coordinates are read before either is written: when mapping in place,
            // the y sum would otherwise use the new x.
            double x = source[i].x, y = source[i].y;
            destination[i].x = TruncateToInt(m11 * x + m12 * y + dx);
            destination[i].y = TruncateToInt(m21 * x + m22 * y + dy);
        }
    }
}

CRect CLtBase::MapRectAxes(const RECT& rect, double m11, double dx, double m22, double dy)
{
    // A negative factor gives swapped edges: left 0, right 10 with m11 = -1 and dx = 0 becomes
    // left 0, right -10.
    return CRect(TruncateToInt(m11 * rect.left + dx), TruncateToInt(m22 * rect.top + dy),
                 TruncateToInt(m11 * rect.right + dx), TruncateToInt(m22 * rect.bottom + dy));
}

CRect CLtBase::MapRectCorners(const RECT& rect) const
{
    POINT corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                        {rect.left, rect.bottom}};
    MapPoints(corners, corners, 4);
    // Starts from a real corner, since an empty box at the origin would pull (0, 0) into the
    // result.
    CRect result(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const POINT& p : corners) {
        if (p.x < result.left) result.left = p.x;
        if (p.x > result.right) result.right = p.x;
        if (p.y < result.top) result.top = p.y;
        if (p.y > result.bottom) result.bottom = p.y;
    }
    return result;
}

CRect CLtBase::MapRect(const RECT& rect) const
{
    if (IsIdentity())
        return CRect(rect);
    if (HasRotation())
        return MapRectCorners(rect);
    return MapRectAxes(rect, GetM11(), GetDx(), GetM22(), GetDy());
}

bool CLtBase::IsEqual(const CLtBase& other) const
{
    return GetM11() == other.GetM11() && GetM12() == other.GetM12() && GetDx() == other.GetDx() &&
           GetM21() == other.GetM21() && GetM22() == other.GetM22() && GetDy() == other.GetDy();
}

CSize CLtBase::MapDelta(int x, int y) const
{
    // Both points are truncated before the subtraction, so the offset can still matter: with m11 =
    // 0.5 and x = 1, dx = 0 gives 0 but dx = 0.5 gives 1 - 0 = 1.
    POINT points[2] = {{x, y}, {0, 0}};
    MapPoints(points, points, 2);
    return CSize(SaturateToInt((long long)points[0].x - points[1].x),
                 SaturateToInt((long long)points[0].y - points[1].y));
}

int CLtBase::MapLength(int length) const
{
    CSize delta = MapDelta(0, length);
    // With one component zero, the absolute sum is the exact length. It is taken in 64 bits
    // because INT_MIN has no positive int counterpart.
    if (delta.cx == 0 || delta.cy == 0)
        return SaturateToInt(std::llabs((long long)delta.cx + delta.cy));
    // Squares are formed in double because 50000 squared already exceeds the int range.
    double dx = delta.cx, dy = delta.cy;
    return TruncateToInt(std::sqrt(dx * dx + dy * dy));
}
