#include "raster/LayerEffectKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "raster/BlurSupport.h"

using namespace blur_detail;

namespace {

struct KernelRun {
    int32_t value;
    int64_t first;  // kernel columns first..last
    int64_t last;
};

inline void StoreBGRA(uint32_t* px, uint32_t colour, uint8_t alpha)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(px);
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
    p[3] = alpha;
}

}  // namespace

int32_t BuildBevelKernel(int32_t* kernel, int32_t radius, int32_t angle)
{
    if (!kernel || radius < 0)
        return 0;
    const double theta = double(315 - int64_t(angle)) * 0.01745328;
    const double c = std::cos(theta), s = std::sin(theta);
    const int64_t side = 2 * int64_t(radius) + 1;
    int64_t positive = 0;
    for (int64_t y = -radius; y <= radius; ++y)
        for (int64_t x = -radius; x <= radius; ++x) {
            const double fx = double(x), fy = double(y);
            const double v = std::trunc((fy * c + fx * s) - (fx * c - fy * s));
            const int32_t e = v > 0 ? 1 : (v < 0 ? -1 : 0);
            kernel[size_t((y + radius) * side + x + radius)] = e;
            if (e > 0)
                positive += e;
        }
    return int32_t(positive / 2);
}

bool ConvolveInt32(int32_t* pixels, int32_t width, int32_t height, int32_t radius, int32_t angle,
                   const RasterProgress& progress)
{
    if (!pixels || width <= 0 || height <= 0 || radius < 0)
        return false;
    const int64_t W = width, H = height, R = radius, side = 2 * R + 1;
    // Prefix sums of the rows under the window, kept in a ring of 2R + 1 rows.
    const bool interior = W > 2 * R && H > 2 * R;
    if (!WorkFits({uint64_t(side) * uint64_t(side) * 4, uint64_t(W) * uint64_t(H) * 4,
                   interior ? uint64_t(side) * uint64_t(W + 1) * 8 : 8, uint64_t(W) * 8}))
        return false;
    auto kernel = AllocZeroed<int32_t>(uint64_t(side) * uint64_t(side));
    auto out = AllocZeroed<int32_t>(uint64_t(W) * uint64_t(H));
    auto prefix = AllocZeroed<int64_t>(interior ? uint64_t(side) * uint64_t(W + 1) : 1);
    auto sums = AllocZeroed<int64_t>(uint64_t(W));
    std::vector<std::vector<KernelRun>> runs;
    try {
        runs.resize(size_t(side));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!kernel || !out || !prefix || !sums)
        return false;
    const int64_t div = BuildBevelKernel(kernel.get(), radius, angle);

    // Each kernel row is a few runs of equal entries, so a window row costs
    // one prefix difference per run instead of one product per tap.
    try {
        for (int64_t ky = 0; ky < side; ++ky) {
            const int32_t* krow = kernel.get() + ky * side;
            for (int64_t kx = 0; kx < side;) {
                int64_t end = kx;
                while (end + 1 < side && krow[end + 1] == krow[kx])
                    ++end;
                if (krow[kx] != 0)
                    runs[size_t(ky)].push_back(KernelRun{krow[kx], kx, end});
                kx = end + 1;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (interior) {
        auto prefixRow = [&](int64_t r) { return prefix.get() + (r % side) * (W + 1); };
        for (int64_t r = 0; r < 2 * R; ++r) {
            int64_t* p = prefixRow(r);
            const int32_t* src = pixels + r * W;
            for (int64_t x = 0; x < W; ++x)
                p[x + 1] = p[x] + src[x];
        }
        const int64_t xs = W - 2 * R;  // output columns R..W-R-1
        for (int64_t y = R; y < H - R; ++y) {
            {
                int64_t* p = prefixRow(y + R);
                const int32_t* src = pixels + (y + R) * W;
                for (int64_t x = 0; x < W; ++x)
                    p[x + 1] = p[x] + src[x];
            }
            std::fill(sums.get(), sums.get() + xs, 0);
            for (int64_t ky = 0; ky < side; ++ky) {
                const int64_t* p = prefixRow(y - R + ky);
                for (const KernelRun& run : runs[size_t(ky)]) {
                    // Window of output column R + i starts at pixel column i.
                    const int64_t* hi = p + run.last + 1;
                    const int64_t* lo = p + run.first;
                    int64_t* s = sums.get();
                    if (run.value == 1)
                        for (int64_t i = 0; i < xs; ++i)
                            s[i] += hi[i] - lo[i];
                    else if (run.value == -1)
                        for (int64_t i = 0; i < xs; ++i)
                            s[i] -= hi[i] - lo[i];
                    else
                        for (int64_t i = 0; i < xs; ++i)
                            s[i] += run.value * (hi[i] - lo[i]);
                }
            }
            int32_t* dst = out.get() + y * W + R;
            for (int64_t i = 0; i < xs; ++i) {
                const int64_t q = div != 0 ? sums[size_t(i)] / div : 0;
                dst[i] = int32_t(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
            }
            if (progress)
                progress(int32_t(y));
        }
    }
    std::memcpy(pixels, out.get(), size_t(W * H) * sizeof(int32_t));
    return true;
}

bool RenderShadowEffect(const RasterSurface* src, uint32_t* out, int32_t spread, int32_t dx, int32_t dy,
                        uint32_t colour)
{
    if (!src || !out || src->bitsPerPixel != 32 || !src->pixels)
        return false;
    const RasterRect clip = ClampedClip(src);
    const int64_t R = std::max(spread, 0);
    const int64_t cw = clip.right - clip.left, ch = clip.bottom - clip.top;
    if (cw <= 0 || ch <= 0)
        return true;
    const int64_t pw = cw + 2 * R, ph = ch + 2 * R;
    auto plane = AllocZeroed<uint8_t>(uint64_t(pw) * uint64_t(ph));
    if (!plane)
        return false;
    const ptrdiff_t stride = GetSurfaceStride(src);
    for (int64_t v = 0; v < ph; ++v) {
        const int64_t sy = int64_t(clip.top) - R - dy + v;
        if (sy < 0 || sy >= src->height)
            continue;
        const uint8_t* row = src->pixels + sy * stride;
        for (int64_t u = 0; u < pw; ++u) {
            const int64_t sx = int64_t(clip.left) - R - dx + u;
            if (sx >= 0 && sx < src->width)
                plane[size_t(v * pw + u)] = row[sx * 4 + 3];
        }
    }
    if (R > 0 && !BlurPlaneCoarse(plane.get(), int32_t(pw), int32_t(ph), int32_t(R), int32_t(std::max<int64_t>(1, R / 4))))
        return false;
    for (int64_t y = clip.top; y < clip.bottom; ++y) {
        uint32_t* o = out + y * src->width;
        const uint8_t* a = plane.get() + (y - clip.top + R) * pw + R - clip.left;
        for (int64_t x = clip.left; x < clip.right; ++x)
            StoreBGRA(o + x, colour, a[x]);
    }
    return true;
}

bool RenderBevelEffect(const RasterSurface* src, uint32_t* out, int32_t radius, int32_t depth, int32_t angle,
                       uint32_t highlight, uint32_t shadow, const RasterProgress& progress)
{
    if (!src || !out || src->bitsPerPixel != 32 || !src->pixels)
        return false;
    const RasterRect clip = ClampedClip(src);
    const int64_t R = std::max(radius, 0);
    const int64_t cw = clip.right - clip.left, ch = clip.bottom - clip.top;
    if (cw <= 0 || ch <= 0)
        return true;
    const int64_t pw = cw + 2 * R, ph = ch + 2 * R;
    if (pw > std::numeric_limits<int32_t>::max() || ph > std::numeric_limits<int32_t>::max())
        return false;
    auto plane = AllocZeroed<int32_t>(uint64_t(pw) * uint64_t(ph));
    if (!plane)
        return false;
    const ptrdiff_t stride = GetSurfaceStride(src);
    for (int64_t v = 0; v < ph; ++v) {
        const int64_t sy = int64_t(clip.top) - R + v;
        if (sy < 0 || sy >= src->height)
            continue;
        const uint8_t* row = src->pixels + sy * stride;
        for (int64_t u = 0; u < pw; ++u) {
            const int64_t sx = int64_t(clip.left) - R + u;
            if (sx >= 0 && sx < src->width)
                plane[size_t(v * pw + u)] = row[sx * 4 + 3];
        }
    }
    if (!ConvolveInt32(plane.get(), int32_t(pw), int32_t(ph), int32_t(R), angle, RasterProgress()))
        return false;
    for (int64_t y = clip.top; y < clip.bottom; ++y) {
        uint32_t* o = out + y * src->width;
        const int32_t* r = plane.get() + (y - clip.top + R) * pw + R - clip.left;
        for (int64_t x = clip.left; x < clip.right; ++x) {
            const int64_t value = r[x];
            const int64_t a = std::min<int64_t>(255, std::llabs(int64_t(depth) * value / 100));
            StoreBGRA(o + x, value < 0 ? shadow : highlight, uint8_t(a));
        }
        if (progress)
            progress(int32_t(y));
    }
    return true;
}

bool ConvertToGreyRamp(RasterSurface* dest, const RasterSurface* src, int32_t low, int32_t high)
{
    if (!dest || !src || dest->bitsPerPixel != 8 || !dest->pixels || !src->pixels
        || (src->bitsPerPixel != 24 && src->bitsPerPixel != 32))
        return false;
    uint8_t ramp[256];
    for (int64_t i = 0; i < 256; ++i)
        ramp[i] = uint8_t(std::clamp<int64_t>(low + i * (int64_t(high) - low) / 255, 0, 255));
    const RasterRect clip = ClampedClip(dest);
    // Only pixels that exist in both pictures.
    const int64_t right = std::min<int64_t>(clip.right, src->width);
    const int64_t bottom = std::min<int64_t>(clip.bottom, src->height);
    const int64_t bpp = src->bitsPerPixel / 8;
    const ptrdiff_t dStride = GetSurfaceStride(dest), sStride = GetSurfaceStride(src);
    for (int64_t y = clip.top; y < bottom; ++y) {
        uint8_t* d = dest->pixels + y * dStride;
        const uint8_t* s = src->pixels + y * sStride;
        for (int64_t x = clip.left; x < right; ++x) {
            const uint8_t* p = s + x * bpp;
            d[x] = ramp[(10 * p[1] + 5 * p[2] + 6 * p[0]) / 21];
        }
    }
    return true;
}

RasterRect GetContentBounds(const RasterSurface* s)
{
    RasterRect none{0, 0, 0, 0};
    if (!s || !s->pixels || (s->bitsPerPixel != 8 && s->bitsPerPixel != 32))
        return none;
    const RasterRect clip = ClampedClip(s);
    const ptrdiff_t stride = GetSurfaceStride(s);
    int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX, maxX = -1, maxY = -1;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const uint8_t* row = s->pixels + ptrdiff_t(y) * stride;
        int32_t first = -1, last = -1;
        if (s->bitsPerPixel == 8) {
            for (int32_t x = clip.left; x < clip.right; ++x)
                if (row[x] != 255) {
                    first = x;
                    break;
                }
            if (first < 0)
                continue;
            for (int32_t x = clip.right - 1; x >= first; --x)
                if (row[x] != 255) {
                    last = x;
                    break;
                }
        } else {
            for (int32_t x = clip.left; x < clip.right; ++x)
                if (row[ptrdiff_t(x) * 4 + 3] != 0) {
                    first = x;
                    break;
                }
            if (first < 0)
                continue;
            for (int32_t x = clip.right - 1; x >= first; --x)
                if (row[ptrdiff_t(x) * 4 + 3] != 0) {
                    last = x;
                    break;
                }
        }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    if (maxY < 0)
        return none;
    return RasterRect{minX - clip.left, minY - clip.top, maxX + 1 - clip.left, maxY + 1 - clip.top};
}
