// Locked bitmaps of noise and their pixel bytes, for the effect tests.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "raster/LockedLTB.h"

// The same noise for the same size, depth and seed.
inline std::unique_ptr<LockedLTB> NoisyBitmap(int w, int h, uint32_t seed, int bpp = 32)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(w, h, bpp, false);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b->pixels + y * GetSurfaceStride(&b->surface);
        for (int i = 0; i < w * bpp / 8; ++i)
            row[i] = uint8_t(rng());
    }
    return b;
}

// The bitmap's pixel bytes, row by row, without the rows' padding.
inline std::vector<uint8_t> BitmapBytes(const LockedLTB& b)
{
    std::vector<uint8_t> v;
    const size_t rowBytes = size_t(b.GetWidth()) * size_t(b.surface.bitsPerPixel / 8);
    for (int y = 0; y < b.GetHeight(); ++y) {
        const uint8_t* row = b.pixels + y * GetSurfaceStride(&b.surface);
        v.insert(v.end(), row, row + rowBytes);
    }
    return v;
}
