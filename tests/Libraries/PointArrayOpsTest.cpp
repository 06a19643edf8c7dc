#include "KArrayTestSupport.h"

#include "Libraries/Geometry/AngleSine.h"
#include "Libraries/Geometry/PointArrayOps.h"
#include "platform/framework/MulDiv.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

CArrayPoint Points(std::initializer_list<CPoint> list)
{
    CArrayPoint a;
    for (const CPoint& p : list)
        a.Add(p);
    return a;
}

CArrayLong Counts(std::initializer_list<LONG> list)
{
    CArrayLong a;
    for (LONG n : list)
        a.Add(n);
    return a;
}

std::vector<CPoint> Values(const CKArrayB<CPoint>& a)
{
    return std::vector<CPoint>(a.begin(), a.end());
}

std::vector<LONG> Values(const CKArrayB<LONG>& a)
{
    return std::vector<LONG>(a.begin(), a.end());
}

}  // namespace

TEST(PointArrayOps, DistanceAndAngles)
{
    EXPECT_EQ(PointDistance(CPoint(0, 0), CPoint(3, 4)), 5);
    EXPECT_EQ(PointDistance(CPoint(0, 0), CPoint(1, 1)), 1);
    EXPECT_EQ(PointDistance(CPoint(INT_MIN, 0), CPoint(INT_MAX, 0)), INT_MAX);

    struct Case {
        CPoint p1, p2, p3;
        int angle;
    } cases[] = {
        {{10, 0}, {0, 0}, {0, 10}, 27000},
        {{10, 0}, {0, 0}, {0, -10}, 9000},
        {{-10, 0}, {0, 0}, {10, 0}, 18000},
        {{10, 0}, {0, 0}, {20, 0}, 0},
        {{10, 10}, {0, 0}, {10, 0}, 4500},
        {{0, 0}, {0, 0}, {5, 5}, 0},
        {{5, 5}, {1, 1}, {1, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleBetweenSegments(c.p1, c.p2, c.p3), c.angle) << c.p3.x << "," << c.p3.y;
}

TEST(PointArrayOps, Collinearity)
{
    struct Case {
        CPoint p1, p2, p3;
        int tolerance;
        bool collinear;
    } cases[] = {
        {{0, 0}, {0, 0}, {9, 1}, 1, true},    // repeated point
        {{0, 0}, {0, 5}, {0, 9}, 1, true},    // vertical
        {{0, 0}, {0, 5}, {1, 9}, 100, false}, // vertical step: exact only
        {{0, 0}, {5, 0}, {9, 0}, 1, true},    // horizontal
        {{0, 0}, {5, 5}, {10, 10}, 1, true},  // cross product 0
        {{0, 0}, {5, 6}, {10, 10}, 1, false}, // cross product 10
        {{0, 0}, {5, 6}, {10, 10}, 11, true},
        {{0, 0}, {5, 6}, {10, 10}, 10, false},
        // Differences beyond 32 bits: no overflow in the cross product.
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN + 1}, INT_MAX, false},
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN + 1, INT_MIN + 1}, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCollinear(c.p1, c.p2, c.p3, c.tolerance), c.collinear)
            << c.p2.x << "," << c.p2.y << " tol " << c.tolerance;
}

