#include "tamsk2d/T2DFCurve.h"

#include <algorithm>

#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DLtBase.h"

namespace {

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

T2DFCurve::T2DFCurve(const T2DFCurve& other)
    : CObject(), m_points(other.m_points), m_bClosed(other.m_bClosed)
{
    m_types.Copy(other.m_types);
}

T2DFCurve& T2DFCurve::operator=(const T2DFCurve& other)
{
    if (this != &other) {
        m_points = other.m_points;
        m_types.Copy(other.m_types);
        m_bClosed = other.m_bClosed;
    }
    return *this;
}

T2DFCurve::~T2DFCurve() = default;

void T2DFCurve::Append(const T2DFPoint& p, WORD type)
{
    m_points.Add(p);
    m_types.Add(type);
}

void T2DFCurve::AddPolyline(const T2DArrayFPoint& points)
{
    const T2DArrayFPoint copy(points);
    AddPolyline(copy.GetData(), copy.GetSize());
}

void T2DFCurve::AddPolyline(const T2DFPoint* points, int n)
{
    if (points == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        Append(points[i], T2DCurve::kOnCurve);
}

void T2DFCurve::AddCubic(const T2DFPoint& c1, const T2DFPoint& c2, const T2DFPoint& end, int flag1, int flag2)
{
    Append(c1, WORD(T2DCurve::kCubic1 | (flag1 & T2DCurve::kFlagMask)));
    Append(c2, WORD(T2DCurve::kCubic2 | (flag2 & T2DCurve::kFlagMask)));
    Append(end, T2DCurve::kOnCurve);
}

void T2DFCurve::AddQuadratic(const T2DFPoint& control, const T2DFPoint& end)
{
    Append(control, T2DCurve::kQuadratic);
    Append(end, T2DCurve::kOnCurve);
}

void T2DFCurve::AddClose()
{
    const int n = m_points.GetSize();
    if (n == 0)
        return;
    if (!(m_points[0] == m_points[n - 1]))
        Append(T2DFPoint(m_points[0]), T2DCurve::kOnCurve);
    m_bClosed = true;
}

void T2DFCurve::AddCurve(const T2DFCurve& other)
{
    const T2DFCurve copy(other);
    m_points.AppendData(copy.m_points.GetData(), copy.m_points.GetSize());
    for (INT_PTR i = 0; i < copy.m_types.GetSize(); ++i)
        m_types.Add(copy.m_types[i]);
}

int T2DFCurve::GetOnCurveCount() const
{
    int count = 0;
    for (int i = 0; i < GetPointCount(); ++i)
        count += IsOnCurve(i) ? 1 : 0;
    return count;
}

void T2DFCurve::ReInit()
{
    m_points.RemoveAll();
    m_types.RemoveAll();
    m_bClosed = false;
}

bool T2DFCurve::operator==(const T2DFCurve& other) const
{
    if (this == &other)
        return true;
    if (!(m_points == other.m_points) || m_bClosed != other.m_bClosed || m_types.GetSize() != other.m_types.GetSize())
        return false;
    for (INT_PTR i = 0; i < m_types.GetSize(); ++i)
        if (m_types[i] != other.m_types[i])
            return false;
    return true;
}

void T2DFCurve::Reverse()
{
    const int n = GetPointCount();
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(m_points[i], m_points[j]);
        std::swap(m_types[i], m_types[j]);
    }
    for (int i = 0; i < n; ++i) {
        const int role = Role(i);
        if (role == T2DCurve::kCubic1)
            m_types[i] = WORD(T2DCurve::kCubic2 | (m_types[i] & T2DCurve::kFlagMask));
        else if (role == T2DCurve::kCubic2)
            m_types[i] = WORD(T2DCurve::kCubic1 | (m_types[i] & T2DCurve::kFlagMask));
    }
}

void T2DFCurve::Transform(const T2DLtBase& transform)
{
    transform.ApplyTo(m_points.GetData(), m_points.GetData(), m_points.GetSize());
}

int T2DFCurve::Round(int32_t fixed)
{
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
    depth = std::min(depth, int(T2DCurve::kMaxDepth));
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
        if (Role(i) == T2DCurve::kCubic1 && i + 2 < n) {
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
        const int kept = T2DGeometry::Clean(out.GetData() + old, out.GetData() + old, added, tolerance);
        out.SetSize(old + kept);
    }
}
