/*
 * Builds spirals, zigzags, waves and grills from a shape number and optional parameters, then
 * compares the base outline with expected counts and coordinates in a box of 50000 by 50000.
 * Counts are checked before points, because the index checks read one flat array that holds the
 * polygons end to end. Parameters far outside their range must still give a bounded outline.
 */
#include "FlexShapeTestUtil.h"

#include <cmath>
#include <vector>

using namespace FlexTest;

namespace {

enum { kSpiral = 12, kZigZag = 14, kWave = 15, kGrill = 16 };

// The index first counts across polygon boundaries, and first + n must not pass the total, since
// the iterators are not checked.
std::vector<CPoint> Slice(const T2DPolyPolygon& pp, int first, int n)
{
    const std::vector<CPoint> all = Points(pp);
    return std::vector<CPoint>(all.begin() + first, all.begin() + first + n);
}

} // namespace

TEST(T2DShapesPattern, SpiralDefaults)
{
    T2DPolyPolygon spiral = Base(*Shape(kSpiral));
    ExpectWellFormed(spiral);
    // Fatal on mismatch, as the indexes below run up to 97. An arm is 45 rim points, then 4 points
    // in to the centre and 4 back out.
    ASSERT_EQ(Counts(spiral), (std::vector<int>{53, 53}));
    const std::vector<CPoint> p = Points(spiral);
    EXPECT_EQ(p[0], CPoint(25000, 0));
    EXPECT_EQ(p[44], CPoint(50000, 25000));
    // The first edge's first point repeats the rim's end and is left out.
    EXPECT_EQ(Slice(spiral, 45, 8),
              (std::vector<CPoint>{{43678, 26634}, {37310, 27170}, {31037, 26617}, {25000, 25000},
                                   {26617, 18962}, {27170, 12689}, {26634, 6321}, {25000, 0}}));
    // The second arm is the first turned by half a turn.
    EXPECT_EQ(p[53], CPoint(25000, 50000));
    EXPECT_EQ(p[53 + 44], CPoint(0, 25000));
}

TEST(T2DShapesPattern, SpiralWedgesArmsAndRangeEnds)
{
    // Two steps or fewer: pie wedges (rim, centre, rim start).
    for (int turns : {0, 10}) {
        T2DPolyPolygon wedges = Base(*Shape(kSpiral, {turns, 1}));
        ExpectWellFormed(wedges);
        EXPECT_EQ(Counts(wedges), (std::vector<int>{47, 47})) << turns;
        EXPECT_EQ(wedges.GetPoints()[45], CPoint(25000, 25000));
    }
    // Five arms, 72 degrees apart, each 36 degrees of rim.
    T2DPolyPolygon five = Base(*Shape(kSpiral, {20, 4}));
    ExpectWellFormed(five);
    ASSERT_EQ(five.GetPolyCount(), 5);
    int start = 0;
    for (int arm = 0; arm < 5; ++arm) {
        // Hundredths of a degree, measured from the top of the rim. Arm 1 gives 7200, or 72
        // degrees, so its start lies 23776 right of the centre and 7725 above it.
        const double a = arm * 7200 * M_PI / 18000;
        EXPECT_EQ(five.GetPoints()[start],
                  CPoint(25000 + int(std::lround(std::sin(a) * 25000)), 25000 - int(std::lround(std::cos(a) * 25000))));
        // The next arm's start is summed from the counts, so arms need not have equal lengths.
        start += five.GetCount(arm);
    }
    // The most turns, and counts set outside their ranges: bounded, whole.
    T2DPolyPolygon most = Base(*Shape(kSpiral, {1060, 0}));
    ExpectWellFormed(most);
    // The bound is 515 points for one arm.
    EXPECT_LE(most.GetPoints().GetSize(), 90 + 2 * 212 + 1);
    for (int arms : {-1, -7, 1000}) {
        T2DPolyPolygon pp = Base(*Shape(kSpiral, {1 << 30, arms}));
        ExpectWellFormed(pp);
        EXPECT_LE(pp.GetPolyCount(), 5);
        EXPECT_LE(pp.GetPoints().GetSize(), 5 * (90 + 2 * 212 + 1));
    }
}

