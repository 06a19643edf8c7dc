#include "FlexShapeTestUtil.h"

#include <algorithm>
#include <vector>

#include "tamsk2d/T2DLtScale.h"

using namespace FlexTest;

namespace {

enum { kMoon = 8, kTear = 9, kBadge = 10, kHeart = 11, kPetal = 13 };

// Twice the signed area (shoelace).
long long Area2(const T2DPolyPolygon& pp)
{
    long long sum = 0;
    const T2DArrayPoint& p = pp.GetPoints();
    for (int i = 0; i + 1 < p.GetSize(); ++i)
        sum += (long long)p[i].x * p[i + 1].y - (long long)p[i + 1].x * p[i].y;
    return sum;
}

// A single closed polygon whose count is its number of points.
void ExpectOnePolygon(const T2DPolyPolygon& pp)
{
    ASSERT_EQ(pp.GetPolyCount(), 1);
    EXPECT_EQ(pp.GetCount(0), pp.GetPoints().GetSize());
    ExpectWellFormed(pp);
}

} // namespace

TEST(T2DShapesCurved, Moon)
{
    // Full moon: one circle of 180 points; the top occurs twice in a row and
    // the arcs already end where they began.
    T2DPolyPolygon full = Base(*Shape(kMoon, {1000}));
    ExpectOnePolygon(full);
    ASSERT_EQ(full.GetPoints().GetSize(), 180);
    EXPECT_EQ(full.GetPoints()[0], CPoint(25000, 50000));
    EXPECT_LE(full.GetBBox().left, 3);
    EXPECT_GE(full.GetBBox().right, 49997);
    EXPECT_EQ(full.GetPoints()[89], CPoint(25000, 0));
    EXPECT_EQ(full.GetPoints()[90], CPoint(25000, 0));

    // New moon: the second arc retraces the first, enclosing nothing.
    T2DPolyPolygon none = Base(*Shape(kMoon, {0}));
    ExpectOnePolygon(none);
    EXPECT_EQ(Area2(none), 0);
    // Half moon: the second arc is the vertical diameter.
    T2DPolyPolygon half = Base(*Shape(kMoon, {500}));
    ASSERT_EQ(half.GetPoints().GetSize(), 180);
    for (int i = 90; i < 180; ++i)
        EXPECT_EQ(half.GetPoints()[i].x, 25000);
    // The default crescent's inner edge bulges left to x = 15000.
    const T2DPolyPolygon crescent = Base(*Shape(kMoon));
    EXPECT_NEAR(crescent.GetPoints().GetBBox(90, 90).left, 15000, 2);
    EXPECT_EQ(crescent.GetPoints().GetBBox(90, 90).right, 25000);
}

TEST(T2DShapesCurved, TearDrop)
{
    for (int v : {0, 10, 100}) {
        T2DPolyPolygon tear = Base(*Shape(kTear, {v}));
        ExpectOnePolygon(tear);
        EXPECT_EQ(tear.GetPoints()[0], CPoint(500 * v, 0)) << v;
        EXPECT_TRUE(Has(tear, CPoint(48000, 34000)));
        EXPECT_TRUE(Has(tear, CPoint(2000, 34000)));
    }
}

TEST(T2DShapesCurved, Badge)
{
    T2DPolyPolygon straight = Base(*Shape(kBadge, {0}));
    ExpectOnePolygon(straight);
    EXPECT_EQ(straight.GetPoints()[0], CPoint(750, 5000));
    EXPECT_TRUE(Has(straight, CPoint(25000, 50000)));
    EXPECT_TRUE(Has(straight, CPoint(49250, 5000)));
    // The top edge runs straight at y = 5000 from the right corner back.
    const std::vector<CPoint> p = Points(straight);
    const auto right = std::find(p.begin(), p.end(), CPoint(49250, 5000));
    for (auto it = right; it != p.end(); ++it)
        EXPECT_EQ(it->y, 5000);
    EXPECT_EQ(straight.GetBBox().top, 5000);

    // Arched up to y = 125 at the middle; dipped; S-shaped both ways.
    EXPECT_EQ(Base(*Shape(kBadge, {3})).GetBBox().top, 125);
    EXPECT_EQ(Base(*Shape(kBadge, {4})).GetBBox().top, 5000);
    for (int style : {1, 2}) {
        T2DPolyPolygon s = Base(*Shape(kBadge, {style}));
        EXPECT_LT(s.GetBBox().top, 5000) << style;
        ExpectOnePolygon(s);
    }
}

