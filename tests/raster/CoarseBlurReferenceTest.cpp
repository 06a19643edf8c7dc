// The coarse shadow blur against its definition, written out plainly: every
// node sums its whole window, every cell interpolates its four nodes. Small
// radii put a node on every pixel, the case the kernel sums row by row.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/BlurKernels.h"

namespace {

std::vector<uint8_t> Reference(const std::vector<uint8_t>& in, int64_t W, int64_t H, int64_t R, int64_t G)
{
    const int64_t D = 2 * R, side = 2 * R + 1;
    const int64_t nodeRows = std::max<int64_t>(0, (H - D) / G + 2);
    const int64_t nodeCols = std::max<int64_t>(0, (W - D) / G + 2);
    std::vector<uint8_t> kernel(size_t(side * side));
    const int64_t total = BuildBlurKernel(kernel.data(), int32_t(R), kFeatherExponent);
    std::vector<int64_t> nodes(size_t(nodeRows * nodeCols));
    for (int64_t i = 0; i < nodeRows; ++i)
        for (int64_t j = 0; j < nodeCols; ++j) {
            const int64_t y = std::min(D + i * G, H - 1), x = std::min(D + j * G, W - 1);
            int64_t sum = 0;
            for (int64_t ky = 0; ky < side; ++ky)
                for (int64_t kx = 0; kx < side; ++kx) {
                    const int64_t py = y - D + ky, px = x - D + kx;
                    if (py >= 0 && px >= 0)
                        sum += int64_t(kernel[size_t(ky * side + kx)]) * in[size_t(py * W + px)];
                }
            nodes[size_t(i * nodeCols + j)] = total > 0 ? sum / total : 0;
        }
    std::vector<uint8_t> out(in.size(), 0);
    for (int64_t i = 0; i + 1 < nodeRows; ++i)
        for (int64_t j = 0; j + 1 < nodeCols; ++j) {
            const int64_t v00 = nodes[size_t(i * nodeCols + j)], v01 = nodes[size_t(i * nodeCols + j + 1)];
            const int64_t v10 = nodes[size_t((i + 1) * nodeCols + j)], v11 = nodes[size_t((i + 1) * nodeCols + j + 1)];
            for (int64_t fy = 0; fy < G && R + i * G + fy < H; ++fy) {
                const int64_t left = (v00 << 16) + fy * (((v10 - v00) << 16) / G);
                const int64_t right = (v01 << 16) + fy * (((v11 - v01) << 16) / G);
                for (int64_t fx = 0; fx < G && R + j * G + fx < W; ++fx)
                    out[size_t((R + i * G + fy) * W + R + j * G + fx)] =
                        uint8_t((left + fx * ((right - left) / G)) >> 16);
            }
        }
    return out;
}

TEST(CoarseBlurReference, EveryRadiusAndStepGivesTheDefinedBytes)
{
    struct Case {
        int w, h, r, g;
    };
    const Case cases[] = {{97, 61, 1, 1}, {120, 90, 5, 1}, {70, 1100, 7, 1}, {2100, 30, 4, 1}, {80, 75, 8, 2},
                          {150, 140, 20, 5}, {15, 12, 5, 1}, {9, 40, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " R " << c.r << " G " << c.g);
        std::mt19937 rng(uint32_t(c.w * 31 + c.r));
        std::vector<uint8_t> plane(size_t(c.w) * size_t(c.h));
        // Runs of full and empty coverage with a ragged edge, like a layer's
        // alpha, and the extremes a 32-bit sum must hold.
        for (size_t k = 0; k < plane.size(); ++k)
            plane[k] = (k / 37) % 3 == 0 ? 255 : (k / 37) % 3 == 1 ? 0 : uint8_t(rng());
        const std::vector<uint8_t> expected = Reference(plane, c.w, c.h, c.r, c.g);
        ASSERT_TRUE(BlurPlaneCoarse(plane.data(), c.w, c.h, c.r, c.g));
        EXPECT_EQ(plane, expected);
    }
}

}  // namespace
