/*
 * Pins down the integer rounding and the point arrays that the 2D code builds on: closing,
 * bounding boxes, appending, growth, arcs, cleaning and the archive form. Arrays are built from
 * literal points and mostly compared as text, so a failure prints the whole point list. The
 * archive cases go through ArchiveBytes, which turns a Serialize call into bytes and back.
 */
#include <gtest/gtest.h>

#include "support/ArchiveBytes.h"
#include "platform/common/TCAngle.h"
#include "platform/framework/Archive.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DRound.h"

namespace {

T2DArrayPoint Points(std::initializer_list<CPoint> points)
{
    T2DArrayPoint a;
    for (const CPoint& p : points)
        a.Add(p);
    return a;
}

std::string Str(const T2DArrayPoint& a)
{
    std::string s;
    for (int i = 0; i < a.GetSize(); ++i)
        s += "(" + std::to_string(a[i].x) + "," + std::to_string(a[i].y) + ")";
    return s;
}

} // namespace

TEST(T2DRound, HalfAwayFromZeroAndSaturating)
{
    // Halves round away from zero, values outside the int range stick to its ends and NAN gives 0.
    // The last two cases sit right at the ends: 2147483646.6 rounds up to exactly INT_MAX.
    struct Case {
        double v;
        int expected;
    } cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.0, 0}, {0.49, 0}, {-0.49, 0}, {1.5, 2}, {-1.5, -2},
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {HUGE_VAL, INT_MAX}, {-HUGE_VAL, INT_MIN}, {NAN, 0},
        {2147483646.6, INT_MAX}, {-2147483648.4, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T2D::Round(c.v), c.expected) << c.v;
    EXPECT_EQ(T2D::Trunc(-2.9), -2);
    EXPECT_EQ(T2D::Trunc(NAN), 0);
}

TEST(T2DArrayPoint, ClosedAndAddClose)
{
    T2DArrayPoint empty;
    EXPECT_FALSE(empty.IsClosed());
    // Closing an empty array must add nothing, as there is no start point to copy.
    empty.AddClose(0);
    EXPECT_EQ(empty.GetSize(), 0);

    T2DArrayPoint one = Points({{1, 1}});
    EXPECT_FALSE(one.IsClosed());  // a single point is no closed run

    T2DArrayPoint run = Points({{0, 0}, {5, 0}, {5, 5}, {9, 9}, {10, 0}, {10, 10}});
    // The argument is the index where the run starts: a copy of point 3, (9,9), is appended unless
    // the run already ends on it.
    run.AddClose(3);
    EXPECT_EQ(Str(run), "(0,0)(5,0)(5,5)(9,9)(10,0)(10,10)(9,9)");
    run.AddClose(3);  // already closed: nothing more
    EXPECT_EQ(run.GetSize(), 7);
    // The last point is now (9,9) but the first is (0,0), so the array as a whole is still open.
    EXPECT_FALSE(run.IsClosed());
    run.AddClose(0);
    EXPECT_TRUE(run.IsClosed());
}

TEST(T2DArrayPoint, BoundingBox)
{
    EXPECT_EQ(T2DArrayPoint().GetBBox(), CRect(0, 0, 0, 0));
    const T2DArrayPoint a = Points({{3, -4}, {-7, 2}, {5, 9}, {100, 100}});
    // The arguments are a start index and a count. The right and bottom edges are the largest
    // coordinates themselves, with no extra 1, so a single point gives a box of zero size.
    EXPECT_EQ(a.GetBBox(0, 3), CRect(-7, -4, 5, 9));
    EXPECT_EQ(a.GetBBox(), CRect(-7, -4, 100, 100));
    EXPECT_EQ(a.GetBBox(3, 1), CRect(100, 100, 100, 100));
    EXPECT_EQ(a.GetBBox(2, 0), CRect(0, 0, 0, 0));
    EXPECT_EQ(a.GetBBox(2, 50), CRect(5, 9, 100, 100));  // only existing points count
}

