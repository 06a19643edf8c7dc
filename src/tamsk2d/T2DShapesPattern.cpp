// Spiral, zigzag band, wave band and grill: shapes of repeated elements.
#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DFlexShapeImpl.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DShapeStrings.h"

using namespace T2DFlexBox;

// Builds shapes by repeating one element around the centre or across the box. The spiral writes
// its arms into one point array and records a point count for each, the two bands trace a top edge
// rightwards and a bottom edge back, and the grill copies a prepared cell sideways. The values
// that set the number of repeats are bounded before use, because they act as divisors and decide
// how many points are made. Widths are whole-number quotients, so a band or row of cells can end a
// few units short of W.
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexSpiral)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexZigZag)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexWave)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexGrill)

const T2DFlexShape::ShapeDef T2DFlexSpiral::s_def = {55, 2, {{56, 0, 1060, 20, kBottom}, {58, 0, 4, 1, kTop}}};
const T2DFlexShape::ShapeDef T2DFlexZigZag::s_def = {
    69, 3, {{70, 0, 30, 3, kTop}, {72, 0, 1000, 500, kLeft}, {74, 0, 1000, 500, kRight}}};
const T2DFlexShape::ShapeDef T2DFlexWave::s_def = {
    76, 3, {{70, 0, 30, 3, kTop}, {72, 0, 1000, 500, kLeft}, {74, 0, 1000, 500, kRight}}};
const T2DFlexShape::ShapeDef T2DFlexGrill::s_def = {77, 2, {{78, 0, 20, 9, kTop}, {80, 0, 8, 2, kBottom}}};

// ---------------------------------------------------------------------------
// Spiral: one to five arms, each a band that winds in to the centre.

void T2DFlexSpiral::GetHint(int index, CString* pHint) const
{
    if (!pHint)
        return;
    if (index == 0) {
        // The value is in degrees and the text shows turns, so 180 becomes 0.5. This string takes
        // a double, which is why it does not go through FormatHint.
        const float perDegree = 1.0f / 360.0f;
        pHint->Format(T2DShapeStrings::Load(57), double(Value(0)) * double(perDegree));
    } else if (index == 1) {
        FormatHint(pHint, 59, Value(1) + 1);
    }
}

void T2DFlexSpiral::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // The arm count divides the turn and the turns size every arm: both stay
    // within the class's ranges.
    const int arms = BoundedValue(1, s_def.params[1].nMin, s_def.params[1].nMax) + 1;
    // Hundredths of a degree: a value of 20 gives total = 2000 and steps = 4, one step for every 5
    // degrees.
    const int total = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax) * 100;
    const int steps = total / 500;
    // Half of the angle between neighbouring arms. The arm covers hp of the rim and the gap after
    // it covers the same; 1 to 5 arms divide 18000 without remainder.
    const int hp = 18000 / arms;

    auto addSpiralPoint = [&](int angle, int f) {
        // The radius falls in proportion to f, from the rim at f = total to the centre at 0.
        // MulDiv keeps the product in 64 bits; 25000 times the largest total would overflow 32.
        const int rf = MulDiv(25000, f, total);
        const TCAngle a(angle);
        const CPoint p(T2D::Trunc(a.Sin() * rf + cx), T2D::Trunc(cy - a.Cos() * rf));
        const int n = pts.GetSize();
        // Points that truncate to the same position as the last one are dropped, such as a first
        // spiral point that repeats the end of the rim arc.
        if (n == 0 || pts[n - 1] != p)
            pts.Add(p);
    };

    for (int i = 0; i < arms; ++i) {
        const int a = i * 2 * hp;
        const int s = pts.GetSize();
        Arc(pts, 25000, 25000, a, hp, -1, cx, cy);
        // Fewer than three steps, meaning a turn below 15 degrees, give a plain wedge: rim arc,
        // centre and back. The test also keeps a zero total from being used as a divisor.
        if (total != 0 && steps > 2) {
            // The first edge winds in from the arc's end and the second winds out towards the
            // arc's start, hp behind it. For total = 2000 the radii are 25000, 18750, 12500, 6250,
            // then 0, 6250, 12500, 18750.
            for (int k = 0; k < steps; ++k)
                addSpiralPoint(a + hp + 500 * k, total - 500 * k);
            for (int k = 0; k < steps; ++k)
                addSpiralPoint(a + total - 500 * k, 500 * k);
        } else {
            pts.Add(CPoint(cx, cy));
        }
        // Repeats the arm's first point to close it. The explicit copy means that Add is not given
        // a reference into the array it is growing.
        pts.Add(CPoint(pts[s]));
        pp->AddCount(pts.GetSize() - s);
    }
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Zigzag band and wave band.