TEST(PointArrayOps, RowCrossingsAndInsideTest)
{
    // Crossings are sorted and rounded as MulDiv rounds: (0,0)-(3,2) at row 1 gives 1.5 -> 2.
    CArrayPoint points = Points({{10, 0}, {10, 4}, {0, 0}, {3, 2}});
    CArrayLong counts = Counts({2, 2});
    CKArrayB<LONG> crossings;
    CollectRowCrossings(crossings, points, counts, 2, 1);
    EXPECT_EQ(Values(crossings), (std::vector<LONG>{2, 10}));
    CollectRowCrossings(crossings, points, counts, 1, 1);
    EXPECT_EQ(Values(crossings), (std::vector<LONG>{10}));
    // An edge ending on the row counts once: the end with y' >= y is on it.
    CollectRowCrossings(crossings, points, counts, 2, 0);
    EXPECT_EQ(Values(crossings), (std::vector<LONG>{}));
    CollectRowCrossings(crossings, points, counts, 2, 4);
    EXPECT_EQ(Values(crossings), (std::vector<LONG>{10}));

    // No implied closing edge: an open square misses its left side.
    CArrayPoint open = Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    CArrayPoint closed = Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_FALSE(PointInPolyPolygon(5, 5, open, Counts({4})));
    EXPECT_TRUE(PointInPolyPolygon(5, 5, closed, Counts({5})));
    EXPECT_FALSE(PointInPolyPolygon(11, 5, closed, Counts({5})));
    // The left edge counts as inside, the right edge as outside.
    EXPECT_TRUE(PointInPolyPolygon(0, 5, closed, Counts({5})));
    EXPECT_FALSE(PointInPolyPolygon(10, 5, closed, Counts({5})));

    // Even-odd: a hole inside the square is outside.
    CArrayPoint holed = Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                                {3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}});
    EXPECT_FALSE(PointInPolyPolygon(5, 5, holed, Counts({5, 5})));
    EXPECT_TRUE(PointInPolyPolygon(1, 5, holed, Counts({5, 5})));

    // Counts running past the points are cut to what is there.
    EXPECT_TRUE(PointInPolyPolygon(5, 5, closed, Counts({3, -2, 100})));
    EXPECT_FALSE(PointInPolyPolygon(5, 5, closed, Counts({-5})));
}

TEST(PointArrayOps, CleanOutline)
{
    struct Case {
        std::vector<CPoint> in;
        int tolerance;
        std::vector<CPoint> out;
    } cases[] = {
        {{{0, 0}, {0, 0}, {5, 5}}, -1, {{0, 0}, {5, 5}}},
        {{{0, 0}, {0, 0}, {0, 0}}, -1, {{0, 0}}},
        {{{0, 0}, {0, 0}, {5, 5}}, 0, {{0, 0}, {0, 0}, {5, 5}}},
        {{{1, 1}, {1, 1}}, 1, {{1, 1}, {1, 1}}},
        // Inner points on the line and between their neighbours go.
        {{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}}, 1, {{0, 0}, {10, 0}, {10, 10}}},
        {{{0, 0}, {5, 5}, {10, 10}, {20, 20}}, 1, {{0, 0}, {20, 20}}},
        // A point past the next one is kept (the outline turns back).
        {{{0, 0}, {10, 0}, {5, 0}}, 1, {{0, 0}, {10, 0}, {5, 0}}},
        // Near-collinear within the tolerance.
        {{{0, 0}, {5, 6}, {10, 10}}, 1, {{0, 0}, {5, 6}, {10, 10}}},
        {{{0, 0}, {5, 6}, {10, 10}}, 11, {{0, 0}, {10, 10}}},
        // The last point is not repeated after a kept equal point.
        {{{0, 0}, {4, 7}, {4, 7}}, 1, {{0, 0}, {4, 7}}},
        {{{0, 0}, {0, 0}, {0, 0}}, 1, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<CPoint> out(c.in.size());
        int n = CleanOutline(out.data(), c.in.data(), int(c.in.size()), c.tolerance);
        out.resize(size_t(n));
        EXPECT_EQ(out, c.out) << "tolerance " << c.tolerance << ", " << c.in.size() << " points";
        // In place gives the same.
        std::vector<CPoint> same = c.in;
        same.resize(size_t(CleanOutline(same.data(), same.data(), int(same.size()), c.tolerance)));
        EXPECT_EQ(same, c.out);
    }
    EXPECT_EQ(CleanOutline(nullptr, nullptr, 0, 1), 0);
    EXPECT_EQ(CleanOutline(nullptr, nullptr, -3, 1), 0);
}

