/*
 * Answers geometric questions about integer points, segments and polygons. Polygons come as one
 * flat point array plus a count per polygon, and ForEachEdge is the walk over them that scan
 * conversion and the nearness test share. The inside tests count the crossings ScanConvert finds
 * on the point's row, while the nearness test clips each edge against a small square. Coordinate
 * differences are taken in wider or floating types, because they can exceed 32 bits.
 */
#include "tamsk2d/T2DGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DLine.h"
#include "tamsk2d/T2DMath.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tamsk2d/T2DRound.h"

namespace T2DGeometry {

namespace {

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

constexpr double kTwoPi = 6.283185307179586;

// Calls edge(P, Q) for every pair of consecutive stored points of the first
// nPolys polygons; a polygon is cut where the points run out.
template <class EDGE>
bool ForEachEdge(const T2DArrayPoint& points, const T2DArrayInt& counts, int nPolys, EDGE&& edge)
{
    // The walk stops as soon as edge returns true, and that becomes the result; a visitor that
    // wants all edges returns false.
    const int total = points.GetSize();
    nPolys = std::min<int>(nPolys, int(counts.GetSize()));
    int first = 0;
    for (int k = 0; k < nPolys && first < total; ++k) {
        // Negative counts become 0 and large ones are cut: with 10 points and counts 4 and 8, the
        // second polygon gets 6.
        const int n = std::clamp(counts[k], 0, total - first);
        // No edge is made from the last point back to the first, so a closed contour has to store
        // its start again at the end.
        for (int i = first; i + 1 < first + n; ++i)
            if (edge(points[i], points[i + 1]))
                return true;
        first += n;
    }
    return false;
}

} // namespace

// Rejects segments whose bounding boxes are apart, then solves for the position along each line as
// alpha / f and beta / f. Both must lie in 0..1, which is tested without dividing by comparing
// with f according to its sign. For (0,0)-(10,10) and (0,10)-(10,0), f is -200 and alpha and beta
// are -100, so they meet halfway at (5,5).
bool Intersection(CPoint* out, const T2DLine& line1, const T2DLine& line2)
{
    const CPoint a = line1.start;
    const CPoint b = line1.end;
    const CPoint c = line2.start;
    const CPoint d = line2.end;
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    // Single precision, as the segments are screen-sized.
    const float ax = float(b.x) - float(a.x);
    const float ay = float(b.y) - float(a.y);
    const float bx = float(c.x) - float(d.x);
    const float by = float(c.y) - float(d.y);
    const float cx = float(a.x) - float(c.x);
    const float cy = float(a.y) - float(c.y);
    const float f = bx * ay - ax * by;
    const float alpha = by * cx - bx * cy;
    const float beta = ax * cy - ay * cx;
    // Zero means parallel lines or a segment of no length, and it would be the divisor below.
    if (f == 0)
        return false;
    if (f > 0) {
        if (alpha < 0 || alpha > f || beta < 0 || beta > f)
            return false;
    } else {
        if (alpha > 0 || alpha < f || beta > 0 || beta < f)
            return false;
    }
    if (out != nullptr) {
        // Half the divisor is added away from zero, so the truncation that follows rounds to
        // nearest: -1000 / -200 becomes -1100 / -200 = 5.5 and then 5.
        const float half = std::fabs(f) / 2;
        const float nx = ax * alpha;
        const float ny = ay * alpha;
        const float qx = (nx + (nx < 0 ? -half : half)) / f;
        const float qy = (ny + (ny < 0 ? -half : half)) / f;
        *out = CPoint(T2D::SaturateToInt(int64_t(a.x) + T2D::Trunc(qx)), T2D::SaturateToInt(int64_t(a.y) + T2D::Trunc(qy)));
    }
    return true;
}

double CalcAngle(const POINT& a, const POINT& b)
{
    if (Same(a, b))
        return 0;
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    const double d = std::clamp(dx / std::sqrt(dx * dx + dy * dy), -1.0, 1.0);
    const double angle = std::acos(d);
    // acos covers only half a turn. Screen y grows downwards, so dy < 0 means a is above b:
    // straight up gives pi / 2, straight down 2 * pi - pi / 2.
    return dy <= 0 ? angle : kTwoPi - angle;
}

TCAngle CalcAngle(const POINT& a, const POINT& v, const POINT& c)
{
    TCAngle result;
    if (Same(a, v) || Same(c, v))
        return result;
    const double ux = double(a.x) - v.x;
    const double uy = double(a.y) - v.y;
    const double wx = double(c.x) - v.x;
    const double wy = double(c.y) - v.y;
    const double cosine = std::clamp((ux * wx + uy * wy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(wx * wx + wy * wy)),
                                     -1.0, 1.0);
    result.SetFromRadians(std::acos(cosine));
    // The cosine gives 0 to 180 degrees and the cross product tells the side. With a to the right
    // of v, c above gives 9000 and c below 36000 - 9000 = 27000. Zero is left alone, since 36000
    // is outside the range.
    if (wx * uy - ux * wy < 0 && result.Get() != 0)
        result.Set(36000 - result.Get());
    return result;
}

void ScanConvert(T2DArrayInt& out, const T2DArrayPoint& points, const T2DArrayInt& counts, int nPolys, int y)
{
    ForEachEdge(points, counts, nPolys, [&](const CPoint& p, const CPoint& q) {
        // The lower bound is exclusive, so a vertex where the outline passes through the row
        // counts once, and horizontal edges never count, which keeps the divisor from being zero.
        // The edge (0,0)-(10,20) crosses row 10 at 0 + 10 * 10 / 20 = 5.
        if (std::min(p.y, q.y) < y && y <= std::max(p.y, q.y))
            out.Add(T2D::SaturateToInt(int64_t(p.x) +
                                       T2D::MulDivRound(int64_t(q.x) - p.x, int64_t(y) - p.y, int64_t(q.y) - p.y)));
        return false;
    });
    std::sort(out.begin(), out.end());
}

void ScanConvert(T2DArrayInt& out, const T2DPolyPolygon& region, int y)
{
    ScanConvert(out, region.GetPoints(), region.GetCounts(), region.GetPolyCount(), y);
}

bool IsPointInRegion(const POINT& p, const T2DArrayPoint& points, const T2DArrayInt& counts)
{
    T2DArrayInt crossings;
    ScanConvert(crossings, points, counts, int(counts.GetSize()), p.y);
    int count = 0;
    for (const int x : crossings)
        count += x <= p.x ? 1 : 0;
    // An odd number of crossings at or left of the point means inside. For a square from 0 to 10,
    // x = 0 has one crossing and is inside, x = 10 has two and is outside; likewise the top row is
    // outside and the bottom row inside.
    return (count & 1) != 0;
}

bool IsPointInRegion(const POINT& p, const T2DPolyPolygon& region)
{
    return IsPointInRegion(p, region.GetPoints(), region.GetCounts());
}

bool IsPointInRegion(const POINT& p, const T2DOutline& outline)
{
    // Testing the parts separately keeps overlapping ones from cancelling out under the even-odd
    // rule.
    for (int i = 0; i < outline.GetSize(); ++i)
        if (IsPointInRegion(p, *outline.GetAt(i)))
            return true;
    return false;
}

bool ClipToRect(T2DLine* out, const T2DLine& line, const RECT& rect)
{
    // One bit per side the point lies beyond; 0 means inside or on the border, and a corner area
    // sets two bits.
    enum { kAbove = 1, kBelow = 2, kRight = 4, kLeft = 8 };
    auto code = [&](const CPoint& q) {
        int c = 0;
        if (q.y < rect.top)
            c |= kAbove;
        else if (q.y > rect.bottom)
            c |= kBelow;
        if (q.x > rect.right)
            c |= kRight;
        else if (q.x < rect.left)
            c |= kLeft;
        return c;
    };
    CPoint s = line.start;
    const CPoint e = line.end;
    const int codeE = code(e);
    // Each pass lands the start on one boundary line; a few suffice.
    for (int pass = 0; pass < 8; ++pass) {
        const int codeS = code(s);
        // Both ends beyond the same side means that the segment cannot reach the rectangle.
        if (codeS & codeE)
            return false;
        if (codeS == 0 || codeE == 0) {
            if (out != nullptr) {
                out->start = s;
                out->end = e;
            }
            return true;
        }
        // Taken again on each pass because the start moves. The divisor used below is never zero:
        // if the start is above the top, the end is not, or the shared bit would have returned
        // already.
        const int64_t dx = int64_t(e.x) - s.x;
        const int64_t dy = int64_t(e.y) - s.y;
        if (codeS & kAbove) {
            // From (0,-10) to (20,10) with the top at 0, x moves by 20 * 10 / 20 = 10, which puts
            // the start at (10,0).
            s.x = T2D::SaturateToInt(s.x + int64_t(T2D::MulDivRound(dx, int64_t(rect.top) - s.y, dy)));
            s.y = rect.top;
        } else if (codeS & kBelow) {
            s.x = T2D::SaturateToInt(s.x + int64_t(T2D::MulDivRound(dx, int64_t(rect.bottom) - s.y, dy)));
            s.y = rect.bottom;
        } else if (codeS & kRight) {
            s.y = T2D::SaturateToInt(s.y + int64_t(T2D::MulDivRound(dy, int64_t(rect.right) - s.x, dx)));
            s.x = rect.right;
        } else {
            s.y = T2D::SaturateToInt(s.y + int64_t(T2D::MulDivRound(dy, int64_t(rect.left) - s.x, dx)));
            s.x = rect.left;
        }
    }
    return false;
}

bool IsPointNearRegion(const POINT& p, const T2DArrayPoint& points, const T2DArrayInt& counts, int nPolys,
                       int tolerance)
{
    const RECT square{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
    return ForEachEdge(points, counts, nPolys, [&](const CPoint& a, const CPoint& b) {
        // Only the yes or no matters, so no output line is passed, and the first edge that meets
        // the square ends the walk.
        return ClipToRect(nullptr, T2DLine(a, b), square);
    });
}

bool IsPointNearRegion(const POINT& p, const T2DPolyPolygon& region, int tolerance)
{
    return IsPointNearRegion(p, region.GetPoints(), region.GetCounts(), region.GetPolyCount(), tolerance);
}

int CalcDist(const POINT& a, const POINT& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return T2D::Trunc(std::sqrt(dx * dx + dy * dy));
}

int IDist(const POINT& a, const POINT& b)
{
    const int64_t dx = std::llabs(int64_t(a.x) - b.x);
    const int64_t dy = std::llabs(int64_t(a.y) - b.y);
    // For differences 3 and 4 this gives 7 - 3 / 2 = 6, where the true distance is 5.
    return T2D::SaturateToInt(dx + dy - std::min(dx, dy) / 2);
}

bool ArePointsCoLinear(const POINT& a, const POINT& b, const POINT& c, int tolerance)
{
    if (Same(b, a) || Same(b, c))
        return true;
    // Vertical and horizontal legs are decided exactly, whatever the tolerance; it applies only
    // when both legs are slanted.
    if (a.x == b.x)
        return c.x == a.x;
    if (b.x == c.x)
        return false;
    if (a.y == b.y)
        return c.y == a.y;
    if (b.y == c.y)
        return false;
    // Differences of 32-bit coordinates reach 2^32: products need 128 bits.
    const __int128 cross = static_cast<__int128>(int64_t(c.x) - b.x) * (int64_t(b.y) - a.y) -
                           static_cast<__int128>(int64_t(c.y) - b.y) * (int64_t(b.x) - a.x);
    const __int128 area2 = cross < 0 ? -cross : cross;
    // The comparison is strict: (0,0), (5,5), (10,11) have a cross product of -5, so tolerance 6
    // accepts them and 5 does not.
    return tolerance > 0 && area2 < tolerance;
}

int Clean(POINT* dst, const POINT* src, int n, int tolerance)
{
    if (n <= 0)
        return 0;
    // With tolerance 0, or with too few points to have a middle one, the run is copied unchanged;
    // memmove allows the two runs to overlap.
    if (n <= 2 || tolerance == 0) {
        if (dst != src)
            std::memmove(dst, src, sizeof(POINT) * static_cast<size_t>(n));
        return n;
    }
    // Writing never overtakes reading, so dst may equal src.
    int kept = 0;
    dst[kept++] = src[0];
    if (tolerance < 0) {
        for (int i = 1; i < n; ++i)
            if (!Same(src[i], dst[kept - 1]))
                dst[kept++] = src[i];
        return kept;
    }
    for (int i = 1; i < n - 1; ++i) {
        const POINT m = src[i];
        // Compared with the last point kept, not the last one read, so a whole straight run
        // shrinks to its ends: (0,0), (5,0), (10,0) loses (5,0).
        const POINT k = dst[kept - 1];
        const POINT q = src[i + 1];
        // A collinear point outside this box is the tip of a spike where the run turns back, and
        // dropping it would change the shape. A duplicate of the kept point is inside the box and
        // is dropped.
        const bool inBox = m.x >= std::min(k.x, q.x) && m.x <= std::max(k.x, q.x) &&
                           m.y >= std::min(k.y, q.y) && m.y <= std::max(k.y, q.y);
        if (!(inBox && ArePointsCoLinear(k, m, q, tolerance)))
            dst[kept++] = m;
    }
    // The end point is written even if it is collinear, unless it repeats the last kept point.
    const POINT last = src[n - 1];
    if (!Same(last, dst[kept - 1]))
        dst[kept++] = last;
    return kept;
}

} // namespace T2DGeometry
