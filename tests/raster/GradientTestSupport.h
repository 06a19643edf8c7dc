// Small owned buffers for the gradient tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/RasterSurface.h"

// The surface points into the vector's heap block, so bytes must not be resized once built, and a
// plain copy would still describe the original's pixels. A move keeps the block and stays valid.
struct TestBuffer {
    std::vector<uint8_t> bytes;
    RasterSurface s;

    TestBuffer(int32_t bpp, int32_t width, int32_t height, int32_t order = 0, int32_t padding = 0,
               uint8_t fill = 0)
    {
        bytes.assign(static_cast<size_t>((width * (bpp / 8) + padding) * height), fill);
        s.pixels = bytes.data();
        s.bitsPerPixel = bpp;
        s.channelOrder = order;
        s.width = width;
        s.height = height;
        s.rowPadding = padding;
        s.clip = RasterRect{0, 0, width, height};
    }

    // For 32-bit buffers only: x advances four bytes, and memcpy reads the word without an
    // alignment demand.
    uint32_t Word(int32_t x, int32_t y) const
    {
        uint32_t w;
        std::memcpy(&w, bytes.data() + static_cast<size_t>(y) * GetSurfaceStride(&s) + x * 4, 4);
        return w;
    }
    // For 8-bit buffers, where x is itself the byte offset.
    uint8_t Level(int32_t x, int32_t y) const { return bytes[static_cast<size_t>(y) * GetSurfaceStride(&s) + x]; }
    uint8_t* At(int32_t x, int32_t y) { return bytes.data() + static_cast<size_t>(y) * GetSurfaceStride(&s) + x * (s.bitsPerPixel / 8); }
};