TEST(T2DShapesPattern, ZigZag)
{
    EXPECT_EQ(Points(Base(*Shape(kZigZag))),
              (std::vector<CPoint>{{0, 25000}, {12500, 0}, {25000, 25000}, {37500, 0}, {50000, 25000},
                                   {50000, 50000}, {37500, 25000}, {25000, 50000}, {12500, 25000}, {0, 50000},
                                   {0, 25000}}));
    // The last two parameters are thousandths of the height: 200 puts the first corner at 10000,
    // and 800 puts the third at 40000.
    EXPECT_EQ(Points(Base(*Shape(kZigZag, {0, 200, 800}))),
              (std::vector<CPoint>{{0, 10000}, {50000, 0}, {50000, 40000}, {0, 50000}, {0, 10000}}));
    const std::vector<CPoint> three = Points(Base(*Shape(kZigZag, {2, 500, 500})));
    // The stored count is one less than the number of strokes. Here 2 gives three strokes of 50000
    // / 3 = 16666, which end at 49998, short of the full width.
    EXPECT_EQ(three[3], CPoint(49998, 0));
    EXPECT_EQ(three[4], CPoint(49998, 25000));
    T2DPolyPolygon many = Base(*Shape(kZigZag, {30, 1000, 0}));
    ExpectWellFormed(many);
    // Integer division makes a stroke 1612 wide, so 31 of them end at 49972.
    EXPECT_EQ(many.GetBBox().right, 31 * (50000 / 31));
    for (int peaks : {-1, -40, 1 << 30})
        ExpectWellFormed(Base(*Shape(kZigZag, {peaks})));
}

TEST(T2DShapesPattern, WavePassesThroughTheZigZagCorners)
{
    for (int peaks : {3, 0, 2, 30}) {
        SCOPED_TRACE(peaks);
        T2DPolyPolygon zig = Base(*Shape(kZigZag, {peaks}));
        T2DPolyPolygon wave = Base(*Shape(kWave, {peaks}));
        ASSERT_EQ(wave.GetPolyCount(), 1);
        EXPECT_EQ(wave.GetCount(0), wave.GetPoints().GetSize());
        ExpectWellFormed(wave);
        // The match is exact, so the curve must be split into points that land on its own end
        // points without rounding drift.
        for (const CPoint& corner : Points(zig))
            EXPECT_TRUE(Has(wave, corner)) << corner.x << "," << corner.y;
    }
    // The first S-curve has both controls at x = 6250: its middle is there.
    EXPECT_TRUE(Has(Base(*Shape(kWave)), CPoint(6250, 12500)));
}

TEST(T2DShapesPattern, Grill)
{
    T2DPolyPolygon grill = Base(*Shape(kGrill));
    EXPECT_EQ(grill.GetPoints().GetSize(), 50);
    EXPECT_EQ(Counts(grill), std::vector<int>(10, 5));
    ExpectWellFormed(grill);
    // Ten cells of 5000, with a bar filling half of its cell. Of a bar's five points, the first is
    // the top left and the third the bottom right.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(grill.GetPoints()[5 * i], CPoint(5000 * i, 0));
        EXPECT_EQ(grill.GetPoints()[5 * i + 2], CPoint(5000 * i + 2500, 50000));
    }

    // Three bars a cell: at 0 (half a cell wide), 0.6c and 0.8c (a tenth).
    T2DPolyPolygon seven = Base(*Shape(kGrill, {9, 7}));
    EXPECT_EQ(Counts(seven), std::vector<int>(30, 5));
    const std::vector<CPoint> p = Points(seven);
    // With a cell of c = 5000, the second bar runs from 3000 to 3500 and the third starts at 4000.
    // Point 15 opens the next cell.
    EXPECT_EQ(p[2], CPoint(2500, 50000));
    EXPECT_EQ(p[5], CPoint(3000, 0));
    EXPECT_EQ(p[7], CPoint(3500, 50000));
    EXPECT_EQ(p[10], CPoint(4000, 0));
    EXPECT_EQ(p[15], CPoint(5000, 0));

    // A count of 0 means one cell, as wide as the box. A third of 50000 is 16666.67, expected cut
    // to 16666.
    const std::vector<CPoint> eight = Points(Base(*Shape(kGrill, {0, 8})));
    EXPECT_EQ(eight[2], CPoint(16666, 50000));
    EXPECT_EQ(eight[5], CPoint(23333, 0));
    EXPECT_EQ(eight[10], CPoint(36667, 0));

    // Twenty-one cells; a type without bars gives an empty closed outline.
    EXPECT_EQ(Base(*Shape(kGrill, {20, 0})).GetPolyCount(), 21);
    EXPECT_TRUE(Base(*Shape(kGrill, {9, 9})).IsEmpty());
    for (int cells : {-1, -3, 1 << 30})
        EXPECT_LE(Base(*Shape(kGrill, {cells, 2})).GetPolyCount(), 21);
}
