// Pixel loops shared by the colour (uint32_t words) and level (uint8_t)
// rasterisers. Internal to the gradient and texture files.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "raster/Affine2D.h"
#include "raster/GradientTables.h"
#include "raster/RasterSurface.h"

namespace gradientcore {

// The clip rectangle cut to the surface, so that a stale or oversized clip
// never leads a loop outside the pixels. False when nothing is left.
inline bool WorkRect(const RasterSurface* s, int32_t bitsPerPixel, RasterRect& r)
{
    if (s == nullptr || s->pixels == nullptr || s->bitsPerPixel != bitsPerPixel)
        return false;
    r = s->clip;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > s->width) r.right = s->width;
    if (r.bottom > s->height) r.bottom = s->height;
    return r.left < r.right && r.top < r.bottom;
}

template <typename T>
inline T* Row(const RasterSurface* s, int32_t x, int32_t y)
{
    return reinterpret_cast<T*>(s->pixels + static_cast<ptrdiff_t>(y) * GetSurfaceStride(s)
                                + static_cast<ptrdiff_t>(x) * ptrdiff_t(sizeof(T)));
}

template <typename T>
inline void FillRow(T* p, int32_t n, T value)
{
    for (int32_t i = 0; i < n; ++i)
        p[i] = value;
}

template <typename T>
void FillRect(const RasterSurface* s, const RasterRect& r, T value)
{
    for (int32_t y = r.top; y < r.bottom; ++y)
        FillRow(Row<T>(s, r.left, y), r.right - r.left, value);
}

// Float to integer, truncating, saturated to the 32-bit range.
inline int32_t TruncSat(float v)
{
    if (v >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    if (v != v)
        return 0;
    return static_cast<int32_t>(v);
}

// Point differences clamped so that two squares add up within 64 bits.
inline int64_t Diff(int64_t a, int64_t b)
{
    const int64_t d = a - b;
    constexpr int64_t lim = (int64_t(1) << 31) - 1;
    return d > lim ? lim : d < -lim ? -lim : d;
}

// The inverse of the frame that maps canonical (0, 0), (S, 0), (0, S) onto
// p0, p1, p2. False for degenerate points.
inline bool CanonicalInverse(RasterPoint p0, RasterPoint p1, RasterPoint p2, int32_t size, Affine2D& inv)
{
    Affine2D frame;
    frame.SetRectToParallelogram(RasterPoint{0, 0}, RasterPoint{size, 0}, RasterPoint{0, size}, p0, p1, p2);
    return inv.SetInverse(frame);
}

// Walks the work rectangle with canonical (u, v) stepped in floats: along a
// row by (m11, m12), from row to row by (m21, m22). pixel(u, v, firstInRow)
// returns the value to store.
template <typename T, typename F>
void WalkFrame(const RasterSurface* s, const RasterRect& r, const Affine2D& inv, F&& pixel)
{
    float rowU = inv.m11 * static_cast<float>(r.left) + inv.m21 * static_cast<float>(r.top) + inv.dx;
    float rowV = inv.m12 * static_cast<float>(r.left) + inv.m22 * static_cast<float>(r.top) + inv.dy;
    const int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        T* p = Row<T>(s, r.left, y);
        float u = rowU, v = rowV;
        for (int32_t i = 0; i < n; ++i) {
            p[i] = pixel(u, v, i == 0);
            u += inv.m11;
            v += inv.m12;
        }
        rowU += inv.m21;
        rowV += inv.m22;
    }
}

