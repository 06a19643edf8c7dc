#include "FlexShapeTestUtil.h"

#include <cmath>
#include <vector>

using namespace FlexTest;

namespace {
enum { kBox = 0, kEllipse = 1, kStar = 2, kDonut = 3, kPolygon = 4 };
}

TEST(T2DShapesBasic, BoxSquareRoundedAndNotched)
{
    T2DPolyPolygon square = Base(*Shape(kBox));
    EXPECT_EQ(Points(square), (std::vector<CPoint>{{0, 0}, {50000, 0}, {50000, 50000}, {0, 50000}, {0, 0}}));
    EXPECT_EQ(Counts(square), std::vector<int>{5});

    T2DPolyPolygon rounded = Base(*Shape(kBox, {40}));
    ExpectWellFormed(rounded);
    EXPECT_EQ(rounded.GetPoints()[0], CPoint(0, 10000));
    EXPECT_EQ(rounded.GetPoints()[44], CPoint(10000, 0));
    EXPECT_EQ(rounded.GetPoints().GetSize(), 4 * 45 + 1);

    // At the range ends: a circle of four arcs, notches meeting mid-side.
    T2DPolyPolygon circle = Base(*Shape(kBox, {100}));
    ExpectWellFormed(circle);
    EXPECT_EQ(circle.GetPoints()[0], CPoint(0, 25000));
    EXPECT_EQ(circle.GetPoints()[44], CPoint(25000, 0));
    EXPECT_EQ(circle.GetPoints()[45], CPoint(25000, 0));  // the joint repeats
    EXPECT_EQ(circle.GetBBox(), TCRect(0, 0, 50000, 50000));

    T2DPolyPolygon notched = Base(*Shape(kBox, {-100}));
    ExpectWellFormed(notched);
    EXPECT_EQ(notched.GetPoints()[0], CPoint(0, 25000));
    EXPECT_EQ(notched.GetPoints()[44], CPoint(25000, 0));
    EXPECT_EQ(notched.GetPoints()[45], CPoint(25000, 0));
    EXPECT_EQ(notched.GetPoints()[89], CPoint(50000, 25000));
    // The notch bows inward: its middle lies 25000 from the corner (0, 0).
    const CPoint mid = notched.GetPoints()[22];
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 25000, 1);
    EXPECT_NEAR(mid.x, 17678, 300);
}

TEST(T2DShapesBasic, EllipseAndPie)
{
    T2DPolyPolygon full = Base(*Shape(kEllipse));
    EXPECT_EQ(Counts(full), std::vector<int>{181});
    EXPECT_FALSE(Has(full, CPoint(25000, 25000)));
    EXPECT_EQ(full.GetPoints()[0], CPoint(25000, 0));
    EXPECT_EQ(full.GetPoints()[45], CPoint(50000, 25000));

    T2DPolyPolygon pie = Base(*Shape(kEllipse, {90, 0}));
    const std::vector<CPoint> p = Points(pie);
    ASSERT_EQ(p.size(), 135u + 2u);
    EXPECT_EQ(p[0], CPoint(25000, 0));
    EXPECT_EQ(p[134], CPoint(0, 25000));
    EXPECT_EQ(p[135], CPoint(25000, 25000));
    EXPECT_EQ(p[136], CPoint(25000, 0));

    // Nothing left of the ellipse: one arc point, the centre and the close.
    EXPECT_EQ(Points(Base(*Shape(kEllipse, {360, 0}))),
              (std::vector<CPoint>{{25000, 0}, {25000, 25000}, {25000, 0}}));
    // The start angle turns the pie.
    EXPECT_EQ(Base(*Shape(kEllipse, {270, 90})).GetPoints()[0], CPoint(50000, 25000));
}

TEST(T2DShapesBasic, Star)
{
    // Defaults: eight equal tips, valleys at 7500.
    T2DPolyPolygon star = Base(*Shape(kStar));
    const std::vector<CPoint> p = Points(star);
    ASSERT_EQ(p.size(), 4u * 4 + 1);
    EXPECT_EQ(p[0], CPoint(25000, 0));
    EXPECT_EQ(p[1], CPoint(25000 + 2870, 25000 - 6929));  // 22.5 degrees at 7500
    EXPECT_EQ(p[2], CPoint(25000 + 17678, 25000 - 17678));  // a minor tip at the full radius
    EXPECT_EQ(p[16], p[0]);

    // Three points, the minor radius and inner radius at 0 and a full twist.
    const std::vector<CPoint> q = Points(Base(*Shape(kStar, {0, 0, 1000, 1800})));
    ASSERT_EQ(q.size(), 3u * 4 + 1);
    EXPECT_EQ(q[0], CPoint(25000, 0));
    EXPECT_EQ(q[2], CPoint(25000, 25000));                // minor radius 0
    EXPECT_EQ(q[1], CPoint(25000 + 21651, 25000 + 12500)); // 30 + 90 degrees at 25000

    // Thirty-three points at the top of the range.
    EXPECT_EQ(Base(*Shape(kStar, {30})).GetPoints().GetSize(), 33 * 4 + 1);
}

