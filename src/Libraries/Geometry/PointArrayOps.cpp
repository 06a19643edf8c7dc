/*
 * Measures, tests, reduces and builds integer outlines stored as one point array with a count per
 * outline. Row crossings are collected edge by edge and sorted, and the inside test counts those
 * up to x. Cleaning walks the outlines with separate read and write positions, so the arrays
 * shrink in place. Intermediate values are widened to double, 64 or 128 bits, because differences
 * of extreme coordinates do not fit an int.
 */
#include "Libraries/Geometry/PointArrayOps.h"

#include "Libraries/Geometry/AngleSine.h"
#include "Libraries/Geometry/LtBase.h"
#include "platform/framework/MulDiv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Outlines of a poly-polygon with their counts cut to the points present.
template <class Visit>
void ForEachOutline(int nPoints, const CKArrayB<LONG>& counts, int nOutlines, Visit visit)
{
    // Each count is cut to what the outlines before it left over, so first + n stays within
    // nPoints: 10 points with counts 6, -1, 9 are visited as 6, 0, 4.
    nOutlines = std::min(nOutlines, counts.GetSize());
    int first = 0;
    for (int i = 0; i < nOutlines; ++i) {
        int n = std::clamp<int>(counts[i], 0, nPoints - first);
        visit(first, n);
        first += n;
    }
}

__extension__ typedef __int128 Wide;

// x0 + (x1 - x0)(y - y0)/(y1 - y0), the quotient rounded half away from
// zero as MulDiv does, in 128 bits so extreme coordinates cannot overflow.
LONG CrossingX(POINT a, POINT b, int y)
{
    // The caller passes edges whose ends lie on different sides of the row, so den is not zero.
    // From (0,0) to (3,2) at y = 1, num = 3 and den = 2, so q = (6 + 2) / 4 = 2, which is 1.5
    // rounded up. The sign is put back afterwards, so the mirrored edge gives -2.
    Wide num = Wide((long long)b.x - a.x) * ((long long)y - a.y);
    Wide den = (long long)b.y - a.y;
    Wide absNum = num < 0 ? -num : num;
    Wide absDen = den < 0 ? -den : den;
    Wide q = (2 * absNum + absDen) / (2 * absDen);
    if ((num < 0) != (den < 0))
        q = -q;
    return SaturateToInt((long long)(a.x + q));
}

bool Between(long long v, long long a, long long b)
{
    return (v >= a && v <= b) || (v >= b && v <= a);
}

}  // namespace

CArrayPoint* ReadArrayPoint(CArchive& ar)
{
    CArrayPoint* array = nullptr;
    ar >> array;
    return array;
}

int PointDistance(POINT p1, POINT p2)
{
    double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    return TruncateToInt(std::sqrt(dx * dx + dy * dy));
}

int AngleBetweenSegments(POINT p1, POINT p2, POINT p3)
{
    // A ray of zero length has no direction and would divide by zero below.
    if ((p1.x == p2.x && p1.y == p2.y) || (p2.x == p3.x && p2.y == p3.y))
        return 0;
    double ux = double(p1.x) - p2.x, uy = double(p1.y) - p2.y;
    double wx = double(p3.x) - p2.x, wy = double(p3.y) - p2.y;
    double c = (ux * wx + uy * wy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(wx * wx + wy * wy));
    // Rounding can push the quotient just past 1, where acos has no result.
    c = std::clamp(c, -1.0, 1.0);
    // acos covers half a turn; the sign of the cross product picks the side. With p1 straight
    // above p2 and p3 to its right (y down), s = -1, so the quarter turn becomes three quarters.
    // An angle of 0 is left alone, as 36000 would be out of range.
    double s = wx * uy - ux * wy;
    int a = RadiansToAngle(float(std::acos(c)));
    return (s < 0 && a != 0) ? 36000 - a : a;
}

bool IsCollinear(POINT p1, POINT p2, POINT p3, int tolerance)
{
    if ((p1.x == p2.x && p1.y == p2.y) || (p2.x == p3.x && p2.y == p3.y))
        return true;
    // One axis-parallel segment fixes the line, so a coordinate comparison decides and the
    // tolerance plays no part.
    if (p1.x == p2.x || p2.x == p3.x)
        return p1.x == p3.x;
    if (p1.y == p2.y || p2.y == p3.y)
        return p1.y == p3.y;
    // 128 bits: the products of two 33-bit differences need 66.
    Wide d = Wide((long long)p2.y - p1.y) * ((long long)p3.x - p2.x) -
             Wide((long long)p3.y - p2.y) * ((long long)p2.x - p1.x);
    if (d < 0)
        d = -d;
    // The comparison is strict: a tolerance of 1 accepts just a cross product of 0, and 0 accepts
    // nothing that reaches this test.
    return d < Wide(tolerance);
}

