// A 2D vector in double precision.
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"

class T2DVector {
public:
    double x = 0;
    double y = 0;

    T2DVector() = default;
    T2DVector(double vx, double vy) : x(vx), y(vy) {}
    T2DVector(int vx, int vy) : x(vx), y(vy) {}
    // The vector from a to b.
    T2DVector(const CPoint& a, const CPoint& b);
    T2DVector(const T2DVector&) = default;
    T2DVector& operator=(const T2DVector&) = default;

    bool operator==(const T2DVector& v) const { return x == v.x && y == v.y; }
    bool operator!=(const T2DVector& v) const { return !(*this == v); }

    double Mod() const;
    // Scales to unit length; a zero vector stays (0, 0).
    void Normalize();
    double Dot(const T2DVector& v) const { return x * v.x + y * v.y; }
    // acos of the dot product: both vectors are taken to be of unit length.
    double AngleBetween(const T2DVector& v) const;
    // Angle from (1, 0), 0..2pi for a unit vector.
    double AntiClockwiseAngle() const;
    double ClockwiseAngle(const T2DVector& v) const;
    // p moved d times this vector, each product truncated toward zero.
    CPoint Project(const CPoint& p, double d) const;

    void ACPerpendicular(T2DVector& out) const { out = T2DVector(-y, x); }
    void CWPerpendicular(T2DVector& out) const { out = T2DVector(y, -x); }
    void Perpendiculars(T2DVector& a, T2DVector& b) const
    {
        ACPerpendicular(a);
        CWPerpendicular(b);
    }
    void Reverse()
    {
        x = -x;
        y = -y;
    }
    T2DVector& operator+=(const T2DVector& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    T2DVector& operator-=(const T2DVector& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
};

T2DVector operator+(const T2DVector& a, const T2DVector& b);
T2DVector operator+(const CPoint& p, const T2DVector& v);
T2DVector operator-(const T2DVector& a, const T2DVector& b);
T2DVector operator-(const CPoint& p, const T2DVector& v);
T2DVector operator*(int n, const T2DVector& v);
T2DVector operator*(double d, const T2DVector& v);
// Component-wise product, not the dot product.
T2DVector operator*(const T2DVector& a, const T2DVector& b);
T2DVector operator*(double d, const CPoint& p);
T2DVector operator/(const T2DVector& v, int n);
