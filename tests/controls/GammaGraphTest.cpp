/*
 * Checks the 256-entry curve that MakeCurve builds from a gamma, then the curves a graph window
 * holds per channel, and draws that window both empty and at 120 x 60.
 */
#include <gtest/gtest.h>

#include "controls/GammaGraphWnd.h"
#include "support/ControlTestSupport.h"

TEST(GammaGraph, Curves)
{
    // Index 64 at gamma 2.2 is 255 * (64 / 255)^(1 / 2.2), about 136.0. Gamma 0 gives the
    // diagonal.
    struct Case {
        float gamma;
        int index;
        int value;
    } const cases[] = {
        {2.2f, 64, 136}, {2.2f, 128, 186}, {2.2f, 255, 255}, {1.0f, 64, 64},
        {0.0f, 0, 0},    {0.0f, 200, 200}, {-1.0f, 0, 255},  {-1.0f, 255, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGammaGraphWnd::MakeCurve(c.gamma)[size_t(c.index)], c.value) << c.gamma << " [" << c.index << "]";
    const auto diagonal = CGammaGraphWnd::MakeCurve(0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(diagonal[size_t(i)], i);

    TestApp();
    CGammaGraphWnd graph;
    EXPECT_EQ(graph.GetCurve(0), nullptr);
    graph.SetGamma(2.2f, 1.0f, 0.5f);
    ASSERT_TRUE(graph.GetCurve(2));
    EXPECT_EQ((*graph.GetCurve(1))[64], 64);
    graph.resize(0, 0);
    graph.grab();  // nothing to draw, nothing divided by
    graph.resize(120, 60);
    GrabToTmp(&graph, "gamma-graph");
}
