// Editing and hit testing of T2DCurve.
#include "tamsk2d/T2DCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tamsk2d/T2DMath.h"

namespace {

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// The shift is added in 64 bits and saturated, so a point near the edge of the int range stops
// there and does not wrap round.
CPoint Offset(const CPoint& p, int64_t dx, int64_t dy)
{
    return CPoint(T2D::SaturateToInt(int64_t(p.x) + dx), T2D::SaturateToInt(int64_t(p.y) + dy));
}

// The point at fraction f of the way from s to e, rounded.
CPoint Along(const CPoint& s, const CPoint& e, double f)
{
    return CPoint(T2D::Round(s.x + f * (double(e.x) - s.x)), T2D::Round(s.y + f * (double(e.y) - s.y)));
}

TCRect BoxOf(const CPoint* p, int n)
{
    TCRect box;
    for (int i = 0; i < n; ++i)
        box |= p[i];
    return box;
}

} // namespace

// ---------------------------------------------------------------------------
// Moving points

void T2DCurve::SetPoint(int i, const CPoint& p)
{
    const int n = GetPointCount();
    if (i < 0 || i >= n)
        return;
    const int role = Role(i);
    // A closed curve stores its start node twice, at 0 and n - 1. Both copies must move together,
    // and the node's neighbours are 1 and n - 2.
    const bool seam = m_bClosed && n >= 2 && (i == 0 || i == n - 1);

    if (role == kOnCurve) {
        const int64_t dx = int64_t(p.x) - m_points[i].x;
        const int64_t dy = int64_t(p.y) - m_points[i].y;
        // Shifts a neighbour by the same amount as the node. On-curve neighbours stay, so a
        // straight segment simply follows its moved end.
        auto moveControl = [&](int j) {
            if (j >= 0 && j < n && Role(j) != kOnCurve)
                m_points[j] = Offset(m_points[j], dx, dy);
        };
        if (seam) {
            moveControl(1);
            // With three points, 1 and n - 2 are the same control, which must not be shifted
            // twice.
            if (n - 2 != 1)
                moveControl(n - 2);
            m_points[0] = p;
            m_points[n - 1] = p;
        } else {
            moveControl(i - 1);
            moveControl(i + 1);
            m_points[i] = p;
        }
        return;
    }

    // The partner is the control on the other side of the node, belonging to the adjoining cubic.
    // It stays -1 when that neighbour is no cubic control, and then just the point itself moves.
    int node = -1;
    int opposite = -1;
    if (role == kCubic1) {
        node = i - 1;
        opposite = i - 2;
        // Across the seam the partner of the first control is the last one, at n - 2. The branch
        // for kCubic2 does the reverse.
        if (m_bClosed && i == 1) {
            node = 0;
            opposite = n - 2;
        }
        if (opposite < 0 || opposite == i || Role(opposite) != kCubic2)
            opposite = -1;
    } else if (role == kCubic2) {
        node = i + 1;
        opposite = i + 2;
        if (m_bClosed && i == n - 2) {
            node = n - 1;
            opposite = 1;
        }
        if (opposite >= n || opposite == i || Role(opposite) != kCubic1)
            opposite = -1;
    }
    if (opposite >= 0 && node >= 0 && node < n) {
        const CPoint c = m_points[node];
        const int flag = m_types[i] & kFlagMask;
        // Flag 3 mirrors the control at equal distance: with the node at (100, 100) and p at (130,
        // 110), the partner goes to (70, 90).
        if (flag == 3) {
            m_points[opposite] = Offset(c, int64_t(c.x) - p.x, int64_t(c.y) - p.y);
        } else if (flag == 2 && !Same(p, c)) {
            const double mx = double(p.x) - c.x;
            const double my = double(p.y) - c.y;
            // Flag 2 turns the partner to the opposite direction but keeps its own distance. With
            // the node at (0, 0), p at (30, 40) and a partner 100 away, r is 100 / 50 = 2 and the
            // partner lands on (-60, -80). A control lying on the node has no direction, hence the
            // test above.
            const double r = std::hypot(double(m_points[opposite].x) - c.x, double(m_points[opposite].y) - c.y) /
                             std::hypot(mx, my);
            m_points[opposite] = CPoint(T2D::Round(c.x - r * mx), T2D::Round(c.y - r * my));
        }
    }
    m_points[i] = p;
}

