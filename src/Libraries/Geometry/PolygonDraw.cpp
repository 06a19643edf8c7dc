/*
 * Sends outlines to a device context and reduces those with too many points for one call. The
 * public functions first cut the counts to the points present; a total within the limit is drawn
 * directly. Larger input is split into batches of outlines, and a copy of each batch is cleaned
 * and then thinned until it fits. Both paths end in DrawDirect, which turns a device failure into
 * an exception.
 */
#include "Libraries/Geometry/PolygonDraw.h"

#include "Libraries/Collections/ArrayLong.h"
#include "Libraries/Collections/ArrayPoint.h"
#include "Libraries/General/AssertException.h"
#include "Libraries/Geometry/PointArrayOps.h"
#include "platform/framework/Exception.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <vector>

namespace {

const char kSource[] = "Geometry\\Arrypont";

// The counts cut to the points present (negative counts become 0).
std::vector<int> UsableCounts(const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts, int* total)
{
    std::vector<int> usable;
    usable.reserve(size_t(counts.GetSize()));
    int used = 0;
    for (LONG n : counts) {
        // One entry is kept per outline, even an empty one, and the sum of the entries cannot
        // exceed the points present, so the device call reads no further than the array.
        int c = std::clamp<int>(n, 0, points.GetSize() - used);
        usable.push_back(c);
        used += c;
    }
    *total = used;
    return usable;
}

bool HasRepeatedPoint(const POINT* points, const std::vector<int>& counts)
{
    int first = 0;
    for (int n : counts) {
        // Neighbours are compared within one outline; a closing point equal to the first does not
        // count unless the two are adjacent.
        for (int i = first; i + 1 < first + n; ++i) {
            if (points[i].x == points[i + 1].x && points[i].y == points[i + 1].y)
                return true;
        }
        first += n;
    }
    return false;
}

void ReportFailure(const POINT* points, const std::vector<int>& counts)
{
    // The points are searched after a failed call, not before every draw, so valid output does not
    // pay for the scan.
    if (HasRepeatedPoint(points, counts))
        RaiseAssert(kSource, __LINE__);
    AfxThrowResourceException();
}

// Draws as it stands, within the point limit or not.
void DrawDirect(CDC* pDC, const POINT* points, const std::vector<int>& counts)
{
    if (counts.empty())
        return;
    BOOL ok = counts.size() == 1 ? pDC->Polygon(points, counts[0])
                                 : pDC->PolyPolygon(points, counts.data(), int(counts.size()));
    if (!ok)
        ReportFailure(points, counts);
}

// Keeps each outline's first point, its points at odd positions before the
// last, and its last point, leaving out a point equal to the one kept
// before it. Returns the new total.
int ThinOnce(CKArrayB<CPoint>& points, CKArrayB<LONG>& counts)
{
    CPoint* p = points.GetData();
    int read = 0, write = 0;
    for (int o = 0; o < counts.GetSize(); ++o) {
        int n = counts[o];
        int start = write;
        auto keep = [&](const CPoint& pt) {
            // Comparing with start keeps an outline's first point even when it equals the last
            // point of the outline before it.
            if (write == start || p[write - 1] != pt)
                p[write++] = pt;
        };
        if (n > 0) {
            CPoint last = p[read + n - 1];
            keep(p[read]);
            // Eight points keep indices 0, 1, 3, 5 and 7. Four points become three, while three
            // distinct neighbours stay three, so thinning cannot shrink an outline below that
            // unless points coincide.
            for (int i = 1; i < n - 1; i += 2)
                keep(p[read + i]);
            if (n > 1)
                keep(last);
        }
        counts[o] = write - start;
        read += n;
    }
    points.SetSize(write);
    return write;
}

void DrawLargeBatch(CDC* pDC, const CPoint* points, int nPoints, const LONG* counts, int nOutlines)
{
    CArrayPoint work;
    // Cleaning and thinning rewrite the arrays in place, so they work on copies and the caller's
    // outlines stay as they were.
    work.InsertArrayAt(0, points, nPoints);
    CArrayLong workCounts;
    workCounts.InsertArrayAt(0, counts, nOutlines);
    // With tolerance 1 an inner point goes only where the integer cross product is exactly 0, so
    // this step keeps the shape; thinning may change it.
    CleanPolyPolygon(work, workCounts, 1);
    int total = work.GetSize();
    while (total > kMaxPolygonPoints) {
        int thinned = ThinOnce(work, workCounts);
        // Every outline of four or more points loses at least one per pass, so a full batch can
        // come down to 4095 * 3 = 12285 points, under the limit. The break ends the loop if a pass
        // removes nothing.
        if (thinned >= total)
            break;
        total = thinned;
    }
    std::vector<int> drawCounts(workCounts.begin(), workCounts.end());
    DrawDirect(pDC, work.GetData(), drawCounts);
}

}  // namespace

void DrawPolyPolygon(CDC* pDC, const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts)
{
    int total = 0;
    std::vector<int> usable = UsableCounts(points, counts, &total);
    if (total > kMaxPolygonPoints) {
        // The original counts are passed on; the large path cuts them again in the same way.
        DrawLargePolyPolygon(pDC, points, counts);
        return;
    }
    DrawDirect(pDC, points.GetData(), usable);
}

void DrawPolygon(CDC* pDC, const CKArrayB<CPoint>& points)
{
    int n = points.GetSize();
    if (n == 0)
        return;
    if (n > kMaxPolygonPoints) {
        CArrayLong counts;
        counts.Add(LONG(n));
        DrawLargePolyPolygon(pDC, points, counts);
        return;
    }
    DrawDirect(pDC, points.GetData(), {n});
}

void DrawLargePolyPolygon(CDC* pDC, const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts)
{
    int total = 0;
    std::vector<int> usable = UsableCounts(points, counts, &total);
    // A batch of at most kMaxLargeOutlines outlines always thins to fit one
    // call; more are drawn batch by batch.
    int first = 0;
    // 5000 outlines make two batches, of 4095 and 905. Since first advances by the batch's own
    // points, the next batch starts at its first outline.
    for (size_t o = 0; o < usable.size(); o += kMaxLargeOutlines) {
        size_t end = std::min(usable.size(), o + size_t(kMaxLargeOutlines));
        std::vector<LONG> batchCounts(usable.begin() + long(o), usable.begin() + long(end));
        int nPoints = 0;
        for (LONG n : batchCounts)
            nPoints += n;
        DrawLargeBatch(pDC, points.GetData() + first, nPoints, batchCounts.data(), int(batchCounts.size()));
        first += nPoints;
    }
}
