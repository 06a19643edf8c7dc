/*
 * Fills a square byte grid by recursive midpoint displacement and lays it as a texture over a
 * colour or level surface. Both rasterisers check their input, let Grow set four corners and run a
 * PlasmaBuilder over the grid, turn the grid values into texels, and hand the temporary texture to
 * SampleTexture before freeing it. The random values come from one shared generator in call order,
 * so changing the order of corners, edges or quadrants changes the picture for a given seed.
 */
#include "raster/Plasma.h"

#include <algorithm>
#include <vector>

#include "platform/framework/Random.h"
#include "raster/GradientCores.h"
#include "raster/LevelGradients.h"
#include "raster/Textures.h"

using namespace gradientcore;

namespace {

// Midpoint displacement over a grid of bytes, 0 marking a value not yet set.
class PlasmaBuilder {
public:
    PlasmaBuilder(uint8_t* grid, int32_t size, int32_t roughness) : grid_(grid), size_(size), roughness_(roughness) {}

    // Sets the four edge midpoints, then the centre, then recurses into the quadrants.
    // Neighbouring quadrants share an edge, so the second one finds the midpoints already set and
    // reuses them without drawing a random number, which keeps the seam continuous.
    void Subdivide(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        if (x1 - x0 <= 1 && y1 - y0 <= 1)
            return;
        ++depth_;
        // The displacement halves with each level: 160 at depth 1, 80 at depth 2, and 0 from depth
        // 9 on. The depth test keeps the shift count below the width of int.
        const int64_t amplitude = depth_ < 31 ? (320 >> depth_) : 0;
        const int32_t mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        const int32_t top = Edge(mx, y0, At(x0, y0), At(x1, y0), amplitude);
        const int32_t right = Edge(x1, my, At(x1, y0), At(x1, y1), amplitude);
        const int32_t bottom = Edge(mx, y1, At(x0, y1), At(x1, y1), amplitude);
        const int32_t left = Edge(x0, my, At(x0, y0), At(x0, y1), amplitude);
        if (At(mx, my) == 0)
            Set(mx, my, (top + right + bottom + left + 2) >> 2);
        Subdivide(x0, y0, mx, my);
        Subdivide(mx, y0, x1, my);
        Subdivide(mx, my, x1, y1);
        Subdivide(x0, my, mx, y1);
        --depth_;
    }

    int32_t At(int32_t x, int32_t y) const { return grid_[static_cast<size_t>(y) * size_ + x]; }
    void Set(int32_t x, int32_t y, int32_t v) { grid_[static_cast<size_t>(y) * size_ + x] = static_cast<uint8_t>(v); }

private:
    // An unset edge midpoint: the corners' mean displaced by the amplitude.
    int32_t Edge(int32_t x, int32_t y, int32_t a, int32_t b, int64_t amplitude)
    {
        if (At(x, y) != 0)
            return At(x, y);
        // The draw is centred to -16383..16384, so the noise spans about amplitude * roughness /
        // 16 either way: amplitude 160 and roughness 8 give -80 to 80.
        const int64_t noise = (amplitude * roughness_ * ((CrtRand() & 0x7FFF) - 16383)) >> 18;
        int64_t v = noise + ((a + b + 1) >> 1);
        // The floor is 1 because a stored 0 would read as unset and be drawn again.
        v = v < 1 ? 1 : v > 255 ? 255 : v;
        Set(x, y, static_cast<int32_t>(v));
        return static_cast<int32_t>(v);
    }

    uint8_t* grid_;
    int32_t size_;
    int64_t roughness_;
    int32_t depth_ = 0;
};

bool GridSizeOk(int32_t size)
{
    return size >= 2 && size <= kMaxPlasmaGrid;
}

// Corners top-left, top-right, bottom-right, bottom-left from `corner`,
// then the recursion over the whole grid.
template <typename Corner>
void Grow(uint8_t* grid, int32_t size, int32_t roughness, Corner corner)
{
    std::fill(grid, grid + static_cast<size_t>(size) * size, uint8_t(0));
    PlasmaBuilder b(grid, size, roughness);
    const int32_t e = size - 1;
    b.Set(0, 0, corner());
    b.Set(e, 0, corner());
    b.Set(e, e, corner());
    b.Set(0, e, corner());
    b.Subdivide(0, 0, e, e);
}

}  // namespace

