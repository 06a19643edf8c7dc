// The kernels that split rows over the cores give the bytes of one thread.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "BlurReference.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/BlurKernels.h"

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

// Bands meet inside the rectangle, at its edges and (for the large radius)
// only a few bands fit; the results match the tap-by-tap blur at any count.
TEST(ParallelKernels, SeparableBlurGivesTheSameBytesOnAnyNumberOfThreads)
{
    struct Case {
        int w, h, x0, y0, x1, y1, r;
    };
    const Case cases[] = {{61, 200, 0, 0, 61, 200, 1}, {70, 181, 4, 9, 66, 170, 7}, {33, 240, 0, 0, 33, 240, 40},
                          {45, 97, 3, 0, 40, 97, 12}};
    for (const Case& c : cases)
        for (int channels : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "r=" << c.r << " channels=" << channels);
            const std::vector<uint8_t> start = Noise(size_t(c.w * c.h * channels), uint32_t(c.r + channels));
            std::vector<uint8_t> want = start;
            ref::BlurSeparable(want, channels, c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, kFeatherExponent);
            for (int threads : {1, 3, 8}) {
                ThreadCount count(threads);
                std::vector<uint8_t> mem = start;
                std::vector<int> reports;
                const RasterProgress progress = [&](int32_t p) { reports.push_back(p); };
                bool ok;
                if (channels == 1) {
                    ok = BlurPlaneCircular(mem.data(), c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.r, progress,
                                           kFeatherExponent);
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

}  // namespace
