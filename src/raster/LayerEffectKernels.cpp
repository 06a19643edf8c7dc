/*
 * Computes layer effects from a surface's alpha, along with a grey conversion and a content
 * bounding box. Shadow and bevel both copy alpha into a plane padded by the radius, filter the
 * plane, and write colour with the result as alpha into an output laid out like the whole surface,
 * touching only the clip. The bevel filter sums a signed kernel over each window; a plan made once
 * per call reduces that sum to a few look-ups into prefix tables, which are kept as rings of rows
 * and filled from top to bottom.
 */
#include "raster/LayerEffectKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "raster/BlurSupport.h"

using namespace blur_detail;

namespace {

// The window sum of the bevel kernel is a signed sum of row prefix sums P
// taken at the ends of each kernel row's runs. Those ends lie along the light's
// edge and the window's sides, so most of them line up in a few directions
// (q rows down, p columns across); a table that accumulates P along such a
// direction answers a whole line of ends with two lookups. The tables and
// the prefix rows wrap modulo 2^64, which leaves every difference exact.

// coef x table t at row (window top + k), column (window left + col).
struct Lookup {
    int32_t table;  // 0: row prefix sums; t > 0: directions[t - 1]
    int32_t k;
    int32_t col;
    int64_t coef;
};

struct Direction {
    // At least 1, so that a table row builds on an earlier row and never on itself.
    int32_t q;  // rows down, 1..side - 1
    int32_t p;  // columns across
};

// Lookups name directions by position, so the order of directions must not change once lookups
// have been added.
struct SumPlan {
    std::vector<Direction> directions;
    std::vector<Lookup> lookups;
};

// Lines shorter than this cost more through a table than one lookup a point.
constexpr int64_t kMinChain = 4;
// Saving per pixel a direction must bring to pay for building its table.
constexpr int64_t kMinSaving = 3;
// Caps the row distance tried when pairing run ends, which bounds the search for tall kernels.
constexpr int64_t kMaxRowStep = 64;

// Plans the window sum of a (side x side) kernel with at most `maxDirections` tables besides P.
bool PlanWindowSum(const int32_t* kernel, int64_t side, size_t maxDirections, SumPlan& plan)
{
    // One more than the pixels, because a prefix row starts with 0 and ends with the full sum.
    const int64_t cols = side + 1;
    try {
        // Coefficient of P at each (kernel row, prefix column).
        std::vector<int64_t> coef(size_t(side * cols), 0);
        for (int64_t ky = 0; ky < side; ++ky) {
            const int32_t* krow = kernel + ky * side;
            for (int64_t kx = 0; kx < side;) {
                int64_t end = kx;
                while (end + 1 < side && krow[end + 1] == krow[kx])
                    ++end;
                // A run of value v over kx..end adds v * (P[end + 1] - P[kx]), and neighbouring
                // runs merge at their shared end. The row -1 -1 0 1 1 becomes the coefficients 1 0
                // -1 -1 0 1, that is P0 - P2 - P3 + P5.
                coef[size_t(ky * cols + end + 1)] += krow[kx];
                coef[size_t(ky * cols + kx)] -= krow[kx];
                kx = end + 1;
            }
        }
        auto at = [&](int64_t k, int64_t c) -> int64_t {
            // Returning 0 outside the kernel ends a chain at the border, since chains follow
            // non-zero values only.
            return k >= 0 && k < side && c >= 0 && c < cols ? coef[size_t(k * cols + c)] : 0;
        };
        plan.directions.clear();
        plan.lookups.clear();
        const int64_t maxQ = std::min(side - 1, kMaxRowStep);
        const int64_t span = 2 * cols + 1;  // p from -cols..cols
        // Counts for step (q, p) sit at q * span + p + cols; the shift by cols keeps negative p in
        // range.
        std::vector<int64_t> links(size_t((maxQ + 1) * span));
        // Walks the chains of direction d; `take` receives each chain worth a table.
        auto chains = [&](const Direction& d, auto&& take) {
            int64_t saving = 0;
            for (int64_t k = 0; k < side; ++k)
                for (int64_t c = 0; c < cols; ++c) {
                    const int64_t v = coef[size_t(k * cols + c)];
                    // Only the first point of a chain starts a walk, so that no chain is counted
                    // twice.
                    if (v == 0 || at(k - d.q, c - d.p) == v)
                        continue;
                    int64_t len = 1;
                    while (at(k + len * d.q, c + len * d.p) == v)
                        ++len;
                    if (len >= kMinChain) {
                        // A chain costs three look-ups through a table, whatever its length, so
                        // one of 10 points saves 7.
                        saving += len - 3;
                        take(k, c, len, v);
                    }
                }
            return saving;
        };
        // Greedy: each round adds the direction that saves most on the coefficients still left. A
        // single-row kernel has no row step and skips the search.
        while (plan.directions.size() < maxDirections && maxQ >= 1) {
            std::fill(links.begin(), links.end(), 0);
            // Columns still to answer, row by row (a few per row).
            std::vector<std::vector<int64_t>> used(static_cast<size_t>(side));
            for (int64_t k = 0; k < side; ++k)
                for (int64_t c = 0; c < cols; ++c)
                    if (coef[size_t(k * cols + c)] != 0)
                        used[size_t(k)].push_back(c);
            for (int64_t k = 0; k < side; ++k)
                for (const int64_t c : used[size_t(k)]) {
                    const int64_t v = coef[size_t(k * cols + c)];
                    for (int64_t q = 1; q <= maxQ && k + q < side; ++q)
                        for (const int64_t c2 : used[size_t(k + q)])
                            if (coef[size_t((k + q) * cols + c2)] == v)
                                ++links[size_t(q * span + (c2 - c + cols))];
                }
            // The most linked directions are the candidates; take the one that saves most.
            std::vector<std::pair<int64_t, size_t>> ranked;
            for (size_t i = 0; i < links.size(); ++i)
                if (links[i] >= kMinChain - 1)
                    ranked.emplace_back(links[i], i);
            const size_t keep = std::min<size_t>(ranked.size(), 12);
            std::partial_sort(ranked.begin(), ranked.begin() + ptrdiff_t(keep), ranked.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
            Direction best{0, 0};
            // One below the threshold, because the comparison is strict: a saving of 3 is enough
            // and 2 is not.
            int64_t bestSaving = kMinSaving - 1;
            for (size_t i = 0; i < keep; ++i) {
                const Direction d{int32_t(ranked[i].second / size_t(span)),
                                  int32_t(int64_t(ranked[i].second % size_t(span)) - cols)};
                // A dry run: the empty callback takes nothing, only the saving matters.
                const int64_t saving = chains(d, [](int64_t, int64_t, int64_t, int64_t) {});
                if (saving > bestSaving) {
                    bestSaving = saving;
                    best = d;
                }
            }
            // Real directions have q of at least 1, so 0 means that no candidate paid off.
            if (best.q == 0)
                break;
            plan.directions.push_back(best);
            const int32_t table = int32_t(plan.directions.size());
            std::vector<Lookup> taken;
            chains(best, [&](int64_t k, int64_t c, int64_t len, int64_t v) {
                // The table's value at the chain's end minus that at its start sums P over all
                // points but the first, so P at the start is added separately. Subtracting at the
                // start itself avoids reading a point before the chain, which may lie outside the
                // window.
                const int64_t ke = k + (len - 1) * best.q, ce = c + (len - 1) * best.p;
                taken.push_back(Lookup{table, int32_t(ke), int32_t(ce), v});
                taken.push_back(Lookup{table, int32_t(k), int32_t(c), -v});
                taken.push_back(Lookup{0, int32_t(k), int32_t(c), v});
            });
            // Points of a taken chain are answered by the table now.
            for (size_t i = 0; i < taken.size(); i += 3) {
                // Entries come in threes: end, start, start in P. Clearing waits until the walk is
                // over, because the walk reads neighbouring coefficients to find where chains
                // begin and end.
                const Lookup& e = taken[i];
                const Lookup& s0 = taken[i + 1];
                for (int64_t k = s0.k, c = s0.col; k <= e.k; k += best.q, c += best.p)
                    coef[size_t(k * cols + c)] = 0;
            }
            plan.lookups.insert(plan.lookups.end(), taken.begin(), taken.end());
        }
        // Whatever no chain took is looked up directly in the prefix rows.
        for (int64_t k = 0; k < side; ++k)
            for (int64_t c = 0; c < cols; ++c)
                if (coef[size_t(k * cols + c)] != 0)
                    plan.lookups.push_back(Lookup{0, int32_t(k), int32_t(c), coef[size_t(k * cols + c)]});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

inline void StoreBGRA(uint32_t* px, uint32_t colour, uint8_t alpha)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(px);
    // The colour word holds red in its low byte while the pixel starts with blue: 0x0000FF with
    // alpha 128 is stored as 0, 0, 255, 128. The colour is not multiplied by alpha.
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
    p[3] = alpha;
}

}  // namespace

// Fills side * side entries with 1, 0 or -1 by the side of the light's edge they lie on, and
// returns half the number of ones as the divisor. At radius 0 the sole entry and the divisor are
// both 0, so callers must guard the division.
int32_t BuildBevelKernel(int32_t* kernel, int32_t radius, int32_t angle)
{
    if (!kernel || radius < 0)
        return 0;
    const double theta = double(315 - int64_t(angle)) * 0.01745328;
    const double c = std::cos(theta), s = std::sin(theta);
    const int64_t side = 2 * int64_t(radius) + 1;
    int64_t positive = 0;
    for (int64_t y = -radius; y <= radius; ++y)
        for (int64_t x = -radius; x <= radius; ++x) {
            const double fx = double(x), fy = double(y);
            // Truncation makes a neutral band where the value is below 1 in size. Opposite offsets
            // give opposite signs, so the kernel sums to 0 and a flat area yields 0. At angle 315
            // the value is y - x: radius 1 has three ones, and the divisor is 3 / 2 = 1.
            const double v = std::trunc((fy * c + fx * s) - (fx * c - fy * s));
            const int32_t e = v > 0 ? 1 : (v < 0 ? -1 : 0);
            kernel[size_t((y + radius) * side + x + radius)] = e;
            if (e > 0)
                positive += e;
        }
    return int32_t(positive / 2);
}

// Filters in place, but through a separate output, so a false return leaves the pixels unchanged.
// The outer radius rows and columns come out as 0, because only full windows are computed.
bool ConvolveInt32(int32_t* pixels, int32_t width, int32_t height, int32_t radius, int32_t angle,
                   const RasterProgress& progress)
{
    if (!pixels || width <= 0 || height <= 0 || radius < 0)
        return false;
    const int64_t W = width, H = height, R = radius, side = 2 * R + 1;
    // A plane no larger than twice the radius either way has no full window, and the result is 0
    // everywhere.
    const bool interior = W > 2 * R && H > 2 * R;
    if (!WorkFits({uint64_t(side) * uint64_t(side) * 4, uint64_t(W) * uint64_t(H) * 4}))
        return false;
    auto kernel = AllocZeroed<int32_t>(uint64_t(side) * uint64_t(side));
    auto out = AllocZeroed<int32_t>(uint64_t(W) * uint64_t(H));
    if (!kernel || !out)
        return false;
    const int64_t div = BuildBevelKernel(kernel.get(), radius, angle);

    if (interior) {
        // Each table keeps the last side + 1 rows: the window and the row q above its newest.
        const int64_t ringRows = side + 1;
        // A prefix row has W + 1 entries of 8 bytes. The direction steps stay below side, so the
        // row a table builds on is still in the ring.
        const uint64_t tableBytes = uint64_t(ringRows) * uint64_t(W + 1) * 8;
        SumPlan plan;
        size_t maxDirections = 8;
        for (;;) {
            if (!PlanWindowSum(kernel.get(), side, maxDirections, plan))
                return false;
            const uint64_t tables = plan.directions.size() + 1;
            // Dividing the limit instead of multiplying the size keeps this test from overflowing.
            if (tableBytes <= kMaxWorkBytes / tables
                && WorkFits({uint64_t(side) * uint64_t(side) * 4, uint64_t(W) * uint64_t(H) * 4,
                             tables * tableBytes, uint64_t(W) * 8}))
                break;
            if (plan.directions.empty())
                return false;
            // Over budget, the plan is made again with one table fewer. Without any extra tables
            // left to drop, the call gives up.
            maxDirections = plan.directions.size() - 1;
        }
        const size_t tables = plan.directions.size() + 1;
        std::vector<std::unique_ptr<uint64_t[]>> rings(tables);
        for (auto& ring : rings) {
            ring = AllocZeroed<uint64_t>(uint64_t(ringRows) * uint64_t(W + 1));
            if (!ring)
                return false;
        }
        auto sums = AllocZeroed<uint64_t>(uint64_t(W));
        if (!sums)
            return false;
        auto row = [&](size_t t, int64_t r) { return rings[t].get() + (r % ringRows) * (W + 1); };
        // Rows must be added in ascending order without gaps, since each table row builds on the
        // one q rows earlier and the ring overwrites the oldest.
        auto addRow = [&](int64_t r) {
            uint64_t* p = row(0, r);
            const int32_t* src = pixels + r * W;
            p[0] = 0;
            for (int64_t x = 0; x < W; ++x)
                p[x + 1] = p[x] + uint64_t(int64_t(src[x]));
            for (size_t t = 1; t < tables; ++t) {
                const Direction d = plan.directions[t - 1];
                uint64_t* cur = row(t, r);
                std::memcpy(cur, p, size_t(W + 1) * sizeof(uint64_t));
                // The first q rows have nothing above them and start their lines with the plain
                // prefix row.
                if (r < d.q)
                    continue;
                // cur[c] += prev[c - p] wherever that column exists.
                const uint64_t* prev = row(t, r - d.q);
                // Keeps c - p within 0..W. With p = -2 the range is 0..W - 2, and with p = 2 it is
                // 2..W; other columns begin a new line.
                const int64_t lo = std::max<int64_t>(0, d.p), hi = std::min<int64_t>(W, W + d.p);
                for (int64_t c = lo; c <= hi; ++c)
                    cur[c] += prev[c - d.p];
            }
        };
        // All but the last row of the first window; the loop below adds that one before it sums.
        for (int64_t r = 0; r < 2 * R; ++r)
            addRow(r);
        const int64_t xs = W - 2 * R;  // output columns R..W-R-1
        for (int64_t y = R; y < H - R; ++y) {
            addRow(y + R);
            uint64_t* s = sums.get();
            std::fill(s, s + xs, 0);
            for (const Lookup& l : plan.lookups) {
                // Window of output column R + i starts at pixel column i.
                const uint64_t* src = row(size_t(l.table), y - R + l.k) + l.col;
                // The two commonest kinds of coefficient, 1 and -1, get loops without a
                // multiplication.
                if (l.coef == 1)
                    for (int64_t i = 0; i < xs; ++i)
                        s[i] += src[i];
                else if (l.coef == -1)
                    for (int64_t i = 0; i < xs; ++i)
                        s[i] -= src[i];
                else
                    for (int64_t i = 0; i < xs; ++i)
                        s[i] += uint64_t(l.coef) * src[i];
            }
            int32_t* dst = out.get() + y * W + R;
            for (int64_t i = 0; i < xs; ++i) {
                // The wrapped total is read as signed here, which gives back negative sums. The
                // quotient truncates towards zero, and a zero divisor gives 0.
                const int64_t q = div != 0 ? int64_t(s[i]) / div : 0;
                dst[i] = int32_t(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
            }
            if (progress)
                progress(int32_t(y));
        }
    }
    // Copied only now, because later windows still need the unfiltered source rows.
    std::memcpy(pixels, out.get(), size_t(W * H) * sizeof(int32_t));
    return true;
}

// Writes the blurred, shifted alpha in one colour. The output must have room for src->width words
// per row, up to the clip's bottom; pixels outside the clip are left alone, and an empty clip
// counts as success.
bool RenderShadowEffect(const RasterSurface* src, uint32_t* out, int32_t spread, int32_t dx, int32_t dy,
                        uint32_t colour)
{
    if (!src || !out || src->bitsPerPixel != 32 || !src->pixels)
        return false;
    const RasterRect clip = ClampedClip(src);
    const int64_t R = std::max(spread, 0);
    const int64_t cw = clip.right - clip.left, ch = clip.bottom - clip.top;
    if (cw <= 0 || ch <= 0)
        return true;
    // The margin lets alpha from just outside the clip blur into it.
    const int64_t pw = cw + 2 * R, ph = ch + 2 * R;
    auto plane = AllocZeroed<uint8_t>(uint64_t(pw) * uint64_t(ph));
    if (!plane)
        return false;
    const ptrdiff_t stride = GetSurfaceStride(src);
    for (int64_t v = 0; v < ph; ++v) {
        // Subtracting the offset moves the shadow by (dx, dy). Across, with clip.left 10, R 4 and
        // dx 3, plane column 0 reads source column 3, and output column 10 reads plane column 4,
        // which is source column 7.
        const int64_t sy = int64_t(clip.top) - R - dy + v;
        if (sy < 0 || sy >= src->height)
            continue;
        const uint8_t* row = src->pixels + sy * stride;
        for (int64_t u = 0; u < pw; ++u) {
            const int64_t sx = int64_t(clip.left) - R - dx + u;
            // Tested against the surface, not the clip, so neighbouring content still casts a
            // shadow; beyond the surface the plane keeps its 0.
            if (sx >= 0 && sx < src->width)
                plane[size_t(v * pw + u)] = row[sx * 4 + 3];
        }
    }
    // The last argument is a quarter of the radius but at least 1: R = 20 gives 5 and R = 3 gives
    // 1.
    if (R > 0 && !BlurPlaneCoarse(plane.get(), int32_t(pw), int32_t(ph), int32_t(R), int32_t(std::max<int64_t>(1, R / 4))))
        return false;
    for (int64_t y = clip.top; y < clip.bottom; ++y) {
        uint32_t* o = out + y * src->width;
        // Skips the margin and takes off clip.left, so that a can be indexed with the same x as
        // the output row.
        const uint8_t* a = plane.get() + (y - clip.top + R) * pw + R - clip.left;
        for (int64_t x = clip.left; x < clip.right; ++x)
            StoreBGRA(o + x, colour, a[x]);
    }
    return true;
}

// Uses the sign of the filtered alpha to choose between highlight and shadow, and its size for the
// opacity. At radius 0 the filter gives 0 everywhere, so the effect is fully transparent.
bool RenderBevelEffect(const RasterSurface* src, uint32_t* out, int32_t radius, int32_t depth, int32_t angle,
                       uint32_t highlight, uint32_t shadow, const RasterProgress& progress)
{
    if (!src || !out || src->bitsPerPixel != 32 || !src->pixels)
        return false;
    const RasterRect clip = ClampedClip(src);
    const int64_t R = std::max(radius, 0);
    const int64_t cw = clip.right - clip.left, ch = clip.bottom - clip.top;
    if (cw <= 0 || ch <= 0)
        return true;
    // The margin matches the border that ConvolveInt32 leaves at 0, so each clip pixel gets a full
    // window.
    const int64_t pw = cw + 2 * R, ph = ch + 2 * R;
    // The sizes are narrowed to 32 bits for the filter call and must fit first.
    if (pw > std::numeric_limits<int32_t>::max() || ph > std::numeric_limits<int32_t>::max())
        return false;
    auto plane = AllocZeroed<int32_t>(uint64_t(pw) * uint64_t(ph));
    if (!plane)
        return false;
    const ptrdiff_t stride = GetSurfaceStride(src);
    for (int64_t v = 0; v < ph; ++v) {
        const int64_t sy = int64_t(clip.top) - R + v;
        if (sy < 0 || sy >= src->height)
            continue;
        const uint8_t* row = src->pixels + sy * stride;
        for (int64_t u = 0; u < pw; ++u) {
            const int64_t sx = int64_t(clip.left) - R + u;
            if (sx >= 0 && sx < src->width)
                plane[size_t(v * pw + u)] = row[sx * 4 + 3];
        }
    }
    // An empty progress is passed so that the caller's callback hears only of output rows, not of
    // filter rows as well.
    if (!ConvolveInt32(plane.get(), int32_t(pw), int32_t(ph), int32_t(R), angle, RasterProgress()))
        return false;
    for (int64_t y = clip.top; y < clip.bottom; ++y) {
        uint32_t* o = out + y * src->width;
        const int32_t* r = plane.get() + (y - clip.top + R) * pw + R - clip.left;
        for (int64_t x = clip.left; x < clip.right; ++x) {
            const int64_t value = r[x];
            // Depth is a percentage: a value of -120 at depth 50 gives alpha 60, and 600 gives
            // 300, capped at 255. A negative depth acts like its positive counterpart, as the
            // colour follows the value's sign alone.
            const int64_t a = std::min<int64_t>(255, std::llabs(int64_t(depth) * value / 100));
            StoreBGRA(o + x, value < 0 ? shadow : highlight, uint8_t(a));
        }
        if (progress)
            progress(int32_t(y));
    }
    return true;
}

bool ConvertToGreyRamp(RasterSurface* dest, const RasterSurface* src, int32_t low, int32_t high)
{
    if (!dest || !src || dest->bitsPerPixel != 8 || !dest->pixels || !src->pixels
        || (src->bitsPerPixel != 24 && src->bitsPerPixel != 32))
        return false;
    uint8_t ramp[256];
    // low may exceed high, which inverts the ramp. From 50 to 200, level 128 becomes 50 + 19200 /
    // 255 = 125.
    for (int64_t i = 0; i < 256; ++i)
        ramp[i] = uint8_t(std::clamp<int64_t>(low + i * (int64_t(high) - low) / 255, 0, 255));
    const RasterRect clip = ClampedClip(dest);
    // Only pixels that exist in both pictures.
    const int64_t right = std::min<int64_t>(clip.right, src->width);
    const int64_t bottom = std::min<int64_t>(clip.bottom, src->height);
    const int64_t bpp = src->bitsPerPixel / 8;
    const ptrdiff_t dStride = GetSurfaceStride(dest), sStride = GetSurfaceStride(src);
    // Both pictures are read at the same coordinates, so the destination's clip also selects the
    // source area.
    for (int64_t y = clip.top; y < bottom; ++y) {
        uint8_t* d = dest->pixels + y * dStride;
        const uint8_t* s = src->pixels + y * sStride;
        for (int64_t x = clip.left; x < right; ++x) {
            const uint8_t* p = s + x * bpp;
            // The weights add up to 21, so the index stays within 0..255; 255 in p[2] alone gives
            // 1275 / 21 = 60.
            d[x] = ramp[(10 * p[1] + 5 * p[2] + 6 * p[0]) / 21];
        }
    }
    return true;
}

// Finds the smallest box around the content within the clip. At 8 bits, 255 counts as empty; at 32
// bits, alpha 0 does. A surface without content gives the zero rectangle.
RasterRect GetContentBounds(const RasterSurface* s)
{
    RasterRect none{0, 0, 0, 0};
    if (!s || !s->pixels || (s->bitsPerPixel != 8 && s->bitsPerPixel != 32))
        return none;
    const RasterRect clip = ClampedClip(s);
    const ptrdiff_t stride = GetSurfaceStride(s);
    int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX, maxX = -1, maxY = -1;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const uint8_t* row = s->pixels + ptrdiff_t(y) * stride;
        int32_t first = -1, last = -1;
        if (s->bitsPerPixel == 8) {
            for (int32_t x = clip.left; x < clip.right; ++x)
                if (row[x] != 255) {
                    first = x;
                    break;
                }
            if (first < 0)
                continue;
            // Scanning back from the right skips the middle of the row, and it is sure to end at
            // first if not earlier.
            for (int32_t x = clip.right - 1; x >= first; --x)
                if (row[x] != 255) {
                    last = x;
                    break;
                }
        } else {
            for (int32_t x = clip.left; x < clip.right; ++x)
                if (row[ptrdiff_t(x) * 4 + 3] != 0) {
                    first = x;
                    break;
                }
            if (first < 0)
                continue;
            for (int32_t x = clip.right - 1; x >= first; --x)
                if (row[ptrdiff_t(x) * 4 + 3] != 0) {
                    last = x;
                    break;
                }
        }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        // Rows are visited downwards, so the latest row with content is the lowest.
        maxY = y;
    }
    if (maxY < 0)
        return none;
    // Relative to the clip's corner, with right and bottom exclusive: content in columns 12..15 of
    // a clip starting at 10 gives 2 and 6.
    return RasterRect{minX - clip.left, minY - clip.top, maxX + 1 - clip.left, maxY + 1 - clip.top};
}
