// The common working window of the surfaces handed to one kernel call.
// Internal to the raster engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "raster/RasterSurface.h"

// Each surface is walked from its own clip start; the window is the part of
// that walk which lies inside every clip rectangle and every surface, so a
// kernel never touches a byte outside a surface, whatever the clips say.
template <int N>
struct KernelWindow {
    int width = 0;
    int height = 0;
    uint8_t* row[N] = {};
    ptrdiff_t stride[N] = {};
    int x0[N] = {};  // surface coordinates of the window's first pixel
    int y0[N] = {};

    // Surfaces must be non-null; returns false when there is nothing to do
    // (empty window or a surface without pixels).
    bool Resolve(const RasterSurface* const (&s)[N])
    {
        // 64-bit: clip coordinates may be anything a caller computed.
        int64_t u0 = 0, v0 = 0;
        int64_t u1 = int64_t(s[0]->clip.right) - s[0]->clip.left;
        int64_t v1 = int64_t(s[0]->clip.bottom) - s[0]->clip.top;
        for (int i = 0; i < N; ++i) {
            const RasterSurface* p = s[i];
            if (!p->pixels || p->width <= 0 || p->height <= 0)
                return false;
            const RasterRect& c = p->clip;
            u0 = std::max(u0, -int64_t(c.left));
            v0 = std::max(v0, -int64_t(c.top));
            u1 = std::min(u1, int64_t(std::min(c.right, p->width)) - c.left);
            v1 = std::min(v1, int64_t(std::min(c.bottom, p->height)) - c.top);
        }
        if (u1 <= u0 || v1 <= v0)
            return false;
        width = static_cast<int>(u1 - u0);
        height = static_cast<int>(v1 - v0);
        for (int i = 0; i < N; ++i) {
            const RasterSurface* p = s[i];
            const int bpp = p->bitsPerPixel / 8;
            stride[i] = GetSurfaceStride(p);
            row[i] = p->pixels + static_cast<ptrdiff_t>(p->clip.top + v0) * stride[i]
                   + static_cast<ptrdiff_t>(p->clip.left + u0) * bpp;
            x0[i] = static_cast<int>(p->clip.left + u0);
            y0[i] = static_cast<int>(p->clip.top + v0);
        }
        return true;
    }

    void NextRow()
    {
        for (int i = 0; i < N; ++i)
            row[i] += stride[i];
    }
};
