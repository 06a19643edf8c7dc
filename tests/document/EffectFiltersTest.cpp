// The colour adjustments, kernel effects and warps on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "DocumentFixture.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "raster/LockedLTB.h"

namespace {

// Checks the effects' arithmetic on pictures small enough to work out by hand. The pixel tests
// build a Gradient, let a filter's Process change it in place, and compare it with worked values,
// an untouched second Gradient or, for custom kernels, a slow reference sum. The warps are checked
// one point at a time through MapPoint, without drawing. Pixels are reached through Px, which
// steps rows by the surface stride and gives the address of four bytes in B, G, R, A order.
uint8_t* Px(LockedBitmap* b, int x, int y) { return b->pixels + y * GetSurfaceStride(&b->surface) + x * 4; }

// A bitmap whose pixel (x, y) has B = x * 16, G = y * 16, R = 100, A = 255.
std::unique_ptr<LockedLTB> Gradient(int w, int h)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(w, h, 32, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = Px(b.get(), x, y);
            // The product fits a byte up to x = 15; the widest fixture here is 13 pixels, which
            // ends at 12 x 16 = 192.
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y * 16);
            p[2] = 100;
            p[3] = 255;
        }
    return b;
}

// The size is read from the first bitmap alone, so both must have the same dimensions. Only width
// x 4 bytes of a row are compared, leaving out any padding.
bool SameBytes(LockedLTB* a, LockedLTB* b)
{
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(Px(a, 0, y), Px(b, 0, y), size_t(a->GetWidth()) * 4) != 0)
            return false;
    return true;
}

using EffectFiltersTest = DocumentFixture;

TEST_F(EffectFiltersTest, HueShiftsReachTheKitInTwoHundredFiftyFifths)
{
    // 180 x 255 / 360 is 127.5, and the half is dropped.
    EXPECT_EQ(ImageAdjustHSVFilter::KitHue(180), 127);  // 127 x 360 / 255 = 179 degrees
    EXPECT_EQ(ImageAdjustHSVFilter::KitHue(0), 0);
    // A negative shift turns back: -90 is 255 - 63, not +59 degrees.
    EXPECT_EQ(ImageAdjustHSVFilter::KitHue(-90), 192);
    EXPECT_EQ(ImageAdjustHSVFilter::ColorizeHue(-90), 297);
}

TEST_F(EffectFiltersTest, ThresholdAndGammaGoldenPixels)
{
    auto b = Gradient(8, 8);
    ImageThresholdFilter threshold;
    // The brightest pixel of an 8 x 8 gradient is B = 112, G = 112, R = 100, well under 255, so
    // the whole picture must turn black.
    threshold.m_nThreshold = 255;
    threshold.Process(0, 0, 8, 8, b.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Px(b.get(), x, y)[0] | Px(b.get(), x, y)[1] | Px(b.get(), x, y)[2], 0);

    uint8_t table[256];
    ImageGammaFilter::BuildTable(1.0f, table);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);
    ImageGammaFilter::BuildTable(2.0f, table);
    EXPECT_EQ(table[64], 128);  // sqrt(64/255) x 255 + 0.5
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
}

TEST_F(EffectFiltersTest, CentreKernelIsIdentityAndBiasRaisesEveryChannel)
{
    ImageCustomFilter filter;
    ImageCustomKernel* k = filter.AddKernel("centre");
    // Weights are addressed by their offset from the centre, -3 to 3 each way, so (0, 0) is the
    // pixel itself.
    k->Weight(0, 0) = 1;
    k->divisor = 1;
    filter.SetCurrentKernel(k);
    auto b = Gradient(6, 5);
    auto original = Gradient(6, 5);
    filter.Process(0, 0, 6, 5, b.get());
    EXPECT_TRUE(SameBytes(b.get(), original.get()));
    k->bias = 50;
    filter.Process(0, 0, 6, 5, b.get());
    // The first run left the picture as it was, so the bias acts on the original values: B is 2 x
    // 16 + 50 = 82, G is 3 x 16 + 50 = 98 and R is 100 + 50 = 150. Alpha gets the bias too, but
    // 305 is held at 255.
    EXPECT_EQ(Px(b.get(), 2, 3)[0], 82);
    EXPECT_EQ(Px(b.get(), 2, 3)[1], 98);
    EXPECT_EQ(Px(b.get(), 2, 3)[2], 150);
    EXPECT_EQ(Px(b.get(), 2, 3)[3], 255);
    filter.RemoveKernel("centre");
}

