// An open or closed path of straight, cubic Bezier and quadratic segments:
// a run of integer points with one type word per point (T2DCurvePoints.h).
#pragma once

#include "platform/common/TCRect.h"
#include "platform/framework/Object.h"
#include "platform/framework/ValueArrays.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DCurvePoints.h"
#include "tamsk2d/T2DGeometry.h"

class T2DLtBase;
class T2DLtScale;

class T2DCurve : public CObject, public T2DCurvePoints<CPoint, T2DArrayPoint> {
    DECLARE_SERIAL(T2DCurve)
public:
    T2DCurve() = default;
    T2DCurve(const T2DCurve& other) : CObject(), T2DCurvePoints(other) {}
    T2DCurve& operator=(const T2DCurve& other)
    {
        T2DCurvePoints::operator=(other);
        return *this;
    }
    ~T2DCurve() override;

    // Maps every point through the transform's point-run slot.
    void Transform(const T2DLtBase& transform);
    // Box of the flattened curve; (0, 0, 0, 0) when empty.
    TCRect GetBBox(const T2DLtBase* transform = nullptr, int depth = -1) const;

    // Points, type words, then the closed flag; loading checks that the
    // types match the points and form well-built segments.
    void Serialize(CArchive& ar) override;

    // --- Flattening.
    // Empties out, then ExpandApp.
    void Expand(T2DArrayPoint& out, const T2DLtBase* transform, int depth, int tolerance, int density = 64,
                const T2DLtScale* scale = nullptr) const;
    // Appends the flattened curve. Without a scale every cubic is cut into
    // 2^depth pieces (depth < 0: chosen from its length and the density)
    // and, with a negative tolerance, straight segments into pieces of the
    // density; with a scale the adaptive flattener runs. The appended points
    // are then cleaned with the tolerance.
    void ExpandApp(T2DArrayPoint& out, const T2DLtBase* transform, int depth, int tolerance, int density = 64,
                   const T2DLtScale* scale = nullptr) const;
    // ExpandApp(out, none, -1, 0, 64, scale).
    void ExpandCurve(T2DArrayPoint& out, const T2DLtScale* scale = nullptr) const;
    // The adaptive flattener: appends points until the error of each piece
    // is below a limit (50 units, or 0.2 device units through the scale).
    void GetPoints(T2DArrayPoint& out, const T2DLtScale* scale = nullptr) const;

    // Cubic from the last output point through c1, c2 to end, split 2^depth
    // times; depth <= 0 appends the end only.
    static void ExpandCubic(T2DArrayPoint& out, const CPoint& c1, const CPoint& c2, const CPoint& end, int depth);
    static void ExpandQuadratic(T2DArrayPoint& out, const CPoint& control, const CPoint& end, int depth);
    // A run of n - 1 quadratic controls ending with an on-curve point.
    static void ExpandQuadratic(T2DArrayPoint& out, const CPoint* points, int n, int depth);
    // Straight segment from the last output point to end in pieces of the
    // density (per 100000 units).
    static void ExpandLine(T2DArrayPoint& out, const CPoint& end, int density);
    static int GetMaxPoints(int depth);
    static int Length(const CPoint& a, const CPoint& b);
    // Depth 4..10 from the length of the control polygon.
    static int ChooseCubicDepth(const T2DArrayPoint& out, const CPoint& c1, const CPoint& c2, const CPoint& end,
                                int numerator);

    // --- Editing.
    // Moves a point; an on-curve point takes its neighbouring controls
    // along, a control re-places its partner across the node by its flag.
    void SetPoint(int i, const CPoint& p);
    // Makes the on-curve point at i a smooth join with the flag, turning
    // straight neighbours into cubics. Returns the point's new index.
    int ChangeOnCurveType(int i, int flag);
    bool HitTest(const CPoint& p, int tolerance) const;
    // With results (each optional): nearest point on the curve, the node
    // where the hit segment starts, and the parameter 0..1 along the curve.
    bool HitTest(CPoint* nearest, int* node, double* parameter, const CPoint& p, int tolerance) const;
    // Copies the stretch around from..to (to < 0: from) between on-curve
    // points into out, with the index of every copied point.
    void GetNeighbors(T2DCurve& out, T2DArrayInt& indices, int from, int to = -1) const;
    int GetNextIndex(int i) const;
    int GetPrevIndex(int i) const;

private:
    void ExpandFixed(T2DArrayPoint& out, const CPoint* pts, int depth, int tolerance, int density) const;
    void ExpandAdaptive(T2DArrayPoint& out, const CPoint* pts, const T2DLtScale* scale) const;
    bool HitTestImpl(CPoint* nearest, int* node, double* parameter, const CPoint& p, int tolerance,
                     bool wantResults) const;
    void CheckLoaded(CArchive& ar) const;
};
