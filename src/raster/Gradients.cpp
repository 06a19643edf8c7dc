/*
 * Paints colour patterns into 32-bit surfaces. A gradient call first settles the work rectangle
 * and, where the pattern needs a frame, its inverse transform, and returns before writing a pixel
 * if either fails. It then prepares a look-up table and hands it to a pixel loop. Stop-based
 * patterns use a 256-entry ramp, except a radial one with more than two stops, which gets an entry
 * per pixel of radius. The three- and four-colour patterns look up a 65536-entry table made from
 * their corner colours.
 */
#include "raster/Gradients.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/GradientCores.h"

using namespace gradientcore;

namespace {

bool Usable(const GradientStops& stops)
{
    // Null positions pass on purpose of the ramp builder, which then repeats the first colour.
    return stops.colours != nullptr && stops.count >= 1;
}

uint32_t FirstWord(const GradientStops& stops, int32_t order)
{
    return GradientPixelWord(stops.colours[0], order);
}

uint32_t LastWord(const GradientStops& stops, int32_t order)
{
    // Read from the stop itself, because blending can leave the ramp's end entry one level lower
    // than the stop's colour.
    return GradientPixelWord(stops.colours[stops.count - 1], order);
}

void Ramp256(const GradientStops& stops, int32_t order, uint32_t* out)
{
    BuildColourRamp(stops.colours, stops.positions, stops.count, order, 255, out);
}

int64_t RadialLength(RasterPoint p0, RasterPoint p1)
{
    const int64_t ex = Diff(p1.x, p0.x), ey = Diff(p1.y, p0.y);
    // The length is truncated, so offsets (1, 1) give 1; for whole pixel coordinates only
    // coinciding points give 0.
    return static_cast<int64_t>(std::sqrt(static_cast<double>(ex * ex + ey * ey)));
}

// Radial pattern with more than two stops: a ramp one entry per pixel of
// radius, built only over the distances the work rectangle can reach.
void RadialByDistance(RasterSurface* s, const RasterRect& r, RasterPoint p0, int64_t len, const GradientStops& stops)
{
    const uint32_t last = LastWord(stops, s->channelOrder);
    // Nearest and farthest distances from the centre to the rectangle.
    const double nx = std::clamp<double>(p0.x, r.left, r.right - 1) - p0.x;
    // The offset on an axis is 0 when the centre lies within the rectangle's range there.
    const double ny = std::clamp<double>(p0.y, r.top, r.bottom - 1) - p0.y;
    const double fx = std::max(std::fabs(double(r.left) - p0.x), std::fabs(double(r.right - 1) - p0.x));
    const double fy = std::max(std::fabs(double(r.top) - p0.y), std::fabs(double(r.bottom - 1) - p0.y));
    // One entry of slack on either side absorbs the truncation. With the centre at (0, 0), a
    // rectangle covering 100..199 both ways and len 200, lo is 141 - 1 = 140 and hi is 199, so 60
    // entries are built instead of 200.
    const int64_t lo = std::max<int64_t>(0, static_cast<int64_t>(std::sqrt(nx * nx + ny * ny)) - 1);
    const int64_t hi = std::min<int64_t>(len - 1, static_cast<int64_t>(std::sqrt(fx * fx + fy * fy)) + 1);
    std::vector<uint32_t> ramp;
    // lo passes hi when the whole rectangle lies beyond the radius; the ramp then stays empty and
    // the loop paints the last colour throughout.
    if (lo <= hi) {
        ramp.resize(static_cast<size_t>(hi - lo + 1));
        // The ramp size is len - 1, which puts the entry for distance len - 1 exactly on the last
        // position.
        BuildColourRampRange(stops.colours, stops.positions, stops.count, s->channelOrder, len - 1, lo, hi,
                             ramp.data());
    }
    const int64_t r2max = len * len;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* p = Row<uint32_t>(s, r.left, y);
        const int64_t dy = Diff(y, p0.y);
        for (int32_t x = r.left; x < r.right; ++x) {
            const int64_t dx = Diff(x, p0.x);
            const int64_t r2 = dx * dx + dy * dy;
            // Comparing squares spares the root for pixels outside the circle. The empty test must
            // come before the clamp below, which needs lo <= hi.
            if (r2 >= r2max || ramp.empty()) {
                *p++ = last;
                continue;
            }
            const int64_t k = std::clamp<int64_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(r2))), lo, hi);
            *p++ = ramp[static_cast<size_t>(k - lo)];
        }
    }
}

}  // namespace