// Every tap of the 7 x 7 grid, edges replicated, sums in 64 bits: what the
// custom kernel must give whatever path it takes.
std::vector<uint8_t> ReferenceKernel(LockedLTB* b, const ImageCustomKernel& k)
{
    const int w = b->GetWidth(), h = b->GetHeight();
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                // One tap of weight 9000000 on a byte of 255 gives 2295000000, already past the
                // signed 32-bit limit of 2147483647.
                long long s = 0;
                // The grid is stored column by column: index 17 is 2 x 7 + 3, which means dx = -1,
                // dy = 0, and the centre is index 24.
                for (int dx = -3; dx <= 3; ++dx)
                    for (int dy = -3; dy <= 3; ++dy)
                        s += (long long)k.weights[size_t((dx + 3) * 7 + (dy + 3))] *
                             Px(b, std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1))[c];
                // The quotient is truncated toward zero before the bias is added, and the clamp
                // comes last. A sum of -10 with divisor -3 and bias 40 gives 3 + 40 = 43.
                out[(size_t(y) * w + x) * 4 + c] = uint8_t(std::clamp<long long>(s / k.divisor + k.bias, 0, 255));
            }
    return out;
}

TEST_F(EffectFiltersTest, CustomKernelMatchesEveryTapSummedWhateverTheWeights)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> taps;  // (grid index, weight)
        int divisor;
        int bias;
    };
    // The corner row uses indexes 0, 6, 42 and 48, the furthest reach of the grid, so on a picture
    // 9 rows high many of its taps fall outside and depend on the replicated edge.
    const Case cases[] = {
        {"sharpen", {{24, 9}, {17, -1}, {23, -1}, {25, -1}, {31, -1}, {16, -1}, {18, -1}, {30, -1}, {32, -1}}, 1, 0},
        {"corners and a negative divisor", {{0, 5}, {6, -7}, {42, 3}, {48, 11}, {24, 2}}, -3, 40},
        {"sums past 32 bits", {{24, 9000000}, {10, -8000000}, {38, 7000000}}, 5000000, -2},
        {"every tap", {}, 49, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageCustomFilter filter;
        ImageCustomKernel* k = filter.AddKernel(c.what);
        for (const auto& [index, weight] : c.taps)
            k->weights[size_t(index)] = weight;
        // An empty list stands for all 49 weights at 1, which with divisor 49 is a plain average,
        // raised by the bias of 1.
        if (c.taps.empty())
            k->weights.fill(1);
        k->divisor = c.divisor;
        k->bias = c.bias;
        filter.SetCurrentKernel(k);
        auto b = Gradient(13, 9);
        // Red is constant in a Gradient and would hide a misplaced tap, so it gets a pattern that
        // wraps: at (5, 3) it is 185 + 273 = 458, stored as 202.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                Px(b.get(), x, y)[2] = uint8_t((x * 37 + y * 91) & 255);
        // The reference has to be taken first, because Process overwrites the bitmap it reads.
        const std::vector<uint8_t> expected = ReferenceKernel(b.get(), *k);
        filter.Process(0, 0, 13, 9, b.get());
        for (int y = 0; y < 9; ++y)
            ASSERT_EQ(std::memcmp(Px(b.get(), 0, y), &expected[size_t(y) * 13 * 4], 13 * 4), 0) << "row " << y;
        filter.RemoveKernel(c.what);
    }
}

TEST_F(EffectFiltersTest, KernelLibraryNamesAndRoundTrip)
{
    {
        ImageCustomFilter filter;
        for (int i = 0; i < 3; ++i)
            filter.AddKernel(filter.NextUntitledName());
        // A taken name gets a number appended; it is not moved on to the next free "Untitled"
        // number.
        EXPECT_EQ(filter.UniqueName("Untitled 1"), CString("Untitled 1 1"));
        ImageCustomKernel* k = filter.FindKernel("Untitled 2");
        ASSERT_NE(k, nullptr);
        k->name = "a~b";
        k->divisor = 7;
        k->bias = -3;
        // Two different corner weights and one off the diagonal show up any swap of x and y
        // between saving and loading.
        k->Weight(-3, -3) = 5;
        k->Weight(3, -3) = 6;
        k->Weight(0, 2) = -99;
    }  // saved here
    // A new filter picks up the saved kernels as it is built, so the first one must already be
    // gone.
    ImageCustomFilter again;
    ASSERT_EQ(again.GetKernels().size(), 3u);
    ImageCustomKernel* k = again.FindKernel("a-b");  // a typed "~" cannot split the record
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->divisor, 7);
    EXPECT_EQ(k->bias, -3);
    EXPECT_EQ(k->Weight(-3, -3), 5);
    EXPECT_EQ(k->Weight(3, -3), 6);
    EXPECT_EQ(k->Weight(0, 2), -99);

    // Short records read missing weights as 0; nameless ones are skipped;
    // weights are held to the edits' range.
    ImageCustomKernel parsed;
    // The fourth field is the first weight, at (-3, -3), and 5000 is cut to 999. The centre weight
    // lies beyond the end of the record.
    ASSERT_TRUE(ImageCustomFilter::ParseRecord("short~2~1~5000~", parsed));
    EXPECT_EQ(parsed.Weight(-3, -3), 999);
    EXPECT_EQ(parsed.Weight(0, 0), 0);
    EXPECT_FALSE(ImageCustomFilter::ParseRecord("~1~0~", parsed));
}

