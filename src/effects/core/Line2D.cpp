/*
 * Handles lines kept either as x = const or as slope and intercept, so a vertical line needs no
 * infinite slope. The setters that define a line call Clear first, which resets form and bound
 * flags together, and then fill in the new values. Queries rest on Cross, which ignores bounds.
 * Intersect and NearestPoint filter its point through the virtual WithinBounds, which is how a
 * segment limits them, while Distance keeps to the unbounded line.
 */
#include "effects/core/Line2D.h"

#include <cmath>

void CLine2D::Clear()
{
    m_bVertical = false;
    m_x = m_m = m_b = 0.0;
    m_bLowerBound = m_bUpperBound = false;
}

void CLine2D::SetVertical(double x)
{
    Clear();
    m_bVertical = true;
    m_x = x;
}

bool CLine2D::SetFromPoints(double x1, double y1, double x2, double y2)
{
    if (x1 != x2) {
        Clear();
        m_m = (y2 - y1) / (x2 - x1);
        m_b = y1 - m_m * x1;
        return true;
    }
    if (y1 != y2) {
        SetVertical(x1);
        return true;
    }
    return false;
}

void CLine2D::SetPerpendicularThrough(const CLine2D& line, double x, double y)
{
    if (line.m_bVertical) {
        Clear();
        m_b = y;
    } else if (line.m_m == 0.0) {
        SetVertical(x);
    } else {
        Clear();
        m_m = -1.0 / line.m_m;
        m_b = y - m_m * x;
    }
}

void CLine2D::SetParallel(const CLine2D& line, double d, double x, double y)
{
    if (line.m_bVertical) {
        SetVertical(x + d);
        return;
    }
    // Copied before Clear, which would zero the slope if line is this same object.
    const double m = line.m_m;
    Clear();
    m_m = m;
    // Moving by d at right angles shifts the intercept by d * sqrt(m * m + 1): with m = 0.75 and d
    // = 4 the root is 1.25 and the line rises by 5.
    m_b = d * std::sqrt(m * m + 1.0) + (y - x * m);
}

bool CLine2D::Cross(const CLine2D& other, double& x, double& y) const
{
    if (m_bVertical && other.m_bVertical)
        return false;
    if (m_bVertical) {
        x = m_x;
        y = other.m_m * x + other.m_b;
    } else if (other.m_bVertical) {
        x = other.m_x;
        y = m_m * x + m_b;
    } else {
        if (m_m == other.m_m)
            return false;
        // Solves m x + b for equal y: y = 2x + 1 and y = -x + 4 meet at x = (4 - 1) / (2 + 1) = 1,
        // y = 3.
        x = (other.m_b - m_b) / (m_m - other.m_m);
        y = m_m * x + m_b;
    }
    return true;
}

bool CLine2D::Intersect(const CLine2D& other, double& x, double& y) const
{
    // Locals keep x and y untouched when the crossing point falls outside the bounds.
    double cx, cy;
    if (!Cross(other, cx, cy) || !WithinBounds(cx, cy) || !other.WithinBounds(cx, cy))
        return false;
    x = cx;
    y = cy;
    return true;
}

bool CLine2D::NearestPoint(double x, double y, double& outX, double& outY) const
{
    CLine2D perpendicular;
    perpendicular.SetPerpendicularThrough(*this, x, y);
    return Intersect(perpendicular, outX, outY);
}

double CLine2D::Distance(double x, double y, int* pSide) const
{
    if (pSide)
        *pSide = m_bVertical ? (x >= m_x ? 1 : 0) : (y >= m_m * x + m_b ? 1 : 0);
    CLine2D perpendicular;
    perpendicular.SetPerpendicularThrough(*this, x, y);
    double fx, fy;
    if (!Cross(perpendicular, fx, fy))
        return 0.0;  // only for a degenerate slope
    return std::hypot(x - fx, y - fy);
}

bool CLine2D::WithinBounds(double, double) const
{
    return true;
}

bool CLineSegment2D::SetFromPoints(double x1, double y1, double x2, double y2)
{
    if (!CLine2D::SetFromPoints(x1, y1, x2, y2))
        return false;
    // The base call has already set the vertical flag, which decides whether x or y is stored. The
    // points may come in either order: (5, 0) and (2, 3) give bounds 2 and 5.
    SetLowerBound(x1 < x2 || (x1 == x2 && y1 < y2) ? x1 : x2, y1 < y2 ? y1 : y2);
    SetUpperBound(x1 > x2 || (x1 == x2 && y1 > y2) ? x1 : x2, y1 > y2 ? y1 : y2);
    return true;
}

void CLineSegment2D::SetParallelThrough(const CLine2D& line, double x, double y)
{
    if (line.IsVertical()) {
        SetVertical(x);
        return;
    }
    Clear();
    m_m = line.GetSlope();
    m_b = y - m_m * x;
}

void CLineSegment2D::SetLowerBound(double x, double y)
{
    m_bLowerBound = true;
    m_lower = m_bVertical ? y : x;
}

void CLineSegment2D::SetUpperBound(double x, double y)
{
    m_bUpperBound = true;
    m_upper = m_bVertical ? y : x;
}

bool CLineSegment2D::WithinBounds(double x, double y) const
{
    const double v = m_bVertical ? y : x;
    // Negated so that a NaN coordinate fails; the bound itself counts as inside.
    if (m_bLowerBound && !(v >= m_lower))
        return false;
    if (m_bUpperBound && !(v <= m_upper))
        return false;
    return true;
}

bool CLineSegment2D::Contains(double x, double y) const
{
    const bool onLine = m_bVertical ? x == m_x : m_m * x + m_b == y;
    return onLine && WithinBounds(x, y);
}

bool CLineSegment2D::GetMidpoint(double& x, double& y) const
{
    if (!m_bLowerBound || !m_bUpperBound)
        return false;
    const double mid = (m_lower + m_upper) / 2.0;
    if (m_bVertical) {
        x = m_x;
        y = mid;
    } else {
        x = mid;
        y = m_m * mid + m_b;
    }
    return true;
}
