/*
 * Blends a solid colour or a 32-bit buffer over a background, pixel by pixel, weighted by an 8-bit
 * coverage surface and in some kernels by a level or an alpha surface as well. Each kernel first
 * checks the pixel formats and returns without painting if one is wrong, then works over the
 * window its surfaces share. The background is read from in and the result goes to out. Where
 * coverage is 0 nothing is written, so out keeps what it held there rather than receiving in's
 * pixel.
 */
#include "raster/FillKernels.h"

#include <algorithm>
#include <cstring>

#include "raster/Blit.h"
#include "raster/KernelWindow.h"

namespace {

// i * channel / 255 for every level i, per colour byte in pixel order.
struct ColourTable {
    // Byte 0 comes from bits 16 to 23 of the colour: 0x123456 is stored as 0x12, 0x34, 0x56.
    uint8_t c[3];
    // For a channel of 200, level 128 holds 128 * 200 / 255 = 100, and level 255 holds the channel
    // itself.
    uint8_t t[256][3];
    explicit ColourTable(uint32_t colour)
    {
        c[0] = static_cast<uint8_t>(colour >> 16);
        c[1] = static_cast<uint8_t>(colour >> 8);
        c[2] = static_cast<uint8_t>(colour);
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                t[i][k] = static_cast<uint8_t>(i * c[k] / 255);
    }
};

inline bool Is(const RasterSurface* s, int bpp)
{
    return s && s->bitsPerPixel == bpp;
}

inline uint8_t Byte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Runs op(out, in, others..., x) over the window of the given surfaces.
template <int N, typename Op>
void ForEachPixel(const RasterSurface* const (&s)[N], Op op)
{
    KernelWindow<N> w;
    if (!w.Resolve(s))
        return;
    // NextRow moves to the next line of the window. op gets x in pixels and scales it itself: by 4
    // for 32-bit rows, by 1 for 8-bit ones.
    for (int y = 0; y < w.height; ++y, w.NextRow())
        for (int x = 0; x < w.width; ++x)
            op(w.row, x);
}

}  // namespace

void PaintColourThroughMask(RasterSurface* out, const RasterSurface* in, uint32_t colour,
                            const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(coverage, 8))
        return;
    const ColourTable ct(colour);
    ForEachPixel<3>({out, in, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[2][x];
        if (m == 0)
            return;
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        if (m == 255) {
            o[0] = ct.c[0];
            o[1] = ct.c[1];
            o[2] = ct.c[2];
            o[3] = 0;  // callers rely on full coverage clearing the alpha byte
            return;
        }
        // With background 100, colour 200 and m = 128 this gives 49 + 100 = 149, as each part is
        // rounded down separately. The alpha byte is left alone here.
        for (int k = 0; k < 3; ++k)
            o[k] = Byte((255 - m) * d[k] / 255 + ct.t[m][k]);
    });
}

void PaintColourWithLevel(RasterSurface* out, const RasterSurface* in, uint32_t colour, int32_t level,
                          const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(coverage, 8))
        return;
    // L indexes the colour table below, so it must stay within 0..255.
    const int L = std::clamp<int32_t>(level, 0, 255);
    const ColourTable ct(colour);
    ForEachPixel<3>({out, in, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[2][x];
        if (m == 0)
            return;
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        if (m == 255) {
            for (int k = 0; k < 3; ++k)
                o[k] = Byte(((d[k] * (255 - L)) >> 8) + ct.t[L][k]);
            return;
        }
        // Level and coverage multiply into one weight of at most 255 * 254 here. With L = 255, m =
        // 128, colour 200 and background 100, w is 32640 and the result 149.
        const int w = L * m;
        for (int k = 0; k < 3; ++k)
            o[k] = Byte((ct.c[k] * w + d[k] * (65535 - w)) >> 16);
    });
}

void PaintColourWithAlpha(RasterSurface* out, const RasterSurface* in, uint32_t colour,
                          const RasterSurface* alpha, const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(alpha, 8) || !Is(coverage, 8))
        return;
    const ColourTable ct(colour);
    ForEachPixel<4>({out, in, alpha, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[3][x];
        const int al = r[2][x];
        // Zero alpha is skipped like zero coverage, so out is not even given the background there.
        if (m == 0 || al == 0)
            return;
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        if (m == 255) {
            for (int k = 0; k < 3; ++k)
                o[k] = Byte((255 - al) * d[k] / 255 + ct.t[al][k]);
            return;
        }
        // 65025 is 255 * 255, the largest product of alpha and coverage. With both at 128, colour
        // 200 over background 100 gives 100 + 25 = 125.
        for (int k = 0; k < 3; ++k)
            o[k] = Byte(d[k] + al * m * (ct.c[k] - d[k]) / 65025);
    });
}

void CopyBufferThroughMask(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                           const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(buffer, 32) || !Is(coverage, 8))
        return;
    ForEachPixel<4>({out, in, buffer, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[3][x];
        if (m == 0)
            return;
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        const uint8_t* s = r[2] + x * 4;
        // Full coverage copies the exact pixel with its alpha byte. The shift below divides by
        // 256, so going from 100 to 200 at 255 would reach only 199; it also leaves alpha
        // untouched.
        if (m == 255) {
            std::memcpy(o, s, 4);
            return;
        }
        for (int k = 0; k < 3; ++k)
            o[k] = Byte(d[k] + (((s[k] - d[k]) * m) >> 8));
    });
}

