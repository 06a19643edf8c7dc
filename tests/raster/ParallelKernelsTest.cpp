// The kernels that split rows over the cores give the bytes of one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "BlendHarness.h"
#include "BlurReference.h"
#include "platform/framework/OperationCancel.h"
#include "platform/framework/Random.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/Blit.h"
#include "raster/BlurKernels.h"
#include "raster/BlurSupport.h"
#include "raster/Composite.h"

namespace {

std::vector<uint8_t> Noise(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

struct ThreadCount {
    explicit ThreadCount(int n) { KitSetWorkerThreads(n); }
    ~ThreadCount() { KitSetWorkerThreads(0); }
};

// Planes large enough to go over the cores, cut into several bands and
// strips of unequal sizes, with rectangles that leave rows and columns
// unblurred around them: the bytes of the tap-by-tap blur at any count,
// with progress rising to 100.
TEST(ParallelKernels, SeparableBlurGivesTheSameBytesOnAnyNumberOfThreads)
{
    struct Case {
        int w, h, x0, y0, x1, y1, r, channels;
    };
    const Case cases[] = {{600, 300, 0, 0, 600, 300, 12, 4}, {700, 200, 0, 30, 690, 170, 30, 4},
                          {1700, 300, 3, 20, 1690, 290, 60, 1}, {2100, 720, 9, 0, 2100, 700, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.r << " channels=" << c.channels);
        const int64_t rowLen = int64_t(c.x1 - c.x0) * c.channels, rows = c.y1 - c.y0;
        const blur_detail::SeparableTiling tiling = blur_detail::TileSeparable(rowLen, rows, c.r);
        ASSERT_GE(rows * rowLen * (c.r + 1), blur_detail::kTiledBlurFromTaps);
        ASSERT_GT(tiling.strips * tiling.bands, 2);
        const std::vector<uint8_t> start = Noise(size_t(c.w * c.h * c.channels), uint32_t(c.r + c.channels));
        std::vector<uint8_t> want = start;
        ref::BlurSeparable(want, c.channels, c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, kFeatherExponent);
        for (int threads : {1, 2, 8}) {
            ThreadCount count(threads);
            std::vector<uint8_t> mem = start;
            std::vector<int> reports;
            const RasterProgress progress = [&](int32_t p) { reports.push_back(p); };
            bool ok;
            if (c.channels == 1) {
                ok = BlurPlaneCircular(mem.data(), c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, progress, kFeatherExponent);
            } else {
                std::vector<uint32_t> px(size_t(c.w * c.h));
                std::memcpy(px.data(), mem.data(), mem.size());
                ok = BlurPlane32(px.data(), c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, progress, kFeatherExponent);
                std::memcpy(mem.data(), px.data(), mem.size());
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(mem, want) << threads << " threads";
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back(), 100);
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        }
    }
}

// A stop asked for from the first progress report ends a blur spread over
// the cores with no further report and no thread left waiting for work
// that was skipped.
TEST(ParallelKernels, SeparableBlurOverTheCoresStops)
{
    constexpr int kW = 1200, kH = 600, kR = 20;
    std::vector<uint32_t> px(size_t(kW) * kH, 0x80402010u);
    ThreadCount count(8);
    std::vector<int> whole;
    ASSERT_TRUE(BlurPlane32(px.data(), 0, 0, kW, kH, kW, kH, kR, [&](int32_t p) { whole.push_back(p); },
                            kFeatherExponent));
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.back(), 100);
    int stopped = 0;
    {
        COperationCancelScope scope;
        const RasterProgress progress = [&](int32_t) {
            ++stopped;
            RequestOperationCancel();
        };
        ASSERT_TRUE(BlurPlane32(px.data(), 0, 0, kW, kH, kW, kH, kR, progress, kFeatherExponent));
        EXPECT_TRUE(scope.IsCancelled());
    }
    EXPECT_EQ(stopped, 1);
}

// A layer as large as the compositing splits over the cores: opaque, clear
// and graded areas (so the vector paths meet whole groups of full and of no
// coverage), over a mostly opaque destination with translucent patches.
struct LargeLayers {
    static constexpr int kW = 613, kH = 517;
    blendharness::Surface dst{32, kW, kH, 3}, src{32, kW, kH}, mask{8, kW, kH}, mask2{8, kW, kH};
    LargeLayers()
    {
        std::mt19937 rng(77);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t d = rng(), c = rng();
                const int band = (x + 2 * y) & 255;
                const uint8_t sa = uint8_t(band < 64 ? 255 : band < 128 ? 0 : band < 192 ? (band - 128) * 4 : c >> 24);
                const uint8_t da = ((x / 37 + y / 29) % 7 == 0) ? uint8_t(d >> 24) : 255;
                dst.Set(x, y, RasterPixel{uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), da});
                src.Set(x, y, RasterPixel{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), sa});
                *mask.At(x, y) = uint8_t(((x / 50 + y / 40) & 1) ? 255 : rng());
                *mask2.At(x, y) = uint8_t(rng());
            }
    }
};