TEST(T2DArrayPoint, AppendAndCompare)
{
    T2DArrayPoint a;
    // The second argument decides whether the first corner is repeated at the end: five points
    // with 1, four with 0.
    a.AppendRect(CRect(1, 2, 3, 4), 1);
    EXPECT_EQ(Str(a), "(1,2)(3,2)(3,4)(1,4)(1,2)");
    T2DArrayPoint b;
    b.AppendRect(CRect(1, 2, 3, 4), 0);
    EXPECT_EQ(b.GetSize(), 4);
    // Source and target are the same array, so the reversal must cover just the four points
    // present before the call, even though the array grows meanwhile.
    b.AppendReverse(b);
    EXPECT_EQ(Str(b), "(1,2)(3,2)(3,4)(1,4)(1,4)(3,4)(3,2)(1,2)");
    const POINT raw[2] = {{7, 8}, {9, 10}};
    b.AppendArray(raw, 2);
    EXPECT_EQ(b.GetSize(), 10);
    EXPECT_EQ(b[9], CPoint(9, 10));

    T2DArrayPoint c(b);
    EXPECT_TRUE(c == b);
    // The copy has its own points: changing c leaves b as it was, which makes the two differ.
    c[3].y += 1;
    EXPECT_FALSE(c == b);
    c = b;
    EXPECT_TRUE(c == b);
    c.SetSize(9);
    EXPECT_FALSE(c == b);
    EXPECT_EQ(T2DArrayPoint(3)[2], CPoint(0, 0));
}

TEST(T2DArrayPoint, GrowthFollowsTheFrameworkRule)
{
    T2DArrayPoint a;
    a.Add(CPoint(1, 1));
    EXPECT_EQ(a.GetCapacity(), 1);
    // 1 / 8 is 0, which is raised to 4, so the capacity becomes 1 + 4 = 5.
    a.Add(CPoint(2, 2));  // grows by count / 8 clamped to at least 4
    EXPECT_EQ(a.GetCapacity(), 5);
    a.SetSize(100);
    EXPECT_EQ(a.GetCapacity(), 100);  // at least the requested size
    EXPECT_EQ(a[99], CPoint(0, 0));
    a.Add(CPoint(3, 3));
    EXPECT_EQ(a.GetCapacity(), 112);  // 100 + 100 / 8
    a.SetSize(20000);
    // 20000 / 8 would be 2500, but a step is at most 1024, hence 20000 + 1024 = 21024.
    a.SetSize(20001);
    EXPECT_EQ(a.GetCapacity(), 21024);  // clamped to 1024
}

TEST(T2DArrayPoint, EllipticArcs)
{
    // Angles are in hundredths of a degree, with 0 at the top and positive sweeps running
    // clockwise when y points down. A partial arc includes both ends, so 3 points over 90 degrees
    // are 45 degrees apart: the middle one of the 50 x 20 case is (35.4, 14.1), giving (35,14). A
    // full turn leaves out the end, which would repeat the start. Two zero radii give the centre
    // once.
    struct Case {
        int rx, ry, start, sweep, n, cx, cy;
        const char* expected;
    } cases[] = {
        {100, 100, 0, 9000, 2, 0, 0, "(0,-100)(100,0)"},
        {100, 100, 0, 36000, 4, 0, 0, "(0,-100)(100,0)(0,100)(-100,0)"},
        {100, 100, 9000, -36000, 4, 0, 0, "(100,0)(0,-100)(-100,0)(0,100)"},
        {0, 0, 0, 9000, 10, 7, 8, "(7,8)"},
        {100, -1, 0, 18000, 1, 10, 20, "(10,-80)(10,120)"},  // n raised to 2, ry = rx
        {50, 20, 9000, 9000, 3, 0, 0, "(50,0)(35,14)(0,20)"},
    };
    for (const Case& c : cases) {
        // The existing point shows that the arc is appended and does not replace the contents.
        T2DArrayPoint a = Points({{1, 1}});
        a.AppendEllipse(c.rx, c.ry, TCAngle(c.start), TCAngle(c.sweep), c.n, c.cx, c.cy);
        EXPECT_EQ(Str(a), std::string("(1,1)") + c.expected) << c.start << " " << c.sweep;
    }

    // One point every 2 degrees, the last exactly at the end of the sweep.
    T2DArrayPoint arc;
    // A count of -1 lets the method choose the number of points itself.
    arc.AppendEllipse(1000, 1000, TCAngle(0), TCAngle(9000), -1, 0, 0);
    EXPECT_EQ(arc.GetSize(), 45);
    EXPECT_EQ(arc[44], CPoint(1000, 0));
    T2DArrayPoint turn;
    turn.AppendEllipse(1000, 1000, TCAngle(0), TCAngle(36000), -1, 0, 0);
    EXPECT_EQ(turn.GetSize(), 180);
    // A full turn does not repeat its first point, so a caller who needs a closed run has to close
    // it.
    EXPECT_NE(turn[179], turn[0]);
}

