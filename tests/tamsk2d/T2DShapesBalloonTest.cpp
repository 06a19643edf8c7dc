#include "FlexShapeTestUtil.h"

#include <cmath>
#include <vector>

#include "tamsk2d/T2DLtScale.h"

using namespace FlexTest;

namespace {
enum { kSpeech = 17, kThought = 18 };
}

TEST(T2DShapesBalloon, Speech)
{
    T2DPolyPolygon speech = Base(*Shape(kSpeech));
    ExpectWellFormed(speech);
    ASSERT_EQ(Counts(speech), std::vector<int>{162});
    const std::vector<CPoint> p = Points(speech);
    EXPECT_EQ(p[0], CPoint(29341, 37215));
    EXPECT_EQ(p[159], CPoint(44151, 30802));
    EXPECT_EQ(p[160], CPoint(22500, 50000));
    EXPECT_EQ(p[161], p[0]);
    EXPECT_EQ(Points(Base(*Shape(kSpeech, {1000})))[160], CPoint(50000, 50000));
    EXPECT_EQ(Points(Base(*Shape(kSpeech, {0})))[160], CPoint(0, 50000));
}

TEST(T2DShapesBalloon, ThoughtDefaults)
{
    T2DPolyPolygon thought = Base(*Shape(kThought));
    ExpectWellFormed(thought);
    const std::vector<int> counts = Counts(thought);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[1], 181);
    EXPECT_EQ(counts[2], 181);
    EXPECT_EQ(counts[3], 181);
    const std::vector<CPoint> p = Points(thought);
    // The cloud starts on the inner ring's top point and passes through
    // every inner point, 45 degrees apart.
    const int inner[] = {20833, 14583};
    EXPECT_EQ(p[0], CPoint(25000, 18056 - inner[1]));
    for (int k = 0; k < 8; ++k) {
        const double a = k * 4500 * M_PI / 18000;
        const CPoint q(25000 + int(std::lround(std::sin(a) * inner[0])), 18056 - int(std::lround(std::cos(a) * inner[1])));
        EXPECT_TRUE(Has(thought, q)) << k;
    }
    // Each bulge swells out through the outer ring (radii 25000 and 18056).
    EXPECT_TRUE(Has(thought, CPoint(25000 + int(std::lround(std::sin(2 * 1125 * M_PI / 18000) * 25000)),
                                    18056 - int(std::lround(std::cos(2 * 1125 * M_PI / 18000) * 18056)))));
    // Bubbles at x1 = 21667, x2 = 18333 and tx = 15000, each from its top.
    const int cloud = counts[0];
    EXPECT_EQ(p[cloud], CPoint(21667, 39198 - 2083));
    EXPECT_EQ(p[cloud + 181], CPoint(18333, 44136 - 1667));
    EXPECT_EQ(p[cloud + 362], CPoint(15000, 48457 - 1250));
}

TEST(T2DShapesBalloon, ThoughtRangeEnds)
{
    // The trail stays inside a margin of the width.
    const auto lastBubbleTop = [](int distance) {
        T2DPolyPolygon pp = Base(*Shape(kThought, {distance, 3}));
        return pp.GetPoints()[pp.GetPoints().GetSize() - 181];
    };
    EXPECT_EQ(lastBubbleTop(0), CPoint(1250, 48457 - 1250));
    EXPECT_EQ(lastBubbleTop(1000), CPoint(48749, 48457 - 1250));

    // Five to fifteen bulges; counts set beyond the range stay bounded.
    for (int bulges : {0, 10, -100, 1 << 30}) {
        T2DPolyPolygon pp = Base(*Shape(kThought, {300, bulges}));
        ExpectWellFormed(pp);
        EXPECT_EQ(pp.GetPolyCount(), 4);
    }
    // Flattened for a large scale, the cloud has more points.
    auto thought = Shape(kThought);
    T2DOutline coarse, fine;
    thought->GetOutline(&coarse);
    thought->GetAdaptiveOutline(&fine, T2DLtScale(20.0f, 20.0f));
    EXPECT_GT(fine.GetAt(0)->GetCount(0), coarse.GetAt(0)->GetCount(0));
    EXPECT_EQ(fine.GetAt(0)->GetCount(3), 181);
}
