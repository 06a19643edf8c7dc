// The fixed-point twin of T2DCurve: the same type words on 16.16 points,
// built from glyph outlines and flattened at a fixed depth. Not archived.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/ValueArrays.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DCurve.h"

class T2DLtBase;

class T2DFCurve : public CObject {
public:
    T2DFCurve() = default;
    T2DFCurve(const T2DFCurve& other);
    T2DFCurve& operator=(const T2DFCurve& other);
    ~T2DFCurve() override;

    void StartCurve(const T2DFPoint& p) { Append(p, T2DCurve::kOnCurve); }
    void AddLine(const T2DFPoint& p) { Append(p, T2DCurve::kOnCurve); }
    void AddEndQuadratic(const T2DFPoint& p) { Append(p, T2DCurve::kOnCurve); }
    void EndCurve() {}
    void AddPolyline(const T2DArrayFPoint& points);
    void AddPolyline(const T2DFPoint* points, int n);
    void AddCubic(const T2DFPoint& c1, const T2DFPoint& c2, const T2DFPoint& end, int flag1 = 1, int flag2 = 1);
    void AddQuadratic(const T2DFPoint& control) { Append(control, T2DCurve::kQuadratic); }
    void AddQuadratic(const T2DFPoint& control, const T2DFPoint& end);
    // Repeats the first point when the last differs in either half of
    // either coordinate, and marks the curve closed; nothing when empty.
    void AddClose();
    void AddCurve(const T2DFCurve& other);

    int GetPointCount() const { return m_points.GetSize(); }
    T2DFPoint GetPoint(int i) const { return m_points[i]; }
    WORD GetType(int i) const { return m_types[i]; }
    void SetType(int i, WORD type) { m_types[i] = type; }
    bool IsOnCurve(int i) const { return (m_types[i] & T2DCurve::kRoleMask) == T2DCurve::kOnCurve; }
    int GetOnCurveCount() const;
    bool IsClosed() const { return m_bClosed; }
    bool IsEmpty() const { return m_points.GetSize() == 0; }
    const T2DArrayFPoint& GetPointArray() const { return m_points; }

    void ReInit();
    bool operator==(const T2DFCurve& other) const;
    bool operator!=(const T2DFCurve& other) const { return !(*this == other); }
    void Reverse();
    // Fixed-point mapping (results truncated).
    void Transform(const T2DLtBase& transform);

    // Flattens every cubic into 2^depth pieces (depth <= 0: the chord),
    // rounding each point to integers; then cleans the appended points.
    void Expand(T2DArrayPoint& out, int depth, int tolerance) const;
    void ExpandApp(T2DArrayPoint& out, int depth, int tolerance) const;
    // Cubic from start through c1, c2 to end in 2^depth pieces, rounded.
    static void ExpandCubic(T2DArrayPoint& out, const T2DFPoint& start, const T2DFPoint& c1, const T2DFPoint& c2,
                            const T2DFPoint& end, int depth);
    // 16.16 to an integer, halves away from zero.
    static int Round(int32_t fixed);

private:
    void Append(const T2DFPoint& p, WORD type);
    int Role(int i) const { return m_types[i] & T2DCurve::kRoleMask; }

    T2DArrayFPoint m_points;
    CWordArray m_types;
    bool m_bClosed = false;
};
