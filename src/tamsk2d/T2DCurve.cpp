/*
 * Turns a path of lines and Bezier segments into plain runs of points, and also transforms,
 * measures and archives it. ExpandApp picks the route: with a scale ExpandAdaptive splits cubics
 * until an error limit is met, otherwise ExpandFixed halves each cubic a set number of times. The
 * static Expand helpers take a segment's start from the last output point, so segments must be
 * expanded in path order, after the first point was added. Flattening appends to the output,
 * except in Expand, which empties it first.
 */
#include "tamsk2d/T2DCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/common/TCFF.h"
#include "platform/framework/Archive.h"
#include "tamsk2d/T2DLtBase.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DMath.h"

IMPLEMENT_SERIAL(T2DCurve, CObject, 1)

namespace {

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// Longest straight run ExpandLine cuts one segment into.
constexpr int64_t kMaxLinePieces = int64_t(1) << 20;
// Deepest nesting of the adaptive subdivision; far below float resolution
// of the parameter a piece has shrunk to a point.
constexpr int kMaxAdaptiveLevel = 24;

// 64-bit coordinates, because the weighted sums in SplitCubic reach eight times a 32-bit
// coordinate.
struct P64 {
    int64_t x, y;
};

// Midpoint subdivision of a cubic, dividing by arithmetic shifts.
void SplitCubic(CPoint* out, int& w, P64 a, P64 b, P64 c, P64 d, int level)
{
    // A leaf writes just its end point, since its start is already in the output. A call with
    // level n therefore writes 2^n points.
    if (level == 0) {
        out[w++] = CPoint(int(d.x), int(d.y));
        return;
    }
    // The shift rounds down, also for negative values: -3 >> 1 is -2, where -3 / 2 would be -1.
    // Swapping one for the other moves points.
    const P64 l1{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
    const P64 l2{(a.x + 2 * b.x + c.x) >> 2, (a.y + 2 * b.y + c.y) >> 2};
    // The middle is computed from the four original points and not from the rounded halves, so
    // rounding does not add up within a level. For 0, 10, 20, 30 it is 120 >> 3 = 15.
    const P64 m{(a.x + 3 * b.x + 3 * c.x + d.x) >> 3, (a.y + 3 * b.y + 3 * c.y + d.y) >> 3};
    const P64 r1{(b.x + 2 * c.x + d.x) >> 2, (b.y + 2 * c.y + d.y) >> 2};
    const P64 r2{(c.x + d.x) >> 1, (c.y + d.y) >> 1};
    // The left half goes first, and w is shared by reference, so the points come out in path
    // order.
    SplitCubic(out, w, a, l1, l2, m, level - 1);
    SplitCubic(out, w, m, r1, r2, d, level - 1);
}

// Midpoint subdivision of a quadratic, dividing with truncation.
void SplitQuadratic(CPoint* out, int& w, P64 a, P64 c, P64 p, int level)
{
    const P64 l{a.x + (c.x - a.x) / 2, a.y + (c.y - a.y) / 2};
    const P64 r{c.x + (p.x - c.x) / 2, c.y + (p.y - c.y) / 2};
    const P64 m{l.x + (r.x - l.x) / 2, l.y + (r.y - l.y) / 2};
    // The last level writes two points, the middle and the end, so level n again yields 2^n. Level
    // 0 would also write two, which is why the callers deal with depth <= 0 themselves.
    if (level <= 1) {
        out[w++] = CPoint(int(m.x), int(m.y));
        out[w++] = CPoint(int(p.x), int(p.y));
        return;
    }
    SplitQuadratic(out, w, a, l, m, level - 1);
    SplitQuadratic(out, w, m, r, p, level - 1);
}

P64 To64(const POINT& p)
{
    return P64{p.x, p.y};
}

// Evaluates a cubic on control points pre-multiplied by 1, 3, 3, 1, every
// product truncated toward zero.
class T2DFastBezier {
public:
    T2DFastBezier(const CPoint& p0, const CPoint& p1, const CPoint& p2, const CPoint& p3)
        : m_w{{double(p0.x), double(p0.y)},
              {3.0 * p1.x, 3.0 * p1.y},
              {3.0 * p2.x, 3.0 * p2.y},
              {double(p3.x), double(p3.y)}}
    {
    }

    CPoint At(double t) const
    {
        const double mt = 1.0 - t;
        return CPoint(Coord(0, t, mt), Coord(1, t, mt));
    }

private:
    int Coord(int k, double t, double mt) const
    {
        // The order of products and truncations decides the resulting integers, so regrouping the
        // terms can shift a point. At t = 0 and t = 1 the other terms vanish and the end points
        // come out exactly.
        const double v = std::trunc(m_w[3][k] * t * t * t) + std::trunc(std::trunc(m_w[2][k] * t * t) * mt) +
                         std::trunc(std::trunc(m_w[1][k] * t) * mt * mt) + std::trunc(m_w[0][k] * mt * mt * mt);
        return T2D::Trunc(v);
    }

    double m_w[4][2];
};

// Holds references to the output and the Bezier, so both must outlive it.
struct Adaptive {
    T2DArrayPoint& out;
    const T2DFastBezier& bezier;
    double limit;

    void Subdivide(float t0, float t1, int level)
    {
        for (;;) {
            const float third = t0 + (t1 - t0) * 0.33f;
            const float twoThirds = t0 + (t1 - t0) * 0.67f;
            const CPoint b0 = bezier.At(t0);
            const CPoint b1 = bezier.At(third);
            const CPoint b2 = bezier.At(twoThirds);
            const CPoint b3 = bezier.At(t1);
            // The error is how much longer the path through the two inner points is than the
            // straight chord. It is near 0 for a flat piece and grows with the bend.
            const int64_t error =
                T2D::Length64(b0, b1) + T2D::Length64(b1, b2) + T2D::Length64(b2, b3) - T2D::Length64(b0, b3);
            if (double(error) < limit || level >= kMaxAdaptiveLevel) {
                out.Add(b1);
                out.Add(b2);
                out.Add(b3);
                return;
            }
            // This repeats the point that the output already ends with, so readers of the output
            // must cope with zero-length steps.
            out.Add(b0);
            Subdivide(t0, third, level + 1);
            Subdivide(third, twoThirds, level + 1);
            // The last third is handled by looping instead of a third recursive call, with the
            // level raised just as the calls do.
            t0 = twoThirds;
            ++level;
        }
    }
};

// Thins the points from first on and leaves those before it alone. A tolerance of 0 switches
// cleaning off, and two points or fewer are kept as they are.
void CleanFrom(T2DArrayPoint& out, int first, int tolerance)
{
    const int n = out.GetSize() - first;
    if (tolerance == 0 || n <= 2)
        return;
    const int kept = T2DGeometry::Clean(out.GetData() + first, out.GetData() + first, n, tolerance);
    out.SetSize(first + kept);
}

} // namespace

// ---------------------------------------------------------------------------
// Building and queries

T2DCurve::~T2DCurve() = default;

// Maps the points in place, controls included. The type words are not touched.
void T2DCurve::Transform(const T2DLtBase& transform)
{
    transform.ApplyTo(m_points.GetData(), m_points.GetData(), m_points.GetSize());
}

TCRect T2DCurve::GetBBox(const T2DLtBase* transform, int depth) const
{
    if (IsEmpty())
        return TCRect(0, 0, 0, 0);
    T2DArrayPoint flat;
    // The box is taken from the flattened points because Bezier controls usually lie outside the
    // curve and would make it too large. Tolerance 0 leaves lines uncut and points uncleaned.
    ExpandApp(flat, transform, depth, 0, 64, nullptr);
    return TCRect(flat.GetBBox());
}

// ---------------------------------------------------------------------------
// Archive

void T2DCurve::CheckLoaded(CArchive& ar) const
{
    const int n = m_points.GetSize();
    if (m_types.GetSize() != n)
        ar.ThrowException(CArchiveException::badIndex);
    if (n == 0)
        return;
    // Each segment starts at the point before it, so the first point cannot be a control.
    if (Role(0) != kOnCurve)
        ar.ThrowException(CArchiveException::badIndex);
    for (int i = 1; i < n;) {
        const int role = Role(i);
        if (role == kOnCurve) {
            ++i;
        } else if (role == kCubic1) {
            if (i + 2 >= n || Role(i + 1) != kCubic2 || Role(i + 2) != kOnCurve)
                ar.ThrowException(CArchiveException::badIndex);
            i += 3;
        } else if (role == kQuadratic) {
            // A run may hold several controls in a row, but the points must not stop on one.
            while (i < n && Role(i) == kQuadratic)
                ++i;
            if (i >= n)
                ar.ThrowException(CArchiveException::badIndex);
            ++i;  // the on-curve end
        } else {
            ar.ThrowException(CArchiveException::badIndex);
        }
    }
}

void T2DCurve::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        const_cast<T2DArrayPoint&>(m_points).Serialize(ar);
        m_types.Serialize(ar);
        bool closed = m_bClosed;
        TCFF::SerializeAsBool(ar, closed);
        return;
    }
    // Loading goes into a temporary that is checked before it is assigned, so an archive that
    // throws leaves this curve unchanged. The read order must match the write order above.
    T2DCurve loaded;
    loaded.m_points.Serialize(ar);
    loaded.m_types.Serialize(ar);
    TCFF::SerializeAsBool(ar, loaded.m_bClosed);
    loaded.CheckLoaded(ar);
    *this = loaded;
}

