#include "FlexShapeTestUtil.h"

#include <vector>

using namespace FlexTest;

namespace {
enum { kArrow = 5, kDoubleArrow = 6, kChevron = 7, kCorner = 19, kTee = 20 };
}

TEST(T2DShapesBlock, Arrow)
{
    EXPECT_EQ(Points(Base(*Shape(kArrow))),
              (std::vector<CPoint>{{25000, 0}, {0, 15000}, {12500, 11250}, {12500, 50000}, {37500, 50000},
                                   {37500, 11250}, {50000, 15000}, {25000, 0}}));
    // The thickness folds back at the middle of its range.
    EXPECT_EQ(Points(Base(*Shape(kArrow, {300, 750, 500}))), Points(Base(*Shape(kArrow))));
    const std::vector<CPoint> thin = Points(Base(*Shape(kArrow, {300, 500, 500})));
    // At the middle the stem has no width.
    EXPECT_EQ(thin[2], CPoint(25000, 7500));
    EXPECT_EQ(thin[3], CPoint(25000, 50000));
    EXPECT_EQ(thin[4], CPoint(25000, 50000));
    // No head length: the back corners lie on the top edge.
    const std::vector<CPoint> flat = Points(Base(*Shape(kArrow, {0, 250, 500})));
    EXPECT_EQ(flat[1], CPoint(0, 0));
    EXPECT_EQ(flat[6], CPoint(50000, 0));
    // Full inset: the inner corners on the back-corner line.
    EXPECT_EQ(Points(Base(*Shape(kArrow, {1000, 0, 1000})))[2], CPoint(0, 50000));
}

TEST(T2DShapesBlock, DoubleArrow)
{
    const std::vector<CPoint> p = Points(Base(*Shape(kDoubleArrow)));
    EXPECT_EQ(p, (std::vector<CPoint>{{25000, 0},
                                      {0, 7500},
                                      {12500, 5625},
                                      {12500, 44375},
                                      {0, 42500},
                                      {25000, 50000},
                                      {50000, 42500},
                                      {37500, 44375},
                                      {37500, 5625},
                                      {50000, 7500},
                                      {25000, 0}}));
    const std::vector<CPoint> longHeads = Points(Base(*Shape(kDoubleArrow, {1000, 250, 0})));
    EXPECT_EQ(longHeads[1], CPoint(0, 25000));
    EXPECT_EQ(longHeads[2], CPoint(12500, 12500));
}

TEST(T2DShapesBlock, Chevron)
{
    EXPECT_EQ(Points(Base(*Shape(kChevron))),
              (std::vector<CPoint>{{0, 25000}, {12500, 0}, {37500, 0}, {25000, 25000}, {37500, 50000},
                                   {12500, 50000}, {0, 25000}}));
    EXPECT_EQ(Points(Base(*Shape(kChevron, {50, 0})))[0], CPoint(25000, 25000));
    EXPECT_EQ(Points(Base(*Shape(kChevron, {50, 0})))[3], CPoint(50000, 25000));
}

TEST(T2DShapesBlock, Corner)
{
    // Defaults: tx = ty = 12500, r = 9375, ro = 21875.
    T2DPolyPolygon corner = Base(*Shape(kCorner));
    ExpectWellFormed(corner);
    const std::vector<CPoint> p = Points(corner);
    ASSERT_EQ(p.size(), 1u + 45 + 2 + 45 + 2);
    EXPECT_EQ(p[0], CPoint(12500, 50000));
    EXPECT_EQ(p[1], CPoint(12500, 21875));   // inner arc from (tx, ty + r)
    EXPECT_EQ(p[45], CPoint(21875, 12500));  // to (tx + r, ty)
    EXPECT_EQ(p[46], CPoint(50000, 12500));
    EXPECT_EQ(p[47], CPoint(50000, 0));
    EXPECT_EQ(p[48], CPoint(21875, 0));      // outer arc from (ro, 0)
    EXPECT_EQ(p[92], CPoint(0, 21875));      // to (0, ro)
    EXPECT_EQ(p[93], CPoint(0, 50000));
    EXPECT_EQ(p[94], CPoint(12500, 50000));

    // No radius: the inner arc is the single point (tx, ty).
    const std::vector<CPoint> sharp = Points(Base(*Shape(kCorner, {500, 500, 0})));
    EXPECT_EQ(sharp[1], CPoint(12500, 12500));
    EXPECT_EQ(sharp[2], CPoint(50000, 12500));

    // Full thickness: each arm half the box, the inner radius 12500.
    T2DPolyPolygon thick = Base(*Shape(kCorner, {1000, 1000, 1000}));
    ExpectWellFormed(thick);
    EXPECT_EQ(thick.GetPoints()[1], CPoint(25000, 37500));
    EXPECT_EQ(thick.GetPoints()[48], CPoint(37500, 0));  // ro = 37500
}

TEST(T2DShapesBlock, Tee)
{
    T2DPolyPolygon tee = Base(*Shape(kTee));
    ExpectWellFormed(tee);
    const std::vector<CPoint> p = Points(tee);
    // xl = 20000, xr = 30000, yt = 15000, yb = 35000, r = 6000.
    ASSERT_EQ(p.size(), 4u * 45 + 2 + 3 + 3 + 3 + 2);
    EXPECT_EQ(p[0], CPoint(20000, 0));
    EXPECT_EQ(p[1], CPoint(20000, 9000));
    EXPECT_EQ(p[2], CPoint(20000, 9000));  // the arc starts on the point before it
    EXPECT_EQ(p[46], CPoint(14000, 15000));
    EXPECT_EQ(p[47], CPoint(0, 15000));
    EXPECT_EQ(p[48], CPoint(0, 35000));
    EXPECT_EQ(p[49], CPoint(14000, 35000));
    EXPECT_EQ(p[94], CPoint(20000, 41000));
    EXPECT_EQ(p[95], CPoint(20000, 50000));
    EXPECT_EQ(p[96], CPoint(30000, 50000));
    EXPECT_EQ(p[142], CPoint(36000, 35000));
    EXPECT_EQ(p[143], CPoint(50000, 35000));
    EXPECT_EQ(p[144], CPoint(50000, 15000));
    EXPECT_EQ(p[190], CPoint(30000, 9000));
    EXPECT_EQ(p[191], CPoint(30000, 0));
    EXPECT_EQ(p[192], CPoint(20000, 0));

    // Bars that fill the box: no room for fillets.
    T2DPolyPolygon full = Base(*Shape(kTee, {1000, 1000, 1000}));
    ExpectWellFormed(full);
    EXPECT_EQ(full.GetBBox(), TCRect(0, 0, 50000, 50000));
    EXPECT_EQ(full.GetPoints()[1], CPoint(0, 0));
}

TEST(T2DShapesBlock, CollapsedRangesDivideNothingByZero)
{
    for (int kind : {kArrow, kDoubleArrow, kCorner, kTee}) {
        auto shape = Shape(kind);
        for (int i = 0; i < shape->GetNumParameters(); ++i)
            shape->m_Params[i] = T2DFlexShapeParam("x", 7, 7, 7, T2DFlexShapeParam::Handle_Left);
        T2DPolyPolygon pp = Base(*shape);
        ExpectWellFormed(pp);
        EXPECT_GE(pp.GetBBox().left, 0) << kind;
    }
}
