/*
 * Tests the renderer apart from the real warps by giving it filters whose mapping is trivial. For
 * each destination block, Render() asks the filter which source position to use, then applies the
 * edge mode if that lies outside. It writes into the picture passed to SetImage(), so the tests
 * keep a copy of the original to compare with. Only the last test uses a real filter, to compare
 * the two row orders.
 */
#include "WarpixTestSupport.h"

#include "warpix/PlugInDib.h"
#include "warpix/PlugInFilter.h"
#include "warpix/PlugInRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Maps every position by a fixed function, for the renderer alone.
class MapFilter : public PlugInFilter {
public:
    using Fn = void (*)(float&, float&);
    // Fn is a plain function pointer, so only lambdas without captures can be passed.
    explicit MapFilter(Fn fn) : PlugInFilter("Map", "a", 0, "b", 0, "c", 0), m_fn(fn) {}
    void Transform(float& x, float& y) override { m_fn(x, y); }
    int calls = 0;

private:
    Fn m_fn;
};

// Leaves the position alone, so it acts as the identity while counting how often the renderer
// asks.
class CountingFilter : public PlugInFilter {
public:
    CountingFilter() : PlugInFilter("Count", "a", 0, "b", 0, "c", 0) {}
    void Transform(float&, float&) override { ++calls; }
    int calls = 0;
};

// Reads a pixel with y counted from the last row in memory. In a 6 by 3 picture, y = 0 is memory
// row 2, so Word(d, 0, 0) is word 12.
uint32_t Word(TestDib& d, int x, int y)
{
    const int W = d.Header()->biWidth;
    const int H = warpix::DibHeight(d.Header());
    return d.Words()[x + (H - 1 - y) * W];
}

} // namespace

TEST(PlugInRenderer, IdentityReproducesTheImageInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        // Both row orders; the region passed to Render() is 5 high in either case.
        for (int h : {5, -5}) {
            TestDib dib(7, h);
            const std::vector<unsigned char> before = dib.bytes;
            PlugInRenderer r;
            ASSERT_TRUE(r.SetImage(dib.Header()));
            r.SetEdgeMode(mode);
            // A colour that would stand out if an edge pixel were wrongly taken as outside the
            // picture.
            r.SetFillColour(0x123456);
            MapFilter identity([](float&, float&) {});
            r.Render(identity, 1, 0, 0, 7, 5);
            EXPECT_EQ(dib.bytes, before) << "mode " << mode << " height " << h;
        }
    }
}

TEST(PlugInRenderer, EdgeModesTreatOutsideSourcesAsDocumented)
{
    struct Case {
        int mode;
        float dx;
        int expectX;   // column sampled for destination column 0, or -1 for fill
    };
    // Destination x = 0 samples x + dx; destination x = W - 1 samples W - 1 + dx.
    const Case cases[] = {
        {PlugInRenderer::Repeat, -1.0f, 0},
        {PlugInRenderer::Wrap, -1.0f, 5},
        {PlugInRenderer::Fill, -1.0f, -1},
    };
    for (const Case& c : cases) {
        TestDib dib(6, 3);
        TestDib original = dib;
        PlugInRenderer r;
        ASSERT_TRUE(r.SetImage(dib.Header()));
        r.SetEdgeMode(c.mode);
        r.SetFillColour(0xABCDEF);
        // Static because the lambda below may not capture; it is set anew for each case.
        static float shift;
        shift = c.dx;
        MapFilter f([](float& x, float&) { x += shift; });
        r.Render(f, 1, 0, 0, 6, 3);
        for (int y = 0; y < 3; ++y) {
            const uint32_t expected = c.expectX < 0 ? 0xABCDEFu : Word(original, c.expectX, y);
            EXPECT_EQ(Word(dib, 0, y), expected) << "mode " << c.mode;
            // Inside sources are never replaced by the fill colour.
            EXPECT_EQ(Word(dib, 1, y), Word(original, 0, y)) << "mode " << c.mode;
        }
    }
    // Wrap maps x = W to column 0.
    TestDib dib(6, 3);
    TestDib original = dib;
    PlugInRenderer r;
    ASSERT_TRUE(r.SetImage(dib.Header()));
    r.SetEdgeMode(PlugInRenderer::Wrap);
    MapFilter plusOne([](float& x, float&) { x += 1.0f; });
    // Column 5 samples 5 + 1 = 6, one past the end, which wraps to 0.
    r.Render(plusOne, 1, 0, 0, 6, 3);
    EXPECT_EQ(Word(dib, 5, 1), Word(original, 0, 1));
    // Repeat clamps on the far side too.
    TestDib dib2(6, 3);
    TestDib original2 = dib2;
    ASSERT_TRUE(r.SetImage(dib2.Header()));
    r.SetEdgeMode(PlugInRenderer::Repeat);
    r.Render(plusOne, 1, 0, 0, 6, 3);
    EXPECT_EQ(Word(dib2, 5, 2), Word(original2, 5, 2));
}

