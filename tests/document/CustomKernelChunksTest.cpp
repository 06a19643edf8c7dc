// The custom kernel writes the picture in place, chunk by chunk over the
// cores: whatever the thread count, the rectangle and the path its sums take
// (single or double quotients, 64-bit sums), every byte is the exact sum of
// the original pixels, and nothing outside the worked area changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "DocumentFixture.h"
#include "LockedPixels.h"
#include "effects/core/ImageKernelEffects.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/LockedLTB.h"

namespace {

// The same noise on every call for a size and depth.
std::unique_ptr<LockedLTB> Noise(int w, int h, int bpp)
{
    return NoisyBitmap(w, h, uint32_t(w * 31 + h + bpp), bpp);
}

std::vector<uint8_t> Bytes(const LockedLTB* b)
{
    return BitmapBytes(*b);
}

// Every tap in 64 bits over the original bytes, edges replicated.
std::vector<uint8_t> Filtered(const std::vector<uint8_t>& src, int w, int h, int bytes, const ImageCustomKernel& k)
{
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bytes; ++c) {
                int64_t s = 0;
                for (int dx = -3; dx <= 3; ++dx)
                    for (int dy = -3; dy <= 3; ++dy)
                        if (const int64_t weight = k.weights[size_t((dx + 3) * 7 + (dy + 3))]) {
                            const int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
                            s += weight * src[(size_t(sy) * size_t(w) + size_t(sx)) * size_t(bytes) + size_t(c)];
                        }
                out[(size_t(y) * size_t(w) + size_t(x)) * size_t(bytes) + size_t(c)] =
                    uint8_t(std::clamp<int64_t>(s / k.divisor + int64_t(k.bias), 0, 255));
            }
    return out;
}

// The original bytes with the filtered ones over the rectangle grown by the
// effects' 14-pixel margin.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& original, const std::vector<uint8_t>& filtered, int w,
                              int h, int bytes, int left, int top, int right, int bottom)
{
    std::vector<uint8_t> out = original;
    const int x0 = std::max(left - 14, 0), x1 = std::min(right + 14, w);
    const int y0 = std::max(top - 14, 0), y1 = std::min(bottom + 14, h);
    for (int y = y0; y < y1; ++y) {
        const size_t at = (size_t(y) * size_t(w) + size_t(x0)) * size_t(bytes);
        std::copy_n(filtered.data() + at, size_t(x1 - x0) * size_t(bytes), out.data() + at);
    }
    return out;
}

using CustomKernelChunksTest = DocumentFixture;

TEST_F(CustomKernelChunksTest, EveryThreadCountGivesTheExactSumsOfTheOriginalPixels)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> taps;  // (grid index, weight); empty: the 3 x 3 box
        int divisor;
        int bias;
    };
    const Case cases[] = {
        {"box", {}, 9, 0},
        {"sharpen with a bias", {{24, 9}, {17, -1}, {23, -1}, {25, -1}, {31, -1}}, 2, 17},
        {"negative divisor, far taps", {{0, 5}, {6, -7}, {42, 3}, {48, 11}, {24, 2}}, -3, 40},
        // Sums just under 2^24, and past it where an odd sum has no single:
        // 251 x 67109 gives 100 with the bias.
        {"large sums, middle bias", {{24, 65000}}, 1000, -16000},
        {"sums past single precision", {{24, 67109}}, 1, -16844259},
        {"bias far past any quotient", {{24, 1}, {25, 1}}, 1, INT_MIN},
        {"sums past 32 bits", {{24, 9000000}, {10, -8000000}, {38, 7000000}}, 5000000, -2},
    };
    struct Rect {
        int left, top, right, bottom;
    };
    // The whole picture, a band whose margin reaches the top edge, one in the
    // middle with unwritten rows read above and below it, and one hanging
    // over the picture.
    const Rect rects[] = {{0, 0, 600, 1200}, {20, 9, 580, 700}, {20, 400, 590, 900}, {-40, 700, 640, 1300}};
    const std::vector<uint8_t> original = Bytes(Noise(600, 1200, 32).get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageCustomFilter filter;
        ImageCustomKernel* k = filter.AddKernel("chunks");
        for (const auto& [index, weight] : c.taps)
            k->weights[size_t(index)] = weight;
        if (c.taps.empty())
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    k->Weight(dx, dy) = 1;
        k->divisor = c.divisor;
        k->bias = c.bias;
        filter.SetCurrentKernel(k);
        const std::vector<uint8_t> filtered = Filtered(original, 600, 1200, 4, *k);
        for (const Rect& r : rects) {
            SCOPED_TRACE(testing::Message() << "rect top " << r.top);
            const std::vector<uint8_t> expected =
                Expected(original, filtered, 600, 1200, 4, r.left, r.top, r.right, r.bottom);
            for (int threads : {1, 3, 8}) {
                SCOPED_TRACE(threads);
                KitSetWorkerThreads(threads);
                auto b = std::make_unique<LockedLTB>(1, 2);
                ASSERT_TRUE(b->Create(600, 1200, 32, false));
                for (int y = 0; y < 1200; ++y)
                    std::copy_n(original.data() + size_t(y) * 2400, 2400, b->pixels + y * GetSurfaceStride(&b->surface));
                filter.Process(r.left, r.top, r.right, r.bottom, b.get());
                EXPECT_TRUE(Bytes(b.get()) == expected);
            }
        }
        KitSetWorkerThreads(0);
        filter.RemoveKernel("chunks");
    }
}

TEST_F(CustomKernelChunksTest, MasksSplitOverTheCoresGiveTheExactSums)
{
    ImageCustomFilter filter;
    ImageCustomKernel* k = filter.AddKernel("mask");
    k->Weight(0, 0) = 4;
    k->Weight(-3, 0) = -1;
    k->Weight(2, 3) = 3;
    k->Weight(1, -2) = 2;
    k->divisor = 7;
    k->bias = 5;
    filter.SetCurrentKernel(k);
    const std::vector<uint8_t> original = Bytes(Noise(1500, 800, 8).get());
    const std::vector<uint8_t> expected = Filtered(original, 1500, 800, 1, *k);
    ASSERT_NE(expected, original);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        KitSetWorkerThreads(threads);
        auto b = Noise(1500, 800, 8);
        filter.Process(0, 0, 1500, 800, b.get());
        EXPECT_TRUE(Bytes(b.get()) == expected);
    }
    KitSetWorkerThreads(0);
    filter.RemoveKernel("mask");
}

}  // namespace
