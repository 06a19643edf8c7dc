/*
 * Checks the blur kernels on small planes filled with seeded noise, constants, steps or single
 * bright pixels. A descriptor or pointer over a vector goes to the kernel, which works in place,
 * and the bytes are then compared with hand-worked numbers, with the plain loops in namespace ref,
 * or with a second algorithm for the same blur. The input is copied before the call wherever the
 * old bytes are needed later, since the kernel overwrites them. Refusal tests also check that a
 * false return leaves the plane as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "BlurReference.h"
#include "raster/BlurKernels.h"
#include "raster/BlurSupport.h"

namespace {

// A given seed yields the same bytes on every run, because the standard fixes the output of
// mt19937, so a failing case can be repeated exactly. Each byte is the low eight bits of one draw.
std::vector<uint8_t> Noise(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

// The surface points into mem and copies nothing, so mem must hold (w + padding) * h bytes and
// must not be resized or destroyed while the surface is in use. The clip starts as the whole
// plane; tests that need less overwrite it.
RasterSurface Describe8(std::vector<uint8_t>& mem, int w, int h, int padding)
{
    RasterSurface s;
    s.pixels = mem.data();
    s.bitsPerPixel = 8;
    s.width = w;
    s.height = h;
    s.rowPadding = padding;
    s.clip = {0, 0, w, h};
    return s;
}

TEST(BlurKernel, Weights)
{
    // At radius 1 the neighbours lie at distance R or beyond, where the weight has fallen to zero,
    // so only the centre counts and the returned sum equals it.
    uint8_t k1[9];
    EXPECT_EQ(BuildBlurKernel(k1, 1, kFeatherExponent), 234);
    const uint8_t want1[9] = {0, 0, 0, 0, 234, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(k1[i], want1[i]) << i;

    uint8_t k3[49];
    // Row 1 is dy = -2 and row 3 runs through the centre. The outermost taps of row 3 are at
    // distance 3 = R and weigh 0, as does the whole of row 0.
    const uint8_t row1[7] = {0, 9, 53, 75, 53, 9, 0};
    const uint8_t row3[7] = {0, 75, 180, 234, 180, 75, 0};
    const int64_t sum = BuildBlurKernel(k3, 3, kFeatherExponent);
    int64_t check = 0;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(k3[7 + i], row1[i]);
        EXPECT_EQ(k3[21 + i], row3[i]);
        EXPECT_EQ(k3[i], 0);
    }
    for (uint8_t w : k3)
        check += w;
    EXPECT_EQ(sum, check);
}

TEST(FeatherMask8, HandComputedValues)
{
    // Radius 2: centre 91, edge neighbours 50, diagonals 25 (sum 391).
    std::vector<uint8_t> mem(9 * 9, 0);
    // The two bright pixels cannot mix: at radius 2 only taps within one step on each axis have
    // weight, and these pixels are four apart.
    mem[4 * 9 + 4] = 255;
    mem[0] = 255;
    RasterSurface s = Describe8(mem, 9, 9, 0);
    ASSERT_TRUE(FeatherMask8(&s, 2));
    EXPECT_EQ(mem[4 * 9 + 4], 255 * 91 / 391);
    // Quotients are truncated, not rounded: 12750 / 391 is 32.6 and gives 32.
    EXPECT_EQ(mem[4 * 9 + 5], 255 * 50 / 391);
    EXPECT_EQ(mem[5 * 9 + 5], 255 * 25 / 391);
    EXPECT_EQ(mem[4 * 9 + 6], 0);
    // At the corner only four taps lie inside: 91 + 50 + 50 + 25.
    EXPECT_EQ(mem[0], 255 * 91 / 216);
}

TEST(FeatherMask8, MatchesTapByTapVersion)
{
    struct Case {
        int w, h, padding, cl, ct, cr, cb, r;
    };
    const Case cases[] = {
        {37, 29, 0, 0, 0, 37, 29, 1},   {37, 29, 3, 4, 5, 30, 20, 3},  {40, 40, 1, 2, 0, 38, 40, 7},
        {12, 50, 0, 0, 10, 12, 45, 12}, {25, 25, 0, 10, 10, 14, 12, 30},
        // Radii where many neighbouring taps share a weight.
        {70, 41, 2, 3, 1, 68, 40, 100}, {33, 90, 0, 0, 0, 33, 90, 160},
    };
    for (const auto& c : cases) {
        const int stride = c.w + c.padding;
        // The noise covers the padding bytes too, so a write past the visible width shows up in
        // the comparison with before.
        std::vector<uint8_t> mem = Noise(size_t(stride * c.h), uint32_t(c.w * 7 + c.r));
        // The reference takes rows without padding, so the visible pixels are packed here, before
        // FeatherMask8 overwrites mem.
        std::vector<uint8_t> plane(size_t(c.w * c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                plane[size_t(y * c.w + x)] = mem[size_t(y * stride + x)];
        const auto want = ref::Feather(plane, c.w, c.h, c.cl, c.ct, c.cr, c.cb, c.r);
        const auto before = mem;
        RasterSurface s = Describe8(mem, c.w, c.h, c.padding);
        s.clip = {c.cl, c.ct, c.cr, c.cb};
        ASSERT_TRUE(FeatherMask8(&s, c.r));
        for (int y = 0; y < c.h; ++y) {
            // want holds 0 outside the clip, so this also checks that the kernel clears those
            // pixels instead of keeping them.
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(mem[size_t(y * stride + x)], want[size_t(y * c.w + x)]) << x << "," << y << " r=" << c.r;
            for (int x = c.w; x < stride; ++x)
                ASSERT_EQ(mem[size_t(y * stride + x)], before[size_t(y * stride + x)]);
        }
    }
}

// Large radii go through the Fourier transform: it must give the bytes of
// the prefix-sum version, with clips, padded rows, several tiles across and
// down, and smooth planes besides noise (sums far from any rounding edge
// and right on them alike).
TEST(FeatherMask8, TransformGivesTheBytesOfTheSpans)
{
    struct Case {
        int w, h, padding, cl, ct, cr, cb;
        std::vector<int> radii;
    };
    const Case cases[] = {
        {300, 200, 3, 1, 2, 297, 200, {1, 2, 7, 23, 24, 50}},
        {150, 120, 0, 0, 0, 150, 120, {100}},
        {17, 301, 0, 0, 0, 17, 301, {3, 24, 90}},
        {530, 41, 1, 5, 0, 520, 41, {30, 61}},
        {40, 30, 0, 0, 0, 40, 30, {250}},
        {64, 64, 0, 20, 20, 21, 60, {40}},
    };
    for (const auto& c : cases)
        for (const int r : c.radii)
            for (const bool smooth : {false, true}) {
                const int stride = c.w + c.padding;
                std::vector<uint8_t> spans = Noise(size_t(stride * c.h), uint32_t(c.w + r));
                // Blocks of 9 x 5 pixels follow a diagonal pattern: every third is solid 255, the
                // others hold the ramp x + y, which wraps at 256. Pixel (0, 0) gives 255, pixel
                // (9, 0) gives 9.
                if (smooth)
                    for (int y = 0; y < c.h; ++y)
                        for (int x = 0; x < stride; ++x)
                            spans[size_t(y * stride + x)] = (x / 9 + y / 5) % 3 == 0 ? 255 : uint8_t(x + y);
                std::vector<uint8_t> transform = spans;
                RasterSurface a = Describe8(spans, c.w, c.h, c.padding);
                RasterSurface b = Describe8(transform, c.w, c.h, c.padding);
                a.clip = b.clip = {c.cl, c.ct, c.cr, c.cb};
                // Both algorithms are called directly, so small radii reach the transform and
                // large ones the spans, whichever FeatherMask8 would pick. The vectors are
                // compared whole, padding included.
                ASSERT_TRUE(blur_detail::FeatherBySpans(&a, r));
                ASSERT_TRUE(blur_detail::FeatherByTransform(&b, r));
                ASSERT_TRUE(spans == transform) << c.w << "x" << c.h << " r=" << r << " smooth " << smooth;
            }
}

TEST(FeatherMask8, ZeroRadiusAndImpossibleSizesLeaveThePlane)
{
    std::vector<uint8_t> mem = Noise(64, 3);
    const auto before = mem;
    RasterSurface s = Describe8(mem, 8, 8, 0);
    s.clip = {2, 2, 5, 5};
    // Radius 0 succeeds without touching anything, not even the pixels outside the clip, which a
    // positive radius sets to 0.
    EXPECT_TRUE(FeatherMask8(&s, 0));
    EXPECT_EQ(mem, before);
    // A radius whose kernel alone is beyond any work buffer.
    EXPECT_FALSE(FeatherMask8(&s, 1 << 16));
    EXPECT_EQ(mem, before);
}

TEST(SeparableBlur, MatchesTapByTapVersion)
{
    struct Case {
        int w, h, x0, y0, x1, y1, r;
        float k;
    };
    const Case cases[] = {
        {31, 23, 0, 0, 31, 23, 1, 1.953f},  {31, 23, 5, 3, 20, 17, 2, 1.953f}, {40, 9, 0, 2, 40, 7, 10, 1.953f},
        {17, 33, 3, 0, 16, 33, 17, 3.0f},   {20, 20, -5, -5, 50, 50, 50, 1.953f},
        {25, 14, 10, 4, 11, 5, 4, 0.5f},
    };
    for (const auto& c : cases) {
        for (int channels : {1, 4}) {
            std::vector<uint8_t> mem = Noise(size_t(c.w * c.h * channels), uint32_t(c.r * 31 + channels));
            std::vector<uint8_t> want = mem;
            // The reference does not clamp its rectangle, so it is cut to the plane here, while
            // the kernel gets the raw one: -5..50 on a 20 x 20 plane must act like 0..20.
            ref::BlurSeparable(want, channels, std::max(c.x0, 0), std::max(c.y0, 0), std::min(c.x1, c.w),
                               std::min(c.y1, c.h), c.w, c.h, c.r, c.k);
            std::vector<int> reports;
            const RasterProgress progress = [&](int32_t p) { reports.push_back(p); };
            bool ok;
            if (channels == 1) {
                ok = BlurPlaneCircular(mem.data(), c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, progress, c.k);
            } else {
                // The copy gives the kernel real, aligned uint32_t storage; the reference treats
                // the same bytes as four independent interleaved channels.
                std::vector<uint32_t> px(size_t(c.w * c.h));
                std::memcpy(px.data(), mem.data(), mem.size());
                ok = BlurPlane32(px.data(), c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, progress, c.k);
                std::memcpy(mem.data(), px.data(), mem.size());
            }
            ASSERT_TRUE(ok);
            ASSERT_EQ(mem, want) << "r=" << c.r << " channels=" << channels;
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back(), 100);
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
            // The horizontal and vertical passes must report equally often, the first ending at
            // 50: with eight reports, that is reports[3].
            EXPECT_EQ(reports[reports.size() / 2 - 1], 50);
        }
    }
}

TEST(SeparableBlur, RefusalsLeaveThePlane)
{
    std::vector<uint8_t> mem = Noise(100, 9);
    const auto before = mem;
    // Radius 0 is refused here, whereas FeatherMask8 accepts it as a no-op.
    EXPECT_FALSE(BlurPlaneCircular(mem.data(), 0, 0, 10, 10, 10, 10, 0, nullptr, 1.953f));
    EXPECT_TRUE(BlurPlaneCircular(mem.data(), 5, 5, 5, 9, 10, 10, 3, nullptr, 1.953f));  // empty rectangle
    // Descriptors claiming planes whose work rows cannot be allocated: refused
    // before a single pixel is read.
    EXPECT_FALSE(BlurPlaneCircular(mem.data(), 0, 0, 1 << 30, 8, 1 << 30, 8, 3, nullptr, 1.953f));
    EXPECT_FALSE(BlurPlane32(reinterpret_cast<uint32_t*>(mem.data()), 0, 0, 1 << 29, 8, 1 << 29, 8, 3, nullptr,
                             1.953f));
    EXPECT_FALSE(BlurPlaneCoarse(mem.data(), 1 << 20, 1 << 20, 4, 1));
    EXPECT_EQ(mem, before);
}

TEST(BlurPlaneCoarse, ConstantPlaneFillsTheCells)
{
    // Every node of a constant plane has the plane's value; the cells cover
    // columns and rows R .. R + (nodes - 1) * G - 1 and the rest stays 0.
    struct Case {
        int w, h, r, g;
    };
    for (const Case& c : {Case{40, 40, 4, 1}, Case{50, 31, 8, 2}, Case{23, 64, 3, 3}}) {
        std::vector<uint8_t> mem(size_t(c.w * c.h), 200);
        ASSERT_TRUE(BlurPlaneCoarse(mem.data(), c.w, c.h, c.r, c.g));
        // For 50 x 31 with r = 8 and g = 2 this gives 19 node columns and 9 node rows, so the
        // filled area is columns 8 to 43 and rows 8 to 23.
        const int cols = (c.w - 2 * c.r) / c.g + 2, rows = (c.h - 2 * c.r) / c.g + 2;
        const int xEnd = std::min(c.w, c.r + (cols - 1) * c.g), yEnd = std::min(c.h, c.r + (rows - 1) * c.g);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool inside = x >= c.r && x < xEnd && y >= c.r && y < yEnd;
                ASSERT_EQ(mem[size_t(y * c.w + x)], inside ? 200 : 0) << x << "," << y;
            }
    }
}

TEST(BlurPlaneCoarse, InterpolatesBetweenNodes)
{
    // A step from 0 to 255 halfway across: values rise monotonically and
    // stay within the node values.
    const int w = 64, h = 24;
    std::vector<uint8_t> mem(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            mem[size_t(y * w + x)] = 255;
    ASSERT_TRUE(BlurPlaneCoarse(mem.data(), w, h, 6, 3));
    const int y = 10;
    for (int x = 7; x < 56; ++x)
        ASSERT_LE(mem[size_t(y * w + x)], mem[size_t(y * w + x + 1)]) << x;
    EXPECT_EQ(mem[size_t(y * w + 6)], 0);
    // Column 30 is a node whose window spans columns 24 to 36, so it straddles the step at 32 and
    // must land strictly between the two levels. The window of the node at column 6 ends at 12,
    // well inside the zero half.
    EXPECT_GT(mem[size_t(y * w + 30)], 0);
    EXPECT_LT(mem[size_t(y * w + 30)], 255);
}

}  // namespace