TEST_F(EffectFiltersTest, GlowWithToleranceZeroAndBlurRadiusZeroChangeNothing)
{
    auto b = Gradient(8, 8);
    auto original = Gradient(8, 8);
    // The glow is tried with an intensity but the tolerance untouched, then with a tolerance but
    // intensity 0, so either one alone must switch it off. One bitmap serves all three steps
    // because none may alter it.
    ImageDiffuseGlowFilter glow;
    glow.m_nIntensity = 2;
    glow.Process(0, 0, 8, 8, b.get());
    EXPECT_TRUE(SameBytes(b.get(), original.get()));
    glow.m_nIntensity = 0;
    glow.m_nTolerance = 255;
    glow.Process(0, 0, 8, 8, b.get());
    EXPECT_TRUE(SameBytes(b.get(), original.get()));
    ImageGaussianFilter gauss;
    gauss.m_nRadius = 0;
    gauss.Process(0, 0, 8, 8, b.get());
    EXPECT_TRUE(SameBytes(b.get(), original.get()));
}

TEST_F(EffectFiltersTest, WarpsMapPointsAsSpecified)
{
    CLayer layer;
    ASSERT_TRUE(layer.CreateBitmap(100, 100, false));
    // Setup works from the target and the centre, so it follows both and precedes MapPoint.
    // MapPoint changes its arguments in place; here they are the lambda's own copies, returned as
    // a pair.
    auto mapped = [&](ImageDistortFilter& f, float x, float y) {
        f.SetTarget(nullptr, &layer);
        f.SetCentre(50, 50);
        f.Setup();
        f.MapPoint(x, y);
        return std::pair<float, float>(x, y);
    };
    ImageTwirlDistortFilter twirl;
    twirl.SetAngle(90);
    auto [tx, ty] = mapped(twirl, 60, 50);  // 10 right of the centre turns to 10 below it
    EXPECT_NEAR(tx, 50.0f, 1e-3f);
    EXPECT_NEAR(ty, 60.0f, 1e-3f);

    ImagePinchPunchDistortFilter pinch;
    pinch.SetAngle(90);
    auto [px, py] = mapped(pinch, 60, 50);  // 9 degrees
    // The factor 0.0174533 turns degrees into radians. The point should land near (59.877,
    // 51.564), still 10 pixels from the centre.
    EXPECT_NEAR(px, 50.0f + 10.0f * std::cos(9.0f * 0.0174533f), 1e-3f);
    EXPECT_NEAR(py, 50.0f + 10.0f * std::sin(9.0f * 0.0174533f), 1e-3f);

    ImageWaveDistortFilter wave;
    wave.SetIntensity(30);
    wave.SetThirdParameter(20);
    for (float x = 0; x < 100; x += 7)
        for (float y = 0; y < 100; y += 11) {
            auto [wx, wy] = mapped(wave, x, y);
            // Each axis is bounded on its own, and the small slack covers float rounding.
            ASSERT_LE(std::fabs(wx - x), 10.0f + 1e-4f);
            ASSERT_LE(std::fabs(wy - y), 10.0f + 1e-4f);
        }

    // Centred on the layer's corner the twirl has no radius: no mapping.
    twirl.SetCentre(0, 0);
    twirl.SetIntensity(-50);
    twirl.Setup();
    float x = 7, y = 9;
    twirl.MapPoint(x, y);
    // Compared exactly, since an unmapped point must come back untouched rather than merely close.
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 9.0f);
}

}  // namespace