void CollectRowCrossings(CKArrayB<LONG>& crossings, const CKArrayB<CPoint>& points,
                         const CKArrayB<LONG>& counts, int nOutlines, int y)
{
    crossings.RemoveAll();
    const CPoint* p = points.GetData();
    ForEachOutline(points.GetSize(), counts, nOutlines, [&](int first, int n) {
        for (int i = first; i + 1 < first + n; ++i) {
            const CPoint& a = p[i];
            const CPoint& b = p[i + 1];
            // The half-open test counts a vertex on the row correctly. At y = 5, heights 3, 5, 8
            // give one crossing and a peak 3, 5, 3 gives two, so the parity holds. Horizontal
            // edges give none.
            if ((a.y >= y && b.y < y) || (b.y >= y && a.y < y))
                crossings.Add(CrossingX(a, b, y));
        }
    });
    crossings.Sort(CompareLongs);
}

bool PointInPolyPolygon(int x, int y, const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts)
{
    CKArrayB<LONG> crossings;
    CollectRowCrossings(crossings, points, counts, counts.GetSize(), y);
    int left = 0;
    for (LONG c : crossings) {
        // A crossing exactly at x counts, so in a square from 0 to 10 the left side x = 0 is
        // inside (one crossing) and the right side x = 10 is outside (two).
        if (c <= x)
            ++left;
    }
    return (left & 1) != 0;
}

int CleanOutline(POINT* destination, const POINT* source, int n, int tolerance)
{
    if (n <= 0)
        return 0;
    if (n <= 2 || tolerance == 0) {
        if (destination != source)
            std::memmove(destination, source, size_t(n) * sizeof(POINT));
        return n;
    }
    // Writing never overtakes reading: destination lies at or before the
    // source and at most one point is written per point read.
    destination[0] = source[0];
    int kept = 1;
    auto same = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
    if (tolerance < 0) {
        for (int i = 1; i < n; ++i) {
            if (!same(source[i], destination[kept - 1]))
                destination[kept++] = source[i];
        }
        return kept;
    }
    // Points are tested against the last one kept, not the last one read. With tolerance 1, (0,0)
    // (5,0) (10,0) (10,5) loses (5,0) and keeps the corner. The Between tests keep the tip of a
    // spike such as (0,0) (10,0) (4,0), which is collinear but turns back.
    for (int i = 1; i + 1 < n; ++i) {
        POINT last = destination[kept - 1];
        POINT p = source[i];
        POINT next = source[i + 1];
        bool drop = IsCollinear(last, p, next, tolerance) && Between(p.x, last.x, next.x) &&
                    Between(p.y, last.y, next.y);
        if (!drop)
            destination[kept++] = p;
    }
    POINT end = source[n - 1];
    // The end point is dropped only when it repeats a kept point other than the first, so this
    // branch returns at least two points, even for three equal ones.
    if (!(kept >= 2 && same(end, destination[kept - 1])))
        destination[kept++] = end;
    return kept;
}

void CleanPolyPolygon(CKArrayB<CPoint>& points, CKArrayB<LONG>& counts, int tolerance)
{
    CPoint* p = points.GetData();
    int nPoints = points.GetSize();
    int read = 0, write = 0;
    for (int i = 0; i < counts.GetSize(); ++i) {
        int n = std::clamp<int>(counts[i], 0, nPoints - read);
        int kept = CleanOutline(p + write, p + read, n, tolerance);
        // Only an outline that had two or more points can be reduced to one,
        // so its second slot is its own and free.
        if (kept == 1 && n >= 2) {
            p[write + 1] = p[write];
            kept = 2;
        }
        counts[i] = kept;
        // Reading advances by the original count and writing by the reduced one, which keeps the
        // write position at or before the read position. An empty outline keeps its entry with
        // count 0.
        read += n;
        write += kept;
    }
    points.SetSize(write);
}

void AppendEllipseArc(CKArrayB<CPoint>& points, int rx, int ry, int start, int sweep, int steps, int cx,
                      int cy)
{
    if (ry < 0)
        ry = rx;
    long long span = sweep;
    if (steps < 0)
        steps = int(std::llabs(span) / 200);
    // Two is also the least that keeps the divisions by steps meaningful when the caller passes 0.
    if (steps < 2)
        steps = 2;
    // A full turn stops one step short so that the first point is not repeated.
    if (std::llabs(span) == 36000)
        span -= span / steps;

    int first = points.GetSize();
    // An arc that would reach the array's maximum count is left out whole, and the array stays
    // unchanged.
    if ((long long)first + steps >= points.GetMaxCount())
        return;
    points.SetSize(first + steps);
    int count = first;
    long long angle = start;
    long long end = (long long)start + span;
    for (int i = 0; i < steps; ++i) {
        int a = NormaliseAngle(int(angle % 36000));
        CPoint pt(SaturateToInt((long long)cx + MulDiv(AngleSine(a), rx, 32767)),
                  SaturateToInt((long long)cy - MulDiv(AngleSine(a + 9000), ry, 32767)));
        // The comparison starts with this call's second point, so the arc's first point is
        // appended even if it equals the point already at the end of the array.
        if (count == first || pt != points[count - 1])
            points[count++] = pt;
        int remaining = steps - 1 - i;
        // Dividing what is left by the steps left spreads the remainder and lands exactly on the
        // end: a span of 100 in 4 points gives 0, 33, 66, 100.
        if (remaining > 0)
            angle += (end - angle) / remaining;
    }
    points.SetSize(count);
}
