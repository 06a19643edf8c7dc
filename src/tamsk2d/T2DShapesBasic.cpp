// Box, ellipse or pie, star, donut and regular polygon: straight segments
// and circular arcs.
#include <cstdlib>

#include "tamsk2d/T2DFlexShapeImpl.h"

using namespace T2DFlexBox;

// Builds the outlines of five shapes from their parameter values. Each GetBaseOutline does nothing
// for a null outline; otherwise it empties it, fills the points of one poly-polygon, closes its
// polygons and hands it to Finish. Angles are in hundredths of a degree, 36000 to a turn, so
// parameters in degrees are multiplied by 100 and those in tenths by 10. GetHint turns the same
// parameters into the numbers shown to the user, so a change of scale must be made in both.
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexRect)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexEllipse)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexStar)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexDonut)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexPolygon)

const T2DFlexShape::ShapeDef T2DFlexRect::s_def = {1, 1, {{4, -100, 100, 0, kLeft}}};
const T2DFlexShape::ShapeDef T2DFlexEllipse::s_def = {2, 2, {{5, 0, 360, 0, kLeft}, {6, 0, 360, 0, kRight}}};
// In order: the number of outer tips less three, the radii of the minor tips and of the valleys as
// fractions of their maximum, and the twist of the valleys, where 900 means none.
const T2DFlexShape::ShapeDef T2DFlexStar::s_def = {
    3, 4, {{7, 0, 30, 1, kTop}, {8, 0, 1000, 1000, kRight}, {9, 0, 1000, 300, kLeft}, {10, 0, 1800, 900, kBottom}}};
const T2DFlexShape::ShapeDef T2DFlexDonut::s_def = {
    11, 3, {{12, 0, 3600, 2700, kLeft}, {13, 0, 1000, 500, kTop}, {14, 0, 3600, 0, kRight}}};
const T2DFlexShape::ShapeDef T2DFlexPolygon::s_def = {25, 2, {{26, 3, 30, 5, kTop}, {27, 0, 3600, 0, kRight}}};

// ---------------------------------------------------------------------------
// Box: square, rounded or notched corners.

void T2DFlexRect::GetHint(int, CString* pHint) const
{
    FormatHint(pHint, 15, Value(0));
}

void T2DFlexRect::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int v = Value(0);
    // The size of the value sets the corner radius and its sign sets the style: 20 gives 5000 and
    // -100 gives 25000. The product is taken in 64 bits.
    const int a = int(std::llabs(int64_t(v) * 50000 / 200));
    if (a == 0) {
        pts.AppendRect(CRect(0, 0, W, H), 0);
    } else if (v > 0) {
        // Arc angles start at the top and grow clockwise. The four quarter turns follow one
        // another round the box, and the straight sides come from joining the end of one arc to
        // the start of the next.
        Arc(pts, a, a, 27000, 9000, -1, a, a);
        Arc(pts, a, a, 0, 9000, -1, W - a, a);
        Arc(pts, a, a, 9000, 9000, -1, W - a, H - a);
        Arc(pts, a, a, 18000, 9000, -1, a, H - a);
    } else {
        // The centres sit on the box corners and the sweeps are negative, so each arc curves
        // inwards while the corners are still visited clockwise. The first runs from (0, a) to (a,
        // 0).
        Arc(pts, a, a, 18000, -9000, -1, 0, 0);
        Arc(pts, a, a, 27000, -9000, -1, W, 0);
        Arc(pts, a, a, 0, -9000, -1, W, H);
        Arc(pts, a, a, 9000, -9000, -1, 0, H);
    }
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Ellipse, or a pie when part of it is left out.

void T2DFlexEllipse::GetHint(int index, CString* pHint) const
{
    // The parameter stores the part left out, so the hint shows the part that remains.
    if (index == 0)
        FormatHint(pHint, 17, 360 - Value(0));
    else if (index == 1)
        FormatHint(pHint, 16, Value(1));
}

void T2DFlexEllipse::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // Leaving out 90 degrees gives a sweep of (360 - 90) * 100 = 27000.
    const int sweep = (m_Params[0].m_nMax - Value(0)) * 100;
    const int start = Value(1) * 100;
    Arc(pts, 25000, 25000, start, sweep, -1, cx, cy);
    // The centre turns an open arc into a pie; a full ellipse must not have it, or a line would
    // run in to the middle.
    if (sweep != 36000)
        pts.Add(CPoint(cx, cy));
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Star: 2N tips alternating between the outer and the minor radius.