// ---------------------------------------------------------------------------
// Flattening

int T2DCurve::GetMaxPoints(int depth)
{
    // The clamp keeps the shift inside a 32-bit int. Depth 5 gives 32, and a negative depth gives
    // 1, matching the single end point written then.
    return 1 << std::clamp(depth, 0, 30);
}

int T2DCurve::Length(const CPoint& a, const CPoint& b)
{
    return T2D::SaturateToInt(T2D::Length64(a, b));
}

void T2DCurve::ExpandCubic(T2DArrayPoint& out, const CPoint& c1, const CPoint& c2, const CPoint& end, int depth)
{
    if (depth <= 0) {
        out.Add(end);
        return;
    }
    depth = std::min(depth, kMaxDepth);
    // Copied by value before SetSize, which can move the buffer. An empty output makes the curve
    // start at the origin.
    const CPoint start = out.IsEmpty() ? CPoint(0, 0) : out[out.GetSize() - 1];
    const int old = out.GetSize();
    // Makes room for the 2^depth points the split writes through the raw pointer, so the two must
    // stay in step.
    out.SetSize(old + (1 << depth));
    int w = 0;
    SplitCubic(out.GetData() + old, w, To64(start), To64(c1), To64(c2), To64(end), depth);
    out.SetSize(old + w);
}