void CopyBufferWithLevel(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                         int32_t level, const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(buffer, 32) || !Is(coverage, 8))
        return;
    const int L = std::clamp<int32_t>(level, 0, 255);
    ForEachPixel<4>({out, in, buffer, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[3][x];
        if (m == 0)
            return;
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        const uint8_t* s = r[2] + x * 4;
        if (m == 255) {
            for (int k = 0; k < 3; ++k)
                o[k] = Byte(d[k] + (((s[k] - d[k]) * L) >> 8));
            return;
        }
        // The shift by 16 covers both 8-bit weights: from 100 to 200 with L and m at 128 it adds
        // 25.
        for (int k = 0; k < 3; ++k)
            o[k] = Byte(d[k] + (((s[k] - d[k]) * L * m) >> 16));
    });
}

void CopyBufferWithAlpha(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                         const RasterSurface* alpha, const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(buffer, 32) || !Is(alpha, 8) || !Is(coverage, 8))
        return;
    ForEachPixel<5>({out, in, buffer, alpha, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[4][x];
        // Only coverage is tested. Where alpha is 0 the blend below yields the background, and
        // that is written to out, unlike in PaintColourWithAlpha.
        if (m == 0)
            return;
        const int al = r[3][x];
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        const uint8_t* s = r[2] + x * 4;
        if (m == 255) {
            for (int k = 0; k < 3; ++k)
                o[k] = Byte(d[k] + (((s[k] - d[k]) * al) >> 8));
            return;
        }
        for (int k = 0; k < 3; ++k)
            o[k] = Byte(d[k] + (((s[k] - d[k]) * al * m) >> 16));
    });
}

void CompositeFillOver(RasterSurface* out, const RasterSurface* in, const RasterSurface* buffer,
                       const RasterSurface* alpha, const RasterSurface* coverage)
{
    if (!Is(out, 32) || !Is(in, 32) || !Is(buffer, 32) || !Is(alpha, 8) || !Is(coverage, 8))
        return;
    ForEachPixel<5>({out, in, buffer, alpha, coverage}, [&](uint8_t* const* r, int x) {
        const int m = r[4][x];
        if (m == 0)
            return;
        uint8_t* o = r[0] + x * 4;
        const uint8_t* d = r[1] + x * 4;
        const uint8_t* s = r[2] + x * 4;
        // w and v always add up to 65025, so full alpha with full coverage gives the buffer's
        // colour exactly and zero alpha gives the background.
        const int w = r[3][x] * m;
        const int v = 65025 - w;
        for (int k = 0; k < 3; ++k)
            o[k] = Byte((w * s[k] + v * d[k]) / 65025);
        // Shrinks the background's remaining transparency by the share v. With d[3] = 100, alpha
        // 255 and m = 128, v is 32385 and the result is 255 - 77 = 178.
        o[3] = Byte(255 - v * (255 - d[3]) / 65025);
    });
}

void CompositeFillBlended(RasterSurface* dst, RasterSurface* buffer, const RasterSurface* alpha,
                          const RasterSurface* coverage, int32_t mode, int32_t keepAlpha)
{
    if (!dst || !Is(buffer, 32) || !Is(coverage, 8))
        return;
    // An 8-bit destination gets the buffer's grey value mixed in by coverage alone; alpha, mode
    // and keepAlpha play no part, so alpha may be null here.
    if (dst->bitsPerPixel == 8) {
        ForEachPixel<3>({dst, buffer, coverage}, [&](uint8_t* const* r, int x) {
            const int m = r[2][x];
            if (m == 0)
                return;
            const uint8_t* s = r[1] + x * 4;
            // The weights add up to 100, which keeps g within 0..255.
            const int g = (30 * s[2] + 59 * s[1] + 11 * s[0]) / 100;
            r[0][x] = Byte((g * m + (255 - m) * r[0][x]) / 255);
        });
        return;
    }
    if (dst->bitsPerPixel != 32 || !Is(alpha, 8))
        return;
    KernelWindow<3> w;
    // dst takes part only to limit the window and give its offset; its pixels are not touched in
    // the loop below.
    if (!w.Resolve({dst, buffer, coverage}))
        return;
    // Coverage is written into the buffer's fourth byte, overwriting what was there.
    // BlitTransformed is not given the coverage surface, so this byte is the only way it can reach
    // the blend.
    uint8_t* b = w.row[1];
    const uint8_t* c = w.row[2];
    for (int y = 0; y < w.height; ++y, b += w.stride[1], c += w.stride[2])
        for (int x = 0; x < w.width; ++x)
            b[x * 4 + 3] = c[x];
    // Blend only the window the coverage reached.
    const RasterRect area{w.x0[0], w.y0[0], w.x0[0] + w.width, w.y0[0] + w.height};
    // The old clip is kept and put back after the blend; otherwise later drawing on dst would stay
    // limited to this window.
    const RasterRect saved = SwapSurfaceClip(dst, area);
    Affine2D m;
    // The offset takes a dst position to its buffer position: if the window starts at x = 40 in
    // dst and 0 in the buffer, it is -40.
    m.SetTranslate(static_cast<float>(w.x0[1] - w.x0[0]), static_cast<float>(w.y0[1] - w.y0[0]));
    BlitTransformed(dst, buffer, m, 255, alpha, mode, keepAlpha);
    SwapSurfaceClip(dst, saved);
}
