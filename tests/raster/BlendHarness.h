// Cases of the blend harness: every destination variant against every
// source variant (colours at the channel extremes and between, alphas 0, 1,
// 128, 255), laid out as surfaces, and the blit result each mode must give,
// built pixel by pixel from BlendPixel.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/framework/Random.h"
#include "raster/Affine2D.h"
#include "raster/BlendModes.h"
#include "raster/RasterSurface.h"

namespace blendharness {

// The random-pixel tests' generator (xorshift): cheap, and the same
// sequence on every run.
struct XorShift {
    uint32_t seed;
    uint32_t operator()()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    }
};

inline const std::vector<RasterPixel>& Variants()
{
    static const std::vector<RasterPixel> v = [] {
        const uint8_t colours[][3] = {{0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {1, 254, 127},
                                      {255, 0, 0},   {10, 200, 90},   {254, 1, 128},   {60, 60, 200},
                                      {127, 128, 129}, {2, 1, 0}};
        const uint8_t alphas[] = {0, 1, 128, 255};
        std::vector<RasterPixel> out;
        for (const auto& c : colours)
            for (uint8_t a : alphas)
                out.push_back(RasterPixel{c[0], c[1], c[2], a});
        return out;
    }();
    return v;
}

// Owns the pixels of a test surface.
struct Surface {
    RasterSurface s;
    std::vector<uint8_t> bytes;
    Surface(int bpp, int w, int h, int padding = 0)
    {
        s.bitsPerPixel = bpp;
        s.width = w;
        s.height = h;
        s.rowPadding = padding;
        bytes.assign(size_t(GetSurfaceStride(&s)) * h, 0xCD);
        s.pixels = bytes.data();
        s.clip = RasterRect{0, 0, w, h};
    }
    Surface(const Surface& o) : s(o.s), bytes(o.bytes) { s.pixels = bytes.data(); }
    uint8_t* At(int x, int y) { return s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s) + x * (s.bitsPerPixel / 8); }
    void Set(int x, int y, RasterPixel p) { std::memcpy(At(x, y), &p, 4); }
    RasterPixel Get(int x, int y)
    {
        RasterPixel p;
        std::memcpy(&p, At(x, y), 4);
        return p;
    }
};

// Destination variant by column, source variant by row.
inline Surface GridDestination()
{
    const auto& v = Variants();
    const int n = static_cast<int>(v.size());
    Surface d(32, n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            d.Set(x, y, v[x]);
    return d;
}

inline Surface GridSource(int padding = 0)
{
    const auto& v = Variants();
    const int n = static_cast<int>(v.size());
    Surface s(32, n, n, padding);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            s.Set(x, y, v[y]);
    return s;
}

inline Surface GridMask(int w, int h)
{
    Surface m(8, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *m.At(x, y) = static_cast<uint8_t>((x * 37 + y * 91) % 7 == 0 ? 255 : (x * 53 + y * 29) & 0xFF);
    return m;
}

// What BlitTransformed must leave in `dst`, computed pixel by pixel in the
// blit's order (so Dissolve draws the same random values).
inline void ExpectedBlit(Surface& dst, Surface& src, const Affine2D& m, int opacity, Surface* mask, int mode,
                         int keep)
{
    const int64_t m11 = int64_t(1024.0f * m.m11), m12 = int64_t(1024.0f * m.m12);
    const int64_t m21 = int64_t(1024.0f * m.m21), m22 = int64_t(1024.0f * m.m22);
    const int64_t dx = int64_t(1024.0f * m.dx), dy = int64_t(1024.0f * m.dy);
    const RasterRect c = dst.s.clip;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x) {
            const int64_t sx = x * m11 + y * m21 + dx, sy = x * m12 + y * m22 + dy;
            if (sx < 0 || sy < 0 || sx >= int64_t(src.s.width) * 1024 || sy >= int64_t(src.s.height) * 1024)
                continue;
            const int ix = int(sx >> 10), iy = int(sy >> 10);
            RasterPixel s = src.Get(ix, iy);
            if (s.a == 0)
                continue;
            int a = opacity * s.a / 255;
            if (mask)
                a = a * *mask->At(ix, iy) / 255;
            if (a == 0)
                continue;
            s.a = static_cast<uint8_t>(a);
            BlendPixelRecord r;
            r.destination = dst.Get(x, y);
            r.source = s;
            r.mode = mode;
            r.keepAlpha = keep;
            dst.Set(x, y, BlendPixel(r));
        }
}

}  // namespace blendharness
