// Moon, tear drop, badge, heart and petal flower. The moon is two elliptic
// arcs; the others are closed cubic curves flattened for the caller's scale.
#include <cmath>

#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DFlexShapeImpl.h"

using namespace T2DFlexBox;

T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexMoon)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexTear)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexBadge)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexHeart)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexPetal)

const T2DFlexShape::ShapeDef T2DFlexMoon::s_def = {38, 1, {{44, 0, 1000, 300, kBottom}}};
const T2DFlexShape::ShapeDef T2DFlexTear::s_def = {46, 1, {{47, 0, 100, 10, kTop}}};
const T2DFlexShape::ShapeDef T2DFlexBadge::s_def = {49, 1, {{51, 0, 4, 0, kTop}}};
const T2DFlexShape::ShapeDef T2DFlexHeart::s_def = {52, 1, {{54, 0, 1000, 200, kLeft}}};
const T2DFlexShape::ShapeDef T2DFlexPetal::s_def = {
    60, 4, {{61, 0, 30, 7, kTop}, {63, 0, 1000, 300, kLeft}, {65, 0, 1000, 500, kRight}, {67, 0, 1000, 500, kBottom}}};

namespace {

// x% of the width, y% of the height.
CPoint Pct(int x, int y)
{
    return CPoint(MulDiv(W, x, 100), MulDiv(H, y, 100));
}

// x and y in thousandths of the width and height.
CPoint Permille(int x, int y)
{
    return CPoint(MulDiv(W, x, 1000), MulDiv(H, y, 1000));
}

} // namespace

// ---------------------------------------------------------------------------
// Moon: the left half circle and a half ellipse whose horizontal radius
// changes sign with the phase.

void T2DFlexMoon::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 45, Value(0));
}

void T2DFlexMoon::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int a = T2DFlexMulDiv(W, Value(0), Range(0));
    Arc(pts, 25000, 25000, 18000, 18000, -1, cx, cy);
    Arc(pts, a - 25000, 25000, 0, 18000, -1, cx, cy);
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Tear drop: a symmetric bulb whose tip moves along the top edge.

void T2DFlexTear::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 48, Value(0));
}

void T2DFlexTear::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const CPoint tip(T2DFlexMulDiv(W, Value(0), Range(0)), 0);
    T2DCurve curve;
    curve.StartCurve(tip);
    curve.AddCubic(Pct(70, 45), Pct(88, 50), Pct(96, 68), 1, 1);
    curve.AddCubic(Pct(118, 110), Pct(-18, 110), Pct(4, 68), 1, 1);
    curve.AddCubic(Pct(12, 50), Pct(30, 45), tip, 1, 1);
    curve.AddClose();
    curve.ExpandCurve(pts, pScale);
    pp->AddCount(pts.GetSize());
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Badge: a shield whose top edge the style shapes.

void T2DFlexBadge::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 50, Value(0));
}

void T2DFlexBadge::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    int y1 = 100;
    int y2 = 100;
    switch (Value(0)) {
    case 1: y1 = -30; y2 = 230; break;
    case 2: y1 = 230; y2 = -30; break;
    case 3: y1 = -30; y2 = -30; break;
    case 4: y1 = 230; y2 = 230; break;
    default: break;
    }
    const CPoint start = Permille(15, 100);
    const CPoint bottom(MulDiv(W, 500, 1000), H);
    T2DCurve curve;
    curve.StartCurve(start);
    curve.AddCubic(Permille(-100, 700), bottom, bottom, 1, 1);
    curve.AddCubic(bottom, CPoint(W + MulDiv(W, 100, 1000), MulDiv(H, 700, 1000)),
                   CPoint(W - MulDiv(W, 15, 1000), MulDiv(H, 100, 1000)), 1, 1);
    curve.AddCubic(Permille(666, y1), Permille(333, y2), start, 1, 1);
    curve.AddClose();
    curve.ExpandCurve(pts, pScale);
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Heart: the notch at the top centre deepens with the centre height.

void T2DFlexHeart::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 53, Value(0));
}

void T2DFlexHeart::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const CPoint top(MulDiv(W, 50, 100), T2DFlexMulDiv(H, Value(0), Range(0)));
    T2DCurve curve;
    curve.StartCurve(top);
    curve.AddCubic(Pct(60, 0), Pct(80, 0), Pct(90, 10), 1, 1);
    curve.AddCubic(Pct(100, 20), Pct(100, 40), Pct(90, 60), 1, 1);
    curve.AddCubic(Pct(83, 75), Pct(65, 90), Pct(50, 100), 1, 1);
    curve.AddCubic(Pct(35, 90), Pct(17, 75), Pct(10, 60), 1, 1);
    curve.AddCubic(Pct(0, 40), Pct(0, 20), Pct(10, 10), 1, 1);
    curve.AddCubic(Pct(20, 0), Pct(40, 0), top, 1, 1);
    curve.AddClose();
    curve.ExpandCurve(pts, pScale);
    pp->AddCount(pts.GetSize());
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Petal flower: N petals between the outer radius and the valleys.

void T2DFlexPetal::GetHint(int index, CString* pHint) const
{
    switch (index) {
    case 0: FormatHint(pHint, 62, Value(0) + 2); break;
    case 1: FormatHint(pHint, 64, Value(1) / 10); break;
    case 2: FormatHint(pHint, 66, Value(2) / 10); break;
    case 3: FormatHint(pHint, 68, Value(3) / 10); break;
    default: break;
    }
}

namespace {

// The point at a whole number of hundredths (the single-precision angle
// truncated) and radius r; the sums are truncated, not rounded.
CPoint PolarT(float a, int r)
{
    const TCAngle angle(T2D::Trunc(a));
    return CPoint(T2D::Trunc(cx + angle.Sin() * r), T2D::Trunc(cy - angle.Cos() * r));
}

// atan(num / den) in whole hundredths of a degree, as a single-precision
// number; 0 when den is 0.
float AngleOf(int num, int den)
{
    TCAngle angle;
    if (den != 0)
        angle.SetFromRadians(std::atan(double(num) / double(den)));
    return float(angle.Get());
}

} // namespace

void T2DFlexPetal::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // The petal count sizes the curve: it stays within the class's range.
    const int n = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax) + 2;
    const int r = W / 2;
    const int ri = T2DFlexMulDiv(r, Value(1), Range(1));
    const int wo = T2DFlexMulDiv(r, Value(2), Range(2));
    const int wi = T2DFlexMulDiv(ri, Value(3), Range(3));
    const int ro = T2D::Trunc(std::sqrt(double(int64_t(wo) * wo + int64_t(r) * r)));
    const int rin = T2D::Trunc(std::sqrt(double(int64_t(wi) * wi + int64_t(ri) * ri)));
    const float alpha = AngleOf(wo, r);
    const float beta = AngleOf(wi, ri);
    const float h = 36000.0f / float(2 * n);
    float phi = 0.0f;

    T2DCurve curve;
    curve.StartCurve(PolarT(0.0f, r));
    for (int k = 0; k < n; ++k) {
        CPoint c1 = PolarT(alpha + phi, ro);
        phi = phi + h;
        CPoint c2 = PolarT(phi - beta, rin);
        curve.AddCubic(c1, c2, PolarT(phi, ri), 3, 3);
        c1 = PolarT(beta + phi, rin);
        phi = phi + h;
        c2 = PolarT(phi - alpha, ro);
        curve.AddCubic(c1, c2, PolarT(phi, r), 3, 3);
    }
    curve.AddClose();
    curve.ExpandCurve(pts, pScale);
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}