void FillBufferSolid(RasterSurface* s, uint32_t colour)
{
    if (s == nullptr || s->pixels == nullptr || s->bitsPerPixel != 32)
        return;
    const uint32_t word = GradientPixelWord(colour, s->channelOrder);
    const uint8_t b0 = uint8_t(word), b1 = uint8_t(word >> 8), b2 = uint8_t(word >> 16);
    for (int32_t y = 0; y < s->height; ++y) {
        uint8_t* p = Row<uint8_t>(s, 0, y);
        for (int32_t x = 0; x < s->width; ++x, p += 4) {
            // Separate byte writes, because storing the whole word would overwrite the fourth
            // byte.
            p[0] = b0;
            p[1] = b1;
            p[2] = b2;
        }
    }
}

void RasterizeLinear(RasterSurface* s, RasterPoint p0, RasterPoint p1, const GradientStops& stops)
{
    RasterRect r;
    if (!Usable(stops) || !WorkRect(s, 32, r))
        return;
    uint32_t ramp[256];
    Ramp256(stops, s->channelOrder, ramp);
    Linear<uint32_t>(s, r, p0, p1, 261120.0, ramp, 256, FirstWord(stops, s->channelOrder),
                     LastWord(stops, s->channelOrder));
}

void RasterizeRadial(RasterSurface* s, RasterPoint p0, RasterPoint p1, const GradientStops& stops)
{
    RasterRect r;
    if (!Usable(stops) || !WorkRect(s, 32, r))
        return;
    const int64_t len = RadialLength(p0, p1);
    // A zero radius has no pattern, and it must not reach either path below, which scale by len.
    if (len == 0)
        return;
    if (stops.count > 2) {
        RadialByDistance(s, r, p0, len, stops);
        return;
    }
    // Canonical radius 255 is len pixels.
    const int32_t l = static_cast<int32_t>(std::min<int64_t>(len, std::numeric_limits<int32_t>::max()));
    // The frame is built from the length alone, so the direction of p1 does not matter: p0 (100,
    // 50) and p1 (103, 54) give len 5 and axis ends (105, 50) and (100, 55). The sums are made in
    // 64 bits and capped, so a far centre cannot overflow.
    const RasterPoint px{static_cast<int32_t>(std::min<int64_t>(int64_t(p0.x) + l, std::numeric_limits<int32_t>::max())), p0.y};
    const RasterPoint py{p0.x, static_cast<int32_t>(std::min<int64_t>(int64_t(p0.y) + l, std::numeric_limits<int32_t>::max()))};
    Affine2D inv;
    if (!CanonicalInverse(p0, px, py, 255, inv))
        return;
    uint32_t ramp[256];
    Ramp256(stops, s->channelOrder, ramp);
    SquareSearchRadial<uint32_t>(s, r, inv, ramp, FirstWord(stops, s->channelOrder), LastWord(stops, s->channelOrder));
}

void RasterizeEllipse(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const GradientStops& stops)
{
    RasterRect r;
    if (!Usable(stops) || !WorkRect(s, 32, r))
        return;
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 255, inv))
        return;
    uint32_t ramp[256];
    Ramp256(stops, s->channelOrder, ramp);
    const uint32_t last = LastWord(stops, s->channelOrder);
    if (stops.count <= 2) {
        SquareSearchRadial<uint32_t>(s, r, inv, ramp, FirstWord(stops, s->channelOrder), last);
        return;
    }
    WalkFrame<uint32_t>(s, r, inv, [&](float u, float v, bool) {
        const float d2 = u * u + v * v;
        // 65025 is 255 squared, the rim of the ellipse in canonical units. Testing it first also
        // keeps the root within the ramp: u = 30, v = 40 gives 2500 and entry 50.
        if (d2 > 65025.0f)
            return last;
        const int32_t k = std::clamp(static_cast<int32_t>(std::sqrt(static_cast<double>(d2))), 0, 255);
        return ramp[k];
    });
}

