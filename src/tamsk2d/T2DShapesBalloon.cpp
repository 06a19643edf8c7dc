// Speech and thought balloons for captions.
#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DFlexShapeImpl.h"

using namespace T2DFlexBox;

T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexSpeech)
T2D_IMPLEMENT_FLEX_SHAPE(T2DFlexThought)

const T2DFlexShape::ShapeDef T2DFlexSpeech::s_def = {82, 1, {{83, 0, 1000, 450, kBottom}}};
const T2DFlexShape::ShapeDef T2DFlexThought::s_def = {85, 2, {{86, 0, 1000, 300, kBottom}, {88, 0, 10, 3, kTop}}};

// ---------------------------------------------------------------------------
// Speech balloon: an ellipse in the top three quarters, open at the lower
// right for a tail whose tip lies on the bottom edge.

void T2DFlexSpeech::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 84, Value(0) / 10);
}

void T2DFlexSpeech::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale*) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    const int tx = T2DFlexMulDiv(W, Value(0), Range(0));
    const int rx = W / 2;
    const int ry = MulDiv(3, H, 8);
    Arc(pts, rx, ry, 17000, 32000, -1, cx, ry);
    pts.Add(CPoint(tx, H));
    ClosePolygon(*pp, 0);
    Finish(pOutline, std::move(pp));
}

// ---------------------------------------------------------------------------
// Thought balloon: a cloud of bulges and a trail of three bubbles.

void T2DFlexThought::GetHint(int index, CString* pHint) const
{
    if (index == 0)
        FormatHint(pHint, 87, Value(0) / 10);
    else if (index == 1)
        FormatHint(pHint, 89, Value(1) + 5);
}

void T2DFlexThought::GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale) const
{
    if (!pOutline)
        return;
    pOutline->DeleteAll();
    auto pp = std::make_unique<T2DPolyPolygon>();
    T2DArrayPoint& pts = pp->GetPoints();
    // The bulge count sizes the cloud: it stays within the class's range.
    const int nb = BoundedValue(1, s_def.params[1].nMin, s_def.params[1].nMax) + 5;
    const int yc = H / 2 - MulDiv(H, 10, 72);

    T2DArrayPoint inner;
    Arc(inner, MulDiv(W, 30, 72), MulDiv(H, 21, 72), 0, 36000, nb, cx, yc);
    T2DArrayPoint outer;
    Arc(outer, MulDiv(W, 36, 72), MulDiv(H, 26, 72), 0, 36000, 4 * nb, cx, yc);
    // The arc routine drops repeated points; indexes past its end wrap round
    // rather than read beyond the array.
    auto in = [&](int i) { return inner[i % inner.GetSize()]; };
    auto out = [&](int i) { return outer[i % outer.GetSize()]; };

    T2DCurve curve;
    curve.StartCurve(in(0));
    for (int i = 1; i <= nb; ++i) {
        const int j = 4 * (i - 1);
        curve.AddCubic(out(j + 1), out(j + 1), out(j + 2), 1, 1);
        curve.AddCubic(out(j + 3), out(j + 3), in(i), 1, 1);
    }
    curve.AddClose();
    curve.ExpandCurve(pts, pScale);
    ClosePolygon(*pp, 0);

    const int m = MulDiv(W, 1, 40);
    int tx = T2DFlexMulDiv(W, Value(0), Range(0));
    if (tx < m)
        tx = m;
    else if (tx >= W - m)
        tx = W - m - 1;
    const int e = tx - W / 2;
    const int x1 = W / 2 + MulDiv(e, 1, 3);
    const int x2 = W / 2 + MulDiv(e, 2, 3);
    struct Bubble {
        int x, y, rx, ry;
    };
    const Bubble bubbles[] = {
        {x1, H / 2 + MulDiv(H, 23, 81), MulDiv(W, 1, 24), MulDiv(H, 1, 24)},
        {x2, H / 2 + MulDiv(H, 31, 81), MulDiv(W, 1, 30), MulDiv(H, 1, 30)},
        {tx, H / 2 + MulDiv(H, 38, 81), MulDiv(W, 1, 40), MulDiv(H, 1, 40)},
    };
    for (const Bubble& b : bubbles) {
        const int s = pts.GetSize();
        Arc(pts, b.rx, b.ry, 0, 36000, -1, b.x, b.y);
        ClosePolygon(*pp, s);
    }
    Finish(pOutline, std::move(pp));
}
