/*
 * Turns lines, polygons, rectangles and regions into a set of device pixels, held as horizontal
 * spans that cover x0 up to but not including x1 on row y. AddSpan clips to the limit rectangle
 * and appends in whatever order shapes arrive, so spans may overlap for a while. Reading through
 * Spans first sorts and merges them, and the queries and set operations depend on that form.
 * GdiDashState carries the place in a dash pattern from pixel to pixel, and across lines when the
 * caller passes the same state again.
 */
#include "platform/gdi/Coverage.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps the pointer, not a copy, so the array must outlive the state's use.
void GdiDashState::Reset(const int* p, int n)
{
    pattern = n > 0 ? p : nullptr;
    count = n;
    index = 0;
    left = n > 0 ? p[0] : 0;
}

// Each call uses up one pixel of the pattern; entries with an even index are drawn. {3, 2} gives
// three on, two off, and repeats. Without a pattern the line is solid.
bool GdiDashState::Next()
{
    if (!pattern)
        return true;
    bool on = (index % 2) == 0;
    if (--left <= 0) {
        // With an odd count the wrap goes from one drawn entry to another, so the last and first
        // dashes join.
        index = (index + 1) % count;
        left = pattern[index];
    }
    return on;
}

CCoverage::CCoverage(const QRect& limit) : m_limit(limit) {}

void CCoverage::AddSpan(int y, int x0, int x1)
{
    if (y < m_limit.top() || y > m_limit.bottom())
        return;
    x0 = std::max(x0, m_limit.left());
    // QRect::right() is the last column inside, hence + 1 for the exclusive end.
    x1 = std::min(x1, m_limit.right() + 1);
    if (x0 >= x1)
        return;
    if (!m_spans.empty()) {
        const GdiSpan& b = m_spans.back();
        // Comparing with the last span alone is enough: if each neighbouring pair is in order, the
        // whole list is. Overlaps do not clear the flag; Normalize looks for them itself.
        if (b.y > y || (b.y == y && b.x0 > x0))
            m_sorted = false;
    }
    m_spans.push_back({y, x0, x1});
}

void CCoverage::AddRect(int left, int top, int right, int bottom)
{
    // Rows are clamped before the loop, so a very tall rectangle costs no more than the height of
    // the limit.
    top = std::max(top, m_limit.top());
    bottom = std::min(bottom, m_limit.bottom() + 1);
    for (int y = top; y < bottom; ++y)
        AddSpan(y, left, right);
}

void CCoverage::AddRegion(const QRegion& rgn)
{
    for (const QRect& r : rgn)
        AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

namespace {

// One polygon side, stored with y0 < y1. dir keeps the direction it was drawn in, 1 for increasing
// y and -1 for decreasing, for the winding count.
struct Edge {
    double x0, y0, x1, y1;
    int dir;
};

}  // namespace

// Scanline fill that samples at whole coordinates. A square from 0 to 4 covers rows and columns 0
// to 3, so shapes sharing a side neither overlap nor leave a gap.
void CCoverage::AddPolygons(const std::vector<std::vector<QPointF>>& polygons, int nFillMode)
{
    std::vector<Edge> edges;
    double ymin = 1e300, ymax = -1e300;
    for (const auto& poly : polygons) {
        size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            QPointF a = poly[i], b = poly[(i + 1) % n];
            // One infinite or NaN coordinate drops the whole shape, since it would upset the
            // sorting and the conversions to int below.
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
                return;
            // A horizontal side crosses no row and would divide by zero in the x computation.
            if (a.y() == b.y())
                continue;
            Edge e;
            if (a.y() < b.y())
                e = {a.x(), a.y(), b.x(), b.y(), 1};
            else
                e = {b.x(), b.y(), a.x(), a.y(), -1};
            edges.push_back(e);
            ymin = std::min(ymin, e.y0);
            ymax = std::max(ymax, e.y1);
        }
    }
    if (edges.empty())
        return;
    // Rows whose centre lies in [ymin, ymax), limited to the device.
    double lo = std::max(std::ceil(ymin - 1e-9), double(m_limit.top()));
    double hi = std::min(std::ceil(ymax - 1e-9) - 1, double(m_limit.bottom()));
    if (lo > hi)
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> xs;
    size_t next = 0;
    for (int y = int(lo); y <= int(hi); ++y) {
        double fy = y;
        // On the first row this also takes in the sides that start above the limit; those already
        // finished are removed just below.
        while (next < edges.size() && edges[next].y0 <= fy + 1e-9)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [fy](const Edge* e) { return e->y1 <= fy + 1e-9; }),
                     active.end());
        xs.clear();
        for (const Edge* e : active) {
            if (e->y0 > fy + 1e-9)
                continue;
            double x = e->x0 + (fy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
            xs.push_back({x, e->dir});
        }
        std::sort(xs.begin(), xs.end());
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += xs[i].second;
            // Mode 2 fills wherever the winding sum is not zero, other modes fill every second
            // gap. For nested squares drawn the same way, with crossings at 0, 2, 6 and 8, mode 2
            // fills 0 to 8 and the others leave 2 to 6 empty.
            bool inside = nFillMode == 2 ? wind != 0 : (i % 2) == 0;
            if (inside) {
                double xa = xs[i].first, xb = xs[i + 1].first;
                // The small tolerance keeps rounding noise from shifting a column: 4.0000000001
                // counts as 4.
                double ca = std::ceil(xa - 1e-9), cb = std::ceil(xb - 1e-9);
                ca = std::max(ca, double(m_limit.left()));
                cb = std::min(cb, double(m_limit.right() + 1));
                if (ca < cb)
                    AddSpan(y, int(ca), int(cb));
            }
        }
    }
}