TEST(T2DShapesBasic, Donut)
{
    T2DPolyPolygon ring = Base(*Shape(kDonut, {3600, 500, 0}));
    EXPECT_EQ(Counts(ring), (std::vector<int>{181, 181}));
    ExpectWellFormed(ring);
    EXPECT_EQ(ring.GetPoints()[181], CPoint(25000, 12500));

    T2DPolyPolygon thick = Base(*Shape(kDonut, {3600, 1000, 0}));
    EXPECT_EQ(thick.GetPoints()[181], CPoint(25000, 2500));  // inner radius 22500

    T2DPolyPolygon disc = Base(*Shape(kDonut, {3600, 0, 0}));
    EXPECT_EQ(Counts(disc), std::vector<int>{181});

    // A three-quarter pie through the centre.
    T2DPolyPolygon pie = Base(*Shape(kDonut, {2700, 0, 0}));
    EXPECT_EQ(Counts(pie), std::vector<int>{137});
    EXPECT_EQ(pie.GetPoints()[135], CPoint(25000, 25000));

    // Defaults: a ring sector, the inner arc run backwards.
    T2DPolyPolygon sector = Base(*Shape(kDonut));
    EXPECT_EQ(Counts(sector), std::vector<int>{135 + 135 + 1});
    EXPECT_EQ(sector.GetPoints()[135], CPoint(12500, 25000));
    EXPECT_EQ(sector.GetPoints()[269], CPoint(25000, 12500));

    // No sweep at all becomes one degree.
    T2DPolyPolygon sliver = Base(*Shape(kDonut, {0, 500, 0}));
    ExpectWellFormed(sliver);
    EXPECT_EQ(sliver.GetPoints().GetSize(), 2 + 2 + 1);
}

TEST(T2DShapesBasic, RegularPolygon)
{
    EXPECT_EQ(Points(Base(*Shape(kPolygon, {3, 0}))),
              (std::vector<CPoint>{{25000, 50000}, {46651, 12500}, {3349, 12500}, {25000, 50000}}));
    // The default pentagon stands on a vertex.
    EXPECT_EQ(Base(*Shape(kPolygon)).GetPoints()[0], CPoint(25000, 50000));
    // 36000 / 7 truncated: the last side is a little longer.
    const std::vector<CPoint> seven = Points(Base(*Shape(kPolygon, {7, 0})));
    ASSERT_EQ(seven.size(), 8u);
    const double a = 6 * 5142 * M_PI / 18000;
    EXPECT_EQ(seven[6], CPoint(25000 + int(std::lround(25000 * std::sin(a))),
                               25000 + int(std::lround(25000 * std::cos(a)))));
    EXPECT_EQ(Base(*Shape(kPolygon, {30, 900})).GetPoints().GetSize(), 31);
}

TEST(T2DShapesBasic, CountsOutsideTheirRangeAreBounded)
{
    // Set by a caller without clamping: no division by zero, no huge outline.
    for (int sides : {0, -5, 2, 1000000}) {
        T2DPolyPolygon pp = Base(*Shape(kPolygon, {sides, 0}));
        ExpectWellFormed(pp);
        EXPECT_LE(pp.GetPoints().GetSize(), 31);
    }
    for (int points : {-3, -100, 1 << 28}) {
        T2DPolyPolygon pp = Base(*Shape(kStar, {points}));
        ExpectWellFormed(pp);
        EXPECT_LE(pp.GetPoints().GetSize(), 33 * 4 + 1);
    }
    // A range collapsed to one value.
    auto donut = Shape(kDonut);
    donut->m_Params[1] = T2DFlexShapeParam("Radius", 0, 0, 0, T2DFlexShapeParam::Handle_Top);
    ExpectWellFormed(Base(*donut));
}