namespace {

void BandHint(const T2DFlexShape& shape, int index, CString* pHint, void (*format)(CString*, UINT, int))
{
    // Reading the value here, behind the range test, keeps an index outside the three values from
    // reaching m_Params.
    const int v = index >= 0 && index < 3 ? shape.m_Params[index].m_nValue : 0;
    switch (index) {
    case 0: format(pHint, 71, v); break;
    case 1: format(pHint, 73, v / 10); break;
    case 2: format(pHint, 75, v / 10); break;
    default: break;
    }
}

// The band's measures shared by the zigzag and the wave.
struct Band {
    int f;   // segments
    int tH;  // depth of the top edge's valleys
    int bH;  // height of the bottom edge's inner points
    int h;   // segment width
};

} // namespace

void T2DFlexZigZag::GetHint(int index, CString* pHint) const
{
    BandHint(*this, index, pHint, &FormatHint);
}

void T2DFlexZigZag::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // The segment count divides the width and sizes the outline.
    const int f = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax) + 1;
    const int tH = T2DFlexMulDiv(H, Value(1), Range(1));
    const int bH = T2DFlexMulDiv(H, Value(2), Range(2));
    const int h = W / f;
    int x = 0;
    // Half of f, rounded up. An odd f ends on a peak at the right side, which leaves x one segment
    // past it.
    const int pairs = (f - 1) / 2 + 1;
    for (int k = 0; k < pairs; ++k) {
        pts.Add(CPoint(x, tH));
        pts.Add(CPoint(x + h, 0));
        x += 2 * h;
    }
    // An even f ends in a valley, so the right side needs its own two points. With f = 4 the top
    // runs through 0, h, 2h, 3h and 4h before dropping to H.
    if (f % 2 == 0) {
        pts.Add(CPoint(x, tH));
        pts.Add(CPoint(x, H));
    }
    // Starting at x - h suits both cases. For f = 3, x is 4h and the first bottom point falls on
    // the right side at 3h; for f = 4 it is also 3h, one segment in. Either way the last point is
    // (0, H).
    for (int k = 0; k < pairs; ++k) {
        pts.Add(CPoint(x - h, bH));
        x -= 2 * h;
        pts.Add(CPoint(x, H));
    }
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

void T2DFlexWave::GetHint(int index, CString* pHint) const
{
    BandHint(*this, index, pHint, &FormatHint);
}

void T2DFlexWave::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int f = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax) + 1;
    const int tH = T2DFlexMulDiv(H, Value(1), Range(1));
    const int bH = T2DFlexMulDiv(H, Value(2), Range(2));
    const int h = W / f;
    // Both controls of a segment sit near its middle, at the heights of its two ends, so the curve
    // is level at each end and neighbouring segments join smoothly.
    const int hh = h / 2;
    int x = 0;

    T2DCurve curve;
    curve.StartCurve(CPoint(0, tH));
    bool endedAtPeak = false;
    for (int k = 0; k < f; k += 2) {
        curve.AddCubic(CPoint(x + h - hh, tH), CPoint(x + h - hh, 0), CPoint(x + h, 0), 1, 1);
        x += h;
        // k is even, so this is reached only for an odd f, whose last rising segment has no
        // falling partner.
        if (k == f - 1) {
            endedAtPeak = true;
            break;
        }
        curve.AddCubic(CPoint(x + h - hh, 0), CPoint(x + h - hh, tH), CPoint(x + h, tH), 1, 1);
        x += h;
    }
    int rest;
    if (endedAtPeak) {
        curve.AddLine(CPoint(x, bH));
        curve.AddCubic(CPoint(x - hh, bH), CPoint(x - hh, H), CPoint(x - h, H), 1, 1);
        x -= h;
        // After the single segment above, f - 1 remain, and f - 2 makes the pair count below come
        // out as half of that: f = 3 gives one pair. For f = 1 it is negative and nothing is left
        // to draw.
        rest = f - 2;
    } else {
        curve.AddLine(CPoint(x, H));
        rest = f;
    }
    if (rest > 0) {
        const int pairs = (rest - 1) / 2 + 1;
        for (int k = 0; k < pairs; ++k) {
            curve.AddCubic(CPoint(x - hh, H), CPoint(x - hh, bH), CPoint(x - h, bH), 1, 1);
            curve.AddCubic(CPoint(x - h - hh, bH), CPoint(x - h - hh, H), CPoint(x - 2 * h, H), 1, 1);
            x -= 2 * h;
        }
    }
    curve.AddClose();
    curve.ExpandCurve(pts, pScale);
    pp->AddCount(pts.GetSize());
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Grill: cells of vertical bars repeated across the box.

