// The fixed-point twin of T2DCurve: the same type words on 16.16 points,
// built from glyph outlines and flattened at a fixed depth. Not archived.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/ValueArrays.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DCurvePoints.h"

class T2DLtBase;

class T2DFCurve : public CObject, public T2DCurvePoints<T2DFPoint, T2DArrayFPoint> {
public:
    T2DFCurve() = default;
    T2DFCurve(const T2DFCurve& other) : CObject(), T2DCurvePoints(other) {}
    T2DFCurve& operator=(const T2DFCurve& other)
    {
        T2DCurvePoints::operator=(other);
        return *this;
    }
    ~T2DFCurve() override;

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
};
