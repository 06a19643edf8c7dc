#include "raster/BlurKernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include <omp.h>

#include "platform/framework/OperationCancel.h"
#include "raster/BlurSupport.h"
#include "raster/Fourier2D.h"

using namespace blur_detail;

namespace {

// Inner loops, compiled twice so that machines with AVX2 use it. They are
// pure integer arithmetic, so both versions give the same bytes.
#define LUMARBO_SIMD_CLONES __attribute__((target_clones("avx2", "default")))

LUMARBO_SIMD_CLONES
void AddTap32(int32_t* acc, const uint8_t* a, int32_t w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += w * int32_t(a[i]);
}

LUMARBO_SIMD_CLONES
void AddTapPair32(int32_t* acc, const uint8_t* a, const uint8_t* b, int32_t w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += w * (int32_t(a[i]) + int32_t(b[i]));
}

// Prefix sums of a row zero-padded by `pad` columns on both sides:
// out[i] = sum of the padded row's first i bytes, i = 0 .. n + 2 * pad.
// Differences of sums wrap modulo 2^32 like the sums, so a span's total
// stays exact however long the row is.
void PrefixSums(uint32_t* out, const uint8_t* row, size_t n, size_t pad)
{
    std::fill(out, out + pad + 1, 0u);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        out[pad + 1 + i] = sum += row[i];
    std::fill(out + pad + 1 + n, out + n + 2 * pad + 1, sum);
}

LUMARBO_SIMD_CLONES
void AddRows32(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

// Span sums of one output row, 32 elements at a time with the totals held
// in registers across all spans: acc[i] = sum over spans k of
// weight * (sums[hi[k] + i] - sums[lo[k] + i]), for i below n rounded up to
// kSpanBlock (sums must be readable that far). The spans come in groups of
// one weight each (group g ends at groupEnd[g]): most weights repeat, so the
// groups' sums need only adding and one multiply per group.
using Lanes8 = uint32_t __attribute__((vector_size(32)));
constexpr int64_t kSpanBlock = 32;

LUMARBO_SIMD_CLONES
void SumSpans(uint32_t* acc, const uint32_t* sums, const size_t* hi, const size_t* lo, const size_t* groupEnd,
              const uint32_t* groupWeight, size_t groupCount, size_t n)
{
    for (size_t i = 0; i < n; i += kSpanBlock) {
        Lanes8 total[4] = {};
        size_t k = 0;
        for (size_t g = 0; g < groupCount; ++g) {
            Lanes8 part[4] = {};
            for (; k < groupEnd[g]; ++k) {
                const uint32_t* h = sums + hi[k] + i;
                const uint32_t* l = sums + lo[k] + i;
                for (int q = 0; q < 4; ++q) {
                    Lanes8 hv, lv;
                    std::memcpy(&hv, h + 8 * q, sizeof hv);
                    std::memcpy(&lv, l + 8 * q, sizeof lv);
                    part[q] += hv - lv;
                }
            }
            for (int q = 0; q < 4; ++q)
                total[q] += groupWeight[g] * part[q];
        }
        std::memcpy(acc + i, total, sizeof total);
    }
}

// out = acc / div with truncation; div holds +inf where the weight sum is 0
// (the accumulator is 0 there too). Both operands are below 2^31, so the
// double quotient never rounds across an integer: the result is exact.
LUMARBO_SIMD_CLONES
void DivideRow(uint8_t* out, const int32_t* acc, const double* div, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(int32_t(double(acc[i]) / div[i]));
}

LUMARBO_SIMD_CLONES
void DivideRowBy(uint8_t* out, const int32_t* acc, double div, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(int32_t(double(acc[i]) / div));
}

inline double AsDivisor(int64_t sum)
{
    return sum > 0 ? double(sum) : std::numeric_limits<double>::infinity();
}

// Elements per block of the accumulators, so they stay in the first-level cache.
constexpr size_t kBlock = 2048;

// Weighted sum of the taps of one line: row[i + C*R] is the centre of
// element i, zero-padded by R pixels on both sides.
void AccumulateLine(int32_t* acc, const uint8_t* padded, const int32_t* w, int32_t radius, int channels,
                    size_t n)
{
    for (size_t b = 0; b < n; b += kBlock) {
        const size_t len = std::min(kBlock, n - b);
        int32_t* a = acc + b;
        std::fill(a, a + len, 0);
        const uint8_t* centre = padded + b + size_t(channels) * size_t(radius);
        if (w[0])
            AddTap32(a, centre, w[0], len);
        for (int32_t d = 1; d <= radius; ++d)
            if (w[d])
                AddTapPair32(a, centre + ptrdiff_t(channels) * d, centre - ptrdiff_t(channels) * d, w[d], len);
    }
}

// The weight sum over the taps d in [-R, R] with 0 <= pos + d < size.
inline int64_t LineWeightSum(const std::vector<int64_t>& cum, int32_t radius, int64_t pos, int64_t size)
{
    const int64_t lo = std::max<int64_t>(-radius, -pos);
    const int64_t hi = std::min<int64_t>(radius, size - 1 - pos);
    if (hi < lo)
        return 0;
    return cum[size_t(hi + radius + 1)] - cum[size_t(lo + radius)];
}

// What both ways of the separable blur share: the rectangle, the centre
// row of the kernel, its running sums and the divisors of pass 1.
struct SeparableJob {
    uint8_t* data = nullptr;
    int64_t C = 1, x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
    int32_t R = 0;
    int64_t cols = 0, rows = 0, rowLen = 0, srcLo = 0, srcHi = 0;
    size_t stride = 0;
    std::vector<int32_t> w;
    std::vector<int64_t> cum;
    std::unique_ptr<double[]> divX;
    std::unique_ptr<uint8_t[]> zeros;

    // Bytes of the zero-padded copy of a source row that pass 1 reads.
    int64_t PaddedLen() const { return C * (cols + 2 * int64_t(R)); }

    // Pass 1 of row y into dst. `padded` holds PaddedLen() bytes whose
    // padding is zero; `acc` holds rowLen sums.
    void Pass1(int64_t y, uint8_t* dst, uint8_t* padded, int32_t* acc) const
    {
        const uint8_t* src = data + size_t(y) * stride;
        std::memcpy(padded + size_t((srcLo - (x0 - R)) * C), src + size_t(srcLo * C), size_t((srcHi - srcLo) * C));
        AccumulateLine(acc, padded, w.data(), R, int(C), size_t(rowLen));
        DivideRow(dst, acc, divX.get(), size_t(rowLen));
    }

    // Pass 2 of the elements [b, b + len) of row y, `acc` holding len sums:
    // line(yy) gives row yy as pass 1 left it (unblurred outside the
    // rectangle, zeros outside the plane), from the rectangle's left edge.
    template <typename Line>
    void Pass2(int64_t y, int64_t b, size_t len, const Line& line, int32_t* acc) const
    {
        std::fill(acc, acc + len, 0);
        if (w[0])
            AddTap32(acc, line(y) + b, w[0], len);
        for (int32_t d = 1; d <= R; ++d)
            if (w[size_t(d)])
                AddTapPair32(acc, line(y + d) + b, line(y - d) + b, w[size_t(d)], len);
        DivideRowBy(data + size_t(y) * stride + size_t(x0 * C + b), acc, AsDivisor(LineWeightSum(cum, R, y, height)),
                    len);
    }
};

// One thread: pass-1 rows live in a ring of 2R + 1 rows, since pass 2 of
// row y needs rows y - R .. y + R and writing row y back never disturbs a
// row pass 1 has still to read.
bool BlurByRing(const SeparableJob& job, const RasterProgress& progress)
{
    const int64_t R = job.R, rowLen = job.rowLen;
    const int64_t bya = std::max<int64_t>(0, job.y0 - R);
    const int64_t byb = std::min<int64_t>(job.height, job.y1 + R);
    const int64_t ringRows = std::min<int64_t>(2 * R + 1, byb - bya);
    auto ring = AllocZeroed<uint8_t>(uint64_t(ringRows) * uint64_t(rowLen));
    auto padded = AllocZeroed<uint8_t>(uint64_t(job.PaddedLen()));
    auto acc = AllocZeroed<int32_t>(uint64_t(rowLen));
    if (!ring || !padded || !acc)
        return false;
    auto ringRow = [&](int64_t y) { return ring.get() + size_t((y - bya) % ringRows) * size_t(rowLen); };
    auto line = [&](int64_t yy) -> const uint8_t* {
        return (yy < 0 || yy >= job.height) ? job.zeros.get() : ringRow(yy);
    };
    const int64_t rows = job.rows;
    // The two passes interleave, so progress is reported as the k-th value
    // of the pass-by-pass sequence after the k-th row of work.
    int64_t work = 0;
    auto reportWork = [&]() {
        ++work;
        if (progress)
            progress(int32_t(work <= rows ? 50 * work / rows : 50 + 50 * (work - rows) / rows));
    };
    int64_t next1 = bya;  // next row for pass 1
    for (int64_t y = job.y0; y < job.y1; ++y) {
        if (OperationCancelPoint())
            return true;  // stopped: the caller drops the plane
        for (; next1 < std::min(byb, y + R + 1); ++next1) {
            uint8_t* dst = ringRow(next1);
            if (next1 < job.y0 || next1 >= job.y1) {
                // Outside the rectangle pass 2 reads the rows unblurred.
                std::memcpy(dst, job.data + size_t(next1) * job.stride + size_t(job.x0 * job.C), size_t(rowLen));
                continue;
            }
            job.Pass1(next1, dst, padded.get(), acc.get());
            reportWork();
        }
        for (int64_t b = 0; b < rowLen; b += int64_t(kBlock))
            job.Pass2(y, b, size_t(std::min<int64_t>(int64_t(kBlock), rowLen - b)), line, acc.get());
        reportWork();
    }
    return true;
}

// Several threads. The rows of the rectangle form groups of a band's
// height; pass 1 of a group goes in chunks of rows, and pass 2 of a band
// in tiles of one strip of columns, whose 2R + 1 rows stay in the core's
// own cache while the tile walks down (full-width rows would make every
// core stream them from the shared cache for each row it writes). The
// tasks are handed out in one order as threads come free: group g's
// chunks, then the tiles of a band a few groups back, which need that
// band's group and the groups on either side of it. Pass-1
// groups live in a ring of slots, so they are read back while still in
// the shared cache; a group reuses a slot once the three bands that read
// the slot's old group are done. A task waits only for tasks handed out
// before it, and every byte is the same integer quotient as on one
// thread. False (with the plane untouched) when the work memory cannot be
// had.
bool BlurByTiles(const SeparableJob& job, const RasterProgress& progress, int threads)
{
    const int64_t rows = job.rows, rowLen = job.rowLen;
    const SeparableTiling tiling = TileSeparable(rowLen, rows, job.R);
    const int64_t B = tiling.bandRows, groups = tiling.bands, strips = tiling.strips;
    // Band b's tiles are handed out after group b + lag's chunks, by when
    // group b + 1's are mostly done; the ring holds the groups in between
    // and those still being read.
    const int64_t lag = 4;
    const int64_t slots = std::min<int64_t>(groups, lag + 6);
    constexpr int64_t kChunkRows = 8;
    const int64_t chunksPerGroup = (B + kChunkRows - 1) / kChunkRows;
    const uint64_t paddedLen = uint64_t(job.PaddedLen());
    if (!WorkFits({uint64_t(slots) * uint64_t(B) * uint64_t(rowLen), uint64_t(threads) * paddedLen,
                   uint64_t(threads) * uint64_t(rowLen) * 4, uint64_t(groups) * 16}))
        return false;
    // Pass 1 writes every byte of a slot before pass 2 reads it.
    WorkPlane ring;
    const bool ringOk = ring.Allocate(uint64_t(slots) * uint64_t(B) * uint64_t(rowLen));
    auto padded = AllocZeroed<uint8_t>(uint64_t(threads) * paddedLen);
    auto accs = AllocZeroed<int32_t>(uint64_t(threads) * uint64_t(rowLen));
    std::unique_ptr<std::atomic<int64_t>[]> groupRowsDone(new (std::nothrow) std::atomic<int64_t>[size_t(groups)]());
    std::unique_ptr<std::atomic<int64_t>[]> bandTilesDone(new (std::nothrow) std::atomic<int64_t>[size_t(groups)]());
    if (!ringOk || !padded || !accs || !groupRowsDone || !bandTilesDone)
        return false;

    // Row r of the rectangle (0 at its top) as pass 1 left it.
    auto pass1Row = [&](int64_t r) {
        return ring.Data() + size_t(((r / B) % slots) * B + r % B) * size_t(rowLen);
    };
    auto line = [&](int64_t yy) -> const uint8_t* {
        if (yy < 0 || yy >= job.height)
            return job.zeros.get();
        if (yy < job.y0 || yy >= job.y1)
            return job.data + size_t(yy) * job.stride + size_t(job.x0 * job.C);
        return pass1Row(yy - job.y0);
    };
    auto groupRows = [&](int64_t g) { return std::min(rows, (g + 1) * B) - g * B; };
    auto groupDone = [&](int64_t g) {
        return g < 0 || g >= groups || groupRowsDone[size_t(g)].load(std::memory_order_acquire) == groupRows(g);
    };
    auto bandDone = [&](int64_t b) {
        return b < 0 || b >= groups || bandTilesDone[size_t(b)].load(std::memory_order_acquire) == strips;
    };

    std::atomic<int64_t> nextTask{0}, work{0};
    std::atomic<bool> stopped{false};
    auto stop = [&]() {
        if (stopped.load(std::memory_order_relaxed) || OperationCancelPoint()) {
            stopped = true;
            return true;
        }
        return false;
    };
    // Waits until ready() holds; false when the operation was stopped.
    auto waitUntil = [&](const auto& ready) {
        while (!ready()) {
            if (stop())
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    // Tasks per group: its chunks, then the tiles of band g - lag; after
    // the last group, the tiles of the bands left.
    const int64_t perGroup = chunksPerGroup + strips;
    const int64_t tasks = groups * perGroup + lag * strips;
    // Only the calling thread reports, after each task it works on, from
    // the work all threads have done (pass 1 first, then pass 2, as on one
    // thread); the values never fall. The shared counters are touched once
    // a task: once a row, the cores would queue on their cache line.
    const int64_t half = rows * rowLen;
    int32_t reported = 0;
    auto report = [&](int64_t done) {
        reported = int32_t(done <= half ? 50 * done / half : 50 + 50 * (done - half) / half);
        if (progress)
            progress(reported);
    };
#pragma omp parallel num_threads(threads)
    {
        const int me = omp_get_thread_num();
        uint8_t* pad = padded.get() + size_t(me) * paddedLen;
        int32_t* acc = accs.get() + size_t(me) * size_t(rowLen);
        for (int64_t t = nextTask++; t < tasks; t = nextTask++) {
            if (stopped.load(std::memory_order_relaxed))
                continue;
            int64_t g = t / perGroup, k = t % perGroup;
            if (g >= groups) {
                // The bands left after the last group, one strip after another.
                const int64_t e = t - groups * perGroup;
                g = groups + e / strips;
                k = chunksPerGroup + e % strips;
            }
            if (g < groups && k < chunksPerGroup) {
                const int64_t ra = g * B + k * kChunkRows, rb = std::min((g + 1) * B, rows);
                if (ra >= rb)
                    continue;
                // The slot's old group must have been read by every band that reads it.
                const int64_t old = g - slots;
                if (old >= 0 && !waitUntil([&] { return bandDone(old - 1) && bandDone(old) && bandDone(old + 1); }))
                    continue;
                int64_t made = 0;
                for (int64_t r = ra; r < std::min(rb, ra + kChunkRows) && !stop(); ++r, ++made)
                    job.Pass1(job.y0 + r, pass1Row(r), pad, acc);
                groupRowsDone[size_t(g)].fetch_add(made, std::memory_order_release);
                const int64_t done = work += made * rowLen;
                if (me == 0 && !stopped)
                    report(done);
                continue;
            }
            const int64_t band = g - lag, strip = k - chunksPerGroup;
            if (band < 0 || band >= groups)
                continue;
            if (!waitUntil([&] { return groupDone(band - 1) && groupDone(band) && groupDone(band + 1); }))
                continue;
            const int64_t ya = job.y0 + band * B, yb = std::min(job.y1, ya + B);
            const int64_t b = strip * tiling.stripLen;
            const size_t len = size_t(std::min(tiling.stripLen, rowLen - b));
            int64_t y = ya;
            for (; y < yb && !stop(); ++y)
                job.Pass2(y, b, len, line, acc);
            if (y == yb)
                bandTilesDone[size_t(band)].fetch_add(1, std::memory_order_release);
            const int64_t done = work += (y - ya) * int64_t(len);
            if (me == 0 && !stopped)
                report(done);
        }
    }
    if (!stopped && reported < 100)
        report(2 * half);
    return true;
}

// The separable blur for 1 or 4 interleaved byte channels.
bool BlurSeparable(uint8_t* data, int channels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                   int32_t height, int32_t radius, const RasterProgress& progress, float exponent)
{
    if (!data || radius < 1 || width <= 0 || height <= 0)
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1)
        return true;

    {
        const uint64_t C = uint64_t(channels), R = uint64_t(radius), cols = uint64_t(int64_t(x1) - x0);
        const uint64_t rows = std::min<uint64_t>(2 * R + 1, uint64_t(height));
        if (!WorkFits({(R + 1) * 4, (2 * R + 2) * 8, rows * C * cols, C * (cols + 2 * R), C * cols * 4,
                       C * cols * 8, C * cols}))
            return false;
    }
    SeparableJob job;
    job.data = data;
    job.C = channels;
    job.x0 = x0;
    job.y0 = y0;
    job.x1 = x1;
    job.y1 = y1;
    job.width = width;
    job.height = height;
    job.R = radius;
    // Centre row of the kernel; the centre column has the same weights.
    const double denom = WeightDenominator(exponent);
    try {
        job.w.resize(size_t(radius) + 1);
        job.cum.resize(2 * size_t(radius) + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<int32_t>& w = job.w;
    std::vector<int64_t>& cum = job.cum;
    for (int32_t d = 0; d <= radius; ++d)
        w[size_t(d)] = RadialWeight(d, 0, radius, exponent, 255.0, denom);
    for (int32_t d = -radius; d <= radius; ++d)
        cum[size_t(d + radius + 1)] = cum[size_t(d + radius)] + w[size_t(std::abs(d))];
    if (cum.back() * 255 > std::numeric_limits<int32_t>::max())
        return false;  // a radius beyond any plane this editor holds

    job.cols = int64_t(x1) - x0;
    job.rows = int64_t(y1) - y0;
    job.rowLen = job.C * job.cols;
    job.srcLo = std::max<int64_t>(0, int64_t(x0) - radius);
    job.srcHi = std::min<int64_t>(width, int64_t(x1) + radius);
    job.stride = size_t(job.C) * size_t(width);
    job.divX = AllocZeroed<double>(uint64_t(job.rowLen));
    job.zeros = AllocZeroed<uint8_t>(uint64_t(job.rowLen));
    if (!job.divX || !job.zeros)
        return false;
    for (int64_t x = x0; x < x1; ++x) {
        const double dv = AsDivisor(LineWeightSum(cum, radius, x, width));
        for (int64_t c = 0; c < job.C; ++c)
            job.divX[size_t((x - x0) * job.C + c)] = dv;
    }

    const int threads = omp_in_parallel() ? 1 : std::max(1, omp_get_max_threads());
    const int64_t taps = job.rows * job.rowLen * (int64_t(radius) + 1);
    if (threads > 1 && job.rows > 1 && taps >= kTiledBlurFromTaps && BlurByTiles(job, progress, threads))
        return true;
    return BlurByRing(job, progress);
}

// The feather kernel, (2R + 1)^2 weights row by row, and its summed-area
// table ((2R + 2)^2 entries, for the weight sum of any tap rectangle).
// False when 255 times the total would not fit 32 bits.
bool FillFeatherWeights(int32_t* kernel, int64_t* table, int64_t R)
{
    const int64_t side = 2 * R + 1;
    const double denom = WeightDenominator(kFeatherExponent);
    for (int64_t dy = -R; dy <= R; ++dy)
        for (int64_t dx = -R; dx <= R; ++dx)
            kernel[size_t((dy + R) * side + dx + R)] =
                RadialWeight(int32_t(dx), int32_t(dy), int32_t(R), kFeatherExponent, 100.0, denom);
    for (int64_t r = 0; r < side; ++r)
        for (int64_t c = 0; c < side; ++c)
            table[size_t((r + 1) * (side + 1) + c + 1)] = kernel[size_t(r * side + c)]
                + table[size_t(r * (side + 1) + c + 1)] + table[size_t((r + 1) * (side + 1) + c)]
                - table[size_t(r * (side + 1) + c)];
    const int64_t total = table[size_t(side * (side + 1) + side)];
    return total * 255 <= std::numeric_limits<int32_t>::max();
}

// The weight sum of the taps dx in [dxlo, dxhi], dy in [dylo, dyhi].
inline int64_t TapRectSum(const int64_t* table, int64_t R, int64_t dxlo, int64_t dxhi, int64_t dylo, int64_t dyhi)
{
    if (dxhi < dxlo || dyhi < dylo)
        return 0;
    const int64_t side = 2 * R + 1;
    const int64_t c0 = dxlo + R, c1 = dxhi + R + 1, r0 = dylo + R, r1 = dyhi + R + 1;
    return table[size_t(r1 * (side + 1) + c1)] - table[size_t(r0 * (side + 1) + c1)]
         - table[size_t(r1 * (side + 1) + c0)] + table[size_t(r0 * (side + 1) + c0)];
}

// Zeroes the pixels of an 8-bit surface outside its (clamped) clip.
void ClearOutsideClip(RasterSurface* s, const RasterRect& clip)
{
    const ptrdiff_t stride = GetSurfaceStride(s);
    for (int64_t y = 0; y < s->height; ++y) {
        uint8_t* row = s->pixels + y * stride;
        if (y < clip.top || y >= clip.bottom) {
            std::memset(row, 0, size_t(s->width));
            continue;
        }
        std::memset(row, 0, size_t(clip.left));
        std::memset(row + clip.right, 0, size_t(s->width - clip.right));
    }
}

// The most memory the feather's transforms may take together; more cores
// than that allows work with fewer transforms.
constexpr int64_t kFeatherPlaneBytes = int64_t(160) << 20;

}  // namespace

int64_t BuildBlurKernel(uint8_t* kernel, int32_t radius, float exponent)
{
    if (!kernel || radius < 0)
        return 0;
    const int64_t side = 2 * int64_t(radius) + 1;
    if (radius == 0) {
        kernel[0] = 0;
        return 0;
    }
    const double denom = WeightDenominator(exponent);
    int64_t sum = 0;
    for (int64_t dy = -radius; dy <= radius; ++dy)
        for (int64_t dx = -radius; dx <= radius; ++dx) {
            const int32_t v = RadialWeight(int32_t(dx), int32_t(dy), radius, exponent, 255.0, denom);
            kernel[size_t((dy + radius) * side + dx + radius)] = uint8_t(v);
            sum += v;
        }
    return sum;
}

bool FeatherMask8(RasterSurface* s, int32_t radius)
{
    if (!s || s->bitsPerPixel != 8 || !s->pixels || s->width <= 0 || s->height <= 0)
        return false;
    if (radius < 1)
        return true;
    return radius < kFeatherTransformFrom ? FeatherBySpans(s, radius) : FeatherByTransform(s, radius);
}

bool blur_detail::FeatherBySpans(RasterSurface* s, int32_t radius)
{
    if (!s || s->bitsPerPixel != 8 || !s->pixels || s->width <= 0 || s->height <= 0)
        return false;
    if (radius < 1)
        return true;
    const RasterRect clip = ClampedClip(s);
    const int64_t cw = clip.right - clip.left;
    const int64_t ch = clip.bottom - clip.top;
    const int64_t R = radius;
    const int64_t side = 2 * R + 1;
    const int64_t pw = cw + 2 * R;
    // Clip rows as prefix sums over the row zero-padded by R columns, in a
    // ring of 2R + 1 rows: output row y reads clip rows y - R .. y + R and
    // is written after they are loaded.
    const int64_t ringRows = std::min(side, std::max<int64_t>(ch, 1));

    // Rows of span sums are read in whole blocks past the clip width.
    const int64_t cwUp = (cw + kSpanBlock - 1) / kSpanBlock * kSpanBlock;
    const int64_t pairStride = pw + kSpanBlock;
    // Large clips go to the cores in bands of rows, each with its own
    // buffers, reading a copy of the clip (a band's output rows are
    // another band's input). Each band loads the R rows above it again.
    const int64_t threads = omp_in_parallel() ? 1 : std::max(1, omp_get_max_threads());
    int64_t bandCount = cw * ch < (int64_t(1) << 18) ? 1 : std::clamp<int64_t>(ch / std::max<int64_t>(16, 4 * R), 1, threads);
    {
        const uint64_t k = uint64_t(side), h = uint64_t(R + 1), up = uint64_t(pw + 1), uc = uint64_t(cw);
        const uint64_t perBand = uint64_t(ringRows) * up * 4 + h * uint64_t(pairStride) * 4 + uint64_t(cwUp) * 4 + uc * 8;
        if (bandCount > 1 && !WorkFits({uc * uint64_t(ch), perBand * uint64_t(bandCount)}))
            bandCount = 1;
        if (!WorkFits({k * k * 4, (k + 1) * (k + 1) * 8, h * h * 60, perBand, up * 4, uc * 4, uc * 4,
                       bandCount > 1 ? uc * uint64_t(ch) : 0}))
            return false;
    }
    auto kernel = AllocZeroed<int32_t>(uint64_t(side) * uint64_t(side));
    auto table = AllocZeroed<int64_t>(uint64_t(side + 1) * uint64_t(side + 1));
    // At most one span per tap of the kernel's quarter.
    const uint64_t maxSpans = uint64_t(R + 1) * uint64_t(R + 1);
    auto spanHi = AllocZeroed<size_t>(maxSpans);
    auto spanLo = AllocZeroed<size_t>(maxSpans);
    auto groupEnd = AllocZeroed<size_t>(maxSpans);
    auto groupWeight = AllocZeroed<uint32_t>(maxSpans);
    auto zeroRow = AllocZeroed<uint32_t>(uint64_t(pw + 1));
    auto lo = AllocZeroed<int32_t>(uint64_t(cw));
    auto hi = AllocZeroed<int32_t>(uint64_t(cw));
    if (!kernel || !table || !spanHi || !spanLo || !groupEnd || !groupWeight || !zeroRow || !lo || !hi)
        return false;
    struct Band {
        std::unique_ptr<uint32_t[]> ring, pairs, acc;
        std::unique_ptr<double[]> div;
    };
    std::vector<Band> bands;
    std::unique_ptr<uint8_t[]> copy;
    const auto allocate = [&]() {
        try {
            bands.clear();
            bands.resize(size_t(bandCount));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (Band& b : bands) {
            b.ring = AllocZeroed<uint32_t>(uint64_t(ringRows) * uint64_t(pw + 1));
            b.pairs = AllocZeroed<uint32_t>(uint64_t(R + 1) * uint64_t(pairStride));
            b.acc = AllocZeroed<uint32_t>(uint64_t(cwUp));
            b.div = AllocZeroed<double>(uint64_t(cw));
            if (!b.ring || !b.pairs || !b.acc || !b.div)
                return false;
        }
        if (bandCount > 1) {
            copy.reset(new (std::nothrow) uint8_t[size_t(cw) * size_t(ch)]);
            if (!copy)
                return false;
        }
        return true;
    };
    if (!allocate()) {
        // One band needs the least memory.
        bandCount = 1;
        copy.reset();
        if (!allocate())
            return false;
    }

    if (!FillFeatherWeights(kernel.get(), table.get(), R))
        return false;  // a radius beyond any plane this editor holds
    auto rectSum = [&](int64_t dxlo, int64_t dxhi, int64_t dylo, int64_t dyhi) {
        return TapRectSum(table.get(), R, dxlo, dxhi, dylo, dyhi);
    };
    // The weights fall off with distance, so a kernel row is a stack of
    // centred spans: where the weight drops after |dx| = s, the span
    // -s..s carries the drop. Each span costs one difference of prefix
    // sums per pixel, however wide it is, so a pixel costs one step per
    // distinct weight of each row pair: about R^2 / 1.5 steps up to R = 50,
    // then, once every one of the 92 weight levels appears in the rows,
    // about 48 R. That is cheap for small radii only; FeatherMask8 takes the
    // transform for the others.
    // Kernel rows dy and -dy share their weights, so they are summed once
    // as a pair; rowDy[j] is the dy of the j-th row of `pairs` in use.
    std::vector<int64_t> rowDy;
    // Spans by weight: (weight, offset of the high end, offset of the low end).
    std::vector<std::array<size_t, 3>> found;
    for (int64_t dy = 0; dy <= R; ++dy) {
        const int32_t* krow = kernel.get() + (dy + R) * side + R;
        if (krow[0] == 0)
            continue;  // weights fall off with distance: the whole row is 0
        const size_t base = rowDy.size() * size_t(pairStride);
        rowDy.push_back(dy);
        for (int64_t dx = 0; dx <= R; ++dx) {
            const int32_t next = dx < R ? krow[dx + 1] : 0;
            if (krow[dx] > next)
                found.push_back({size_t(krow[dx] - next), base + size_t(R + dx + 1), base + size_t(R - dx)});
        }
    }
    // Sorted by weight, then by position, so each group reads memory in order.
    std::sort(found.begin(), found.end());
    size_t groupCount = 0;
    for (size_t k = 0; k < found.size(); ++k) {
        spanHi[k] = found[k][1];
        spanLo[k] = found[k][2];
        if (k + 1 == found.size() || found[k + 1][0] != found[k][0]) {
            groupEnd[groupCount] = k + 1;
            groupWeight[groupCount] = uint32_t(found[k][0]);
            ++groupCount;
        }
    }

    const ptrdiff_t stride = GetSurfaceStride(s);
    for (int64_t x = 0; x < cw; ++x) {
        lo[size_t(x)] = int32_t(std::max(-R, -x));
        hi[size_t(x)] = int32_t(std::min(R, cw - 1 - x));
    }

    // Everything is in place; from here on the surface is written.
    const uint8_t* input = s->pixels + clip.top * stride + clip.left;
    ptrdiff_t inputStride = stride;
    if (copy) {
        for (int64_t y = 0; y < ch; ++y)
            std::memcpy(copy.get() + y * cw, input + y * stride, size_t(cw));
        input = copy.get();
        inputStride = ptrdiff_t(cw);
    }
    ClearOutsideClip(s, clip);
    // Output rows [y0, y1); with a single band, rows are read before the
    // output rows that overwrite them.
    auto runBand = [&](Band& band, int64_t y0, int64_t y1) {
        auto clipRow = [&](int64_t yy) -> const uint32_t* {
            return (yy < 0 || yy >= ch) ? zeroRow.get() : band.ring.get() + (yy % ringRows) * (pw + 1);
        };
        int64_t loaded = std::max<int64_t>(0, y0 - R);
        for (int64_t y = y0; y < y1; ++y) {
            for (; loaded < std::min(ch, y + R + 1); ++loaded)
                PrefixSums(band.ring.get() + (loaded % ringRows) * (pw + 1), input + loaded * inputStride, size_t(cw),
                           size_t(R));
            for (size_t j = 0; j < rowDy.size(); ++j) {
                const int64_t dy = rowDy[j];
                uint32_t* pair = band.pairs.get() + j * size_t(pairStride);
                if (dy == 0)
                    std::memcpy(pair, clipRow(y), size_t(pw + 1) * sizeof(uint32_t));
                else
                    AddRows32(pair, clipRow(y + dy), clipRow(y - dy), size_t(pw + 1));
            }
            SumSpans(band.acc.get(), band.pairs.get(), spanHi.get(), spanLo.get(), groupEnd.get(), groupWeight.get(),
                     groupCount, size_t(cw));
            const int64_t dylo = std::max(-R, -y), dyhi = std::min(R, ch - 1 - y);
            double* div = band.div.get();
            for (int64_t x = 0; x < cw; ++x) {
                if (x > 0 && x < cw - 1 && lo[size_t(x)] == lo[size_t(x - 1)] && hi[size_t(x)] == hi[size_t(x - 1)]) {
                    div[size_t(x)] = div[size_t(x - 1)];
                    continue;
                }
                div[size_t(x)] = AsDivisor(rectSum(lo[size_t(x)], hi[size_t(x)], dylo, dyhi));
            }
            DivideRow(s->pixels + (clip.top + y) * stride + clip.left,
                      reinterpret_cast<const int32_t*>(band.acc.get()), div, size_t(cw));
        }
    };
    if (bandCount == 1) {
        runBand(bands[0], 0, ch);
        return true;
    }
#pragma omp parallel for schedule(static) num_threads(static_cast<int>(bandCount))
    for (int64_t k = 0; k < bandCount; ++k)
        runBand(bands[size_t(k)], ch * k / bandCount, ch * (k + 1) / bandCount);
    return true;
}

bool blur_detail::FeatherByTransform(RasterSurface* s, int32_t radius)
{
    if (!s || s->bitsPerPixel != 8 || !s->pixels || s->width <= 0 || s->height <= 0)
        return false;
    if (radius < 1)
        return true;
    const RasterRect clip = ClampedClip(s);
    const int64_t cw = clip.right - clip.left;
    const int64_t ch = clip.bottom - clip.top;
    const int64_t R = radius;
    const int64_t side = 2 * R + 1;
    // Tiles of T x T output pixels read (T + 2R)^2 input pixels: a transform
    // of side F = T + 2R holds one without wrapping round. Two tiles share
    // one transform, as its real and imaginary parts (the kernel is real and
    // even, so its spectrum is real and keeps the two apart). The pairs of
    // tiles go to the cores, each with a transform of its own, as many as
    // the memory allowance holds; the side is the one that ends soonest.
    const int64_t threads = omp_in_parallel() ? 1 : std::max(1, omp_get_max_threads());
    auto planesFor = [&](int lg, int64_t pairs) {
        const int64_t F = int64_t(1) << lg;
        const int64_t bytes = F * (F + 8) * 16;
        return std::max<int64_t>(1, std::min({threads, pairs, kFeatherPlaneBytes / bytes}));
    };
    int logF = 0;
    double bestCost = 0;
    for (int lg = 1; lg <= 11; ++lg) {
        const int64_t F = int64_t(1) << lg, T = F - 2 * R;
        if (T < 1)
            continue;
        const int64_t tiles = ((cw + T - 1) / T) * ((ch + T - 1) / T);
        const int64_t pairs = (tiles + 1) / 2;
        const int64_t planes = planesFor(lg, pairs);
        const double cost = double((pairs + planes - 1) / planes) * double(F * F) * lg;
        if (logF == 0 || cost < bestCost) {
            logF = lg;
            bestCost = cost;
        }
    }
    if (cw == 0 || ch == 0 || logF == 0)
        return FeatherBySpans(s, radius);
    const int64_t F = int64_t(1) << logF, T = F - 2 * R;
    const int64_t tilesX = (cw + T - 1) / T, tilesY = (ch + T - 1) / T, tiles = tilesX * tilesY;
    const int64_t pairs = (tiles + 1) / 2;
    int64_t planeCount = planesFor(logF, pairs);
    {
        const uint64_t k = uint64_t(side), ff = uint64_t(F) * uint64_t(F + 8);
        if (!WorkFits({k * k * 4, (k + 1) * (k + 1) * 8, uint64_t(cw) * uint64_t(ch), ff * 16 * uint64_t(planeCount),
                       ff * 8, uint64_t(F) * 16, uint64_t(cw) * 8, uint64_t(ch) * 8}))
            return false;
    }
    auto kernel = AllocZeroed<int32_t>(uint64_t(side) * uint64_t(side));
    auto table = AllocZeroed<int64_t>(uint64_t(side + 1) * uint64_t(side + 1));
    // Every byte is copied in before it is read.
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[size_t(cw) * size_t(ch)]);
    auto xRange = AllocZeroed<int32_t>(2 * uint64_t(cw));
    auto yRange = AllocZeroed<int32_t>(2 * uint64_t(ch));
    std::vector<fourier::Plane> planes;
    try {
        planes.resize(size_t(planeCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!kernel || !table || !work || !xRange || !yRange || !planes[0].Init(logF))
        return false;
    // Fewer cores when the memory for more is not to be had.
    for (int64_t i = 1; i < planeCount; ++i)
        if (!planes[size_t(i)].Init(logF)) {
            planeCount = i;
            break;
        }
    fourier::Plane& first = planes[0];
    // The transform's rows lie Pitch() apart; the spectrum is laid out alike.
    const int64_t P = first.Pitch();
    auto spectrum = AllocZeroed<double>(uint64_t(F) * uint64_t(P));
    if (!spectrum)
        return false;
    if (!FillFeatherWeights(kernel.get(), table.get(), R))
        return false;  // a radius beyond any plane this editor holds

    // The kernel's spectrum, with the inverse transform's 1 / F^2 folded in
    // (a power of two: exact). Tap (dx, dy) sits at (dx mod F, dy mod F).
    first.Clear();
    for (int64_t dy = -R; dy <= R; ++dy)
        for (int64_t dx = -R; dx <= R; ++dx)
            first.Re()[size_t(((dy + F) % F) * P + (dx + F) % F)] = kernel[size_t((dy + R) * side + dx + R)];
    first.Forward();
    const double norm = 1.0 / double(F * F);
    for (int64_t i = 0; i < F * P; ++i)
        spectrum[size_t(i)] = first.Re()[size_t(i)] * norm;

    // Taps that stay inside the clip, per column and per row.
    for (int64_t x = 0; x < cw; ++x) {
        xRange[size_t(2 * x)] = int32_t(std::max(-R, -x));
        xRange[size_t(2 * x + 1)] = int32_t(std::min(R, cw - 1 - x));
    }
    for (int64_t y = 0; y < ch; ++y) {
        yRange[size_t(2 * y)] = int32_t(std::max(-R, -y));
        yRange[size_t(2 * y + 1)] = int32_t(std::min(R, ch - 1 - y));
    }

    // Everything is in place; from here on the surface is written. The
    // tiles write every pixel of the clip; only the rest is cleared.
    const ptrdiff_t stride = GetSurfaceStride(s);
    for (int64_t y = 0; y < ch; ++y)
        std::memcpy(work.get() + y * cw, s->pixels + (clip.top + y) * stride + clip.left, size_t(cw));
    ClearOutsideClip(s, clip);

    // Loads tile t's input into `to`, the transform's rows and columns
    // starting R before the tile; everything outside the clip is 0.
    auto load = [&](int64_t t, double* to) {
        const int64_t x0 = (t % tilesX) * T - R, y0 = (t / tilesX) * T - R;
        const int64_t xa = std::max<int64_t>(x0, 0), xb = std::max(xa, std::min(x0 + F, cw));
        for (int64_t i = 0; i < F; ++i) {
            const int64_t y = y0 + i;
            double* row = to + i * P;
            if (y < 0 || y >= ch) {
                std::fill(row, row + F, 0.0);
                continue;
            }
            const uint8_t* from = work.get() + y * cw;
            std::fill(row, row + (xa - x0), 0.0);
            for (int64_t x = xa; x < xb; ++x)
                row[x - x0] = from[x];
            std::fill(row + (xb - x0), row + F, 0.0);
        }
    };
    auto clear = [&](double* to) {
        for (int64_t i = 0; i < F; ++i)
            std::fill(to + i * P, to + i * P + F, 0.0);
    };
    const int64_t total = TapRectSum(table.get(), R, -R, R, -R, R);
    const double interior = AsDivisor(total);
    auto store = [&](int64_t t, const double* from) {
        const int64_t x0 = (t % tilesX) * T, y0 = (t / tilesX) * T;
        const int64_t w = std::min(T, cw - x0), h = std::min(T, ch - y0);
        for (int64_t v = 0; v < h; ++v) {
            const int64_t y = y0 + v;
            const int32_t dylo = yRange[size_t(2 * y)], dyhi = yRange[size_t(2 * y + 1)];
            const bool fullRows = dylo == -R && dyhi == R;
            const double* in = from + (v + R) * P + R;
            uint8_t* out = s->pixels + (clip.top + y) * stride + clip.left + x0;
            for (int64_t u = 0; u < w; ++u) {
                const int64_t x = x0 + u;
                const int32_t dxlo = xRange[size_t(2 * x)], dxhi = xRange[size_t(2 * x + 1)];
                // The sums are integers far below 2^52 and the transform's
                // error far below 1/2, so rounding gives them exactly.
                const int32_t acc = int32_t(std::llround(in[u]));
                const double div = fullRows && dxlo == -R && dxhi == R
                                     ? interior
                                     : AsDivisor(TapRectSum(table.get(), R, dxlo, dxhi, dylo, dyhi));
                out[u] = uint8_t(int32_t(double(acc) / div));
            }
        }
    };
    // Each pair of tiles is worked out whole by one thread, into pixels no
    // other pair writes, so the bytes do not depend on the threads.
    auto runPair = [&](int64_t pair, fourier::Plane& plane) {
        const int64_t t = 2 * pair;
        load(t, plane.Re());
        if (t + 1 < tiles)
            load(t + 1, plane.Im());
        else
            clear(plane.Im());
        plane.Forward();
        plane.Scale(spectrum.get());
        plane.Inverse(int(R), int(T));
        store(t, plane.Re());
        if (t + 1 < tiles)
            store(t + 1, plane.Im());
    };
    if (planeCount == 1) {
        for (int64_t pair = 0; pair < pairs; ++pair)
            runPair(pair, first);
        return true;
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(static_cast<int>(planeCount))
    for (int64_t pair = 0; pair < pairs; ++pair)
        runPair(pair, planes[size_t(omp_get_thread_num())]);
    return true;
}

bool BlurPlane32(uint32_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                 int32_t height, int32_t radius, const RasterProgress& progress, float exponent)
{
    return BlurSeparable(reinterpret_cast<uint8_t*>(pixels), 4, x0, y0, x1, y1, width, height, radius, progress,
                         exponent);
}

bool BlurPlaneCircular(uint8_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                       int32_t height, int32_t radius, const RasterProgress& progress, float exponent)
{
    return BlurSeparable(pixels, 1, x0, y0, x1, y1, width, height, radius, progress, exponent);
}

bool BlurPlaneCoarse(uint8_t* pixels, int32_t width, int32_t height, int32_t radius, int32_t step)
{
    if (!pixels || width <= 0 || height <= 0 || radius < 1 || step < 1)
        return false;
    const int64_t W = width, H = height, R = radius, G = step, D = 2 * R;
    const int64_t side = 2 * R + 1;
    const int64_t nodeRows = std::max<int64_t>(0, (H - D) / G + 2);
    const int64_t nodeCols = std::max<int64_t>(0, (W - D) / G + 2);

    if (!WorkFits({uint64_t(side) * uint64_t(side), uint64_t(nodeRows) * uint64_t(nodeCols) * 4,
                   uint64_t(W) * uint64_t(H)}))
        return false;
    auto kernel = AllocZeroed<uint8_t>(uint64_t(side) * uint64_t(side));
    auto nodes = AllocZeroed<int32_t>(uint64_t(nodeRows) * uint64_t(nodeCols));
    auto out = AllocZeroed<uint8_t>(uint64_t(W) * uint64_t(H));
    if (!kernel || !nodes || !out)
        return false;
    const int64_t total = BuildBlurKernel(kernel.get(), radius, kFeatherExponent);

    // A node on every pixel (small radii) is a full 2D convolution: there
    // the nodes of a row are summed a block at a time, tap by tap, in 32
    // bits when no sum can overflow them; the same integer sums, so the same
    // bytes. The last columns, whose nodes sit on the right edge, go below.
    int64_t fastCols = 0;
    if (G == 1 && W > D && H > D && total > 0 && total * 255 <= std::numeric_limits<int32_t>::max())
        fastCols = W - D;
    if (fastCols > 0) {
        struct Tap {
            int64_t offset;
            int32_t weight;
        };
        std::vector<Tap> taps;
        for (int64_t ky = 0; ky < side; ++ky)
            for (int64_t kx = 0; kx < side; ++kx)
                if (const int32_t w = kernel[size_t(ky * side + kx)])
                    taps.push_back({ky * W + kx, w});
        constexpr int64_t kNodeBlock = 1024;
        std::vector<int32_t> acc(size_t(std::min(fastCols, kNodeBlock)));
        for (int64_t i = 0; i < nodeRows; ++i) {
            const int64_t y = std::min(D + i * G, H - 1);
            const uint8_t* window = pixels + (y - D) * W;
            for (int64_t j0 = 0; j0 < fastCols; j0 += kNodeBlock) {
                const size_t len = size_t(std::min(kNodeBlock, fastCols - j0));
                std::fill(acc.begin(), acc.begin() + ptrdiff_t(len), 0);
                for (const Tap& tap : taps)
                    AddTap32(acc.data(), window + tap.offset + j0, tap.weight, len);
                int32_t* node = nodes.get() + i * nodeCols + j0;
                const int32_t divisor = int32_t(total);
                for (size_t k = 0; k < len; ++k)
                    node[k] = acc[k] / divisor;
            }
        }
    }

    for (int64_t i = 0; i < nodeRows; ++i) {
        const int64_t y = std::min(D + i * G, H - 1);
        for (int64_t j = fastCols; j < nodeCols; ++j) {
            const int64_t x = std::min(D + j * G, W - 1);
            // Window rows y - D..y and columns x - D..x; taps off the plane add nothing.
            const int64_t ky0 = std::max<int64_t>(0, D - y), kx0 = std::max<int64_t>(0, D - x);
            int64_t sum = 0;
            for (int64_t ky = ky0; ky < side; ++ky) {
                const uint8_t* prow = pixels + (y - D + ky) * W + (x - D);
                const uint8_t* krow = kernel.get() + ky * side;
                int32_t rowSum = 0;
                for (int64_t kx = kx0; kx < side; ++kx)
                    rowSum += int32_t(krow[kx]) * int32_t(prow[kx]);
                sum += rowSum;
            }
            nodes[size_t(i * nodeCols + j)] = total > 0 ? int32_t(sum / total) : 0;
        }
    }

    // Cells of one pixel take their top-left node as it is.
    for (int64_t i = 0; G == 1 && i + 1 < nodeRows && R + i < H; ++i) {
        const int32_t* node = nodes.get() + i * nodeCols;
        uint8_t* row = out.get() + (R + i) * W;
        for (int64_t j = 0; j + 1 < nodeCols && R + j < W; ++j)
            row[R + j] = uint8_t(node[j]);
    }
    for (int64_t i = 0; G > 1 && i + 1 < nodeRows; ++i) {
        for (int64_t j = 0; j + 1 < nodeCols; ++j) {
            const int64_t v00 = nodes[size_t(i * nodeCols + j)], v01 = nodes[size_t(i * nodeCols + j + 1)];
            const int64_t v10 = nodes[size_t((i + 1) * nodeCols + j)];
            const int64_t v11 = nodes[size_t((i + 1) * nodeCols + j + 1)];
            // 16.16 fixed point: down both sides of the cell, then across.
            const int64_t stepLeft = ((v10 - v00) << 16) / G;
            const int64_t stepRight = ((v11 - v01) << 16) / G;
            for (int64_t fy = 0; fy < G; ++fy) {
                const int64_t y = R + i * G + fy;
                if (y >= H)
                    break;
                const int64_t left = (v00 << 16) + fy * stepLeft;
                const int64_t right = (v01 << 16) + fy * stepRight;
                const int64_t across = (right - left) / G;
                uint8_t* row = out.get() + y * W;
                for (int64_t fx = 0; fx < G; ++fx) {
                    const int64_t x = R + j * G + fx;
                    if (x >= W)
                        break;
                    row[x] = uint8_t((left + fx * across) >> 16);
                }
            }
        }
    }
    std::memcpy(pixels, out.get(), size_t(W * H));
    return true;
}
