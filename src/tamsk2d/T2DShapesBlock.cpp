// Arrow, double arrow, chevron, corner and tee: straight edges, with
// quarter-circle fillets in the corner and the tee.
#include <algorithm>

#include "tamsk2d/T2DFlexShapeImpl.h"

using namespace T2DFlexBox;

// Builds one closed polygon per shape in a box W wide and H high. GetBaseOutline scales the stored
// values by their ranges into integer coordinates, lists the corner points in drawing order,
// closes the polygon and passes its ownership to Finish. The two arrows share their stem
// arithmetic, while the corner and the tee also insert arcs whose end points must meet the
// straight edges beside them. An outline passed in loses its old contents first, and a null one
// ends the call. The hint helpers turn the same stored values into text and do not affect the
// geometry.
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexSArrow)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexDArrow)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexChevron)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexCorner)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexTee)

const T2DFlexShape::ShapeDef T2DFlexSArrow::s_def = {
    30, 3, {{31, 0, 1000, 300, kLeft}, {32, 0, 1000, 250, kBottom}, {33, 0, 1000, 500, kRight}}};
const T2DFlexShape::ShapeDef T2DFlexDArrow::s_def = {
    37, 3, {{31, 0, 1000, 300, kLeft}, {32, 0, 1000, 250, kBottom}, {33, 0, 1000, 500, kRight}}};
const T2DFlexShape::ShapeDef T2DFlexChevron::s_def = {39, 2, {{40, 0, 50, 0, kLeft}, {41, 0, 50, 50, kRight}}};
const T2DFlexShape::ShapeDef T2DFlexCorner::s_def = {
    90, 3, {{91, 0, 1000, 500, kTop}, {93, 0, 1000, 500, kRight}, {95, 0, 1000, 500, kBottom}}};
const T2DFlexShape::ShapeDef T2DFlexTee::s_def = {
    97, 3, {{91, 0, 1000, 200, kBottom}, {93, 0, 1000, 400, kTop}, {95, 0, 1000, 400, kRight}}};

namespace {

// Stem height, stem thickness and head inset, in tenths of a percent.
void ArrowHint(const T2DFlexShape& shape, int index, CString* pHint, void (*format)(CString*, UINT, int))
{
    // The range test comes before m_Params is indexed, so any other index leaves pHint untouched.
    // The division drops the last digit: 305 is shown as 30.
    if (index >= 0 && index < 3)
        format(pHint, UINT(34 + index), shape.m_Params[index].m_nValue / 10);
}

// The arrows' stem: the thickness folds back at the middle of its range.
struct ArrowStem {
    int t;  // folded thickness
    int b;  // inset of each stem side from the box side
};

// With r1 = 1000, values 250 and 750 both fold to t = 250, which insets each side by a quarter of
// W and leaves a stem half the box wide. At 0 or 1000 the stem fills the width; at 500 it shrinks
// to nothing.
ArrowStem Stem(int v1, int r1)
{
    const int t = v1 < r1 / 2 ? v1 : r1 - v1;
    return {t, T2DFlexMulDiv(W, t, r1)};
}

} // namespace

// ---------------------------------------------------------------------------
// Arrow, pointing up.

void T2DFlexSArrow::GetHint(int index, CString* pHint) const
{
    ArrowHint(*this, index, pHint, &FormatHint);
}

void T2DFlexSArrow::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const ArrowStem s = Stem(Value(1), Range(1));
    const int h = T2DFlexMulDiv(H, Value(0), Range(0));
    // The head's slanted edge runs from (cx, 0) to (0, h). At the stem side, x = s.b, it lies d
    // above the head's base, so d is the largest inset that keeps the joint from crossing that
    // edge.
    const int d = T2DFlexMulDiv(h, 2 * s.t, Range(1));
    // A full third value gives i = 0 and a flat base; zero gives i = d and puts the joint on the
    // slanted edge. With values 300, 250 and 500 out of 1000, h is 0.3 H, d is 0.15 H and i is
    // 0.075 H, so the joint lies at 0.225 H.
    const int i = T2DFlexMulDiv(d, Range(2) - Value(2), Range(2));
    const CPoint points[] = {{cx, 0},        {0, h},         {s.b, h - i}, {s.b, H},
                             {W - s.b, H},   {W - s.b, h - i}, {W, h}};
    pts.AppendArray(points, 7);
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Double arrow, vertical, a head at each end.

void T2DFlexDArrow::GetHint(int index, CString* pHint) const
{
    ArrowHint(*this, index, pHint, &FormatHint);
}

void T2DFlexDArrow::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const ArrowStem s = Stem(Value(1), Range(1));
    // Each head gets at most half the height, so at the full value the two bases meet in the
    // middle instead of overlapping.
    const int h = T2DFlexMulDiv(H / 2, Value(0), Range(0));
    const int d = T2DFlexMulDiv(h, 2 * s.t, Range(1));
    const int i = T2DFlexMulDiv(d, Range(2) - Value(2), Range(2));
    // The lower head mirrors the upper one by replacing y with H - y, which turns h - i into H - h
    // + i. The order goes down the left side and up the right; changing it would make the edges
    // cross.
    const CPoint points[] = {{cx, 0},          {0, h},       {s.b, h - i},         {s.b, H - h + i},
                             {0, H - h},       {cx, H},      {W, H - h},           {W - s.b, H - h + i},
                             {W - s.b, h - i}, {W, h}};
    pts.AppendArray(points, 10);
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Chevron: the indents are percentages of the width.