int T2DCurve::ChangeOnCurveType(int i, int flag)
{
    const int n = GetPointCount();
    if (i < 0 || i >= n || n < 2 || !IsOnCurve(i))
        return i;
    flag &= kFlagMask;
    const bool seam = m_bClosed && (i == 0 || i == n - 1);
    if (seam && n < 3)
        return i;

    // The segments that end and start at the point.
    const bool hasPrev = seam || i > 0;
    const bool hasNext = seam || i < n - 1;
    const int prevRole = hasPrev ? Role(seam ? n - 2 : i - 1) : 0;
    const int nextRole = hasNext ? Role(seam ? 1 : i + 1) : 0;
    // A point next to a quadratic segment is left as it is, and so is one whose neighbours do not
    // form a complete cubic or a line.
    if (prevRole == kQuadratic || nextRole == kQuadratic)
        return i;
    if (hasPrev && prevRole != kOnCurve && prevRole != kCubic2)
        return i;
    if (hasNext && nextRole != kOnCurve && nextRole != kCubic1)
        return i;
    const bool convertPrev = hasPrev && prevRole == kOnCurve;
    const bool convertNext = hasNext && nextRole == kOnCurve;

    // Turns the line from s to e into a cubic with controls at 0.3 and 0.6 of its length. s and e
    // are passed by value because the insertions shift the elements they come from. c2 goes in
    // first, so that c1, inserted at the same index, ends up before it.
    auto insertControls = [&](int at, CPoint s, CPoint e, WORD t1, WORD t2) {
        const CPoint c1 = Along(s, e, 0.3);
        const CPoint c2 = Along(s, e, 0.6);
        m_points.InsertAt(at, c2);
        m_points.InsertAt(at, c1);
        m_types.InsertAt(at, t2);
        m_types.InsertAt(at, t1);
    };
    const int node = seam ? 0 : i;
    // The segment after first, so the point's index holds while inserting.
    if (convertNext)
        insertControls(node + 1, m_points[node], m_points[node + 1], WORD(kCubic1 | flag), WORD(kCubic2 | 1));
    int at = node;
    // The second copy of the seam node is looked up again, since the insertion above may have
    // pushed it back.
    if (seam)
        at = GetPointCount() - 1;
    if (convertPrev) {
        insertControls(at, m_points[at - 1], m_points[at], WORD(kCubic1 | 1), WORD(kCubic2 | flag));
        // Two controls now stand before the point. Point 3 between two lines gets its next
        // controls at 4 and 5, then the previous ones at 3 and 4, and ends up at 5.
        if (!seam)
            at += 2;
    }
    const int count = GetPointCount();
    const int before = hasPrev ? (seam ? count - 2 : at - 1) : -1;
    const int after = hasNext ? (seam ? 1 : at + 1) : -1;
    // Replaces the flag bits and keeps the role bits, so controls that existed before take on the
    // new flag too.
    if (before >= 0)
        m_types[before] = WORD((m_types[before] & ~kFlagMask) | flag);
    if (after >= 0)
        m_types[after] = WORD((m_types[after] & ~kFlagMask) | flag);
    // Re-place the fresh control from the one that was already there.
    const int anchor = (before >= 0 && !(convertPrev && !convertNext)) ? before : after;
    // Setting a control to its own position does not move it, but makes SetPoint line up the
    // partner by the new flag.
    if (anchor >= 0)
        SetPoint(anchor, m_points[anchor]);
    return seam ? i : at;
}

// ---------------------------------------------------------------------------
// Walking

int T2DCurve::GetNextIndex(int i) const
{
    const int n = GetPointCount();
    if (m_bClosed && n >= 2) {
        // In a closed curve the last point stands for the first, so the walk skips it: with 7
        // points it runs 0 to 5 and back to 0. An open curve ends with -1.
        if (i == n - 2)
            return 0;
        if (i == n - 1)
            return 1 < n ? 1 : -1;
        return i + 1;
    }
    return i + 1 < n ? i + 1 : -1;
}

int T2DCurve::GetPrevIndex(int i) const
{
    const int n = GetPointCount();
    if (m_bClosed && n >= 2 && i == 0)
        return n - 2;
    return i - 1;
}