// Draws a one-pixel line. Without bLast the end pixel is left out, so joined segments neither plot
// the shared point twice nor spend two dash steps on it. Pixels in dash gaps go to pGaps when it
// is given.
void CCoverage::AddLine(int x0, int y0, int x1, int y1, bool bLast, GdiDashState* pDash, CCoverage* pGaps)
{
    long long span = std::max(std::llabs((long long)x1 - x0), std::llabs((long long)y1 - y0));
    long long reach = 4LL * (m_limit.width() + m_limit.height()) + 64;
    if (span > reach) {
        // A line reaching far outside the device is cut to the device first
        // (Liang-Barsky), so a huge coordinate cannot make a long loop.
        double t0 = 0, t1 = 1;
        double fx = x0, fy = y0, ddx = double(x1) - x0, ddy = double(y1) - y0;
        // Each pair {p, q} describes one border as p * t <= q, with t running from 0 to 1 along
        // the line. The two-pixel margin keeps the cut ends outside the visible area.
        double lims[4][2] = {{-ddx, fx - (m_limit.left() - 2)},
                             {ddx, (m_limit.right() + 2) - fx},
                             {-ddy, fy - (m_limit.top() - 2)},
                             {ddy, (m_limit.bottom() + 2) - fy}};
        for (auto& l : lims) {
            if (l[0] == 0) {
                if (l[1] < 0)
                    return;
                continue;
            }
            double t = l[1] / l[0];
            // A negative p means the line enters across this border, which raises the start; a
            // positive one means it leaves, which lowers the end.
            if (l[0] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1)
            return;
        int nx0 = int(std::lround(fx + t0 * ddx)), ny0 = int(std::lround(fy + t0 * ddy));
        int nx1 = int(std::lround(fx + t1 * ddx)), ny1 = int(std::lround(fy + t1 * ddy));
        // When the far end was cut off, the new end is an inner point of the line and has to be
        // drawn.
        bLast = bLast || t1 < 1;
        x0 = nx0; y0 = ny0; x1 = nx1; y1 = ny1;
    }
    long long dx = std::llabs((long long)x1 - x0), dy = std::llabs((long long)y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long steps = std::max(dx, dy);
    // Bresenham's error term. From (0,0) to (4,2) it starts at 2 and the loop visits (0,0), (1,0),
    // (2,1), (3,1) and, with bLast, (4,2).
    long long err = (dx > dy ? dx : -dy) / 2;
    long long x = x0, y = y0;
    long long total = bLast ? steps + 1 : steps;
    for (long long i = 0; i < total; ++i) {
        bool on = pDash ? pDash->Next() : true;
        if (on)
            AddPixel(int(x), int(y));
        else if (pGaps)
            pGaps->AddPixel(int(x), int(y));
        long long e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
}

void CCoverage::AddWidePolyline(const std::vector<QPointF>& points, bool bClosed, double width)
{
    if (points.empty())
        return;
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (bClosed)
        path.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(path);
    if (points.size() == 1 || path.length() == 0) {
        // A zero-length wide line still shows its round cap.
        outline = QPainterPath();
        outline.addEllipse(points[0], width / 2, width / 2);
    }
    std::vector<std::vector<QPointF>> polys;
    for (const QPolygonF& poly : outline.toSubpathPolygons())
        polys.emplace_back(poly.begin(), poly.end());
    // The outline of a stroke can overlap itself, and alternate filling would leave holes there,
    // so winding mode is used.
    AddPolygons(polys, 2);
}

// Const, yet it rewrites the span list: the set of pixels stays the same and only its form
// changes. Afterwards spans are ordered by row and column and do not touch within a row.
void CCoverage::Normalize() const
{
    if (m_sorted && std::adjacent_find(m_spans.begin(), m_spans.end(), [](const GdiSpan& a, const GdiSpan& b) {
                        return a.y == b.y && a.x1 >= b.x0;
                    }) == m_spans.end())
        return;
    std::sort(m_spans.begin(), m_spans.end(),
              [](const GdiSpan& a, const GdiSpan& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    std::vector<GdiSpan> out;
    out.reserve(m_spans.size());
    for (const GdiSpan& s : m_spans) {
        // <= also joins spans that merely touch: 0 to 3 and 3 to 5 become 0 to 5.
        if (!out.empty() && out.back().y == s.y && s.x0 <= out.back().x1)
            out.back().x1 = std::max(out.back().x1, s.x1);
        else
            out.push_back(s);
    }
    m_spans.swap(out);
    m_sorted = true;
}

// Returns the member list itself, so a later Add or set operation changes what the caller holds.
const std::vector<GdiSpan>& CCoverage::Spans() const
{
    Normalize();
    return m_spans;
}

bool CCoverage::Contains(int x, int y) const
{
    for (const GdiSpan& s : Spans())
        if (s.y == y && x >= s.x0 && x < s.x1)
            return true;
    return false;
}

QRect CCoverage::BoundingRect() const
{
    const auto& spans = Spans();
    if (spans.empty())
        return QRect();
    int l = spans.front().x0, r = spans.front().x1;
    for (const GdiSpan& s : spans) {
        l = std::min(l, s.x0);
        r = std::max(r, s.x1);
    }
    // Rows are sorted, so the first and last spans give top and bottom. r - 1 turns the exclusive
    // end into QRect's inclusive right.
    return QRect(QPoint(l, spans.front().y), QPoint(r - 1, spans.back().y));
}

namespace {

// Combines two sorted span lists row by row with a boolean operation.
template <typename Op>
std::vector<GdiSpan> Combine(const std::vector<GdiSpan>& a, const std::vector<GdiSpan>& b, Op op)
{
    // Both lists must be normalized, as the cursors only move forward. In each row all span ends
    // become cuts, and op decides each piece between two cuts. Subtracting 4 to 6 from 0 to 10
    // gives cuts 0, 4, 6, 10 and keeps 0 to 4 and 6 to 10.
    std::vector<GdiSpan> out;
    size_t i = 0, j = 0;
    std::vector<int> cuts;
    while (i < a.size() || j < b.size()) {
        int y = i < a.size() ? a[i].y : b[j].y;
        if (j < b.size() && (i >= a.size() || b[j].y < y))
            y = b[j].y;
        size_t ie = i, je = j;
        while (ie < a.size() && a[ie].y == y)
            ++ie;
        while (je < b.size() && b[je].y == y)
            ++je;
        cuts.clear();
        for (size_t k = i; k < ie; ++k) {
            cuts.push_back(a[k].x0);
            cuts.push_back(a[k].x1);
        }
        for (size_t k = j; k < je; ++k) {
            cuts.push_back(b[k].x0);
            cuts.push_back(b[k].x1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        size_t pa = i, pb = j;
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            int x = cuts[c];
            while (pa < ie && a[pa].x1 <= x)
                ++pa;
            while (pb < je && b[pb].x1 <= x)
                ++pb;
            bool inA = pa < ie && a[pa].x0 <= x;
            bool inB = pb < je && b[pb].x0 <= x;
            if (op(inA, inB)) {
                // Joins neighbouring kept pieces, so the result is normalized too.
                if (!out.empty() && out.back().y == y && out.back().x1 == x)
                    out.back().x1 = cuts[c + 1];
                else
                    out.push_back({y, x, cuts[c + 1]});
            }
        }
        i = ie;
        j = je;
    }
    return out;
}

}  // namespace

void CCoverage::Subtract(const CCoverage& other)
{
    // Combine returns ordered, separate spans and Spans() has already set m_sorted, so the flag
    // still holds for the new list.
    m_spans = Combine(Spans(), other.Spans(), [](bool a, bool b) { return a && !b; });
}

void CCoverage::Intersect(const CCoverage& other)
{
    m_spans = Combine(Spans(), other.Spans(), [](bool a, bool b) { return a && b; });
}

void CCoverage::Unite(const CCoverage& other)
{
    m_spans = Combine(Spans(), other.Spans(), [](bool a, bool b) { return a || b; });
}

void CCoverage::IntersectRegion(const QRegion& rgn)
{
    QRect box = BoundingRect();
    CCoverage clip(m_limit);
    // Cutting the region to the bounding box first avoids building rows that could not survive the
    // intersection.
    clip.AddRegion(rgn.intersected(box));
    Intersect(clip);
}

QRegion CCoverage::ToRegion() const
{
    std::vector<QRect> rects;
    // This Spans() call also normalizes m_spans for the loop below. QRegion::setRects needs
    // rectangles sorted by row and column without overlap, and the one-pixel height gives all
    // those in a row the same top and bottom.
    rects.reserve(Spans().size());
    for (const GdiSpan& s : m_spans)
        rects.emplace_back(s.x0, s.y, s.x1 - s.x0, 1);
    QRegion r;
    r.setRects(rects.data(), int(rects.size()));
    return r;
}
