/*
 * Checks how polygons reach the device, with PolygonRecorder standing in for a device context and
 * keeping a copy of each call. Small input must arrive unchanged, while input above
 * kMaxPolygonPoints must be cleaned, thinned or split into batches. The recorder can also refuse
 * calls, which shows the exceptions raised for a failing device. AddZigzag builds outlines that
 * cleaning cannot shorten, so that the later stages are exercised.
 */
#include "Libraries/Collections/ArrayLong.h"
#include "Libraries/Collections/ArrayPoint.h"
#include "Libraries/General/AssertException.h"
#include "Libraries/Geometry/PointArrayOps.h"
#include "Libraries/Geometry/PolygonDraw.h"
#include "platform/gdi/DC.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Keeps every polygon call instead of drawing it; fails on request.
class PolygonRecorder : public CDC {
public:
    // A single polygon is stored with one count, so both kinds of call can be totalled alike; poly
    // tells which function was used.
    struct Call {
        std::vector<CPoint> points;
        std::vector<int> counts;
        bool poly;
    };

    BOOL Polygon(const POINT* lpPoints, int nCount) override
    {
        // The points are copied because the caller's buffer need not outlive the call. Refused
        // calls are recorded as well.
        calls.push_back({std::vector<CPoint>(lpPoints, lpPoints + nCount), {nCount}, false});
        return !fail;
    }
    BOOL PolyPolygon(const POINT* lpPoints, const int* lpPolyCounts, int nCount) override
    {
        std::vector<int> counts(lpPolyCounts, lpPolyCounts + nCount);
        // The device call passes no point total, so the sum of the counts decides how many points
        // to copy.
        int total = std::accumulate(counts.begin(), counts.end(), 0);
        calls.push_back({std::vector<CPoint>(lpPoints, lpPoints + total), counts, true});
        return !fail;
    }

    std::vector<Call> calls;
    bool fail = false;
};

// A zigzag of n distinct points: no three neighbours are collinear.
void AddZigzag(CArrayPoint& points, int n, int x0, int y0)
{
    // The height alternates between y0 and y0 + 3: for (0,0), (1,3), (2,0) the cross product has
    // size 6, well off a straight line.
    for (int i = 0; i < n; ++i)
        points.Add(CPoint(x0 + i, y0 + (i % 2) * 3));
}

int Total(const std::vector<int>& counts)
{
    return std::accumulate(counts.begin(), counts.end(), 0);
}

}  // namespace

TEST(PolygonDraw, SmallPolygonsGoStraightThrough)
{
    PolygonRecorder dc;
    CArrayPoint triangle;
    triangle.Add(CPoint(0, 0));
    triangle.Add(CPoint(10, 0));
    triangle.Add(CPoint(0, 10));
    DrawPolygon(&dc, triangle);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_FALSE(dc.calls[0].poly);
    EXPECT_EQ(dc.calls[0].points.size(), 3u);

    // One outline goes out as a plain polygon and two as a poly-polygon. Empty input makes no
    // device call, so five draws in all leave three records.
    CArrayLong one, two, none;
    one.Add(LONG(3));
    two.Add(LONG(2));
    two.Add(LONG(1));
    DrawPolyPolygon(&dc, triangle, one);
    DrawPolyPolygon(&dc, triangle, two);
    DrawPolyPolygon(&dc, triangle, none);
    DrawPolygon(&dc, CArrayPoint());
    ASSERT_EQ(dc.calls.size(), 3u);
    EXPECT_FALSE(dc.calls[1].poly);
    EXPECT_TRUE(dc.calls[2].poly);
    EXPECT_EQ(dc.calls[2].counts, (std::vector<int>{2, 1}));

    // Counts running past the points are cut, never read beyond them.
    CArrayLong tooMany;
    tooMany.Add(LONG(2));
    tooMany.Add(LONG(50));
    // With 3 points the first outline takes 2 and the count of 50 is cut to the 1 left.
    DrawPolyPolygon(&dc, triangle, tooMany);
    EXPECT_EQ(dc.calls.back().counts, (std::vector<int>{2, 1}));
}

TEST(PolygonDraw, DeviceFailures)
{
    PolygonRecorder dc;
    dc.fail = true;
    CArrayPoint repeated;
    repeated.Add(CPoint(0, 0));
    repeated.Add(CPoint(5, 5));
    repeated.Add(CPoint(5, 5));
    // The exception type depends on the points: equal neighbours give the assertion exception,
    // distinct points the resource exception below.
    try {
        DrawPolygon(&dc, repeated);
        ADD_FAILURE() << "no exception";
    } catch (CKAssertException& e) {
        EXPECT_STREQ(e.m_pszSource, "Geometry\\Arrypont");
    }

    CArrayPoint distinct;
    distinct.Add(CPoint(0, 0));
    distinct.Add(CPoint(5, 5));
    distinct.Add(CPoint(0, 5));
    EXPECT_THROW(DrawPolygon(&dc, distinct), CResourceException);
}

TEST(PolygonDraw, LargeOutlinesAreThinnedToFit)
{
    PolygonRecorder dc;
    CArrayPoint points;
    AddZigzag(points, 40000, 0, 0);
    DrawPolygon(&dc, points);
    ASSERT_EQ(dc.calls.size(), 1u);
    const PolygonRecorder::Call& call = dc.calls[0];
    EXPECT_LE(Total(call.counts), kMaxPolygonPoints);
    // The lower bound guards against thinning far more than the limit demands.
    EXPECT_GT(Total(call.counts), kMaxPolygonPoints / 2);
    // Ends are kept.
    EXPECT_EQ(call.points.front(), CPoint(0, 0));
    EXPECT_EQ(call.points.back(), points[39999]);

    // Cleaning alone may be enough: collinear runs collapse to their ends.
    dc.calls.clear();
    CArrayPoint line;
    for (int i = 0; i < 20000; ++i)
        line.Add(CPoint(i, i));
    DrawPolygon(&dc, line);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].points, (std::vector<CPoint>{{0, 0}, {19999, 19999}}));
}

TEST(PolygonDraw, ManyOutlinesAreDrawnInBatches)
{
    PolygonRecorder dc;
    CArrayPoint points;
    CArrayLong counts;
    // Two full batches and a third with the remaining ten outlines.
    const int outlines = 2 * kMaxLargeOutlines + 10;
    for (int o = 0; o < outlines; ++o) {
        // The outline's index sets its height, so a recorded point tells which outline it came
        // from.
        AddZigzag(points, 6, 0, o * 10);
        counts.Add(LONG(6));
    }
    // At or below the limit the batching would not be put to the test.
    ASSERT_GT(points.GetSize(), kMaxPolygonPoints);
    DrawPolyPolygon(&dc, points, counts);
    ASSERT_EQ(dc.calls.size(), 3u);
    size_t drawnOutlines = 0;
    for (const PolygonRecorder::Call& call : dc.calls) {
        EXPECT_LE(call.counts.size(), size_t(kMaxLargeOutlines));
        EXPECT_LE(Total(call.counts), kMaxPolygonPoints);
        drawnOutlines += call.counts.size();
    }
    // The outlines over all batches must add up, so that none is lost at a batch boundary.
    EXPECT_EQ(drawnOutlines, size_t(outlines));
    // Batches keep their outlines' places: the last batch starts at outline 8190.
    EXPECT_EQ(dc.calls[2].points.front(), CPoint(0, 2 * kMaxLargeOutlines * 10));
}
