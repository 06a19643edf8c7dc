/*
 * Works directly on surface bytes, reaching a row as pixels plus row number times stride, with the
 * product taken in 64 bits. The pixel loops first check depth and pixel pointer and return without
 * a change (AnyAlpha with false) when these do not fit, so callers get no error. CopyClipped does
 * the clipping itself and leaves the copying to CopySurfaceRect.
 */
#include "document/LayerPixels.h"

#include <algorithm>
#include <cstring>

namespace LayerPixels {

RasterRect ToRaster(const CRect& rect)
{
    return RasterRect{rect.left, rect.top, rect.right, rect.bottom};
}

CRect FromRaster(const RasterRect& rect)
{
    return CRect(rect.left, rect.top, rect.right, rect.bottom);
}

void CopyClipped(RasterSurface* dst, int dx, int dy, const RasterSurface* src, int sx, int sy, int width,
                 int height)
{
    if (!dst || !src || !dst->pixels || !src->pixels || dst->bitsPerPixel != src->bitsPerPixel)
        return;
    // Cut the block where either side leaves its surface.
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    // x0 and x1 are offsets within the block, not surface positions. With dx = -3, sx = 0 and
    // width 10, x0 becomes 3, so the copy starts at column 0 of dst and column 3 of src. The
    // 64-bit terms keep the negations and differences from overflowing.
    x0 = std::max<int64_t>({x0, -int64_t(dx), -int64_t(sx)});
    y0 = std::max<int64_t>({y0, -int64_t(dy), -int64_t(sy)});
    x1 = std::min<int64_t>({x1, int64_t(dst->width) - dx, int64_t(src->width) - sx});
    y1 = std::min<int64_t>({y1, int64_t(dst->height) - dy, int64_t(src->height) - sy});
    if (x1 <= x0 || y1 <= y0)
        return;
    CopySurfaceRect(dst, int32_t(dx + x0), int32_t(dy + y0), int32_t(x1 - x0), int32_t(y1 - y0), src,
                    int32_t(sx + x0), int32_t(sy + y0));
}

bool AnyAlpha(const RasterSurface& s)
{
    if (s.bitsPerPixel != 32 || !s.pixels)
        return false;
    const int stride = GetSurfaceStride(&s);
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + int64_t(y) * stride;
        for (int x = 0; x < s.width; ++x)
            if (row[x * 4 + 3] != 0)
                return true;
    }
    return false;
}

void MakeColourTransparent(RasterSurface& s, COLORREF colour)
{
    if (s.bitsPerPixel != 32 || !s.pixels)
        return;
    // COLORREF has red in its lowest byte while the pixels start with blue, so the channels are
    // taken apart here.
    const uint8_t r = uint8_t(colour), g = uint8_t(colour >> 8), b = uint8_t(colour >> 16);
    const int stride = GetSurfaceStride(&s);
    for (int y = 0; y < s.height; ++y) {
        uint8_t* p = s.pixels + int64_t(y) * stride;
        for (int x = 0; x < s.width; ++x, p += 4)
            p[3] = (p[0] == b && p[1] == g && p[2] == r) ? 0 : 255;
    }
}

void FillChecker(RasterSurface& s, int originX, int originY, COLORREF colour1, COLORREF colour2, int cell)
{
    if (s.bitsPerPixel != 32 || !s.pixels || cell <= 0)
        return;
    const uint8_t c1[4] = {uint8_t(colour1 >> 16), uint8_t(colour1 >> 8), uint8_t(colour1), 255};
    const uint8_t c2[4] = {uint8_t(colour2 >> 16), uint8_t(colour2 >> 8), uint8_t(colour2), 255};
    const int stride = GetSurfaceStride(&s);
    for (int j = 0; j < s.height; ++j) {
        uint8_t* p = s.pixels + int64_t(j) * stride;
        const int rowBit = ((originY + j) / cell) & 1;
        for (int i = 0; i < s.width; ++i, p += 4) {
            // With cell 8 and origin (0, 0), pixel (8, 0) has bits 1 and 0 and gets colour2; pixel
            // (8, 8) has 1 and 1 and gets colour1.
            const int columnBit = ((originX + i) / cell) & 1;
            std::memcpy(p, columnBit != rowBit ? c2 : c1, 4);
        }
    }
}

void MultiplyAlphaByMask(RasterSurface& image, const RasterSurface& mask)
{
    if (image.bitsPerPixel != 32 || mask.bitsPerPixel != 8 || !image.pixels || !mask.pixels)
        return;
    // Only the overlap is scaled; image pixels beyond the mask keep their alpha.
    const int w = std::min(image.width, mask.width);
    const int h = std::min(image.height, mask.height);
    const int imageStride = GetSurfaceStride(&image);
    const int maskStride = GetSurfaceStride(&mask);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = image.pixels + int64_t(y) * imageStride;
        const uint8_t* m = mask.pixels + int64_t(y) * maskStride;
        // Adding 127 rounds to nearest: mask 200 and alpha 200 give 40127 / 255 = 157, where plain
        // division would give 156.
        for (int x = 0; x < w; ++x)
            p[x * 4 + 3] = uint8_t((m[x] * p[x * 4 + 3] + 127) / 255);
    }
}

}  // namespace LayerPixels