// Linear ramp in 10-bit fixed point: `entries` values, the position scale
// (entries - 1 steps, times 1024) spread over the distance p0..p1.
template <typename T>
void Linear(const RasterSurface* s, const RasterRect& r, RasterPoint p0, RasterPoint p1, double scale,
            const T* ramp, int64_t entries, T before, T after)
{
    const int64_t ex = Diff(p1.x, p0.x), ey = Diff(p1.y, p0.y);
    const int64_t len = static_cast<int64_t>(std::sqrt(static_cast<double>(ex * ex + ey * ey)));
    if (len == 0)
        return;
    const double theta = std::atan2(static_cast<double>(Diff(p0.y, p1.y)), static_cast<double>(ex));
    const int64_t du = static_cast<int64_t>(std::cos(theta) * scale / static_cast<double>(len));
    const int64_t dv = static_cast<int64_t>(std::sin(theta) * scale / static_cast<double>(len));
    const int64_t end = entries * 1024;
    int64_t rowPos = du * Diff(r.left, p0.x) - dv * Diff(r.top, p0.y);
    const int32_t n = r.right - r.left;
    auto value = [&](int64_t pos) { return pos < 0 ? before : pos >= end ? after : ramp[pos >> 10]; };
    for (int32_t y = r.top; y < r.bottom; ++y, rowPos -= dv) {
        T* p = Row<T>(s, r.left, y);
        if (du == 0) {
            FillRow(p, n, value(rowPos));
            continue;
        }
        int64_t pos = rowPos;
        for (int32_t i = 0; i < n; ++i, pos += du)
            p[i] = value(pos);
    }
}

// Circle of canonical radius 255 found through the square table: the index
// follows d^2 up and down from pixel to pixel instead of taking a root.
template <typename T>
void SquareSearchRadial(const RasterSurface* s, const RasterRect& r, const Affine2D& inv, const T* ramp256,
                        T inner, T outer)
{
    const int32_t* q = kGradientSquareTable;
    int32_t k = 0;
    float prev = 0;
    WalkFrame<T>(s, r, inv, [&](float u, float v, bool first) {
        const float d2 = u * u + v * v;
        if (first) {
            k = TableSearch(q, 255, d2 >= 2147483520.0f ? std::numeric_limits<int32_t>::max() : TruncSat(d2));
        } else if (d2 < prev && d2 < static_cast<float>(q[k])) {
            while (k > 0 && static_cast<float>(q[k]) > d2)
                --k;
        } else if (d2 > prev && d2 > static_cast<float>(q[k])) {
            while (k < 255 && d2 > static_cast<float>(q[k]))
                ++k;
        }
        prev = d2;
        if (d2 > 65025.0f)
            return outer;
        if (d2 <= 0.0f)
            return inner;
        return ramp256[k];
    });
}

// Conical pattern: the angle from the axis through the tangent table.
template <typename T>
void Conical(const RasterSurface* s, const RasterRect& r, RasterPoint p0, RasterPoint p1, const T* ramp256)
{
    const double theta = std::atan2(static_cast<double>(Diff(p0.y, p1.y)), static_cast<double>(Diff(p1.x, p0.x)));
    const int64_t c = static_cast<int64_t>(1024.0 * std::cos(theta));
    const int64_t sn = static_cast<int64_t>(1024.0 * std::sin(theta));
    const int64_t x0 = Diff(r.left, p0.x), y0 = Diff(r.top, p0.y);
    int64_t rowA = c * x0 - sn * y0;
    int64_t rowB = c * y0 + sn * x0;
    const int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom; ++y, rowA -= sn, rowB += c) {
        T* p = Row<T>(s, r.left, y);
        int64_t a = rowA, b = rowB;
        for (int32_t i = 0; i < n; ++i, a += c, b += sn) {
            int32_t index;
            if (a >= 0 && a <= 1023) {
                index = 128;
            } else if (b >= 0 && b <= 1023) {
                index = a > 0 ? 0 : 255;
            } else {
                // Shifts floor; the quotient truncates.
                int64_t ratio = ((b >> 10) * 1024) / (a >> 10);
                if (ratio < 0)
                    ratio = -ratio;
                const int32_t k = TableSearch(kGradientAngleTable, 127, ratio);
                index = a > 0 ? k : 255 - k;
            }
            p[i] = ramp256[index];
        }
    }
}

// Square pattern: the larger of |u| and |v| picks the entry.
template <typename T>
void SquareRings(const RasterSurface* s, const RasterRect& r, const Affine2D& inv, const T* byDistance256, T outside)
{
    WalkFrame<T>(s, r, inv, [&](float u, float v, bool) {
        int64_t au = TruncSat(u), av = TruncSat(v);
        if (au < 0) au = -au;
        if (av < 0) av = -av;
        const int64_t m = au > av ? au : av;
        return m <= 255 ? byDistance256[m] : outside;
    });
}

