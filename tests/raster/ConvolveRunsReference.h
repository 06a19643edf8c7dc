// The bevel convolution as it was first written: each kernel row is a few
// runs of equal entries summed through row prefix sums, so its cost grows
// with the radius. Kept to check that faster versions give the same values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "raster/LayerEffectKernels.h"

namespace ref {

inline std::vector<int32_t> ConvolveByRuns(const std::vector<int32_t>& pixels, int64_t W, int64_t H, int64_t R,
                                           int32_t angle)
{
    struct Run {
        int32_t value;
        int64_t first, last;
    };
    const int64_t side = 2 * R + 1;
    std::vector<int32_t> kernel(size_t(side * side));
    const int64_t div = BuildBevelKernel(kernel.data(), int32_t(R), angle);
    std::vector<std::vector<Run>> runs(static_cast<size_t>(side));
    for (int64_t ky = 0; ky < side; ++ky) {
        const int32_t* krow = kernel.data() + ky * side;
        for (int64_t kx = 0; kx < side;) {
            int64_t end = kx;
            while (end + 1 < side && krow[end + 1] == krow[kx])
                ++end;
            if (krow[kx] != 0)
                runs[size_t(ky)].push_back(Run{krow[kx], kx, end});
            kx = end + 1;
        }
    }
    std::vector<int32_t> out(pixels.size(), 0);
    if (W <= 2 * R || H <= 2 * R)
        return out;
    std::vector<int64_t> prefix(size_t(H * (W + 1)), 0);
    for (int64_t y = 0; y < H; ++y)
        for (int64_t x = 0; x < W; ++x)
            prefix[size_t(y * (W + 1) + x + 1)] = prefix[size_t(y * (W + 1) + x)] + pixels[size_t(y * W + x)];
    for (int64_t y = R; y < H - R; ++y)
        for (int64_t x = R; x < W - R; ++x) {
            int64_t sum = 0;
            for (int64_t ky = 0; ky < side; ++ky) {
                const int64_t* p = prefix.data() + (y - R + ky) * (W + 1) + (x - R);
                for (const Run& run : runs[size_t(ky)])
                    sum += run.value * (p[run.last + 1] - p[run.first]);
            }
            const int64_t q = div != 0 ? sum / div : 0;
            out[size_t(y * W + x)] = int32_t(
                std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
    return out;
}

}  // namespace ref
