// Helpers shared by the blur and layer-effect kernels (not a public header).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>

#include "raster/RasterSurface.h"

namespace blur_detail {

// No work buffer may exceed this; larger requests count as failed
// allocations, so absurd sizes never reach the allocator.
constexpr uint64_t kMaxWorkBytes = uint64_t(1) << 32;

// True when all the work buffers of one call, in bytes, fit the limit;
// checked before the first allocation so nothing large is tried in vain.
inline bool WorkFits(std::initializer_list<uint64_t> sizes)
{
    uint64_t total = 0;
    for (const uint64_t b : sizes) {
        if (b > kMaxWorkBytes || total + b > kMaxWorkBytes)
            return false;
        total += b;
    }
    return true;
}

// Zeroed array of `count` elements, or null.
template <typename T>
std::unique_ptr<T[]> AllocZeroed(uint64_t count)
{
    if (count > kMaxWorkBytes / sizeof(T))
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(count == 0 ? 1 : count)]());
}

// The radial weight at offset (dx, dy) for radius R >= 1, scaled to `scale`
// (255 for blur kernels, 100 for the feather). `denom` is 1 - e^(-k).
inline int32_t RadialWeight(int32_t dx, int32_t dy, int32_t radius, float exponent, double scale, double denom)
{
    const double r = std::sqrt(double(int64_t(dx) * dx + int64_t(dy) * dy));
    const double t = r / double(radius);
    const double v = scale * 0.918 * (1.0 - (1.0 - std::exp(-double(exponent) * (t * t))) / denom);
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : int32_t(v);
}

inline double WeightDenominator(float exponent)
{
    return 1.0 - std::exp(-double(exponent));
}

// The surface's clip rectangle cut to the surface.
inline RasterRect ClampedClip(const RasterSurface* s)
{
    RasterRect r = s->clip;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, s->width);
    r.bottom = std::min(r.bottom, s->height);
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// The two ways of FeatherMask8, giving the same bytes: prefix sums of
// spans, cheap for small radii, and a Fourier transform over tiles, whose
// cost per pixel hardly depends on the radius. FeatherMask8 takes the
// transform from kFeatherTransformFrom on.
constexpr int32_t kFeatherTransformFrom = 24;
bool FeatherBySpans(RasterSurface* surface, int32_t radius);
bool FeatherByTransform(RasterSurface* surface, int32_t radius);

}  // namespace blur_detail
