/*
 * Checks the convolution behind shadows and bevels, the two effects themselves, the grey ramp and
 * the content bounds. The fast in-place convolution is compared with slower reference versions
 * over many sizes, radii and light angles, including planes too small to have an interior. The
 * effect tests then build alpha planes by hand and predict output bytes from them, the bevel test
 * by running the reference convolution on a padded plane. Surfaces here merely describe vectors
 * that the tests own.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BlurReference.h"
#include "ConvolveRunsReference.h"
#include "raster/LayerEffectKernels.h"

namespace {

// The surface borrows mem, which must stay alive and unresized while it is used. The clip covers
// the whole image until a test narrows it.
RasterSurface Describe(std::vector<uint8_t>& mem, int bpp, int w, int h)
{
    RasterSurface s;
    s.pixels = mem.data();
    s.bitsPerPixel = bpp;
    s.width = w;
    s.height = h;
    s.clip = {0, 0, w, h};
    return s;
}

// Reads by memory position, so byte 3 is the pixel's alpha without any shifting of words.
uint8_t Byte(const std::vector<uint32_t>& px, int index, int byte)
{
    return reinterpret_cast<const uint8_t*>(px.data())[index * 4 + byte];
}

TEST(BevelKernel, SignOfTheRotatedDifference)
{
    // At 315 degrees the kernel is the sign of y - x.
    int32_t k[9];
    // The kernel has three positive taps, and the returned value is half that count rounded down:
    // 3 / 2 = 1.
    EXPECT_EQ(BuildBevelKernel(k, 1, 315), 1);
    const int32_t want[9] = {0, -1, -1, 1, 0, -1, 1, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(k[i], want[i]) << i;
    // Radius 5 gives an 11 x 11 kernel, hence 121 taps.
    int32_t k5[121];
    for (int angle : {0, 45, 90, 135, 200}) {
        const int32_t half = BuildBevelKernel(k5, 5, angle);
        int positive = 0, sum = 0;
        for (int32_t v : k5) {
            ASSERT_TRUE(v >= -1 && v <= 1);
            positive += v > 0;
            sum += v;
        }
        EXPECT_EQ(half, positive / 2) << angle;
        EXPECT_EQ(sum, 0) << angle;  // the kernel is antisymmetric
    }
}

TEST(ConvolveInt32, MatchesTapByTapVersion)
{
    std::mt19937 gen(5);
    struct Case {
        int w, h, r, angle;
    };
    for (const Case& c : {Case{20, 15, 1, 315}, Case{33, 21, 3, 45}, Case{18, 40, 6, 135}, Case{25, 25, 4, 0},
                          Case{9, 30, 5, 100}, Case{12, 12, 0, 30}}) {
        std::vector<int32_t> p(size_t(c.w * c.h));
        // Values run from -100 to 411, so negative input and input above a byte are both covered.
        for (auto& v : p)
            v = int32_t(gen() % 512) - 100;
        const auto want = ref::Convolve(p, c.w, c.h, c.r, c.angle);
        std::vector<int32_t> rows;
        // The plane is convolved in place, and the callback receives each finished row's index.
        ASSERT_TRUE(ConvolveInt32(p.data(), c.w, c.h, c.r, c.angle, [&](int32_t y) { rows.push_back(y); }));
        EXPECT_EQ(p, want) << c.r << " " << c.angle;
        // Only pixels at least r from each side have a full kernel. The 9-wide case with r = 5 has
        // none, so its rows are not checked.
        if (c.w > 2 * c.r && c.h > 2 * c.r) {
            ASSERT_EQ(rows.size(), size_t(c.h - 2 * c.r));
            EXPECT_EQ(rows.front(), c.r);
        }
    }
}

// Random planes over blurs, sizes (none, one or a few interior pixels, odd
// shapes) and light angles, against the run-by-run convolution.
TEST(ConvolveInt32, MatchesRunByRunVersion)
{
    std::mt19937 gen(11);
    struct Size {
        int w, h;
    };
    // Angles below 0 and above 359 are included on purpose, since callers need not normalise them
    // for the two versions to agree.
    const int angles[] = {-135, 0, 30, 45, 73, 90, 135, 200, 269, 315, 359, 1000};
    for (int r : {0, 1, 2, 7, 20, 100}) {
        const int d = 2 * r;
        // With r above zero the second size is exactly d wide and has no interior column, while d
        // + 1 square leaves a single interior pixel.
        for (const Size& s : {Size{1, 1}, Size{std::max(1, d), d + 9}, Size{d + 1, d + 1}, Size{d + 2, d + 7}, Size{d + 37, d + 13},
                              Size{d + 3, 2 * d + 41}}) {
            for (int angle : angles) {
                std::vector<int32_t> p(size_t(s.w * s.h));
                // Alpha-like planes, and full-range values that need the 64-bit sums and the clamp.
                const bool wide = gen() % 3 == 0;
                for (auto& v : p)
                    v = wide ? int32_t(gen()) : int32_t(gen() % 256);
                const auto want = ref::ConvolveByRuns(p, s.w, s.h, r, angle);
                int rows = 0;
                ASSERT_TRUE(ConvolveInt32(p.data(), s.w, s.h, r, angle, [&](int32_t) { ++rows; }));
                ASSERT_EQ(p, want) << "blur " << r << " size " << s.w << "x" << s.h << " angle " << angle;
                // Rows are reported only if some column is interior: with r = 2, a 5 x 11 plane
                // reports 7 rows and a 4 x 13 plane none.
                EXPECT_EQ(rows, std::max(0, s.h - d) * (s.w > d ? 1 : 0));
            }
        }
    }
}

TEST(ShadowEffect, UnblurredShadowIsTheMovedAlpha)
{
    const int w = 16, h = 12;
    std::vector<uint8_t> mem(size_t(w * h * 4), 0);
    // Neighbouring alphas differ by 7 modulo 256, so a shift by a wrong amount is noticed.
    for (int i = 0; i < w * h; ++i)
        mem[size_t(i * 4 + 3)] = uint8_t(i * 7 + 1);
    RasterSurface src = Describe(mem, 32, w, h);
    // The pattern differs from the expected colour bytes, so an unwritten pixel fails.
    std::vector<uint32_t> out(size_t(w * h), 0xDEADBEEF);
    ASSERT_TRUE(RenderShadowEffect(&src, out.data(), 0, 5, 5, 0x00112233));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            // Pixel (5, 5) takes the alpha of source (0, 0); pixels whose source lies off the
            // image get 0.
            const uint8_t want = (x >= 5 && y >= 5) ? mem[size_t(((y - 5) * w + x - 5) * 4 + 3)] : 0;
            ASSERT_EQ(Byte(out, i, 3), want) << x << "," << y;
            // The colour is written with its bits 16 to 23 first in memory, hence 0x11, 0x22,
            // 0x33. It is present even where alpha is 0.
            ASSERT_EQ(Byte(out, i, 0), 0x11);
            ASSERT_EQ(Byte(out, i, 1), 0x22);
            ASSERT_EQ(Byte(out, i, 2), 0x33);
        }
    // Only the clip is written.
    src.clip = {2, 3, 6, 7};
    std::fill(out.begin(), out.end(), 0xDEADBEEF);
    ASSERT_TRUE(RenderShadowEffect(&src, out.data(), 0, -1, 0, 0));
    EXPECT_EQ(out[0], 0xDEADBEEFu);
    // With an x offset of -1, pixel (2, 3) takes source (3, 3), and the output is still indexed by
    // the full surface rather than by the clip.
    EXPECT_EQ(Byte(out, 3 * w + 2, 3), mem[size_t((3 * w + 3) * 4 + 3)]);
}

TEST(ShadowEffect, SpreadBlursTheAlpha)
{
    const int w = 40, h = 40;
    std::vector<uint8_t> mem(size_t(w * h * 4), 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            mem[size_t((y * w + x) * 4 + 3)] = 255;
    RasterSurface src = Describe(mem, 32, w, h);
    std::vector<uint32_t> out(size_t(w * h), 0);
    ASSERT_TRUE(RenderShadowEffect(&src, out.data(), 4, 0, 0, 0));
    EXPECT_GE(Byte(out, 20 * w + 20, 3), 250);
    // Pixel (2, 2) is 8 away from the square on both axes, out of reach of a blur of 4.
    EXPECT_EQ(Byte(out, 2 * w + 2, 3), 0);
    const uint8_t edge = Byte(out, 20 * w + 10, 3);
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
    // Left-right symmetric square, symmetric kernel: the falloff is nearly so.
    EXPECT_NEAR(Byte(out, 20 * w + 8, 3), Byte(out, 20 * w + 31, 3), 40);
}

TEST(BevelEffect, ColoursFollowTheSignOfTheConvolution)
{
    const int w = 24, h = 20, R = 3, depth = 150;
    std::vector<uint8_t> mem(size_t(w * h * 4), 0);
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 18; ++x)
            mem[size_t((y * w + x) * 4 + 3)] = 200;
    RasterSurface src = Describe(mem, 32, w, h);
    // The convolved plane of the clip grown by R, computed the long way.
    std::vector<int32_t> plane(size_t((w + 2 * R) * (h + 2 * R)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[size_t((y + R) * (w + 2 * R) + x + R)] = mem[size_t((y * w + x) * 4 + 3)];
    const auto conv = ref::Convolve(plane, w + 2 * R, h + 2 * R, R, 120);
    std::vector<uint32_t> out(size_t(w * h), 0);
    int rows = 0;
    ASSERT_TRUE(RenderBevelEffect(&src, out.data(), R, depth, 120, 0x00FFFFFF, 0x00000080,
                                  [&](int32_t) { ++rows; }));
    // Progress counts image rows, not those of the grown plane.
    EXPECT_EQ(rows, h);
    int lit = 0, shaded = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t r = conv[size_t((y + R) * (w + 2 * R) + x + R)];
            const int i = y * w + x;
            // Depth is a percentage: a response of 100 gives alpha 150, and -200 gives 300, capped
            // at 255.
            ASSERT_EQ(Byte(out, i, 3), std::min<int64_t>(255, std::llabs(depth * r / 100)));
            // A zero response takes the light colour with alpha 0; only negative ones take the
            // shade.
            ASSERT_EQ(Byte(out, i, 0), r < 0 ? 0 : 0xFF);
            ASSERT_EQ(Byte(out, i, 2), r < 0 ? 0x80 : 0xFF);
            lit += r > 0;
            shaded += r < 0;
        }
    // Makes sure both signs occurred, since the comparisons above would also pass on an empty
    // result.
    EXPECT_GT(lit, 0);
    EXPECT_GT(shaded, 0);
}

TEST(GreyRamp, MapsWeightedGreyOntoTheRamp)
{
    for (int bpp : {24, 32}) {
        const int n = bpp / 8;
        std::vector<uint8_t> src(size_t(4 * 2 * n), 0);
        src[0] = 10;  // B
        src[1] = 20;  // G
        src[2] = 30;  // R
        for (int i = n; i < 2 * n; ++i)
            src[size_t(i)] = 255;
        std::vector<uint8_t> dst(8, 0xAA);
        RasterSurface s = Describe(src, bpp, 4, 2);
        RasterSurface d = Describe(dst, 8, 4, 2);
        // The clip covers the first two pixels of row 0, so dst[2] and dst[4], the start of row 1,
        // must keep 0xAA.
        d.clip = {0, 0, 2, 1};
        ASSERT_TRUE(ConvertToGreyRamp(&d, &s, 100, 200));
        EXPECT_EQ(dst[0], 100 + (410 / 21) * 100 / 255);  // grey 19 -> 107
        EXPECT_EQ(dst[1], 200);
        EXPECT_EQ(dst[2], 0xAA);
        EXPECT_EQ(dst[4], 0xAA);
        ASSERT_TRUE(ConvertToGreyRamp(&d, &s, 255, 0));  // inverted ramp
        // Grey 19 on the falling ramp gives 255 - 19 = 236.
        EXPECT_EQ(dst[0], 255 - 19);
        EXPECT_EQ(dst[1], 0);
    }
}

TEST(ContentBounds, EightAndThirtyTwoBit)
{
    // In an 8-bit mask 255 means empty and lower values are content, and a blank mask yields right
    // and bottom of 0.
    std::vector<uint8_t> mask(10 * 8, 255);
    RasterSurface m = Describe(mask, 8, 10, 8);
    RasterRect r = GetContentBounds(&m);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    mask[2 * 10 + 3] = 0;
    mask[5 * 10 + 7] = 128;
    r = GetContentBounds(&m);
    // Content at (3, 2) and (7, 5) gives 3, 2, 8, 6: right and bottom lie one past the last pixel.
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 6);
    m.clip = {4, 1, 10, 8};  // relative to the clip, and only inside it
    r = GetContentBounds(&m);
    // Only (7, 5) is inside this clip, and less its origin (4, 1) it becomes (3, 4).
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 5);

    std::vector<uint8_t> px(6 * 5 * 4, 0xFF);
    // At 32 bits alpha alone decides: these pixels are white yet count as empty, and an alpha of 1
    // is already content.
    for (int i = 0; i < 30; ++i)
        px[size_t(i * 4 + 3)] = 0;
    RasterSurface c = Describe(px, 32, 6, 5);
    r = GetContentBounds(&c);
    EXPECT_EQ(r.right - r.left, 0);
    px[(4 * 6 + 1) * 4 + 3] = 1;
    r = GetContentBounds(&c);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 5);
}

}  // namespace