void T2DFlexStar::GetHint(int index, CString* pHint) const
{
    switch (index) {
    case 0: FormatHint(pHint, 18, Value(0) + 3); break;
    case 1: FormatHint(pHint, 19, Value(1) / 10); break;
    case 2: FormatHint(pHint, 20, Value(2) / 10); break;
    // Undoes the offset of the twist: 900 shows 0 and 1800 shows 90 degrees.
    case 3: FormatHint(pHint, 21, (Value(3) * 10 - 9000) / 100); break;
    default: break;
    }
}

void T2DFlexStar::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // The point count sizes the outline: it stays within the class's range.
    const int n = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax) + 3;
    const int r = 25000;
    const int rm = T2DFlexMulDiv(25000, Value(1), m_Params[1].m_nMax);
    const int ri = T2DFlexMulDiv(25000, Value(2), m_Params[2].m_nMax);
    // Each outer tip takes four steps: outer tip, valley, minor tip, valley. With n = 5 the step
    // is 1800, so outer tips stand 7200 apart. The division truncates, and any remainder falls in
    // the last gap.
    const int p = 36000 / (4 * n);
    const int t = Value(3) * 10 - 9000;
    TCAngle tip(0);
    // The valleys have their own angle, offset by the twist. Both angles advance at every step,
    // even when only one is used, so the offset stays constant.
    TCAngle valley(t);
    for (int k = 0; k < n; ++k) {
        pts.Add(Polar(tip, r));
        tip += p;
        valley += p;
        pts.Add(Polar(valley, ri));
        tip += p;
        valley += p;
        pts.Add(Polar(tip, rm));
        tip += p;
        valley += p;
        pts.Add(Polar(valley, ri));
        tip += p;
        valley += p;
    }
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Donut: a ring, a ring sector or a pie.

void T2DFlexDonut::GetHint(int index, CString* pHint) const
{
    // Text numbers 22 to 24 follow the parameter order, and tenths are shown as whole units.
    if (index >= 0 && index < 3)
        FormatHint(pHint, UINT(22 + index), Value(index) / 10);
}

void T2DFlexDonut::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    int sweep = Value(0) * 10;
    // A sweep of zero becomes one degree, so there is still a sector to draw.
    if (sweep == 0)
        sweep = 100;
    const int start = Value(2) * 10;
    const int range = m_Params[1].m_nMax - m_Params[1].m_nMin;
    // The inner ring never touches the outer one.
    int rix = T2DFlexMulDiv(W / 2, Value(1), range);
    // At the maximum value the inner radius is pulled in by W / 20, about a tenth of the outer
    // radius.
    if (rix == W / 2)
        rix = W / 2 - W / 20;
    int riy = T2DFlexMulDiv(H / 2, Value(1), range);
    if (riy == H / 2)
        riy = H / 2 - H / 20;

    Arc(pts, W / 2, H / 2, start, sweep, -1, cx, cy);
    if (sweep == 36000) {
        ClosePolygon(*pp, 0);
        if (rix > 0 && riy > 0) {
            // The inner ring is a second polygon, so closing it needs the index of its own first
            // point.
            const int s = pts.GetSize();
            Arc(pts, rix, riy, start, sweep, -1, cx, cy);
            ClosePolygon(*pp, s);
        }
    } else {
        // The inner arc runs backwards from where the outer one ended, so both form a single
        // polygon: with start 0 and sweep 27000 it goes from 27000 back to 0. Without an inner
        // radius the centre takes its place and gives a pie.
        if (rix > 0 && riy > 0)
            Arc(pts, rix, riy, start + sweep, -sweep, -1, cx, cy);
        else
            pts.Add(CPoint(cx, cy));
        ClosePolygon(*pp, 0);
    }
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Regular polygon; angle 0 points straight down and angles grow
// anticlockwise on the screen.

void T2DFlexPolygon::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 28, Value(0));
    else if (index == 1)
        FormatHint(pHint, 29, Value(1) / 10);
}

void T2DFlexPolygon::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // The side count divides the turn and sizes the outline.
    const int n = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax);
    const int theta = Value(1) * 10;
    // Five sides give a step of 7200. The lower bound of 3 on n keeps the divisor above zero.
    const int step = 36000 / n;
    for (int k = 0; k < n; ++k) {
        const TCAngle a(theta + k * step);
        // Sine drives x and cosine drives y, so angle 0 gives (cx, cy + 25000) and 9000 gives (cx
        // + 25000, cy).
        pts.Add(CPoint(cx + T2D::Round(25000 * a.Sin()), cy + T2D::Round(25000 * a.Cos())));
    }
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}