TEST(T2DArrayPoint, Clean)
{
    // With -1 only repeated neighbours go; with 1 a middle point on the line between its
    // neighbours goes too. (15,0) stays because the line runs past (10,0) and doubles back, so
    // dropping it would shorten the shape.
    struct Case {
        std::initializer_list<CPoint> in;
        int tolerance;
        const char* expected;
    } cases[] = {
        {{{0, 0}, {0, 0}, {5, 5}, {5, 5}, {9, 9}}, -1, "(0,0)(5,5)(9,9)"},
        {{{0, 0}, {5, 0}, {10, 0}}, 1, "(0,0)(10,0)"},
        {{{0, 0}, {15, 0}, {10, 0}}, 1, "(0,0)(15,0)(10,0)"},
        {{{0, 0}, {0, 0}}, -1, "(0,0)(0,0)"},  // two points are kept as they are
        {{{0, 0}, {3, 0}, {3, 0}}, 0, "(0,0)(3,0)(3,0)"},
    };
    for (const Case& c : cases) {
        T2DArrayPoint a = Points(c.in);
        a.Clean(c.tolerance);
        EXPECT_EQ(Str(a), c.expected);
    }
    EXPECT_TRUE(T2DGeometry::ArePointsCoLinear({0, 0}, {1, 1}, {2, 2}, 1));
    // The cross product is 1 * 3 - 1 * 2 = 1, which fails with a tolerance of 1 and passes with 2.
    EXPECT_FALSE(T2DGeometry::ArePointsCoLinear({0, 0}, {1, 1}, {2, 3}, 1));
    EXPECT_TRUE(T2DGeometry::ArePointsCoLinear({0, 0}, {1, 1}, {2, 3}, 2));
}

TEST(T2DArrayPoint, ArchiveForm)
{
    const T2DArrayPoint a = Points({{1, -2}, {0x01020304, 5}});
    // Serialize serves both directions and is not const, hence the cast although storing is meant
    // to leave the array alone.
    const auto bytes = ArchiveBytes::Store([&](CArchive& ar) { const_cast<T2DArrayPoint&>(a).Serialize(ar); });
    // A 2-byte count comes first, then x and y of each point as 4 bytes, low byte first; -2 is fe
    // ff ff ff.
    EXPECT_EQ(ArchiveBytes::ToHex(bytes), "02 00 01 00 00 00 fe ff ff ff 04 03 02 01 05 00 00 00");
    T2DArrayPoint b;
    ArchiveBytes::Load(bytes, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_TRUE(a == b);

    T2DArrayFPoint f(2);
    // These coordinates are 16.16 fixed point: 0x18000 is 1.5 and -0x8000 is -0.5.
    f[0] = T2DFPoint{0x18000, -0x8000};
    f.AddClose(0);
    EXPECT_TRUE(f.IsClosed());
    const auto fbytes = ArchiveBytes::Store([&](CArchive& ar) { f.Serialize(ar); });
    T2DArrayFPoint g;
    ArchiveBytes::Load(fbytes, [&](CArchive& ar) { g.Serialize(ar); });
    EXPECT_TRUE(f == g);
    EXPECT_EQ(g.GetSize(), 3);
}

TEST(T2DArrayPoint, CountBeyondTheArchiveIsRefused)
{
    struct Case {
        const char* hex;
    } cases[] = {
        {"02 00 01 00 00 00 FE FF FF FF"},              // two points, one stored
        {"FF FF FF FF FF 0F 00 00 00 00 00 00 00 00"},  // huge count, nothing behind it
    };
    for (const Case& c : cases) {
        T2DArrayPoint a = Points({{1, 1}});
        try {
            ArchiveBytes::Load(ArchiveBytes::Hex(c.hex), [&](CArchive& ar) { a.Serialize(ar); });
            // Without this, a load that wrongly succeeds would pass unnoticed.
            ADD_FAILURE() << "loaded " << c.hex;
        } catch (CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
        EXPECT_LE(a.GetCapacity(), 1);  // nothing allocated for the stored count
    }
}