void T2DCurve::GetNeighbors(T2DCurve& out, T2DArrayInt& indices, int from, int to) const
{
    out.ReInit();
    indices.RemoveAll();
    const int n = GetPointCount();
    if (to < 0)
        to = from;
    if (from < 0 || from >= n || to >= n)
        return;

    int start;
    int end;
    // On such a small loop the stretches around two different points can meet or overlap, so the
    // whole loop is taken, marked by start equal to end.
    if (m_bClosed && n <= 7 && from != to) {
        start = end = 0;
    } else {
        // Finds the on-curve point before the node that from belongs to; a first control steps
        // back to its node beforehand. With nodes at 0, 3 and 6 joined by cubics, 3 and 4 both
        // lead to start 0.
        int base = (Role(from) == kCubic1 || Role(from) == kQuadratic) ? GetPrevIndex(from) : from;
        start = base < 0 ? -1 : GetPrevIndex(base);
        // The guard ends the search after n steps, as a closed walk would otherwise circle without
        // end if it met no on-curve point.
        for (int guard = 0; start >= 0 && !IsOnCurve(start) && guard < n; ++guard)
            start = GetPrevIndex(start);
        if (start < 0 || !IsOnCurve(start))
            start = 0;
        // Mirrors the search for start: in the same example 2 steps to node 3 and ends at 6, as
        // does 3 itself.
        base = Role(to) == kCubic2 ? GetNextIndex(to) : to;
        end = base < 0 ? -1 : GetNextIndex(base);
        for (int guard = 0; end >= 0 && !IsOnCurve(end) && guard < n; ++guard)
            end = GetNextIndex(end);
        if (end < 0 || !IsOnCurve(end))
            end = n - 1;
    }

    out.StartCurve(m_points[start]);
    indices.Add(start);
    // Equal ends mean a full turn on a closed curve, but just a single point on an open one.
    const bool walk = start != end || (m_bClosed && n > 1);
    int idx = start;
    // The step limit stops the walk even if it jumps past end, since a cubic advances three points
    // at once.
    for (int steps = 0; walk && steps <= n; ++steps) {
        const int next = GetNextIndex(idx);
        if (next < 0)
            break;
        const int role = Role(next);
        if (role == kCubic1) {
            const int c2 = GetNextIndex(next);
            const int e = c2 < 0 ? -1 : GetNextIndex(c2);
            if (e < 0)
                break;
            out.AddCubic(m_points[next], m_points[c2], m_points[e], m_types[next] & kFlagMask, m_types[c2] & kFlagMask);
            // The indices are added in the same order as the points, so an edit made in out can be
            // carried back to this curve.
            indices.Add(next);
            indices.Add(c2);
            indices.Add(e);
            idx = e;
        } else if (role == kQuadratic) {
            out.AddQuadratic(m_points[next]);
            indices.Add(next);
            idx = next;
        } else {
            out.AddLine(m_points[next]);
            indices.Add(next);
            idx = next;
        }
        if (idx == end)
            break;
    }
}

// ---------------------------------------------------------------------------
// Hit testing

bool T2DCurve::HitTest(const CPoint& p, int tolerance) const
{
    return HitTestImpl(nullptr, nullptr, nullptr, p, tolerance, false);
}

bool T2DCurve::HitTest(CPoint* nearest, int* node, double* parameter, const CPoint& p, int tolerance) const
{
    return HitTestImpl(nearest, node, parameter, p, tolerance, true);
}

