// Helpers shared by the blur and layer-effect kernels (not a public header).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>

#include <sys/mman.h>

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

// A large work plane in memory of its own, on huge pages where the system
// gives them: a fresh plane of small pages costs a fault per 4 KiB, which
// on many cores at once queue on the kernel's locks. Every byte must be
// written before it is read.
class WorkPlane {
public:
    WorkPlane() = default;
    WorkPlane(const WorkPlane&) = delete;
    WorkPlane& operator=(const WorkPlane&) = delete;
    ~WorkPlane()
    {
        if (m_mapped)
            munmap(m_mapped, m_mappedBytes);
    }
    // False when `bytes` cannot be had.
    bool Allocate(uint64_t bytes)
    {
        constexpr uint64_t kHuge = uint64_t(1) << 21;
        if (bytes == 0 || bytes > kMaxWorkBytes)
            return false;
        const uint64_t len = (bytes + kHuge - 1) / kHuge * kHuge + kHuge;
        void* raw = mmap(nullptr, size_t(len), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return false;
        m_mapped = raw;
        m_mappedBytes = size_t(len);
        m_data = reinterpret_cast<uint8_t*>((uintptr_t(raw) + kHuge - 1) & ~uintptr_t(kHuge - 1));
#ifdef MADV_HUGEPAGE
        madvise(m_data, size_t(len - kHuge), MADV_HUGEPAGE);  // advice only
#endif
        return true;
    }
    uint8_t* Data() const { return m_data; }

private:
    void* m_mapped = nullptr;
    size_t m_mappedBytes = 0;
    uint8_t* m_data = nullptr;
};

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

// The separable blurs go over the cores from this many taps (pixels times
// channels times R + 1), a few milliseconds on one core: below it waking
// the threads and faulting in the work plane cost about as much as they save.
constexpr int64_t kTiledBlurFromTaps = int64_t(1) << 23;

// How the separable blurs' second pass is cut into tiles when it runs over
// the cores: `bands` bands of `bandRows` rows (the last maybe shorter) by
// `strips` strips of `stripLen` elements (the last maybe shorter).
struct SeparableTiling {
    int64_t stripLen = 0, strips = 0, bandRows = 0, bands = 0;
};

// The 2R + 1 rows of a strip that a tile reads take at most about a
// quarter of a core's own second-level cache; strips are multiples of 32
// elements and about equal. Bands are at least R rows tall, so that a band
// reads only its own rows and those of the bands next to it, and small
// enough for many tiles per core.
inline SeparableTiling TileSeparable(int64_t rowLen, int64_t rows, int64_t radius)
{
    constexpr int64_t kStripBytes = 192 * 1024, kMinStrip = 256, kMaxStrip = 2048;
    SeparableTiling t;
    const int64_t most = std::clamp<int64_t>(kStripBytes / (2 * radius + 1) / 32 * 32, kMinStrip, kMaxStrip);
    t.strips = std::max<int64_t>(1, (rowLen + most - 1) / most);
    t.stripLen = ((rowLen + t.strips - 1) / t.strips + 31) / 32 * 32;
    t.strips = (rowLen + t.stripLen - 1) / t.stripLen;
    t.bandRows = std::max<int64_t>(1, std::min(rows, std::max<int64_t>(32, radius)));
    t.bands = (rows + t.bandRows - 1) / t.bandRows;
    return t;
}

// The two ways of FeatherMask8, giving the same bytes: prefix sums of
// spans, cheap for small radii, and a Fourier transform over tiles, whose
// cost per pixel hardly depends on the radius. FeatherMask8 takes the
// transform from kFeatherTransformFrom on.
constexpr int32_t kFeatherTransformFrom = 24;
bool FeatherBySpans(RasterSurface* surface, int32_t radius);
bool FeatherByTransform(RasterSurface* surface, int32_t radius);

}  // namespace blur_detail