void T2DFlexGrill::GetHint(int index, CString* pHint) const
{
    if (index == 0 || index == 1)
        FormatHint(pHint, UINT(79 + 2 * index), Value(index));
}

namespace {

// A bar from x, w wide, the full height of the box, as one closed polygon.
void AddBar(T2DPolyPolygon& cell, int x, int w)
{
    // The cell may already hold a bar, so closing must start at this bar's first point and not at
    // 0.
    const int s = cell.GetPoints().GetSize();
    T2DArrayPoint& pts = cell.GetPoints();
    pts.Add(CPoint(x, 0));
    pts.Add(CPoint(x, H));
    pts.Add(CPoint(x + w, H));
    pts.Add(CPoint(x + w, 0));
    ClosePolygon(cell, s);
}

} // namespace

void T2DFlexGrill::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    // The cell count divides the width and sizes the outline.
    const int cells = BoundedValue(0, s_def.params[0].nMin, s_def.params[0].nMax) + 1;
    const int c = W / cells;

    T2DPolyPolygon cell;
    switch (Value(1)) {
    case 0: AddBar(cell, 0, MulDiv(c, 1, 4)); break;
    case 1: AddBar(cell, 0, MulDiv(c, 1, 3)); break;
    case 2: AddBar(cell, 0, MulDiv(c, 1, 2)); break;
    case 3: AddBar(cell, 0, MulDiv(c, 2, 3)); break;
    case 4: AddBar(cell, 0, MulDiv(c, 3, 4)); break;
    // From here on a cell holds a wide bar and one or more narrow ones, with gaps as wide as the
    // narrow bars. Here the bars cover 0 to 1/2 and 2/3 to 5/6 of the cell; the last gap separates
    // it from the next cell.
    case 5:
        AddBar(cell, 0, c / 2);
        AddBar(cell, MulDiv(c, 2, 3), c / 6);
        break;
    case 6:
        AddBar(cell, 0, c / 3);
        AddBar(cell, MulDiv(c, 5, 9), MulDiv(c, 2, 9));
        break;
    case 7: {
        const int p = MulDiv(c, 6, 10);
        AddBar(cell, 0, c / 2);
        AddBar(cell, p, c / 10);
        AddBar(cell, p + 2 * (c / 10), c / 10);
        break;
    }
    // In fifteenths of the cell: bars at 0 to 5, 7 to 9 and 11 to 13, with gaps of 2 between them
    // and at the end.
    case 8: {
        const int p = MulDiv(c, 7, 15);
        const int q = MulDiv(c, 2, 15);
        AddBar(cell, 0, c / 3);
        AddBar(cell, p, q);
        AddBar(cell, p + 2 * q, q);
        break;
    }
    default: break;
    }

    const T2DLtTranslate step(c, 0);
    for (int i = 0; i < cells; ++i) {
        *pp += cell;
        // The cell is moved in place after being added, so copy i stands at i * c.
        step.ApplyTo(&cell, &cell);
    }
    Finish(pOutline, std::move(pp));
}
