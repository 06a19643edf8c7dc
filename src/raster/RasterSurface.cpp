/*
 * Allocates, copies and fills the pixel blocks that a RasterSurface describes, and does the
 * address arithmetic for stepping through them. GetSurfaceClipStart, GetSurfaceRowSkip and
 * FillSurfaceRect work from the clip rectangle, while the copying and channel functions go by the
 * full width and height. The clip is not checked against the surface size here, so whoever sets it
 * must keep it inside. Pixels come from calloc and live until FreeSurface, as the descriptor has
 * no destructor.
 */
#include "raster/RasterSurface.h"

#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <new>

namespace {

inline int32_t BytesPerPixel(const RasterSurface* s)
{
    return s->bitsPerPixel / 8;
}

// Largest pixel block we hand out; keeps width * height * bpp in range of
// the 32-bit stride arithmetic the kernels use.
constexpr uint64_t kMaxSurfaceBytes = uint64_t(1) << 31;

}  // namespace

// Bytes from one row to the next: five 24-bit pixels with rowPadding 1 give 1 + 5 * 3 = 16.
int32_t GetSurfaceStride(const RasterSurface* s)
{
    return s->rowPadding + s->width * BytesPerPixel(s);
}

uint8_t* GetSurfaceClipStart(const RasterSurface* s)
{
    return s->pixels + static_cast<ptrdiff_t>(s->clip.top) * GetSurfaceStride(s)
         + static_cast<ptrdiff_t>(s->clip.left) * BytesPerPixel(s);
}

// Bytes from the end of one clipped row to the start of the next, for loops that advance a single
// pointer. With width 10, clip columns 2 to 6, 32 bits and no padding it is (10 - 4) * 4 = 24:
// four pixels right of the clip plus two left of it.
int32_t GetSurfaceRowSkip(const RasterSurface* s)
{
    return s->rowPadding + (s->width - (s->clip.right - s->clip.left)) * BytesPerPixel(s);
}

// Returns the old clip so that a caller can narrow it for a while and restore it with a second
// call.
RasterRect SwapSurfaceClip(RasterSurface* s, const RasterRect& newClip)
{
    RasterRect old = s->clip;
    s->clip = newClip;
    return old;
}

// Overwrites the descriptor without freeing pixels it already holds, so release those first. For
// depths other than 8, 24 and 32, pixels and rowPadding stay as the caller set them.
int CreateSurface(RasterSurface* s, int32_t bitsPerPixel, int32_t channelOrder, int32_t width, int32_t height)
{
    s->bitsPerPixel = bitsPerPixel;
    s->channelOrder = channelOrder;
    s->width = width;
    s->height = height;
    s->clip = RasterRect{0, 0, width, height};
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return 1;  // other depths describe pixels somebody else provides
    s->rowPadding = 0;
    s->pixels = nullptr;
    if (width < 0 || height < 0)
        return 0;
    // Computed in 64 bits, where even the largest int32_t width and height at 4 bytes per pixel
    // cannot wrap past the limit check.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bitsPerPixel / 8);
    if (bytes > kMaxSurfaceBytes)
        return 0;
    // An empty surface is a success with null pixels, so a result of 1 does not promise a block.
    if (bytes == 0)
        return 1;
    s->pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    return s->pixels ? 1 : 0;
}

void FreeSurface(RasterSurface* s)
{
    std::free(s->pixels);
    s->pixels = nullptr;
}

int CopySurface(RasterSurface* dst, const RasterSurface* src)
{
    if (!CreateSurface(dst, src->bitsPerPixel, src->channelOrder, src->width, src->height))
        return 0;
    dst->bottomUp = src->bottomUp;
    if (dst->pixels && src->pixels) {
        // The copy has no row padding, so its rows lie rowBytes apart while the source advances by
        // its own stride.
        const size_t rowBytes = size_t(src->width) * BytesPerPixel(src);
        const int32_t srcStride = GetSurfaceStride(src);
        for (int32_t y = 0; y < src->height; ++y)
            std::memcpy(dst->pixels + size_t(y) * rowBytes, src->pixels + ptrdiff_t(y) * srcStride, rowBytes);
    }
    // CreateSurface reset the clip to the whole surface, so the source's clip is carried over
    // afterwards.
    dst->clip = src->clip;
    return 1;
}