void T2DCurve::ExpandQuadratic(T2DArrayPoint& out, const CPoint& control, const CPoint& end, int depth)
{
    if (depth <= 0) {
        out.Add(end);
        return;
    }
    depth = std::min(depth, kMaxDepth);
    const CPoint start = out.IsEmpty() ? CPoint(0, 0) : out[out.GetSize() - 1];
    const int old = out.GetSize();
    out.SetSize(old + (1 << depth));
    int w = 0;
    SplitQuadratic(out.GetData() + old, w, To64(start), To64(control), To64(end), depth);
    out.SetSize(old + w);
}

void T2DCurve::ExpandQuadratic(T2DArrayPoint& out, const CPoint* points, int n, int depth)
{
    if (points == nullptr || n <= 0)
        return;
    if (n == 1) {
        out.Add(points[0]);
        return;
    }
    // Between two neighbouring controls an on-curve point is implied halfway. Controls c0, c1, c2
    // and end e give the curves c0 to mid(c0, c1), c1 to mid(c1, c2) and c2 to e. The inner ones
    // use one level less, so depth 4 yields 8 + 8 + 16 points.
    for (int i = 0; i + 2 < n; ++i) {
        const CPoint c = points[i];
        const CPoint next = points[i + 1];
        // The difference is taken in 64 bits because two int coordinates can be further apart than
        // an int holds.
        const CPoint mid(int(c.x + (int64_t(next.x) - c.x) / 2), int(c.y + (int64_t(next.y) - c.y) / 2));
        ExpandQuadratic(out, c, mid, depth - 1);
    }
    ExpandQuadratic(out, points[n - 2], points[n - 1], depth);
}

void T2DCurve::ExpandLine(T2DArrayPoint& out, const CPoint& end, int density)
{
    if (out.IsEmpty()) {
        out.Add(end);
        return;
    }
    const CPoint a = out[out.GetSize() - 1];
    // Density 64 over a length of 10000 gives 6.4, rounded to 6 pieces. A short segment rounds to
    // 0 and just gets its end point.
    const int64_t n = std::min<int64_t>(T2D::MulDivRound(density, T2DGeometry::IDist(end, a), 100000), kMaxLinePieces);
    if (n <= 0) {
        out.Add(end);
        return;
    }
    const int old = out.GetSize();
    out.SetSize(old + int(n));
    CPoint* p = out.GetData() + old;
    const int64_t dx = int64_t(end.x) - a.x;
    const int64_t dy = int64_t(end.y) - a.y;
    // Each point is computed from the start and not from the one before, so rounding does not
    // build up, and k = n lands on end.
    for (int64_t k = 1; k <= n; ++k)
        p[k - 1] = CPoint(T2D::SaturateToInt(a.x + int64_t(T2D::MulDivRound(k, dx, n))),
                          T2D::SaturateToInt(a.y + int64_t(T2D::MulDivRound(k, dy, n))));
}