void T2DFlexChevron::GetHint(int index, CString* pHint) const
{
    if (index == 0 || index == 1)
        FormatHint(pHint, UINT(42 + index), Value(index));
}

void T2DFlexChevron::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int midY = MulDiv(H, 50, 100);
    // The first and fourth points carry the indents, measured inward from the left and right
    // sides. With values 0 and 50 the left tip touches the box and the right notch reaches the
    // centre; with 50 and 50 both points coincide there.
    const CPoint points[] = {{MulDiv(W, Value(0), 100), midY},
                             {MulDiv(W, 25, 100), 0},
                             {MulDiv(W, 75, 100), 0},
                             {W - MulDiv(W, Value(1), 100), midY},
                             {MulDiv(W, 75, 100), H},
                             {MulDiv(W, 25, 100), H}};
    pts.AppendArray(points, 6);
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Corner: an L along the left and top sides, both corners rounded.

namespace {

void ThicknessHint(const T2DFlexShape& shape, int index, CString* pHint, void (*format)(CString*, UINT, int))
{
    // The string numbers go up in twos, so they come from a table. The values are passed on
    // undivided, unlike those of the arrows.
    static const UINT kFormats[] = {92, 94, 96};
    if (index >= 0 && index < 3)
        format(pHint, kFormats[index], shape.m_Params[index].m_nValue);
}

} // namespace

void T2DFlexCorner::GetHint(int index, CString* pHint) const
{
    ThicknessHint(*this, index, pHint, &FormatHint);
}

void T2DFlexCorner::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int tx = T2DFlexMulDiv(W / 2, Value(0), Range(0));
    const int ty = T2DFlexMulDiv(H / 2, Value(1), Range(1));
    // Half of the smaller space left beside the two arms limits the fillet, so the inner arc ends
    // before the arms do. The lower bound of 0 keeps the radius from turning negative.
    const int m = std::max(0, std::min((W - tx) / 2, (H - ty) / 2));
    const int r = T2DFlexMulDiv(m, Value(2), Range(2));
    // The outer radius adds the thinner arm to the inner one. With equal arms both arcs share a
    // centre and the band keeps its thickness around the bend. At r = 0 the outer corner is still
    // rounded, by the arm's thickness.
    const int ro = r + std::min(tx, ty);
    T2DArrayPoint inner;
    // Angles are in hundredths of a degree, clockwise from the top. This arc runs from (tx, ty +
    // r) to (tx + r, ty); the outer one sweeps backwards from (ro, 0) to (0, ro), because the
    // outline returns along the outside.
    Arc(inner, r, r, 27000, 9000, -1, tx + r, ty + r);
    T2DArrayPoint outer;
    Arc(outer, ro, ro, 0, -9000, -1, ro, ro);

    pts.Add(CPoint(tx, H));
    pts.Append(inner);
    pts.Add(CPoint(W, ty));
    pts.Add(CPoint(W, 0));
    pts.Append(outer);
    pts.Add(CPoint(0, H));
    pts.Add(CPoint(tx, H));
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Tee: a plus sign whose four inner corners are rounded.

void T2DFlexTee::GetHint(int index, CString* pHint) const
{
    ThicknessHint(*this, index, pHint, &FormatHint);
}

void T2DFlexTee::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int c = T2DFlexMulDiv(H, Value(1), Range(1));
    const int d = T2DFlexMulDiv(W, Value(0), Range(0));
    // The bars are halved before doubling so that m matches the truncated halves used for xl, xr,
    // yt and yb below.
    const int m = std::max(0, std::min(W - 2 * (d / 2), H - 2 * (c / 2)));
    // The factor 2 splits the free space between the two sides, so a full value lets the fillet
    // use up the shorter arm. In a square box with values 200, 400 and 400, m is 0.6 W and r is
    // 0.12 W.
    const int r = T2DFlexMulDiv(m, Value(2), 2 * Range(2));
    const int xl = W / 2 - d / 2;
    const int xr = W / 2 + d / 2;
    const int yt = H / 2 - c / 2;
    const int yb = H / 2 + c / 2;

    pts.Add(CPoint(xl, 0));
    pts.Add(CPoint(xl, yt - r));
    // The four arcs are centred outside the plus, in the empty quadrants, which makes the corners
    // concave. Each starts at the point added just before it and ends on the next straight edge,
    // so centre and start angle must change together.
    Arc(pts, r, r, 9000, 9000, -1, xl - r, yt - r);
    pts.Add(CPoint(0, yt));
    pts.Add(CPoint(0, yb));
    pts.Add(CPoint(xl - r, yb));
    Arc(pts, r, r, 0, 9000, -1, xl - r, yb + r);
    pts.Add(CPoint(xl, H));
    pts.Add(CPoint(xr, H));
    pts.Add(CPoint(xr, yb + r));
    Arc(pts, r, r, 27000, 9000, -1, xr + r, yb + r);
    pts.Add(CPoint(W, yb));
    pts.Add(CPoint(W, yt));
    pts.Add(CPoint(xr + r, yt));
    Arc(pts, r, r, 18000, 9000, -1, xr + r, yt - r);
    pts.Add(CPoint(xr, 0));
    pts.Add(CPoint(xl, 0));
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}
