/*
 * Paints two-level and multi-level gradients as single bytes into the area of an 8-bit surface
 * that WorkRect yields. The two-level shapes cut both levels to 0..255 and turn them into a byte
 * ramp; the three and four-level ones build a 256 x 256 table from their corner bytes. Except for
 * the linear and conical shapes, the control points become an inverse transform through
 * CanonicalInverse, and the surface stays unpainted when that fails. The templates of gradientcore
 * then write the pixels. No state is kept between calls.
 */
#include "raster/LevelGradients.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "raster/GradientCores.h"

using namespace gradientcore;

namespace {

inline int32_t Level(int32_t l)
{
    return Clamp255(l);
}

int64_t Length(RasterPoint p0, RasterPoint p1)
{
    // The fraction is dropped, so (0, 0) to (1, 1) gives 1; only coincident points give 0.
    const int64_t ex = Diff(p1.x, p0.x), ey = Diff(p1.y, p0.y);
    return static_cast<int64_t>(std::sqrt(static_cast<double>(ex * ex + ey * ey)));
}

}  // namespace

void FillPlane8(RasterSurface* s, int32_t level)
{
    if (s == nullptr || s->pixels == nullptr || s->bitsPerPixel != 8 || s->width <= 0 || s->height <= 0)
        return;
    const size_t bytes = static_cast<size_t>(GetSurfaceStride(s)) * static_cast<size_t>(s->height);
    // The clip plays no part here, and the level wraps instead of being cut: 256 fills with 0.
    std::memset(s->pixels, level & 0xFF, bytes);
}

void RasterizeLinear8(RasterSurface* s, RasterPoint p0, RasterPoint p1, int32_t l0, int32_t l1)
{
    RasterRect r;
    if (!WorkRect(s, 8, r))
        return;
    l0 = Level(l0);
    l1 = Level(l1);
    // Equal levels would leave the ramp below with no entries. Filling here also means the points
    // don't matter, so even coincident ones paint.
    if (l0 == l1) {
        FillRect<uint8_t>(s, r, static_cast<uint8_t>(l0));
        return;
    }
    // One entry per level between the two: l0, l0 +- 1, ...
    const int32_t entries = l1 > l0 ? l1 - l0 : l0 - l1;
    const int32_t dir = l1 > l0 ? 1 : -1;
    uint8_t ramp[256];
    for (int32_t i = 0; i < entries; ++i)
        ramp[i] = static_cast<uint8_t>(l0 + dir * i);
    // The ramp stops one short of l1: levels 10 to 13 give the entries 10, 11, 12 and a scale of 2
    // * 1024. That is why l1 is handed over separately.
    Linear<uint8_t>(s, r, p0, p1, static_cast<double>((entries - 1) * 1024), ramp, entries,
                    static_cast<uint8_t>(l0), static_cast<uint8_t>(l1));
}

void RasterizeRadial8(RasterSurface* s, RasterPoint p0, RasterPoint p1, int32_t l0, int32_t l1)
{
    RasterRect r;
    if (!WorkRect(s, 8, r))
        return;
    l0 = Level(l0);
    l1 = Level(l1);
    if (l0 == l1) {
        FillRect<uint8_t>(s, r, static_cast<uint8_t>(l0));
        return;
    }
    const int64_t len = Length(p0, p1);
    if (len == 0)
        return;
    // A far centre plus a long radius can pass the 32-bit range, so the sums are made in 64 bits
    // and held at this limit.
    const int64_t top = std::numeric_limits<int32_t>::max();
    // The circle becomes an ellipse with two equal axes, so only the distance to p1 counts, not
    // its direction. From (10, 20) to (13, 24) the length is 5, giving (15, 20) and (10, 25).
    const RasterPoint px{static_cast<int32_t>(std::min(int64_t(p0.x) + len, top)), p0.y};
    const RasterPoint py{p0.x, static_cast<int32_t>(std::min(int64_t(p0.y) + len, top))};
    Affine2D inv;
    if (!CanonicalInverse(p0, px, py, 255, inv))
        return;
    uint8_t ramp[256];
    BuildLevelRamp(l0, l1, ramp);
    SquareSearchRadial<uint8_t>(s, r, inv, ramp, static_cast<uint8_t>(l0), static_cast<uint8_t>(l1));
}

void RasterizeEllipse8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, int32_t l0, int32_t l1)
{
    RasterRect r;
    if (!WorkRect(s, 8, r))
        return;
    l0 = Level(l0);
    l1 = Level(l1);
    if (l0 == l1) {
        FillRect<uint8_t>(s, r, static_cast<uint8_t>(l0));
        return;
    }
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 255, inv))
        return;
    uint8_t ramp[256];
    BuildLevelRamp(l0, l1, ramp);
    SquareSearchRadial<uint8_t>(s, r, inv, ramp, static_cast<uint8_t>(l0), static_cast<uint8_t>(l1));
}

void RasterizeConical8(RasterSurface* s, RasterPoint p0, RasterPoint p1, int32_t l0, int32_t l1)
{
    RasterRect r;
    if (!WorkRect(s, 8, r))
        return;
    uint8_t ramp[256];
    // There is no flat fill for equal levels here; the ramp is built from them as well.
    BuildLevelRamp(Level(l0), Level(l1), ramp);
    Conical<uint8_t>(s, r, p0, p1, ramp);
}

void RasterizeSquare8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, int32_t l0, int32_t l1)
{
    RasterRect r;
    if (!WorkRect(s, 8, r))
        return;
    l0 = Level(l0);
    l1 = Level(l1);
    if (l0 == l1) {
        FillRect<uint8_t>(s, r, static_cast<uint8_t>(l0));
        return;
    }
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 256, inv))
        return;
    uint8_t ramp[256];
    BuildLevelRamp(l0, l1, ramp);
    SquareRings<uint8_t>(s, r, inv, ramp, static_cast<uint8_t>(l1));
}

void RasterizeFourLevel8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const uint8_t levels[4])
{
    RasterRect r;
    if (levels == nullptr || !WorkRect(s, 8, r))
        return;
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 256, inv))
        return;
    std::vector<uint8_t> table(65536);
    // The array runs round the square, (0, 0), (0, 255), (255, 255), (255, 0), while this call
    // takes row 0 and then row 255, hence the order 0, 3, 1, 2.
    FourCornerPlane(levels[0], levels[3], levels[1], levels[2], table.data());
    FourCorner<uint8_t>(s, r, inv, table.data(), true);
}

void RasterizeThreeLevel8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const uint8_t levels[3])
{
    RasterRect r;
    if (levels == nullptr || !WorkRect(s, 8, r))
        return;
    Affine2D inv;
    if (!CanonicalInverse(p0, p1, p2, 256, inv))
        return;
    std::vector<uint8_t> table(65536);
    ThreeCornerPlane(levels[0], levels[1], levels[2], table.data());
    ThreeCorner<uint8_t>(s, r, inv, table.data(), true);
}