void RasterizeConical(RasterSurface* s, RasterPoint p0, RasterPoint p1, const GradientStops& stops)
{
    RasterRect r;
    if (!Usable(stops) || !WorkRect(s, 32, r))
        return;
    uint32_t ramp[256];
    Ramp256(stops, s->channelOrder, ramp);
    // No edge colours are passed, since a conical pattern is looked up by angle and has no
    // outside.
    Conical<uint32_t>(s, r, p0, p1, ramp);
}

void RasterizeSquare(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const GradientStops& stops)
{
    RasterRect r;
    if (!Usable(stops) || !WorkRect(s, 32, r))
        return;
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 256, inv))
        return;
    uint32_t ramp[256], byDistance[256];
    Ramp256(stops, s->channelOrder, ramp);
    // Reversed because the rings count outwards from the centre: distance 0 takes ramp[255], the
    // last stop, and distance 255 takes ramp[0].
    for (int32_t m = 0; m < 256; ++m)
        byDistance[m] = ramp[255 - m];
    SquareRings<uint32_t>(s, r, inv, byDistance, FirstWord(stops, s->channelOrder));
}

namespace {

// Packs three channel planes into pixel words of the buffer's order.
std::vector<uint32_t> PackPlanes(const std::vector<uint8_t> planes[3], int32_t order)
{
    // Each plane must hold 65536 levels, at the same index for the same pixel; plane 0 goes into
    // the low byte, red in a colour word.
    std::vector<uint32_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t word = uint32_t(planes[0][i]) | uint32_t(planes[1][i]) << 8 | uint32_t(planes[2][i]) << 16;
        table[i] = GradientPixelWord(word, order);
    }
    return table;
}

inline int32_t Ch(uint32_t colour, int i)
{
    return static_cast<int32_t>((colour >> (8 * i)) & 0xFF);
}

}  // namespace

void RasterizeFourColour(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2,
                         const uint32_t* colours, int32_t count, int32_t tiled)
{
    RasterRect r;
    if (!WorkRect(s, 32, r))
        return;
    Affine2D inv;
    // Checked before the tables are built, so that degenerate points cost no allocation.
    if (!CanonicalInverse(p0, p1, p2, 256, inv))
        return;
    // Defaults are replaced as a set: with three colours given, all four defaults stay; beyond
    // four, the rest are ignored.
    uint32_t c[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000};
    if (colours != nullptr && count >= 4)
        std::copy(colours, colours + 4, c);
    std::vector<uint8_t> planes[3];
    for (int i = 0; i < 3; ++i) {
        planes[i].resize(65536);
        // Row 0 from the second colour to the third, row 255 from the first to the fourth.
        FourCornerPlane(Ch(c[1], i), Ch(c[2], i), Ch(c[0], i), Ch(c[3], i), planes[i].data());
    }
    const std::vector<uint32_t> table = PackPlanes(planes, s->channelOrder);
    FourCorner<uint32_t>(s, r, inv, table.data(), tiled != 0);
}

void RasterizeThreeColour(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2,
                          const uint32_t* colours, int32_t count, int32_t tiled)
{
    RasterRect r;
    if (!WorkRect(s, 32, r))
        return;
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 256, inv))
        return;
    // As above, fewer than three colours leave the whole default set in place.
    uint32_t c[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    if (colours != nullptr && count >= 3)
        std::copy(colours, colours + 3, c);
    std::vector<uint8_t> planes[3];
    for (int i = 0; i < 3; ++i) {
        planes[i].resize(65536);
        // (0, 0) second colour, (255, 0) third, (0, 255) first.
        ThreeCornerPlane(Ch(c[1], i), Ch(c[2], i), Ch(c[0], i), planes[i].data());
    }
    const std::vector<uint32_t> table = PackPlanes(planes, s->channelOrder);
    ThreeCorner<uint32_t>(s, r, inv, table.data(), tiled != 0);
}
