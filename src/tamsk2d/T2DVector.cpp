/*
 * Small vector arithmetic in doubles for code whose points are integer CPoints. The angle methods
 * build on one another: ClockwiseAngle takes two AntiClockwiseAngle results, and each of those is
 * an AngleBetween against (1, 0), so the inputs must already be unit vectors, normally through
 * Normalize. Only Project returns to integer coordinates.
 */
#include "tamsk2d/T2DVector.h"

#include <cmath>

#include "tamsk2d/T2DRound.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

T2DVector::T2DVector(const CPoint& a, const CPoint& b)
    : x(static_cast<double>(b.x) - a.x), y(static_cast<double>(b.y) - a.y)
{
}

double T2DVector::Mod() const
{
    return std::sqrt(x * x + y * y);
}

void T2DVector::Normalize()
{
    const double len = Mod();
    if (len == 0)
        return;
    const double f = 1.0 / len;
    x *= f;
    y *= f;
}

double T2DVector::AngleBetween(const T2DVector& v) const
{
    // Rounding can carry the dot product of unit vectors just past 1.
    const double d = Dot(v);
    return std::acos(d > 1.0 ? 1.0 : (d < -1.0 ? -1.0 : d));
}

double T2DVector::AntiClockwiseAngle() const
{
    // acos covers only 0..pi, so the sign of y picks the half turn: (0, -1) gives pi/2 and becomes
    // 3pi/2.
    const double a = AngleBetween(T2DVector(1.0, 0.0));
    return y < 0 ? kTwoPi - a : a;
}

double T2DVector::ClockwiseAngle(const T2DVector& v) const
{
    // The turn from this vector clockwise to v, with y up: from (1, 0) to (0, 1), b = 0 and a =
    // pi/2, giving 3pi/2.
    const double a = v.AntiClockwiseAngle();
    const double b = AntiClockwiseAngle();
    return b < a ? kTwoPi - (a - b) : b - a;
}

CPoint T2DVector::Project(const CPoint& p, double d) const
{
    // The sum is formed in 64 bits, so it saturates instead of overflowing int.
    return CPoint(T2D::SaturateToInt(static_cast<int64_t>(p.x) + T2D::Trunc(d * x)),
                  T2D::SaturateToInt(static_cast<int64_t>(p.y) + T2D::Trunc(d * y)));
}

T2DVector operator+(const T2DVector& a, const T2DVector& b)
{
    return T2DVector(a.x + b.x, a.y + b.y);
}

T2DVector operator+(const CPoint& p, const T2DVector& v)
{
    return T2DVector(p.x + v.x, p.y + v.y);
}

T2DVector operator-(const T2DVector& a, const T2DVector& b)
{
    return T2DVector(a.x - b.x, a.y - b.y);
}

T2DVector operator-(const CPoint& p, const T2DVector& v)
{
    return T2DVector(p.x - v.x, p.y - v.y);
}

T2DVector operator*(int n, const T2DVector& v)
{
    return T2DVector(n * v.x, n * v.y);
}

T2DVector operator*(double d, const T2DVector& v)
{
    return T2DVector(d * v.x, d * v.y);
}

T2DVector operator*(const T2DVector& a, const T2DVector& b)
{
    return T2DVector(a.x * b.x, a.y * b.y);
}

T2DVector operator*(double d, const CPoint& p)
{
    return T2DVector(d * p.x, d * p.y);
}

T2DVector operator/(const T2DVector& v, int n)
{
    const double f = 1.0 / n;
    return T2DVector(v.x * f, v.y * f);
}
