/*
 * Combines 8-bit and 32-bit surfaces byte by byte under an 8-bit mask. Each kernel checks the
 * depths, then has a KernelWindow turn its surfaces into one shared width, height and set of row
 * pointers, and returns before its pixel loop if either step fails. The two mix kernels write a
 * blend of two sources to a third surface, while the other two change dst in place.
 */
#include "raster/MaskKernels.h"

#include <algorithm>
#include <cstring>

#include "raster/KernelWindow.h"

namespace {

// A null surface counts as a wrong depth, so the kernels need no separate null check.
inline bool Is(const RasterSurface* s, int bpp)
{
    return s && s->bitsPerPixel == bpp;
}

}  // namespace

void MixThroughMask8(RasterSurface* out, const RasterSurface* first, const RasterSurface* second,
                     const RasterSurface* mask)
{
    if (!Is(out, 8) || !Is(first, 8) || !Is(second, 8) || !Is(mask, 8))
        return;
    KernelWindow<4> w;
    if (!w.Resolve({out, first, second, mask}))
        return;
    // NextRow moves the window's row pointers, which is why they are fetched again at the top of
    // each pass.
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* o = w.row[0];
        const uint8_t* a = w.row[1];
        const uint8_t* b = w.row[2];
        const uint8_t* m = w.row[3];
        for (int x = 0; x < w.width; ++x) {
            const int k = m[x];
            // Levels 0 and 255 copy exactly, since the shift divides by 256 and would turn 255
            // into 254. Mixing 100 and 200 at level 128 gives 38300 >> 8 = 149.
            o[x] = k == 0 ? a[x] : k == 255 ? b[x] : static_cast<uint8_t>(((255 - k) * a[x] + k * b[x]) >> 8);
        }
    }
}

void MixThroughMask32(RasterSurface* out, const RasterSurface* first, const RasterSurface* second,
                      const RasterSurface* mask)
{
    if (!Is(out, 32) || !Is(first, 32) || !Is(second, 32) || !Is(mask, 8))
        return;
    KernelWindow<4> w;
    if (!w.Resolve({out, first, second, mask}))
        return;
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* o = w.row[0];
        const uint8_t* a = w.row[1];
        const uint8_t* b = w.row[2];
        const uint8_t* m = w.row[3];
        for (int x = 0; x < w.width; ++x, o += 4, a += 4, b += 4) {
            const int k = m[x];
            if (k == 0) {
                std::memmove(o, a, 4);
            } else if (k == 255) {
                std::memmove(o, b, 4);
            } else {
                // In-between levels blend the three colour bytes only; the fourth byte of out
                // keeps its value, while levels 0 and 255 copy all four.
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<uint8_t>(((255 - k) * a[c] + k * b[c]) >> 8);
            }
        }
    }
}

void BlendValueThroughMask8(RasterSurface* dst, const RasterSurface* weights, int32_t level)
{
    if (!Is(dst, 8) || !Is(weights, 8))
        return;
    // Clamping keeps the weighted average below within a byte.
    const int L = std::clamp<int32_t>(level, 0, 255);
    KernelWindow<2> w;
    if (!w.Resolve({dst, weights}))
        return;
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* d = w.row[0];
        const uint8_t* k = w.row[1];
        for (int x = 0; x < w.width; ++x)
            d[x] = static_cast<uint8_t>((L * k[x] + (255 - k[x]) * d[x]) / 255);
    }
}

void MultiplyMask8(RasterSurface* dst, const RasterSurface* factor)
{
    if (!Is(dst, 8) || !Is(factor, 8))
        return;
    KernelWindow<2> w;
    if (!w.Resolve({dst, factor}))
        return;
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* d = w.row[0];
        const uint8_t* f = w.row[1];
        // A factor of 255 leaves the value unchanged and 0 clears it; 200 under 128 becomes 25600
        // / 255 = 100.
        for (int x = 0; x < w.width; ++x)
            d[x] = static_cast<uint8_t>(d[x] * f[x] / 255);
    }
}
