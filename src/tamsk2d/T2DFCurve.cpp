/*
 * Flattens curves of 16.16 fixed-point points into integer polylines. Expand empties the output
 * and leaves the work to ExpandApp, which walks the points, sends each complete cubic through
 * ExpandCubic to the recursive Split and copies other points rounded. Subdivision stays in 16.16
 * and rounds only when a point is written.
 */
#include "tamsk2d/T2DFCurve.h"

#include <algorithm>

#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DLtBase.h"

namespace {

// 64 bits because the sum a + 3b + 3c + d can reach eight times a 32-bit coordinate before it is
// divided.
struct F64 {
    int64_t x, y;
};

CPoint Rounded(const F64& p)
{
    return CPoint(T2DFCurve::Round(int32_t(p.x)), T2DFCurve::Round(int32_t(p.y)));
}

// Midpoint subdivision on 16.16 values, dividing with truncation.
void Split(CPoint* out, int& w, F64 a, F64 b, F64 c, F64 d, int level)
{
    if (level == 0) {
        // Only the end point is written; the start is already there from the caller or the
        // preceding piece. Depth 3 therefore adds 8 points, not 9.
        out[w++] = Rounded(d);
        return;
    }
    const F64 l1{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const F64 l2{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4};
    const F64 m{(a.x + 3 * b.x + 3 * c.x + d.x) / 8, (a.y + 3 * b.y + 3 * c.y + d.y) / 8};
    const F64 r1{(b.x + 2 * c.x + d.x) / 4, (b.y + 2 * c.y + d.y) / 4};
    const F64 r2{(c.x + d.x) / 2, (c.y + d.y) / 2};
    Split(out, w, a, l1, l2, m, level - 1);
    Split(out, w, m, r1, r2, d, level - 1);
}

F64 To64(const T2DFPoint& p)
{
    return F64{p.x, p.y};
}

} // namespace

T2DFCurve::~T2DFCurve() = default;

void T2DFCurve::Transform(const T2DLtBase& transform)
{
    transform.ApplyTo(m_points.GetData(), m_points.GetData(), m_points.GetSize());
}

int T2DFCurve::Round(int32_t fixed)
{
    // Widened first so that even the most negative input can be negated. -1.5 (-0x18000) becomes
    // -(0x20000 >> 16) = -2, mirroring 1.5 to 2.
    const int64_t v = fixed;
    return v >= 0 ? int((v + 0x8000) >> 16) : -int((-v + 0x8000) >> 16);
}

void T2DFCurve::ExpandCubic(T2DArrayPoint& out, const T2DFPoint& start, const T2DFPoint& c1, const T2DFPoint& c2,
                            const T2DFPoint& end, int depth)
{
    if (depth <= 0) {
        out.Add(CPoint(Round(end.x), Round(end.y)));
        return;
    }
    depth = std::min(depth, int(kMaxDepth));
    const int old = out.GetSize();
    out.SetSize(old + (1 << depth));
    int w = 0;
    Split(out.GetData() + old, w, To64(start), To64(c1), To64(c2), To64(end), depth);
    out.SetSize(old + w);
}

void T2DFCurve::Expand(T2DArrayPoint& out, int depth, int tolerance) const
{
    out.RemoveAll();
    ExpandApp(out, depth, tolerance);
}

void T2DFCurve::ExpandApp(T2DArrayPoint& out, int depth, int tolerance) const
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    const T2DFPoint* pts = m_points.GetData();
    const int old = out.GetSize();
    out.Add(CPoint(Round(pts[0].x), Round(pts[0].y)));
    T2DFPoint last = pts[0];
    for (int i = 1; i < n;) {
        // A cubic lacking its second control point or end falls to the else branch, and its points
        // are copied as plain vertices.
        if (Role(i) == kCubic1 && i + 2 < n) {
            ExpandCubic(out, last, pts[i], pts[i + 1], pts[i + 2], depth);
            last = pts[i + 2];
            i += 3;
        } else {
            out.Add(CPoint(Round(pts[i].x), Round(pts[i].y)));
            last = pts[i];
            ++i;
        }
    }
    if (m_bClosed && !(pts[0] == pts[n - 1]))
        out.Add(CPoint(Round(pts[0].x), Round(pts[0].y)));
    const int added = out.GetSize() - old;
    if (tolerance != 0 && added > 2) {
        // Cleans in place from old onwards, so points the caller already had are untouched.
        const int kept = T2DGeometry::Clean(out.GetData() + old, out.GetData() + old, added, tolerance);
        out.SetSize(old + kept);
    }
}