// Mirrored tiles of 255 units: even tiles count from their start, odd ones
// from their end.
inline int32_t FoldMirrored(int32_t k)
{
    const int64_t a = k < 0 ? -int64_t(k) : int64_t(k);
    const int32_t rem = static_cast<int32_t>(a % 255);
    return ((a / 255) & 1) == 0 ? rem : 255 - rem;
}

inline int32_t Clamp255(int32_t k)
{
    return k < 0 ? 0 : k > 255 ? 255 : k;
}

// 256 x 256 table looked up at (trunc v, trunc u).
template <typename T>
void FourCorner(const RasterSurface* s, const RasterRect& r, const Affine2D& inv, const T* table, bool tiled)
{
    WalkFrame<T>(s, r, inv, [&](float u, float v, bool) {
        int32_t iu = TruncSat(u), iv = TruncSat(v);
        if (tiled) {
            iu = FoldMirrored(iu);
            iv = FoldMirrored(iv);
        } else {
            iu = Clamp255(iu);
            iv = Clamp255(iv);
        }
        return table[iv * 256 + iu];
    });
}

// Triangular table (row v holds 256 - v entries) looked up at (v, u).
template <typename T>
void ThreeCorner(const RasterSurface* s, const RasterRect& r, const Affine2D& inv, const T* table, bool tiled)
{
    WalkFrame<T>(s, r, inv, [&](float u, float v, bool) {
        int32_t iu = TruncSat(u), iv = TruncSat(v);
        if (tiled) {
            iu = FoldMirrored(iu);
            iv = FoldMirrored(iv);
            if (iu + iv > 255) {
                const int32_t nu = 255 - iv;
                iv = 255 - iu;
                iu = nu;
            }
        } else {
            iu = Clamp255(iu);
            iv = Clamp255(iv);
            if (iu + iv > 255) {
                // Both step back by one until the point is inside.
                const int32_t steps = (iu + iv - 255 + 1) / 2;
                iu -= steps;
                iv -= steps;
            }
        }
        return table[iv * 256 + iu];
    });
}

// One channel of the four-corner table in 16.16: the left column runs from
// topLeft to bottomLeft, the right one from topRight to bottomRight, each
// row interpolated between them; steps are (end - start) >> 8.
inline void FourCornerPlane(int32_t topLeft, int32_t topRight, int32_t bottomLeft, int32_t bottomRight,
                            uint8_t* out65536)
{
    int32_t left = topLeft << 16, right = topRight << 16;
    const int32_t leftStep = ((bottomLeft << 16) - left) >> 8;
    const int32_t rightStep = ((bottomRight << 16) - right) >> 8;
    for (int32_t row = 0; row < 256; ++row, left += leftStep, right += rightStep) {
        const int32_t step = (right - left) >> 8;
        int32_t v = left;
        for (int32_t col = 0; col < 256; ++col, v += step)
            out65536[row * 256 + col] = static_cast<uint8_t>(Clamp255(v >> 16));
    }
}

// One channel of the triangular table: row k runs over 256 - k entries from
// a + k (apex - a) / 256 to b + k (apex - b) / 256, in 16.16.
inline void ThreeCornerPlane(int32_t a, int32_t b, int32_t apex, uint8_t* out65536)
{
    std::memset(out65536, 0, 65536);
    for (int32_t k = 0; k < 256; ++k) {
        const int32_t start = (a << 16) + k * ((apex - a) << 8);
        const int32_t end = (b << 16) + k * ((apex - b) << 8);
        const int32_t entries = 256 - k;
        const int32_t step = (end - start) / entries;
        int32_t v = start;
        for (int32_t col = 0; col < entries; ++col, v += step)
            out65536[k * 256 + col] = static_cast<uint8_t>(Clamp255(v >> 16));
    }
}

}  // namespace gradientcore