TEST(PointArrayOps, CleanPolyPolygon)
{
    CArrayPoint points = Points({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 0},  // a straight run
                                 {3, 3}, {3, 3}, {3, 3},                      // collapses to one point
                                 {7, 7},                                      // a lone point stays alone
                                 {1, 2}, {3, 4}});                            // outside every count
    CArrayLong counts = Counts({5, 3, 1});
    CleanPolyPolygon(points, counts, -1);
    EXPECT_EQ(Values(counts), (std::vector<LONG>{5, 2, 1}));
    EXPECT_EQ(Values(points),
              (std::vector<CPoint>{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 0}, {3, 3}, {3, 3}, {7, 7}}));

    // The straight run shortens once collinear points go.
    CleanPolyPolygon(points, counts, 1);
    EXPECT_EQ(Values(counts), (std::vector<LONG>{4, 2, 1}));
    EXPECT_EQ(Values(points), (std::vector<CPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {3, 3}, {3, 3}, {7, 7}}));

    // Counts beyond the points are cut.
    CArrayPoint few = Points({{0, 0}, {1, 1}});
    CArrayLong tooMany = Counts({5, 2});
    CleanPolyPolygon(few, tooMany, 1);
    EXPECT_EQ(Values(tooMany), (std::vector<LONG>{2, 0}));
    EXPECT_EQ(few.GetSize(), 2);
}

TEST(PointArrayOps, EllipseArcs)
{
    // A full turn in 2-degree steps: 180 points, starting straight up, clockwise.
    CArrayPoint full;
    AppendEllipseArc(full, 1000, -1, 0, 36000, -1, 50, 60);
    ASSERT_EQ(full.GetSize(), 180);
    EXPECT_EQ(full[0], CPoint(50, 60 - 1000));
    EXPECT_EQ(full[45], CPoint(50 + 1000, 60));  // 9000
    EXPECT_EQ(full[90], CPoint(50, 60 + 1000));
    EXPECT_EQ(full[179], CPoint(50 + MulDiv(AngleSine(35800), 1000, 32767), 60 - MulDiv(AngleSine(44800), 1000, 32767)));
    EXPECT_NE(full[179], full[0]);

    // A short sweep gives its start and its end; existing points stay.
    CArrayPoint arc = Points({{-1, -1}});
    AppendEllipseArc(arc, 100, 50, 9000, 100, -1, 0, 0);
    ASSERT_EQ(arc.GetSize(), 3);
    EXPECT_EQ(arc[0], CPoint(-1, -1));
    EXPECT_EQ(arc[1], CPoint(100, 0));
    EXPECT_EQ(arc[2], CPoint(MulDiv(AngleSine(9100), 100, 32767), -MulDiv(AngleSine(18100), 50, 32767)));

    // Counter-clockwise, and steps that do not divide the sweep still end exactly.
    CArrayPoint back;
    AppendEllipseArc(back, 10, 10, 0, -9000, 7, 0, 0);
    ASSERT_EQ(back.GetSize(), 7);
    EXPECT_EQ(back[0], CPoint(0, -10));
    EXPECT_EQ(back[6], CPoint(-10, 0));

    // A degenerate ellipse: repeated points are left out.
    CArrayPoint dot;
    AppendEllipseArc(dot, 0, 0, 0, 36000, 8, 5, 5);
    EXPECT_EQ(Values(dot), (std::vector<CPoint>{{5, 5}}));
}

TEST(PointArrayOps, ReadArrayPointChecksKindAndSize)
{
    CArrayPoint stored = Points({{1, 2}, {-3, 4}});
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&stored); });
    EXPECT_EQ(bytes, Hex("FFFF 0000 0B00 434172726179506F696E74"
                         "02000000 01000000 02000000 FDFFFFFF 04000000"));

    CArrayPoint* loaded = nullptr;
    LoadBytes(bytes, [&](CArchive& ar) { loaded = ReadArrayPoint(ar); });
    std::unique_ptr<CArrayPoint> owner(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Values(*loaded), Values(stored));

    LoadBytes(Hex("0000"), [&](CArchive& ar) { EXPECT_EQ(ReadArrayPoint(ar), nullptr); });

    auto cause = [](const char* hex) {
        try {
            LoadBytes(Hex(hex), [&](CArchive& ar) { delete ReadArrayPoint(ar); });
        } catch (CArchiveException& e) {
            return e.m_cause;
        }
        return -1;
    };
    // A count beyond what the archive holds.
    EXPECT_EQ(cause("FFFF 0000 0B00 434172726179506F696E74 00001000 01000000 02000000"),
              CArchiveException::endOfFile);
    // Another class where points are expected.
    EXPECT_EQ(cause("FFFF 0000 0A00 43417272 61794C6F6E67 00000000"), CArchiveException::badClass);
}
