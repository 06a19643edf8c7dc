/*
 * Fills pixel buffers from a repeating texture and recolours pixels through lookup tables.
 * SampleTexture inverts the mapping set by three points, so each buffer pixel is traced back to
 * one texel, and hands the scan to the Sample template, which keeps one Axis per direction.
 * RasterizeBitmap8 turns a colour texture into a temporary 8-bit one and sends it down the same
 * path. The colour adjustments build a 256-entry table once per call and then only look bytes up.
 */
#include "raster/Textures.h"

#include <algorithm>

#include "raster/GradientCores.h"

using namespace gradientcore;

namespace {

// 22.10 fixed-point coefficient, bounded so that coordinate sums stay
// inside 64 bits whatever the points.
int64_t Fixed(float coefficient)
{
    // Buffer coordinates are 32-bit, so each product stays within 2^60 and two of them plus an
    // offset fit a signed 64-bit sum.
    constexpr float lim = 536870912.0f;  // 2^29
    const float v = 1024.0f * coefficient;
    // Only NaN differs from itself; it has to leave here because casting it to an integer is
    // undefined.
    if (!(v == v))
        return 0;
    if (v >= lim)
        return int64_t(1) << 29;
    if (v <= -lim)
        return -(int64_t(1) << 29);
    return static_cast<int64_t>(v);
}

// A C++ remainder takes the sign of the dividend, so a negative one is lifted by m: -1 with m =
// 4095 gives 4094.
inline int64_t PositiveMod(int64_t v, int64_t m)
{
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// One texture axis: a coordinate reduced to a repeat period and turned into
// a texel index. Plain repeats have the period size * 1024 - 1; mirrored
// ones run forward over one size and back over the next.
struct Axis {
    int64_t size1024 = 0;
    int64_t period = 1;
    bool mirrored = false;

    Axis(int32_t size, bool mirror) : size1024(int64_t(size) * 1024), mirrored(mirror)
    {
        period = mirror ? 2 * size1024 : size1024 - 1;
    }
    int64_t Reduce(int64_t v) const { return PositiveMod(v, period); }
    // Expects r from Reduce. For size 4 the largest plain r, 4094, gives texel 3; mirrored, r =
    // 4096 folds to 4095 and texel 3 again, and r = 8191 folds to texel 0.
    int32_t Index(int64_t r) const
    {
        if (mirrored && r >= size1024)
            r = 2 * size1024 - 1 - r;
        return static_cast<int32_t>(r >> 10);
    }
};

template <typename T, typename Texel>
void Sample(RasterSurface* dst, const RasterRect& r, const RasterSurface* tex, const Affine2D& inv, bool mirrored,
            Texel texel)
{
    const int64_t a11 = Fixed(inv.m11), a12 = Fixed(inv.m12), a21 = Fixed(inv.m21), a22 = Fixed(inv.m22);
    const int64_t adx = Fixed(inv.dx), ady = Fixed(inv.dy);
    const Axis ax(tex->width, mirrored), ay(tex->height, mirrored);
    // Reduced steps lie in 0..period-1, and a negative one becomes its positive equivalent: -1024
    // with period 4095 turns into 3071. Position plus step is then below two periods, so a single
    // subtraction per pixel replaces a division.
    const int64_t stepX = ax.Reduce(a11), stepY = ay.Reduce(a12);
    const ptrdiff_t stride = GetSurfaceStride(tex);
    const int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        T* p = Row<T>(dst, r.left, y);
        int64_t rx = ax.Reduce(a11 * r.left + a21 * y + adx);
        int64_t ry = ay.Reduce(a12 * r.left + a22 * y + ady);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* row = tex->pixels + stride * ay.Index(ry);
            p[i] = texel(row, ax.Index(rx));
            rx += stepX;
            if (rx >= ax.period)
                rx -= ax.period;
            ry += stepY;
            if (ry >= ay.period)
                ry -= ay.period;
        }
    }
}

}  // namespace

void SampleTexture(RasterSurface* dst, const RasterSurface* tex, RasterPoint p0, RasterPoint p1, RasterPoint p2,
                   int32_t mirrored)
{
    if (dst == nullptr || tex == nullptr || tex->pixels == nullptr || tex->width <= 0 || tex->height <= 0)
        return;
    const bool colour = dst->bitsPerPixel == 32;
    if (colour ? (tex->bitsPerPixel != 24 && tex->bitsPerPixel != 32) : tex->bitsPerPixel != 8)
        return;
    RasterRect r;
    if (!WorkRect(dst, colour ? 32 : 8, r))
        return;
    const int32_t w = tex->width, h = tex->height;
    Affine2D frame, inv;
    frame.SetRectToParallelogram(RasterPoint{w / 2, h / 2}, RasterPoint{w, h / 2},
                                 RasterPoint{w / 2, tex->bottomUp ? h : 0}, p0, p1, p2);
    // Without an inverse there is no way back from buffer to texel, so the buffer is left
    // untouched.
    if (!inv.SetInverse(frame))
        return;
    if (!colour) {
        Sample<uint8_t>(dst, r, tex, inv, mirrored != 0, [](const uint8_t* row, int32_t x) { return row[x]; });
        return;
    }
    const int32_t bpp = tex->bitsPerPixel / 8;
    // Bytes 0 and 2 trade places when the orders differ. Either way the top byte of the word is 0,
    // so the fourth byte of a 32-bit texture is dropped.
    if (tex->channelOrder != dst->channelOrder) {
        Sample<uint32_t>(dst, r, tex, inv, mirrored != 0, [bpp](const uint8_t* row, int32_t x) {
            const uint8_t* t = row + ptrdiff_t(x) * bpp;
            return uint32_t(t[2]) | uint32_t(t[1]) << 8 | uint32_t(t[0]) << 16;
        });
    } else {
        Sample<uint32_t>(dst, r, tex, inv, mirrored != 0, [bpp](const uint8_t* row, int32_t x) {
            const uint8_t* t = row + ptrdiff_t(x) * bpp;
            return uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16;
        });
    }
}

