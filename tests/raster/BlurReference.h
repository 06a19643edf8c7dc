// Straightforward versions of the blur and convolution kernels, tap by tap
// with whole-plane copies, used to check the fast kernels byte for byte.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/BlurKernels.h"
#include "raster/LayerEffectKernels.h"

namespace ref {

// Builds a row-major square of side 2R + 1 whose weights fall from S * 0.918 at the centre to 0 at
// distance R. With S = 100, R = 2 and the feather exponent, the centre is 91, its edge neighbours
// 50 and the diagonals 25. R must be positive and k non-zero, as both end up in divisors.
inline std::vector<int32_t> RadialKernel(int32_t R, float k, double S)
{
    std::vector<int32_t> w(size_t((2 * R + 1) * (2 * R + 1)));
    const double denom = 1.0 - std::exp(-double(k));
    for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx) {
            const double r = std::sqrt(double(dx * dx + dy * dy));
            const double v = S * 0.918 * (1.0 - (1.0 - std::exp(-double(k) * ((r / R) * (r / R)))) / denom);
            // Corners lie farther out than R, where the formula goes negative, so they are set to
            // 0; other weights are truncated.
            w[size_t((dy + R) * (2 * R + 1) + dx + R)] = v > 0 ? int32_t(v) : 0;
        }
    return w;
}

// One channel of a C-channel interleaved plane, both passes as written.
inline void BlurSeparable(std::vector<uint8_t>& p, int C, int x0, int y0, int x1, int y1, int W, int H, int R,
                          float k)
{
    std::vector<uint8_t> kernel(size_t((2 * R + 1) * (2 * R + 1)));
    BuildBlurKernel(kernel.data(), R, k);
    std::vector<int64_t> w(size_t(2 * R + 1));
    // The one-dimensional weights are the centre row of the square kernel, for R = 3 0, 75, 180,
    // 234, 180, 75, 0.
    for (int d = -R; d <= R; ++d)
        w[size_t(d + R)] = kernel[size_t(R * (2 * R + 1) + d + R)];
    for (int pass = 0; pass < 2; ++pass) {
        // Writes go to the copy while reads come from p, so a pass never sees its own output. The
        // second pass reads the first pass's result inside the rectangle and untouched pixels
        // above and below it.
        std::vector<uint8_t> copy = p;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < C; ++c) {
                    int64_t num = 0, den = 0;
                    for (int d = -R; d <= R; ++d) {
                        const int xx = pass == 0 ? x + d : x, yy = pass == 0 ? y : y + d;
                        // Taps are dropped at the edges of the plane, not of the rectangle, and
                        // their weight leaves den as well, so borders do not darken.
                        if (xx < 0 || xx >= W || yy < 0 || yy >= H)
                            continue;
                        num += w[size_t(d + R)] * p[size_t((yy * W + xx) * C + c)];
                        den += w[size_t(d + R)];
                    }
                    copy[size_t((y * W + x) * C + c)] = den ? uint8_t(num / den) : 0;
                }
        p = copy;
    }
}

// The feather over a plane whose clip is [cl, cr) x [ct, cb).
inline std::vector<uint8_t> Feather(const std::vector<uint8_t>& p, int W, int H, int cl, int ct, int cr, int cb,
                                    int R)
{
    const auto w = RadialKernel(R, kFeatherExponent, 100.0);
    std::vector<uint8_t> out(size_t(W * H), 0);
    for (int y = ct; y < cb; ++y)
        for (int x = cl; x < cr; ++x) {
            int64_t num = 0, den = 0;
            for (int dy = -R; dy <= R; ++dy)
                for (int dx = -R; dx <= R; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    // Here the clip is the limit: pixels outside it neither contribute nor get a
                    // value, and stay 0 in out.
                    if (xx < cl || xx >= cr || yy < ct || yy >= cb)
                        continue;
                    const int64_t wt = w[size_t((dy + R) * (2 * R + 1) + dx + R)];
                    num += wt * p[size_t(yy * W + xx)];
                    den += wt;
                }
            out[size_t(y * W + x)] = den ? uint8_t(num / den) : 0;
        }
    return out;
}

// Only pixels whose whole window fits are computed; a border R wide stays 0, and so does
// everything if a side is shorter than 2R + 1. The kernel is applied without mirroring, and the
// sum is kept in 64 bits.
inline std::vector<int32_t> Convolve(const std::vector<int32_t>& p, int W, int H, int R, int angle)
{
    std::vector<int32_t> k(size_t((2 * R + 1) * (2 * R + 1)));
    const int64_t div = BuildBevelKernel(k.data(), R, angle);
    std::vector<int32_t> out(p.size(), 0);
    for (int y = R; y < H - R; ++y)
        for (int x = R; x < W - R; ++x) {
            int64_t sum = 0;
            for (int dy = -R; dy <= R; ++dy)
                for (int dx = -R; dx <= R; ++dx)
                    sum += int64_t(k[size_t((dy + R) * (2 * R + 1) + dx + R)]) * p[size_t((y + dy) * W + x + dx)];
            // The division truncates toward zero, so -7 / 2 gives -3, and a divisor of 0 yields 0.
            out[size_t(y * W + x)] = div ? int32_t(sum / div) : 0;
        }
    return out;
}

}  // namespace ref