bool T2DCurve::HitTestImpl(CPoint* nearest, int* node, double* parameter, const CPoint& p, int tolerance,
                           bool wantResults) const
{
    // On a miss the results are still written, as (0, 0), -1 and -1, so callers never see stale
    // values.
    auto miss = [&]() {
        if (nearest)
            *nearest = CPoint(0, 0);
        if (node)
            *node = -1;
        if (parameter)
            *parameter = -1;
        return false;
    };
    const int n = GetPointCount();
    if (n < 2)
        return miss();

    const CRect region = TCRect::AsCRectC(p, SIZE{tolerance, tolerance});
    const int64_t tolerance2 = int64_t(tolerance) * tolerance;
    const CPoint* pts = m_points.GetData();

    // The curve as pieces, with the node each piece's segment starts at.
    T2DArrayPoint flat;
    std::vector<int> nodes(1, 0);
    flat.Add(pts[0]);
    // Gives the points added since the last call the node of their segment. It must run after each
    // segment to keep nodes as long as flat.
    auto tag = [&](int segmentNode) { nodes.resize(size_t(flat.GetSize()), segmentNode); };
    for (int i = 1; i < n;) {
        const int role = Role(i);
        if (role == kCubic1 && i + 2 < n) {
            // A Bezier curve stays inside the hull of its control points, so if their box misses
            // the region, the curve cannot be hit and one chord is enough.
            if (BoxOf(pts + i - 1, 4).Overlaps(region))
                ExpandCubic(flat, pts[i], pts[i + 1], pts[i + 2], 5);
            else
                flat.Add(pts[i + 2]);
            tag(i - 1);
            i += 3;
        } else if (role == kQuadratic) {
            int j = i;
            // Stops at the end of the control run. With controls at 1 and 2 and the end at 3, j is
            // 3: the box covers points 0 to 3, and the run passed on has 3 points.
            while (j < n - 1 && Role(j) == kQuadratic)
                ++j;
            if (BoxOf(pts + i - 1, j - i + 2).Overlaps(region))
                ExpandQuadratic(flat, pts + i, j - i + 1, 4);
            else
                flat.Add(pts[j]);
            tag(i - 1);
            i = j + 1;
        } else {
            flat.Add(pts[i]);
            tag(i - 1);
            ++i;
        }
    }

    const int m = flat.GetSize();
    int64_t best = INT64_MAX;
    int bestPiece = -1;
    for (int k = 0; k + 1 < m; ++k) {
        const CPoint a = flat[k];
        const CPoint b = flat[k + 1];
        TCRect box;
        box |= a;
        box |= b;
        if (!box.Overlaps(region))
            continue;
        // Squared distance from the line through a and b, in 64 bits.
        // Differences reach 2^32, so the cross product needs 128 bits.
        const __int128 cross = static_cast<__int128>(int64_t(a.x) - b.x) * (int64_t(p.y) - a.y) -
                               static_cast<__int128>(int64_t(p.x) - a.x) * (int64_t(a.y) - b.y);
        const int64_t len2 = T2D::SquaredDistance(a, b);
        int64_t d;
        // For a = (0, 0), b = (100, 0) and p = (50, 3), cross is -300 and d is 90000 / 10000 = 9,
        // the square of 3. This measures to the endless line; the box test above is what rules out
        // pieces lying elsewhere along it.
        if (cross == 0) {
            d = 0;
        } else if (len2 < 1) {
            d = 30000;
        } else {
            // The square of cross can exceed even 128 bits, so it is formed in floating point and
            // capped before the cast back.
            const long double c = static_cast<long double>(cross);
            const long double q = (c * c) / static_cast<long double>(len2);
            d = q >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(q);
        }
        if (!wantResults) {
            if (d <= tolerance2)
                return true;
            continue;
        }
        // On equal distance the later piece wins.
        if (d <= best) {
            best = d;
            bestPiece = k;
        }
    }
    if (!wantResults || bestPiece < 0 || !(best < tolerance2))
        return miss();

    const CPoint a = flat[bestPiece];
    const CPoint b = flat[bestPiece + 1];
    const int64_t len2 = T2D::SquaredDistance(a, b);
    // A zero-length piece has no direction to project on, so t stays in its middle and p itself is
    // reported.
    double t = 0.5;
    CPoint onCurve = p;
    if (len2 != 0) {
        const double bx = double(b.x) - a.x;
        const double by = double(b.y) - a.y;
        // Projects p onto the piece: a = (0, 0), b = (100, 0) and p = (50, 3) give t = 0.5 and the
        // point (50, 0). t is not clamped, so the point may lie slightly beyond an end.
        t = ((double(p.x) - a.x) * bx + (double(p.y) - a.y) * by) / double(len2);
        onCurve = CPoint(T2D::Round(a.x + t * bx), T2D::Round(a.y + t * by));
    }
    if (nearest)
        *nearest = onCurve;
    // Piece k ends at flat point k + 1, and that point carries the tag of its segment.
    if (node)
        *node = nodes[size_t(bestPiece) + 1];
    // The parameter counts pieces and not length: t = 0.5 on piece 2 of 4 gives 2.5 / 4 = 0.625.
    // The clamp catches a t outside 0 to 1 at either end of the curve.
    if (parameter)
        *parameter = std::clamp((bestPiece + t) / double(m - 1), 0.0, 1.0);
    return true;
}
