// Infinite lines and bounded segments in the plane, for the quadrilateral
// helpers and the deform tool. A line is vertical (x = const) or y = m x + b;
// a segment bounds its main-axis coordinate (x, or y for a vertical line).
#pragma once

class CLine2D {
public:
    CLine2D() = default;
    CLine2D(const CLine2D&) = default;
    CLine2D& operator=(const CLine2D&) = default;
    virtual ~CLine2D() = default;

    // The horizontal line y = 0, unbounded.
    void Clear();
    void SetVertical(double x);
    // False when the points coincide (the line is left as it was).
    bool SetFromPoints(double x1, double y1, double x2, double y2);
    // Perpendicular to the line through (x, y).
    void SetPerpendicularThrough(const CLine2D& line, double x, double y);
    // Parallel to the line through (x, y), then moved by the perpendicular
    // distance d.
    void SetParallel(const CLine2D& line, double d, double x, double y);

    // The crossing point; false when both are vertical, the slopes are equal
    // or the point lies outside either line's bounds.
    bool Intersect(const CLine2D& other, double& x, double& y) const;
    // The foot of the perpendicular through the point; false when it lies
    // outside the bounds.
    bool NearestPoint(double x, double y, double& outX, double& outY) const;
    // Distance from the point to the (unbounded) line. *pSide is 1 when the
    // point lies on the line or on the side of larger y (larger x for a
    // vertical line), else 0.
    double Distance(double x, double y, int* pSide = nullptr) const;
    // An unbounded line contains every main-axis coordinate.
    virtual bool WithinBounds(double x, double y) const;

    bool IsVertical() const { return m_bVertical; }
    double GetX() const { return m_x; }
    double GetSlope() const { return m_m; }
    double GetIntercept() const { return m_b; }
    bool HasLowerBound() const { return m_bLowerBound; }
    bool HasUpperBound() const { return m_bUpperBound; }

protected:
    // Crossing point of the two unbounded lines.
    bool Cross(const CLine2D& other, double& x, double& y) const;

    bool m_bVertical = false;
    double m_x = 0.0;  // vertical lines
    double m_m = 0.0;  // slope
    double m_b = 0.0;  // intercept
    bool m_bLowerBound = false;
    bool m_bUpperBound = false;
};

class CLineSegment2D : public CLine2D {
public:
    // The line through the points, bounded by them.
    bool SetFromPoints(double x1, double y1, double x2, double y2);
    // Same direction as the line, through (x, y), unbounded.
    void SetParallelThrough(const CLine2D& line, double x, double y);
    void SetParallelThrough(const CLine2D& line, int x, int y) { SetParallelThrough(line, double(x), double(y)); }

    // Bound by the point's main-axis coordinate (y for a vertical line).
    void SetLowerBound(double x, double y);
    void SetUpperBound(double x, double y);
    double GetLowerBound() const { return m_lower; }
    double GetUpperBound() const { return m_upper; }

    bool WithinBounds(double x, double y) const override;
    // The point lies exactly on the line and within the bounds.
    bool Contains(double x, double y) const;
    // The point on the line halfway between the bounds; false unless both
    // bounds are set.
    bool GetMidpoint(double& x, double& y) const;

private:
    double m_lower = 0.0;
    double m_upper = 0.0;
};