TEST(T2DShapesCurved, Heart)
{
    T2DPolyPolygon heart = Base(*Shape(kHeart));
    ExpectOnePolygon(heart);
    EXPECT_EQ(heart.GetPoints()[0], CPoint(25000, 10000));
    for (const CPoint& corner : {CPoint(45000, 5000), CPoint(45000, 30000), CPoint(25000, 50000),
                                 CPoint(5000, 30000), CPoint(5000, 5000)})
        EXPECT_TRUE(Has(heart, corner)) << corner.x << "," << corner.y;
    EXPECT_EQ(Base(*Shape(kHeart, {0})).GetPoints()[0], CPoint(25000, 0));
    EXPECT_EQ(Base(*Shape(kHeart, {1000})).GetPoints()[0], CPoint(25000, 50000));
}

TEST(T2DShapesCurved, Petal)
{
    // Defaults: nine petals, h = 2000; valleys at 7500 and tips at 25000,
    // each truncated after adding the centre.
    T2DPolyPolygon petal = Base(*Shape(kPetal));
    ExpectOnePolygon(petal);
    EXPECT_EQ(petal.GetPoints()[0], CPoint(25000, 0));
    EXPECT_TRUE(Has(petal, CPoint(27565, 17952)));  // first valley, 20 degrees
    EXPECT_TRUE(Has(petal, CPoint(41069, 5848)));   // second tip, 40 degrees

    // Two petals: a quarter turn between tip and valley.
    T2DPolyPolygon two = Base(*Shape(kPetal, {0, 300, 500, 500}));
    ExpectOnePolygon(two);
    EXPECT_TRUE(Has(two, CPoint(32500, 25000)));
    EXPECT_TRUE(Has(two, CPoint(25000, 50000)));
    EXPECT_TRUE(Has(two, CPoint(17500, 25000)));

    // No inner radius: the valleys fall on the centre.
    EXPECT_TRUE(Has(Base(*Shape(kPetal, {7, 0, 500, 500})), CPoint(25000, 25000)));
    // Thirty-two petals at the top of the range, and a count set beyond it.
    ExpectOnePolygon(Base(*Shape(kPetal, {30})));
    ExpectOnePolygon(Base(*Shape(kPetal, {-50})));
}

TEST(T2DShapesCurved, AdaptiveOutlineFollowsTheScale)
{
    for (int kind : {kTear, kBadge, kHeart, kPetal}) {
        auto shape = Shape(kind);
        T2DOutline coarse, fine;
        shape->GetOutline(&coarse);
        shape->GetAdaptiveOutline(&fine, T2DLtScale(20.0f, 20.0f));
        const T2DPolyPolygon& a = *coarse.GetAt(0);
        const T2DPolyPolygon& b = *fine.GetAt(0);
        EXPECT_GT(b.GetPoints().GetSize(), a.GetPoints().GetSize()) << kind;
        EXPECT_EQ(b.GetPoints()[0], a.GetPoints()[0]);
        ExpectOnePolygon(b);
        // The scale only steers flattening; a transform is applied after.
        T2DOutline moved;
        const T2DLtScale half(0.5f, 0.5f);
        shape->GetAdaptiveOutline(&moved, T2DLtScale(20.0f, 20.0f), &half);
        EXPECT_EQ(moved.GetAt(0)->GetPoints()[0].x, (b.GetPoints()[0].x + 1) / 2);
    }
}