int T2DCurve::ChooseCubicDepth(const T2DArrayPoint& out, const CPoint& c1, const CPoint& c2, const CPoint& end,
                               int numerator)
{
    // With no start point yet, the first leg counts as zero length.
    const CPoint start = out.IsEmpty() ? c1 : out[out.GetSize() - 1];
    const int64_t length = int64_t(T2DGeometry::IDist(start, c1)) + T2DGeometry::IDist(c1, c2) +
                           T2DGeometry::IDist(c2, end);
    // Each halving of e down to 0 adds a level. With numerator 16, a length of 1000000 gives e =
    // 10, which runs 5, 2, 1, 0 and ends at depth 8.
    int64_t e = T2D::MulDivRound(length, numerator, 1600000);
    int depth = 4;
    while (e > 0 && depth < 10) {
        e >>= 1;
        ++depth;
    }
    return depth;
}

void T2DCurve::Expand(T2DArrayPoint& out, const T2DLtBase* transform, int depth, int tolerance, int density,
                      const T2DLtScale* scale) const
{
    out.RemoveAll();
    ExpandApp(out, transform, depth, tolerance, density, scale);
}

void T2DCurve::ExpandCurve(T2DArrayPoint& out, const T2DLtScale* scale) const
{
    ExpandApp(out, nullptr, -1, 0, 64, scale);
}

void T2DCurve::GetPoints(T2DArrayPoint& out, const T2DLtScale* scale) const
{
    if (!IsEmpty())
        ExpandAdaptive(out, m_points.GetData(), scale);
}

void T2DCurve::ExpandApp(T2DArrayPoint& out, const T2DLtBase* transform, int depth, int tolerance, int density,
                         const T2DLtScale* scale) const
{
    if (IsEmpty())
        return;
    // On this route depth, tolerance and density are not used. The curve is flattened in its own
    // coordinates, and then just the newly appended points are mapped.
    if (scale != nullptr) {
        const int old = out.GetSize();
        ExpandAdaptive(out, m_points.GetData(), scale);
        if (transform != nullptr)
            transform->ApplyTo(out.GetData() + old, out.GetData() + old, out.GetSize() - old);
        return;
    }
    // Here the control points are mapped before flattening, so an automatic depth follows the size
    // after the transform.
    if (transform != nullptr) {
        T2DArrayPoint mapped;
        transform->ApplyTo(&mapped, &m_points);
        ExpandFixed(out, mapped.GetData(), depth, tolerance, density);
        return;
    }
    ExpandFixed(out, m_points.GetData(), depth, tolerance, density);
}

// pts holds the coordinates, either m_points or a mapped copy, while the roles come from this
// curve. It must therefore have GetPointCount() entries, and at least one.
void T2DCurve::ExpandFixed(T2DArrayPoint& out, const CPoint* pts, int depth, int tolerance, int density) const
{
    const int n = GetPointCount();
    const int old = out.GetSize();
    out.Add(pts[0]);
    for (int i = 1; i < n;) {
        if (Role(i) == kCubic1 && i + 2 < n) {
            const int d = depth >= 0 ? depth : ChooseCubicDepth(out, pts[i], pts[i + 1], pts[i + 2], density / 4);
            ExpandCubic(out, pts[i], pts[i + 1], pts[i + 2], d);
            i += 3;
        } else {
            // A quadratic control is taken as a vertex here.
            if (tolerance < 0)
                ExpandLine(out, pts[i], density);
            else
                out.Add(pts[i]);
            ++i;
        }
    }
    // The closing point is added just when the stored ends differ, so a curve that already repeats
    // its start gets no second copy.
    if (m_bClosed && !Same(pts[0], pts[n - 1]))
        out.Add(pts[0]);
    // Only what this call appended: earlier points may belong to other
    // polygons of the same run.
    CleanFrom(out, old, tolerance);
}

void T2DCurve::ExpandAdaptive(T2DArrayPoint& out, const CPoint* pts, const T2DLtScale* scale) const
{
    double limit = 50;
    if (scale != nullptr) {
        // Converts 0.2 device units to curve units and keeps the result within 1 to 70: 0.4
        // becomes 1, 30 stays and 500 becomes 70. As lengths are whole numbers, a limit of at
        // least 1 lets a piece with error 0 pass.
        limit = scale->GetInverse().ApplyTo(0.2);
        if (!(limit >= 1))  // also NaN
            limit = 1;
        limit = std::min(limit, 70.0);
    }
    const int n = GetPointCount();
    out.Add(pts[0]);
    for (int i = 1; i < n;) {
        if (Role(i) == kCubic1 && i + 2 < n) {
            const T2DFastBezier bezier(pts[i - 1], pts[i], pts[i + 1], pts[i + 2]);
            Adaptive adaptive{out, bezier, limit};
            adaptive.Subdivide(0.0f, 1.0f, 0);
            // The end point follows once more as an ordinary point.
            i += 2;
        } else {
            out.Add(pts[i]);
            ++i;
        }
    }
    if (m_bClosed && !Same(pts[0], pts[n - 1]))
        out.Add(pts[0]);
}