// Every blend mode over a large area, on one and on many threads: the
// bytes of the per-pixel blend each time (Dissolve, which draws its numbers
// in one order, stays on one thread).
TEST(ParallelKernels, BlitGivesTheSameBytesOnAnyNumberOfThreads)
{
    LargeLayers l;
    l.dst.s.clip = RasterRect{2, 1, LargeLayers::kW - 1, LargeLayers::kH};
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        for (int keep = 0; keep < 2; ++keep)
            for (blendharness::Surface* mk : {static_cast<blendharness::Surface*>(nullptr), &l.mask}) {
                // Full opacity lets whole groups cover fully.
                const int opacity = mk ? 140 : 255;
                SCOPED_TRACE(testing::Message() << "mode " << mode << " keep " << keep << " opacity " << opacity
                                                << " mask " << (mk != nullptr));
                blendharness::Surface want = l.dst;
                CrtSrand(9);
                blendharness::ExpectedBlit(want, l.src, Affine2D{}, opacity, mk, mode, keep);
                for (int threads : {1, 3, 8}) {
                    ThreadCount count(threads);
                    blendharness::Surface got = l.dst;
                    CrtSrand(9);
                    BlitTransformed(&got.s, &l.src.s, Affine2D{}, opacity, mk ? &mk->s : nullptr, mode, keep);
                    ASSERT_EQ(got.bytes, want.bytes) << threads << " threads";
                }
            }
}

TEST(ParallelKernels, MaskCompositesGiveTheSameBytesOnAnyNumberOfThreads)
{
    LargeLayers l;
    for (int keep = 0; keep < 2; ++keep)
        for (int masks = 0; masks < 3; ++masks) {
            SCOPED_TRACE(testing::Message() << "keep " << keep << " masks " << masks);
            std::vector<uint8_t> want;
            for (int threads : {1, 3, 8}) {
                ThreadCount count(threads);
                blendharness::Surface got = l.dst;
                if (masks == 2)
                    CompositeThroughTwoMasks(&got.s, &l.src.s, &l.mask.s, &l.mask2.s, 201, keep);
                else
                    CompositeThroughMask(&got.s, &l.src.s, masks ? &l.mask.s : nullptr, 201, keep);
                if (threads == 1) {
                    want = got.bytes;
                    EXPECT_NE(want, l.dst.bytes);
                } else {
                    ASSERT_EQ(got.bytes, want) << threads << " threads";
                }
            }
        }
}

// The feather of masks large enough to be split, on one and on many
// threads, against the prefix-sum version on one thread (itself checked tap
// by tap elsewhere): both ways, hard and soft selections and noise, with
// and without a clip.
TEST(ParallelKernels, FeatherGivesTheSameBytesOnAnyNumberOfThreads)
{
    constexpr int w = 523, h = 509, padding = 5, stride = w + padding;
    enum Shape { kNoise, kHardShapes, kSoftEdge };
    for (const Shape shape : {kNoise, kHardShapes, kSoftEdge}) {
        std::vector<uint8_t> start = Noise(size_t(stride) * h, uint32_t(shape + 1));
        for (int y = 0; y < h && shape != kNoise; ++y)
            for (int x = 0; x < stride; ++x) {
                const int dx = x - 200, dy = y - 260;
                const bool inside = dx * dx + dy * dy < 150 * 150 || (x > 380 && x < 470 && y > 40 && y < 420);
                uint8_t v = inside ? 255 : 0;
                if (shape == kSoftEdge)
                    v = uint8_t(std::clamp((x - 100) * 2, 0, 255) * (inside ? 1 : 0));
                start[size_t(y) * stride + size_t(x)] = v;
            }
        for (const int r : {1, 2, 9, 23, 24, 41, 90})
            for (const bool clipped : {false, true}) {
                SCOPED_TRACE(testing::Message() << "shape " << shape << " r=" << r << " clipped " << clipped);
                auto run = [&](int threads, bool spans) {
                    ThreadCount count(threads);
                    std::vector<uint8_t> mem = start;
                    RasterSurface s;
                    s.pixels = mem.data();
                    s.bitsPerPixel = 8;
                    s.width = w;
                    s.height = h;
                    s.rowPadding = padding;
                    s.clip = clipped ? RasterRect{3, 7, w - 11, h - 2} : RasterRect{0, 0, w, h};
                    EXPECT_TRUE(spans ? blur_detail::FeatherBySpans(&s, r) : FeatherMask8(&s, r));
                    return mem;
                };
                const std::vector<uint8_t> want = run(1, true);
                for (int threads : {1, 3, 8})
                    ASSERT_TRUE(run(threads, false) == want) << threads << " threads";
                ASSERT_TRUE(run(8, true) == want);
            }
    }
}

}  // namespace