bool BuildPlasmaGrid(uint8_t* grid, int32_t size, int32_t seed, int32_t roughness)
{
    if (grid == nullptr || !GridSizeOk(size))
        return false;
    CrtSrand(static_cast<unsigned int>(seed));
    // Corners run from 1 to 254, so none reads as unset: a draw of 32767 gives 127 * 255 >> 7 =
    // 253, plus 1.
    Grow(grid, size, roughness, [] { return (((CrtRand() >> 8) & 0x7F) * 255 >> 7) + 1; });
    return true;
}

void RasterizeFractal(RasterSurface* s, int32_t seed, int32_t roughness, RasterPoint p0, RasterPoint p1,
                      RasterPoint p2, const GradientStops& stops, int32_t mirrored, int32_t size)
{
    RasterRect r;
    if (stops.colours == nullptr || stops.count < 1 || !GridSizeOk(size) || !WorkRect(s, 32, r))
        return;
    std::vector<uint8_t> grid(static_cast<size_t>(size) * size);
    BuildPlasmaGrid(grid.data(), size, seed, roughness);
    uint32_t ramp[256];
    BuildColourRamp(stops.colours, stops.positions, stops.count, s->channelOrder, 255, ramp);
    // The coloured grid becomes a 24-bit texture in the buffer's own order.
    RasterSurface tex;
    if (CreateSurface(&tex, 24, s->channelOrder, size, size) == 0 || tex.pixels == nullptr)
        return;
    for (int32_t y = 0; y < size; ++y) {
        uint8_t* t = Row<uint8_t>(&tex, 0, y);
        for (int32_t x = 0; x < size; ++x, t += 3) {
            const uint32_t word = ramp[grid[static_cast<size_t>(y) * size + x]];
            t[0] = uint8_t(word);
            t[1] = uint8_t(word >> 8);
            t[2] = uint8_t(word >> 16);
        }
    }
    SampleTexture(s, &tex, p0, p1, p2, mirrored);
    FreeSurface(&tex);
}

void RasterizeFractal8(RasterSurface* s, int32_t seed, int32_t roughness, RasterPoint p0, RasterPoint p1,
                       RasterPoint p2, int32_t l0, int32_t l1, int32_t mirrored, int32_t size)
{
    RasterRect r;
    if (!GridSizeOk(size) || !WorkRect(s, 8, r))
        return;
    l0 = Clamp255(l0);
    l1 = Clamp255(l1);
    RasterSurface tex;
    if (CreateSurface(&tex, 8, 1, size, size) == 0 || tex.pixels == nullptr)
        return;
    uint8_t* grid = tex.pixels;
    const size_t cells = static_cast<size_t>(size) * size;
    // Equal levels need no plasma, and a span of 0 would divide by zero in the corner formula
    // below.
    if (l0 == l1) {
        std::fill(grid, grid + cells, static_cast<uint8_t>(l0));
    } else {
        const int32_t span = l1 > l0 ? l1 - l0 : l0 - l1;
        CrtSrand(static_cast<unsigned int>(seed));
        // The corners are stored as bytes: values above 255 wrap.
        Grow(grid, size, roughness, [l0, span] { return l0 + 1 + (((span - 1) * ((CrtRand() & 0x7FFF) / span)) >> 7); });
        // Maps a grid byte linearly from l0 towards l1 in either direction: l0 = 200, l1 = 100 and
        // a byte of 128 give (51200 - 12800) / 256 = 150.
        for (size_t i = 0; i < cells; ++i)
            grid[i] = static_cast<uint8_t>((256 * l0 + grid[i] * (l1 - l0)) / 256);
    }
    SampleTexture(s, &tex, p0, p1, p2, mirrored);
    FreeSurface(&tex);
}
