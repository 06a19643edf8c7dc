// The run of points and type words that T2DCurve (integer points) and
// T2DFCurve (16.16 points) are built from: one body for building, comparing
// and reversing either kind.
//
// Type word: bits 4..6 give the point's role (0x10 on-curve, 0x20 first and
// 0x30 second control of a cubic, 0x40 quadratic control), bits 0..2 the
// smoothness flag of a control point (3 mirrored, 2 aligned, else free);
// higher bits are carried along. A closed curve stores its closing point.
#pragma once

#include <utility>

#include "platform/framework/ValueArrays.h"

struct T2DCurveTypes {
    enum : WORD {
        kRoleMask = 0x70,
        kFlagMask = 0x07,
        kOnCurve = 0x10,
        kCubic1 = 0x20,
        kCubic2 = 0x30,
        kQuadratic = 0x40,
    };
    // Deepest subdivision of one segment (2^16 pieces).
    static constexpr int kMaxDepth = 16;
};

template <class Point, class PointArray>
class T2DCurvePoints : public T2DCurveTypes {
public:
    T2DCurvePoints() = default;
    T2DCurvePoints(const T2DCurvePoints& other) : m_points(other.m_points), m_bClosed(other.m_bClosed)
    {
        m_types.Copy(other.m_types);
    }
    T2DCurvePoints& operator=(const T2DCurvePoints& other)
    {
        if (this != &other) {
            m_points = other.m_points;
            m_types.Copy(other.m_types);
            m_bClosed = other.m_bClosed;
        }
        return *this;
    }

    // --- Building (appends at the end).
    void StartCurve(const Point& p) { Append(p, kOnCurve); }
    void AddLine(const Point& p) { Append(p, kOnCurve); }
    void AddEndQuadratic(const Point& p) { Append(p, kOnCurve); }
    void EndCurve() {}
    void AddPolyline(const PointArray& points)
    {
        const PointArray copy(points);  // points may be this curve's own
        AddPolyline(copy.GetData(), copy.GetSize());
    }
    void AddPolyline(const Point* points, int n)
    {
        if (points == nullptr)
            return;
        for (int i = 0; i < n; ++i)
            Append(points[i], kOnCurve);
    }
    void AddCubic(const Point& c1, const Point& c2, const Point& end, int flag1 = 1, int flag2 = 1)
    {
        Append(c1, WORD(kCubic1 | (flag1 & kFlagMask)));
        Append(c2, WORD(kCubic2 | (flag2 & kFlagMask)));
        Append(end, kOnCurve);
    }
    void AddQuadratic(const Point& control) { Append(control, kQuadratic); }
    void AddQuadratic(const Point& control, const Point& end)
    {
        Append(control, kQuadratic);
        Append(end, kOnCurve);
    }
    // Repeats the first point when the last differs, and marks the curve
    // closed. Does nothing on an empty curve.
    void AddClose()
    {
        const int n = m_points.GetSize();
        if (n == 0)
            return;
        if (!(m_points[0] == m_points[n - 1]))
            Append(Point(m_points[0]), kOnCurve);
        m_bClosed = true;
    }
    // Appends all points and types of another curve; the closed flag stays.
    void AddCurve(const T2DCurvePoints& other)
    {
        const T2DCurvePoints copy(other);  // other may be this curve
        m_points.AppendData(copy.m_points.GetData(), copy.m_points.GetSize());
        for (INT_PTR i = 0; i < copy.m_types.GetSize(); ++i)
            m_types.Add(copy.m_types[i]);
    }

    // --- Queries and changes.
    int GetPointCount() const { return m_points.GetSize(); }
    Point GetPoint(int i) const { return m_points[i]; }
    WORD GetType(int i) const { return m_types[i]; }
    void SetType(int i, WORD type) { m_types[i] = type; }
    bool IsOnCurve(int i) const { return (m_types[i] & kRoleMask) == kOnCurve; }
    int GetOnCurveCount() const
    {
        int count = 0;
        for (int i = 0; i < GetPointCount(); ++i)
            count += IsOnCurve(i) ? 1 : 0;
        return count;
    }
    bool IsClosed() const { return m_bClosed; }
    bool IsEmpty() const { return m_points.GetSize() == 0; }
    const PointArray& GetPointArray() const { return m_points; }
    const CWordArray& GetTypeArray() const { return m_types; }

    void ReInit()
    {
        m_points.RemoveAll();
        m_types.RemoveAll();
        m_bClosed = false;
    }
    bool operator==(const T2DCurvePoints& other) const
    {
        if (this == &other)
            return true;
        if (!(m_points == other.m_points) || m_bClosed != other.m_bClosed ||
            m_types.GetSize() != other.m_types.GetSize())
            return false;
        for (INT_PTR i = 0; i < m_types.GetSize(); ++i)
            if (m_types[i] != other.m_types[i])
                return false;
        return true;
    }
    bool operator!=(const T2DCurvePoints& other) const { return !(*this == other); }
    // Reverses the run; first and second cubic controls swap roles.
    void Reverse()
    {
        const int n = GetPointCount();
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            std::swap(m_points[i], m_points[j]);
            std::swap(m_types[i], m_types[j]);
        }
        for (int i = 0; i < n; ++i) {
            const int role = Role(i);
            if (role == kCubic1)
                m_types[i] = WORD(kCubic2 | (m_types[i] & kFlagMask));
            else if (role == kCubic2)
                m_types[i] = WORD(kCubic1 | (m_types[i] & kFlagMask));
        }
    }

protected:
    void Append(const Point& p, WORD type)
    {
        m_points.Add(p);
        m_types.Add(type);
    }
    int Role(int i) const { return m_types[i] & kRoleMask; }

    PointArray m_points;
    CWordArray m_types;
    bool m_bClosed = false;
};
