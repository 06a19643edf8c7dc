// Pixel surfaces: plain descriptors of a block of pixels, and the surface
// operations every kernel of the raster engine works through.
#pragma once

#include <cstdint>

struct RasterRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive
};

struct RasterSurface {
    uint8_t* pixels = nullptr;  // first byte of row 0
    int32_t bitsPerPixel = 0;   // 8, 24 or 32
    int32_t channelOrder = 0;   // byte-order code of the colour bytes
    int32_t bottomUp = 0;       // only the texture sampler reads it
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowPadding = 0;     // bytes after the last pixel of each row
    RasterRect clip;            // the rectangle kernels work on
};

int32_t GetSurfaceStride(const RasterSurface* s);
uint8_t* GetSurfaceClipStart(const RasterSurface* s);
int32_t GetSurfaceRowSkip(const RasterSurface* s);
RasterRect SwapSurfaceClip(RasterSurface* s, const RasterRect& newClip);
// Returns 1 on success, 0 when the pixel allocation failed (pixels stays null).
int CreateSurface(RasterSurface* s, int32_t bitsPerPixel, int32_t channelOrder, int32_t width, int32_t height);
void FreeSurface(RasterSurface* s);
int CopySurface(RasterSurface* dst, const RasterSurface* src);
void ConvertChannelOrder(RasterSurface* s, int32_t order);
void FillSurfaceRect(RasterSurface* s, const RasterRect* limit, uint32_t value);
void CopySurfaceRect(RasterSurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                     const RasterSurface* src, int32_t sx, int32_t sy);