void ConvertChannelOrder(RasterSurface* s, int32_t order)
{
    // The order code is only compared, never interpreted: any differing code swaps bytes 0 and 2
    // of each 32-bit pixel.
    if (order == s->channelOrder || s->height <= 0 || !s->pixels || s->bitsPerPixel != 32)
        return;
    uint8_t* row = s->pixels;
    const int32_t stride = GetSurfaceStride(s);
    for (int32_t y = 0; y < s->height; ++y, row += stride) {
        uint8_t* p = row;
        for (int32_t x = 0; x < s->width; ++x, p += 4) {
            uint8_t t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
}

void FillSurfaceRect(RasterSurface* s, const RasterRect* limit, uint32_t value)
{
    // The fill covers the overlap of clip and limit; a null limit means the whole clip, and an
    // empty overlap draws nothing.
    RasterRect r = s->clip;
    if (limit) {
        if (limit->left > r.left) r.left = limit->left;
        if (limit->top > r.top) r.top = limit->top;
        if (limit->right < r.right) r.right = limit->right;
        if (limit->bottom < r.bottom) r.bottom = limit->bottom;
    }
    if (r.right <= r.left || r.bottom <= r.top || !s->pixels)
        return;
    const int32_t bpp = BytesPerPixel(s);
    if (bpp != 1 && bpp != 3 && bpp != 4)
        return;
    const int32_t stride = GetSurfaceStride(s);
    const int32_t w = r.right - r.left;
    uint8_t* row = s->pixels + ptrdiff_t(r.top) * stride + ptrdiff_t(r.left) * bpp;
    const uint8_t b0 = value & 0xFF, b1 = (value >> 8) & 0xFF, b2 = (value >> 16) & 0xFF, b3 = value >> 24;
    for (int32_t y = r.top; y < r.bottom; ++y, row += stride) {
        switch (bpp) {
        case 1:
            std::memset(row, b0, size_t(w));
            break;
        case 3:
            for (int32_t x = 0; x < w; ++x) {
                row[x * 3] = b0;
                row[x * 3 + 1] = b1;
                row[x * 3 + 2] = b2;
            }
            break;
        case 4: {
            // 0xAABBGGRR is stored B, G, R, A.
            const uint32_t px = uint32_t(b2) | uint32_t(b1) << 8 | uint32_t(b0) << 16 | uint32_t(b3) << 24;
            uint8_t* p = row;
            for (int32_t x = 0; x < w; ++x, p += 4)
                std::memcpy(p, &px, 4);
            break;
        }
        }
    }
}

void CopySurfaceRect(RasterSurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                     const RasterSurface* src, int32_t sx, int32_t sy)
{
    if (dx < 0) dx = 0;
    if (dy < 0) dy = 0;
    if (sx < 0) sx = 0;
    if (sy < 0) sy = 0;
    if (w > dst->width - dx) w = dst->width - dx;
    if (w > src->width - sx) w = src->width - sx;
    if (h > dst->height - dy) h = dst->height - dy;
    if (h > src->height - sy) h = src->height - sy;
    if (w <= 0 || h <= 0 || !dst->pixels || !src->pixels)
        return;
    // The source's pixel size is used for both sides, so the two surfaces must have the same
    // depth.
    const int32_t bpp = BytesPerPixel(src);
    const int32_t dStride = GetSurfaceStride(dst);
    const int32_t sStride = GetSurfaceStride(src);
    const size_t rowBytes = size_t(w) * bpp;
    uint8_t* d = dst->pixels + ptrdiff_t(dy) * dStride + ptrdiff_t(dx) * bpp;
    const uint8_t* p = src->pixels + ptrdiff_t(sy) * sStride + ptrdiff_t(sx) * bpp;
    if (d > p) {
        // Overlapping blocks on one surface moving down: copy bottom row first.
        d += ptrdiff_t(h - 1) * dStride;
        p += ptrdiff_t(h - 1) * sStride;
        // Going upwards reads each source row before a lower destination row overwrites it;
        // memmove takes care of overlap within a row.
        for (int32_t y = 0; y < h; ++y, d -= dStride, p -= sStride)
            std::memmove(d, p, rowBytes);
    } else {
        for (int32_t y = 0; y < h; ++y, d += dStride, p += sStride)
            std::memmove(d, p, rowBytes);
    }
}