void RasterizeBitmap8(RasterSurface* dst, const RasterSurface* tex, RasterPoint p0, RasterPoint p1, RasterPoint p2,
                      int32_t l0, int32_t l1, int32_t mirrored)
{
    if (tex == nullptr || tex->pixels == nullptr || (tex->bitsPerPixel != 24 && tex->bitsPerPixel != 32)
        || tex->width <= 0 || tex->height <= 0)
        return;
    RasterSurface grey;
    if (CreateSurface(&grey, 8, 1, tex->width, tex->height) == 0 || grey.pixels == nullptr)
        return;
    // SampleTexture uses the orientation to choose the edge tied to p2, so the grey copy must
    // carry it.
    grey.bottomUp = tex->bottomUp;
    uint8_t ramp[256];
    BuildLevelRamp(Clamp255(l0), Clamp255(l1), ramp);
    const int32_t bpp = tex->bitsPerPixel / 8;
    for (int32_t y = 0; y < tex->height; ++y) {
        const uint8_t* t = Row<uint8_t>(tex, 0, y);
        uint8_t* g = Row<uint8_t>(&grey, 0, y);
        // The weights add up to 21, which keeps the index in 0..255: bytes (0, 255, 0) give 2550 /
        // 21 = 121.
        for (int32_t x = 0; x < tex->width; ++x, t += bpp)
            g[x] = ramp[(10 * t[1] + 5 * t[2] + 6 * t[0]) / 21];
    }
    SampleTexture(dst, &grey, p0, p1, p2, mirrored);
    FreeSurface(&grey);
}

void RecolourThroughRamp(RasterSurface* s, const GradientStops& stops)
{
    RasterRect r;
    if (stops.colours == nullptr || stops.count < 1 || !WorkRect(s, 32, r))
        return;
    uint32_t ramp[256];
    BuildColourRamp(stops.colours, stops.positions, stops.count, s->channelOrder, 255, ramp);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = Row<uint8_t>(s, r.left, y);
        for (int32_t x = r.left; x < r.right; ++x, p += 4) {
            // The index is taken from the old bytes before the copy overwrites all four, including
            // the fourth.
            const uint32_t word = ramp[(10 * p[1] + 5 * p[0] + 6 * p[2]) / 21];
            std::memcpy(p, &word, 4);
        }
    }
}

namespace {

// Needs amount within -100..100, which both callers ensure. Darkening scales i itself: -50 turns
// 200 into 100. Lightening scales the distance to 255: 50 turns 100 into 255 - 7750 / 100 = 178.
void BrightnessTable(int32_t amount, uint8_t* table)
{
    // Accumulated like the level ramps: exact truncating products.
    if (amount < 0) {
        for (int32_t i = 0, acc = 0; i < 256; ++i, acc += amount + 100)
            table[i] = static_cast<uint8_t>(acc / 100);
    } else {
        for (int32_t i = 0, acc = 255 * (100 - amount); i < 256; ++i, acc -= 100 - amount)
            table[i] = static_cast<uint8_t>(255 - acc / 100);
    }
}

}  // namespace

void AdjustBrightness(RasterSurface* s, int32_t amount)
{
    RasterRect r;
    amount = std::clamp(amount, -100, 100);
    if (amount == 0 || !WorkRect(s, 32, r))
        return;
    uint8_t table[256];
    BrightnessTable(amount, table);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = Row<uint8_t>(s, r.left, y);
        for (int32_t x = r.left; x < r.right; ++x, p += 4) {
            p[0] = table[p[0]];
            p[1] = table[p[1]];
            p[2] = table[p[2]];
        }
    }
}

// Uses the same table as AdjustBrightness, so a single colour shifts just as bitmap pixels do: -50
// turns 0xFF804020 into 0xFF402010.
uint32_t TintColour(uint32_t colour, int32_t amount)
{
    amount = std::clamp(amount, -100, 100);
    if (amount == 0)
        return colour;
    uint8_t table[256];
    BrightnessTable(amount, table);
    return (colour & 0xFF000000u) | uint32_t(table[(colour >> 16) & 0xFF]) << 16
         | uint32_t(table[(colour >> 8) & 0xFF]) << 8 | table[colour & 0xFF];
}