TEST(PlugInRenderer, StepThreeWritesBlocksCutAtTheImageEdge)
{
    TestDib dib(7, 5);
    TestDib original = dib;
    PlugInRenderer r;
    ASSERT_TRUE(r.SetImage(dib.Header()));
    CountingFilter identity;
    r.Render(identity, 3, 0, 0, 7, 5);
    // Blocks start at columns 0, 3 and 6 and at rows 0 and 3. The last column of blocks is one
    // pixel wide and the last row of blocks two high.
    EXPECT_EQ(identity.calls, 3 * 2); // one transform per block
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Word(dib, x, y), Word(original, x / 3 * 3, y / 3 * 3)) << x << "," << y;
}

TEST(PlugInRenderer, DegenerateInputRendersNothingAndHugePositionsAreHeld)
{
    TestDib empty(0, 4);
    PlugInRenderer r;
    // An empty picture is accepted here; it is Render() that has to do nothing with it.
    ASSERT_TRUE(r.SetImage(empty.Header()));
    r.SetEdgeMode(PlugInRenderer::Wrap);
    CountingFilter f;
    r.Render(f, 1, 0, 0, 10, 10); // no division by a zero width
    EXPECT_EQ(f.calls, 0);

    for (int mode : {0, 1, 2}) {
        TestDib dib(4, 4);
        ASSERT_TRUE(r.SetImage(dib.Header()));
        r.SetEdgeMode(mode);
        r.SetFillColour(7);
        MapFilter wild([](float& x, float& y) {
            // Converting NaN or 1e20 to int is undefined in C++, so the renderer must bound the
            // position while it is still a float.
            x = std::numeric_limits<float>::quiet_NaN();
            y = 1e20f;
        });
        r.Render(wild, 1, 0, 0, 4, 4); // must not convert out-of-range floats
        // Only Fill has a definite answer for such positions; the other modes just have to finish.
        if (mode == PlugInRenderer::Fill) {
            EXPECT_EQ(Word(dib, 2, 2), 7u);
        }
    }
}

TEST(PlugInRenderer, TopDownAndBottomUpGiveTheSameWords)
{
    TestDib up(9, 6), down(9, -6);
    PlugInRenderer r;
    TwirlFilter twirl;
    twirl.SetImageSize(9, 6);
    twirl.SetParameter(0, 20);
    ASSERT_TRUE(r.SetImage(up.Header()));
    r.Render(twirl, 1, 0, 0, 9, 6);
    ASSERT_TRUE(r.SetImage(down.Header()));
    r.Render(twirl, 1, 0, 0, 9, 6);
    // Compares all 9 * 6 = 54 words in memory order without flipping rows: the sign of the height
    // must not change what is written to memory.
    EXPECT_TRUE(std::equal(up.Words(), up.Words() + 54, down.Words()));
}
