/*
 * Pins the exact bytes written by the fill, mask and composite kernels, first on small rows with
 * worked values and then over large sets of pixels. The small tests build one-row surfaces, run a
 * kernel and compare channels, so a rounding change of one level fails. The larger ones copy a
 * destination twice, run the kernel on one copy and ReferenceComposite or ExpectedBlit on the
 * other, and compare bytes. The copies have to be taken before the kernel runs, because it writes
 * in place. Where random numbers may be drawn, the generator is reseeded before each side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "BlendHarness.h"
#include "raster/Blit.h"
#include "raster/Composite.h"
#include "raster/CpuFeatures.h"
#include "raster/FillKernels.h"
#include "raster/MaskKernels.h"

using namespace blendharness;

namespace {

constexpr uint32_t kColour = 0x00112233;  // B 0x11, G 0x22, R 0x33
// The channels all differ, so a swap shows, and alpha 77 is neither clear nor opaque, so a kernel
// that changes it or weights by it gives itself away.
constexpr RasterPixel kDst{100, 150, 200, 77};

// One row of 32-bit pixels, all kDst, and one row of 8-bit levels.
Surface Row32(int n, RasterPixel p = kDst)
{
    Surface s(32, n, 1);
    for (int x = 0; x < n; ++x)
        s.Set(x, 0, p);
    return s;
}

Surface Row8(std::initializer_list<int> levels)
{
    Surface s(8, static_cast<int>(levels.size()), 1);
    int x = 0;
    for (int v : levels)
        *s.At(x++, 0) = static_cast<uint8_t>(v);
    return s;
}

void ExpectPixel(Surface& s, int x, RasterPixel want)
{
    const RasterPixel p = s.Get(x, 0);
    EXPECT_EQ(p.b, want.b) << "x " << x;
    EXPECT_EQ(p.g, want.g) << "x " << x;
    EXPECT_EQ(p.r, want.r) << "x " << x;
    EXPECT_EQ(p.a, want.a) << "x " << x;
}

}  // namespace

TEST(FillKernels, PaintColourThroughMaskClearsAlphaOnlyAtFullCoverage)
{
    Surface d = Row32(3);
    Surface m = Row8({255, 128, 0});
    PaintColourThroughMask(&d.s, &d.s, kColour, &m.s);
    ExpectPixel(d, 0, {0x11, 0x22, 0x33, 0});
    // The two products are truncated before they are added: blue is 17 * 128 / 255 = 8 plus 100 *
    // 127 / 255 = 49, so 57, where dividing the sum once would give 58.
    ExpectPixel(d, 1, {57, 91, 124, 77});
    ExpectPixel(d, 2, kDst);
}

TEST(FillKernels, PaintColourWithLevel)
{
    Surface d = Row32(2);
    Surface m = Row8({255, 0});
    PaintColourWithLevel(&d.s, &d.s, kColour, 0, &m.s);
    ExpectPixel(d, 0, {99, 149, 199, 77});  // level 0 still darkens a step
    ExpectPixel(d, 1, kDst);
    Surface d2 = Row32(1);
    Surface m2 = Row8({100});
    // The share is about 128 * 100 / 65025 = 0.197 and the step is rounded down: blue moves by
    // -16.3, taken as -17, which gives 83.
    PaintColourWithLevel(&d2.s, &d2.s, kColour, 128, &m2.s);
    ExpectPixel(d2, 0, {83, 127, 170, 77});
}

TEST(FillKernels, PaintColourWithAlpha)
{
    Surface d = Row32(3);
    Surface al = Row8({0, 100, 100});
    Surface m = Row8({255, 255, 200});
    PaintColourWithAlpha(&d.s, &d.s, kColour, &al.s, &m.s);
    ExpectPixel(d, 0, kDst);
    // At full coverage the products are truncated one by one: 17 * 100 / 255 = 6 and 100 * 155 /
    // 255 = 60 give 66. Partial coverage works on the difference instead: the share is 100 * 200 /
    // 65025 = 0.308, so blue moves by -25.5, cut to -25, which gives 75.
    ExpectPixel(d, 1, {66, 104, 141, 77});
    ExpectPixel(d, 2, {75, 115, 155, 77});  // negative steps truncate toward zero
}

TEST(FillKernels, CopyBufferShiftsFloor)
{
    const RasterPixel black{0, 0, 0, 9};
    Surface buf = Row32(3, black);
    Surface m = Row8({1, 128, 255});
    Surface d = Row32(3);
    CopyBufferThroughMask(&d.s, &d.s, &buf.s, &m.s);
    ExpectPixel(d, 0, {99, 149, 199, 77});  // -100 >> 8 is -1
    ExpectPixel(d, 1, {50, 75, 100, 77});
    // Coverage 255 takes the buffer's alpha 9 along with its colour; the lower coverages keep the
    // destination's 77.
    ExpectPixel(d, 2, black);

    Surface d2 = Row32(2);
    Surface m2 = Row8({255, 3});
    CopyBufferWithLevel(&d2.s, &d2.s, &buf.s, 128, &m2.s);
    ExpectPixel(d2, 0, {50, 75, 100, 77});
    ExpectPixel(d2, 1, {99, 149, 198, 77});  // floors, not truncates

    Surface d3 = Row32(2);
    // A constant alpha of 128 must give the same bytes as the level of 128 above.
    Surface al = Row8({128, 128});
    CopyBufferWithAlpha(&d3.s, &d3.s, &buf.s, &al.s, &m2.s);
    ExpectPixel(d3, 0, {50, 75, 100, 77});
    ExpectPixel(d3, 1, {99, 149, 198, 77});
}

TEST(FillKernels, WrittenAndReadSurfacesMayDiffer)
{
    Surface in = Row32(2);
    Surface out = Row32(2, RasterPixel{1, 2, 3, 4});
    Surface m = Row8({128, 0});
    PaintColourThroughMask(&out.s, &in.s, kColour, &m.s);
    // Colour is mixed from the input surface, but alpha 4 is the output's own. Where the mask is 0
    // the output keeps its old bytes; the input pixel is not copied across.
    ExpectPixel(out, 0, {57, 91, 124, 4});
    ExpectPixel(out, 1, {1, 2, 3, 4});
}

TEST(FillKernels, CompositeFillOver)
{
    Surface buf = Row32(2, RasterPixel{0, 255, 0, 0});
    Surface al = Row8({200, 200});
    Surface m = Row8({255, 0});
    Surface d = Row32(2);
    CompositeFillOver(&d.s, &d.s, &buf.s, &al.s, &m.s);
    // Colour is mixed by alpha / 255 without regard to the destination's alpha: blue is 100 * 55 /
    // 255 = 21. The new alpha is the union, 77 + 200 - 77 * 200 / 255, which gives 217.
    ExpectPixel(d, 0, {21, 232, 43, 217});
    ExpectPixel(d, 1, kDst);
}

TEST(FillKernels, CompositeFillBlendedOnAMaskIgnoresTheAlphaBuffer)
{
    Surface buf = Row32(2, RasterPixel{10, 200, 90, 0});
    Surface al = Row8({0, 0});
    Surface m = Row8({128, 0});
    Surface d = Row8({20, 20});
    CompositeFillBlended(&d.s, &buf.s, &al.s, &m.s, kBlendMultiply, 0);
    // Multiply could not raise 20, so 83 shows that the mode is not applied to an 8-bit
    // destination: the value moves by 128 / 255 toward the fill's grey, about 145.
    EXPECT_EQ(*d.At(0, 0), 83);
    EXPECT_EQ(*d.At(1, 0), 20);
    Surface d2 = Row8({20});
    CompositeFillBlended(&d2.s, &buf.s, nullptr, &m.s, kBlendMultiply, 0);
    EXPECT_EQ(*d2.At(0, 0), 83);
}

TEST(FillKernels, CompositeFillBlendedBlitsWithCoverageTimesAlpha)
{
    const Surface dst0 = GridDestination();
    const int n = dst0.s.width;
    Surface cover = GridMask(n, n);
    Surface alpha(8, n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            *alpha.At(x, y) = static_cast<uint8_t>((x * 11 + y * 3) * 5);
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        // Rebuilt for each mode because the call overwrites the fill buffer's alpha with the
        // coverage, as the loop below checks.
        Surface buf = GridSource();
        Surface got = dst0, want = dst0;
        CrtSrand(5);
        CompositeFillBlended(&got.s, &buf.s, &alpha.s, &cover.s, mode, mode & 1);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                ASSERT_EQ(buf.Get(x, y).a, *cover.At(x, y));
        Affine2D id;
        // The reference has to run after the fill, since it reads the coverage from the alpha the
        // fill left in buf and uses the alpha buffer as its mask. The same seed gives it the same
        // random numbers, which dissolve depends on.
        CrtSrand(5);
        ExpectedBlit(want, buf, id, 255, &alpha, mode, mode & 1);
        ASSERT_EQ(got.bytes, want.bytes) << mode;
    }
}

TEST(MaskKernels, Mixes)
{
    Surface a = Row8({100, 100, 100});
    Surface b = Row8({200, 200, 200});
    Surface m = Row8({0, 255, 128});
    Surface o = Row8({0, 0, 0});
    // At 128 the result is 100 * 127 / 255 = 49 plus 200 * 128 / 255 = 100, each truncated, so 149
    // and not 150.
    MixThroughMask8(&o.s, &a.s, &b.s, &m.s);
    EXPECT_EQ(*o.At(0, 0), 100);
    EXPECT_EQ(*o.At(1, 0), 200);
    EXPECT_EQ(*o.At(2, 0), 149);

    Surface a32 = Row32(3, RasterPixel{100, 100, 100, 10});
    Surface b32 = Row32(3, RasterPixel{200, 200, 200, 20});
    Surface o32 = Row32(3, RasterPixel{0, 0, 0, 30});
    // Masks 0 and 255 copy the whole pixel with its alpha, 10 or 20; a partial mask writes colour
    // only and leaves the output's 30.
    MixThroughMask32(&o32.s, &a32.s, &b32.s, &m.s);
    ExpectPixel(o32, 0, {100, 100, 100, 10});
    ExpectPixel(o32, 1, {200, 200, 200, 20});
    ExpectPixel(o32, 2, {149, 149, 149, 30});

    Surface d = Row8({0, 200, 200});
    Surface w = Row8({128, 255, 0});
    BlendValueThroughMask8(&d.s, &w.s, 255);
    EXPECT_EQ(*d.At(0, 0), 128);
    EXPECT_EQ(*d.At(1, 0), 255);
    EXPECT_EQ(*d.At(2, 0), 200);

    Surface f = Row8({128, 255, 0});
    Surface d2 = Row8({200, 200, 200});
    MultiplyMask8(&d2.s, &f.s);
    EXPECT_EQ(*d2.At(0, 0), 100);
    EXPECT_EQ(*d2.At(1, 0), 200);
    EXPECT_EQ(*d2.At(2, 0), 0);
}

// Surfaces walk from their own clip starts; the work stops where any clip
// or surface ends.
TEST(MaskKernels, ClipsAreIntersectedWithTheSurfaces)
{
    Surface d(8, 4, 4);
    std::memset(d.bytes.data(), 200, d.bytes.size());
    Surface f(8, 3, 3);
    std::memset(f.bytes.data(), 0, f.bytes.size());
    // This clip reaches past the 3 by 3 surface, so only (1,1) to (2,2) take part. Destination
    // (0,0) pairs with factor (1,1), and just the first 2 by 2 pixels become 0.
    f.s.clip = RasterRect{1, 1, 10, 10};
    MultiplyMask8(&d.s, &f.s);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*d.At(x, y), x < 2 && y < 2 ? 0 : 200) << x << "," << y;

    d.s.clip = RasterRect{-2, -2, 2, 2};  // starts outside: pixel (0,0) pairs with factor (3,3), beyond it
    f.s.clip = RasterRect{1, 1, 3, 3};
    std::memset(d.bytes.data(), 200, d.bytes.size());
    MultiplyMask8(&d.s, &f.s);
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(d.bytes.size(), 200));
}

TEST(Composite, PaintColourOver)
{
    Surface d8 = Row8({200});
    Surface m = Row8({128});
    // The value moves toward the colour's grey, about 37, by 200 * 128 / 65025 = 0.394: 200 - 163
    // * 0.394 is 135.8, stored as 136.
    PaintColourOver(&d8.s, &m.s, kColour, 200);
    EXPECT_EQ(*d8.At(0, 0), 136);

    Surface d = Row32(4);
    d.Set(0, 0, RasterPixel{100, 150, 200, 0});
    d.Set(1, 0, RasterPixel{100, 150, 200, 255});
    Surface m4 = Row8({255, 255, 255, 0});
    // A clear pixel takes the colour with alpha 128 and an opaque one stays opaque. Over alpha 77
    // the new alpha is 0.302 + 0.502 * 0.698 = 0.652, or 166, and blue is (100 * 0.302 * 0.498 +
    // 17 * 0.502) / 0.652 = 36.
    PaintColourOver(&d.s, &m4.s, kColour, 128);
    ExpectPixel(d, 0, {0x11, 0x22, 0x33, 128});
    ExpectPixel(d, 1, {58, 91, 125, 255});
    ExpectPixel(d, 2, {36, 60, 85, 166});
    ExpectPixel(d, 3, kDst);
    PaintColourOver(&d.s, &m4.s, kColour, 255);
    ExpectPixel(d, 2, {0x11, 0x22, 0x33, 255});
}

TEST(Composite, PaintColourThroughTwoMasks)
{
    Surface m1 = Row8({255, 255, 0});
    Surface m2 = Row8({128, 0, 255});
    Surface d = Row32(3);
    PaintColourThroughTwoMasks(&d.s, &m1.s, kColour, 255, &m2.s, 0);
    // The weight equals that of opacity 128 in the test before, which gave {36, 60, 85, 166} over
    // the same pixel. The two functions round differently, so one cannot replace the other byte
    // for byte.
    ExpectPixel(d, 0, {35, 59, 83, 167});
    ExpectPixel(d, 1, kDst);
    ExpectPixel(d, 2, kDst);
    Surface k = Row32(1);
    PaintColourThroughTwoMasks(&k.s, &m1.s, kColour, 255, &m2.s, 1);
    ExpectPixel(k, 0, {58, 92, 125, 77});
    Surface d8 = Row8({200});
    PaintColourThroughTwoMasks(&d8.s, &m1.s, kColour, 255, &m2.s, 0);
    EXPECT_EQ(*d8.At(0, 0), 118);
}

TEST(Composite, CompositeThroughMaskInDoublePrecision)
{
    const RasterPixel s{250, 50, 0, 200};
    const RasterPixel d0{10, 100, 200, 128};
    Surface src = Row32(2, s);
    Surface m = Row8({100, 0});
    Surface d = Row32(2, d0);
    // The weight 180 * 100 / 65025 = 0.277 times the source alpha 200 / 255 is 0.217. The new
    // alpha is 0.502 + 0.217 * 0.498 = 0.610, or 155.6, truncated to 155, whereas colours round to
    // nearest.
    CompositeThroughMask(&d.s, &src.s, &m.s, 180, 0);
    ExpectPixel(d, 0, {95, 82, 129, 155});
    ExpectPixel(d, 1, d0);
    Surface k = Row32(1, d0);
    CompositeThroughMask(&k.s, &src.s, &m.s, 180, 1);
    ExpectPixel(k, 0, {62, 89, 157, 128});
    Surface e = Row32(1, RasterPixel{10, 100, 200, 0});
    CompositeThroughMask(&e.s, &src.s, nullptr, 255, 0);
    ExpectPixel(e, 0, s);

    Surface two = Row32(1, RasterPixel{10, 100, 200, 77});
    Surface m2 = Row8({201});
    CompositeThroughTwoMasks(&two.s, &src.s, &m.s, &m2.s, 180, 0);
    ExpectPixel(two, 0, {107, 80, 119, 107});

    Surface d8 = Row8({1, 2});
    Surface s8 = Row8({50, 60});
    // Between 8-bit surfaces a nonzero mask copies the source outright: 1 becomes 50 even at mask
    // 100 and opacity 1.
    CompositeThroughMask(&d8.s, &s8.s, &m.s, 1, 0);
    EXPECT_EQ(*d8.At(0, 0), 50);
    EXPECT_EQ(*d8.At(1, 0), 2);
}

TEST(Composite, CompositeAlpha32)
{
    Surface src = Row32(1, RasterPixel{250, 50, 0, 200});
    Surface d = Row32(1);
    // The share is 128 * 200 / 65025 = 0.394 and steps are floored: green's -39.4 becomes -40,
    // while blue's 59.06 becomes 59.
    CompositeAlpha32(&d.s, &src.s, 128, nullptr);
    ExpectPixel(d, 0, {159, 110, 121, 77});
    Surface d2 = Row32(1);
    Surface m = Row8({128});
    CompositeAlpha32(&d2.s, &src.s, 128, &m.s);
    ExpectPixel(d2, 0, {129, 130, 160, 77});
}

namespace {

// The double-precision composite written out once more, plainly, per pixel.
void ReferenceComposite(uint8_t* d, const uint8_t* s, double w, bool keep)
{
    // Colours round half up and saturate, while the alpha at the end is truncated. Giving both the
    // same rounding would change bytes that the tests compare exactly.
    auto round = [](double x) {
        const double v = x + 0.5;
        return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<int>(v)));
    };
    const double e = w * (s[3] / 255.0);
    const double f = 1.0 - e;
    if (keep) {
        for (int k = 0; k < 3; ++k)
            d[k] = round(s[k] * e + d[k] * f);
        return;
    }
    const double a = d[3] / 255.0;
    // r is the combined alpha, and dividing by it undoes the weighting in x. It is 0 only when
    // neither pixel contributes, and then x is 0 as well, so the division can be left out.
    const double r = a + e * (1.0 - a);
    for (int k = 0; k < 3; ++k) {
        const double x = d[k] * a * f + s[k] * e;
        d[k] = round(r > 0 ? x / r : x);
    }
    const double na = 255.0 * r;
    d[3] = static_cast<uint8_t>(na >= 255 ? 255 : static_cast<int>(na));
}

}  // namespace

// Every destination and source variant, with and without masks, at several
// opacities, against the plain per-pixel formula.
TEST(Composite, CompositeThroughMasksMatchThePerPixelFormula)
{
    Surface src = GridSource();
    const Surface dst0 = GridDestination();
    const int w = src.s.width, h = src.s.height;
    Surface mask1 = GridMask(w, h), mask2 = GridMask(w, h);
    // The second mask is the complement of the first, so pixels at either end of the first mask, 0
    // or 255, drop out when both are used.
    for (uint8_t& b : mask2.bytes)
        b = static_cast<uint8_t>(255 - b);
    for (int keep = 0; keep < 2; ++keep)
        for (int opacity : {0, 1, 128, 230, 255})
            for (int masks = 0; masks < 3; ++masks) {
                Surface got = dst0, want = dst0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int m1 = masks >= 1 ? *mask1.At(x, y) : 255;
                        const int m2 = *mask2.At(x, y);
                        const double wt = masks == 2 ? static_cast<double>(opacity * m1 * m2) / (65025.0 * 255.0)
                                                     : static_cast<double>(opacity * m1) / 65025.0;
                        // Weight 0 has to skip the formula: over a clear pixel r would be 0 and
                        // the stored colour would be overwritten with black.
                        if (wt != 0)
                            ReferenceComposite(want.At(x, y), src.At(x, y), wt, keep != 0);
                    }
                if (masks == 2)
                    CompositeThroughTwoMasks(&got.s, &src.s, &mask1.s, &mask2.s, opacity, keep);
                else
                    CompositeThroughMask(&got.s, &src.s, masks ? &mask1.s : nullptr, opacity, keep);
                ASSERT_EQ(got.bytes, want.bytes) << "keep " << keep << " opacity " << opacity << " masks " << masks;
            }
}

namespace {

// The weight of a pixel under `masks` (0: none, 1: one mask, 2: both), as the
// two functions define it.
double MaskWeight(int masks, int opacity, int m1, int m2)
{
    // The product is at most 255 cubed, 16581375, which fits an int and equals 65025 * 255, so
    // full masks at full opacity give exactly 1.
    if (masks == 2)
        return static_cast<double>(opacity * m1 * m2) / (65025.0 * 255.0);
    return static_cast<double>(opacity * (masks ? m1 : 255)) / 65025.0;
}

void CompositeMasked(Surface& dst, Surface& src, int masks, Surface& mask1, Surface& mask2, int opacity, int keep)
{
    if (masks == 2)
        CompositeThroughTwoMasks(&dst.s, &src.s, &mask1.s, &mask2.s, opacity, keep);
    else
        CompositeThroughMask(&dst.s, &src.s, masks ? &mask1.s : nullptr, opacity, keep);
}

}  // namespace

// Random bytes over all 256 values, over destinations that are mostly
// opaque (the common case of a layer over the picture), translucent (every
// alpha 1..254) and clear, against the plain formula; the odd width leaves a
// tail below the vector width.
TEST(Composite, CompositeThroughMaskMatchesThePerPixelFormulaOnRandomPixels)
{
    const int w = 203, h = 61;
    Surface src(32, w, h), mask(8, w, h), mask2(8, w, h);
    XorShift next{0x9E3779B9u};
    std::vector<uint32_t> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t d = next(), s = next(), r = next();
            // d and r are stored in pairs so that each kind of destination below is rebuilt over
            // the same colours, with its alpha taken from r; the loop that reads them steps i by
            // 2.
            colours.push_back(d);
            colours.push_back(r);
            // About a quarter of the source alphas, and of each mask, are forced to 255, which a
            // random byte alone would reach once in 256.
            const uint8_t sa = (r & 0x30) == 0 ? 255 : uint8_t(s >> 24);
            src.Set(x, y, RasterPixel{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), sa});
            *mask.At(x, y) = (r & 0xC0) == 0 ? 255 : uint8_t(r >> 16);
            *mask2.At(x, y) = (r & 0x300) == 0 ? 255 : uint8_t(r >> 24);
        }
    struct Kind {
        const char* name;
        uint8_t (*alpha)(uint32_t r);
    };
    const Kind kinds[] = {
        {"mostly opaque", [](uint32_t r) { return (r & 3) == 0 ? uint8_t(r >> 8) : uint8_t(255); }},
        {"translucent", [](uint32_t r) { return uint8_t(1 + (r >> 8) % 254); }},
        {"empty", [](uint32_t) { return uint8_t(0); }},
    };
    // Both the vector and the scalar form where the processor has both.
    const bool avx2 = rastercpu::HasAvx2();
    for (const Kind& kind : kinds) {
        Surface dst0(32, w, h);
        for (int y = 0, i = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, i += 2) {
                const uint32_t d = colours[i];
                dst0.Set(x, y, RasterPixel{uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), kind.alpha(colours[i + 1])});
            }
        for (bool vector : {false, true})
            for (int keep = 0; keep < 2; ++keep)
                for (int opacity : {255, 230, 77})
                    for (int masks = 0; masks < 3; ++masks) {
                        // HasAvx2 returns a reference, so this assignment switches the form in
                        // use; on a processor without AVX2 both passes run the scalar one.
                        rastercpu::HasAvx2() = vector && avx2;
                        Surface got = dst0, want = dst0;
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x) {
                                const double wt = MaskWeight(masks, opacity, *mask.At(x, y), *mask2.At(x, y));
                                if (wt != 0)
                                    ReferenceComposite(want.At(x, y), src.At(x, y), wt, keep != 0);
                            }
                        CompositeMasked(got, src, masks, mask, mask2, opacity, keep);
                        // Restored before the assertion, because a failing ASSERT returns from the
                        // test and would leave the flag changed for later ones.
                        rastercpu::HasAvx2() = avx2;
                        ASSERT_EQ(got.bytes, want.bytes) << kind.name << " keep " << keep << " opacity " << opacity
                                                         << " masks " << masks;
                    }
    }
}

namespace {

struct BoundaryPixel {
    RasterPixel d, s;
    uint8_t m1, m2;
};

// Pixels whose exact result lies on a rounding boundary, so that only the
// double form's own rounding decides the byte: a colour of exactly k + 1/2
// (the destination's and the source's shares in a ratio that makes it so) or
// a whole 255 * r. Many round down there, many up.
std::vector<BoundaryPixel> BoundaryPixels(int opacity, bool two)
{
    // The weight is n / D, kept in integers so that the boundary checks are exact. The products
    // reach about 1.1e12 and need 64 bits.
    const int64_t D = two ? 65025 * 255 : 65025;
    std::vector<BoundaryPixel> out;
    for (int m1 : {255, 200, 128, 51, 17, 3})
        for (int m2 : {255, 170, 85}) {
            if (!two && m2 != 255)
                continue;
            const int64_t n = int64_t(opacity) * m1 * (two ? m2 : 1);
            // A stops at 254 because over an opaque pixel the new alpha is 255 for any S, which
            // would pass the whole-alpha check each time. S starts at 1, so Q and the gcd are
            // never 0.
            for (int A = 0; A < 255; ++A)
                for (int S = 1; S < 256; ++S) {
                    // The source's share of the colour, Q / (P + Q), in lowest terms.
                    const int64_t P = A * (255 * D - n * S), Q = 255 * n * S;
                    const int64_t g = std::gcd(Q, P + Q), num = Q / g, den = (P + Q) / g;
                    // At full weight, A = 120 and S = 136 give the share 17/24. With s - d = 12
                    // the colour moves by 8.5, an exact half, and the alpha is 120 + 136 * 135 /
                    // 255 = 192, a whole number, so both checks hold.
                    const bool halfColour = den % 2 == 0 && num % 2 == 1 && den / 2 <= 255;
                    const bool wholeAlpha = n * S * (255 - A) % (255 * D) == 0;
                    if (!halfColour && !wholeAlpha)
                        continue;
                    // s - d = den / 2 puts d + (s - d) * share on a half.
                    const int t = halfColour ? int(den / 2) : 0;
                    // lo stays below 256 - t so that lo + t fits a byte. The first channel rises
                    // by t and the second falls by t, which puts a half in both directions.
                    const int lo = (A * 7 + S) % (256 - t), other = (A * 13 + S * 5) & 255;
                    out.push_back({RasterPixel{uint8_t(lo), uint8_t(lo + t), uint8_t(other), uint8_t(A)},
                                   RasterPixel{uint8_t(lo + t), uint8_t(lo), uint8_t(255 - other), uint8_t(S)},
                                   uint8_t(m1), uint8_t(m2)});
                }
        }
    return out;
}

}  // namespace

// Both functions, with no mask (the full-coverage pixels only), one and two,
// over the pixels above laid out in rows of an odd width.
TEST(Composite, CompositeThroughMaskRoundsAsTheDoubleFormOnRoundingBoundaries)
{
    for (int opacity : {255, 230}) {
        const std::vector<BoundaryPixel> one = BoundaryPixels(opacity, false), two = BoundaryPixels(opacity, true);
        for (int masks = 0; masks < 3; ++masks) {
            std::vector<BoundaryPixel> pixels = masks == 2 ? two : one;
            // Without a mask the coverage counts as 255, so only pixels worked out for m1 = 255
            // still lie on their boundary.
            if (masks == 0)
                pixels.erase(std::remove_if(pixels.begin(), pixels.end(), [](const BoundaryPixel& p) { return p.m1 != 255; }),
                             pixels.end());
            // An almost empty list would let the comparison below pass while testing next to
            // nothing.
            ASSERT_GT(pixels.size(), 10u);
            const int w = 53, h = static_cast<int>((pixels.size() + w - 1) / w);
            Surface dst(32, w, h), src(32, w, h), mask1(8, w, h), mask2(8, w, h);
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
                // The rest of the last row has weight 0 and keeps its bytes.
                const BoundaryPixel p = i < pixels.size() ? pixels[i] : BoundaryPixel{{1, 2, 3, 4}, {5, 6, 7, 8}, 0, 0};
                dst.Set(x, y, p.d);
                src.Set(x, y, p.s);
                *mask1.At(x, y) = p.m1;
                *mask2.At(x, y) = p.m2;
            }
            Surface want = dst;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double wt = MaskWeight(masks, opacity, *mask1.At(x, y), *mask2.At(x, y));
                    if (wt != 0)
                        ReferenceComposite(want.At(x, y), src.At(x, y), wt, false);
                }
            CompositeMasked(dst, src, masks, mask1, mask2, opacity, 0);
            // Comparing pixel by pixel lets a failure name the index, which is also the entry's
            // place in pixels.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(0, std::memcmp(dst.At(x, y), want.At(x, y), 4))
                        << "opacity " << opacity << " masks " << masks << " pixel " << y * w + x;
        }
    }
}
