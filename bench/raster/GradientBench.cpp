// Throughput of the 32-bit gradient and texture rasterisers over a
// 4096 x 4096 colour buffer: megapixels per second and time relative to a
// memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "raster/Gradients.h"
#include "raster/Plasma.h"
#include "raster/Textures.h"

namespace {

// Runs each rasteriser on one shared destination and reports its time against a plain copy of the
// same 64 MiB. TheBuffers supplies the destination, the copy source and a 24-bit texture; the BM_
// functions hand Measure a lambda with fixed geometry, and Measure does the timing and sets the
// counters. The destination is not reset between iterations or benchmarks, so an operation that
// reads it starts from what the last one left.
constexpr int kSize = 4096;
constexpr int64_t kPixels = int64_t(kSize) * kSize;

const uint32_t kTwoColours[] = {0x2040C0, 0xF0E010};
const int32_t kTwoPositions[] = {0, 100};
const uint32_t kFiveColours[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFF00FF};
const int32_t kFivePositions[] = {0, 20, 45, 80, 100};
// Both keep pointers to the arrays above, and the count has to match the length of the colour and
// position arrays.
const GradientStops kTwo{kTwoColours, kTwoPositions, 2};
const GradientStops kFive{kFiveColours, kFivePositions, 5};

// The surfaces point into the vectors of the same object, so a copied Buffers would still draw
// into the original's memory. Reach it through TheBuffers.
struct Buffers {
    std::vector<uint8_t> work, other, texture;
    RasterSurface dst, tex;

    Buffers() : work(kPixels * 4), other(kPixels * 4, 0x5A), texture(512 * 384 * 3)
    {
        for (size_t i = 0; i < work.size(); ++i)
            work[i] = uint8_t(i * 7);
        dst.pixels = work.data();
        dst.bitsPerPixel = 32;
        dst.channelOrder = 1;
        dst.width = dst.height = kSize;
        dst.clip = RasterRect{0, 0, kSize, kSize};
        // i * 13 alone repeats every 256 bytes, which would make all rows of 1536 bytes identical.
        // The shifted term makes each row 3 higher than the one above: byte 0 is 0, byte 1536 is 3
        // (modulo 256).
        for (size_t i = 0; i < texture.size(); ++i)
            texture[i] = uint8_t(i * 13 + (i >> 9));
        tex.pixels = texture.data();
        tex.bitsPerPixel = 24;
        tex.channelOrder = 0;
        tex.width = 512;
        tex.height = 384;
        tex.clip = RasterRect{0, 0, 512, 384};
    }
};

// Built on first use and kept until exit. Measure calls this before its loop, so allocating and
// filling the buffers is never timed.
Buffers& TheBuffers()
{
    static Buffers b;
    return b;
}

// Measured on the first call and then reused; the best of five copies leaves out runs slowed by
// first-time page access or other load. The copies also leave the destination full of 0x5A bytes,
// which is what the first operation starts from.
double MemcpySeconds()
{
    static const double t = [] {
        Buffers& b = TheBuffers();
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(b.work.data(), b.other.data(), b.work.size());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return t;
}

// The memcpy reference is taken before the loop to keep its copies out of the results. x_memcpy is
// the mean time of one call over that reference: 20 ms against 8 ms gives 2.5.
void Measure(benchmark::State& state, const std::function<void(RasterSurface*)>& op)
{
    Buffers& b = TheBuffers();
    const double memcpyTime = MemcpySeconds();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        op(&b.dst);
        benchmark::ClobberMemory();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Manual timing needs this in each iteration; the library uses it to decide how many
        // iterations to run.
        state.SetIterationTime(dt);
        total += dt;
    }
    // The library divides a kIsRate counter by the measured time: 16.78 megapixels in 10 ms show
    // as about 1678.
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    state.counters["x_memcpy"] = total / state.iterations() / memcpyTime;
}

const RasterPoint kCentre{2048, 2048};

// A control for the harness: the same copy as the reference, so x_memcpy should come out near 1,
// usually a little above because a mean is compared with a best.
void BM_GradientMemcpy(benchmark::State& state)
{
    Measure(state, [](RasterSurface*) {
        Buffers& b = TheBuffers();
        std::memcpy(b.work.data(), b.other.data(), b.work.size());
    });
}

void BM_GradientSolid(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { FillBufferSolid(s, 0x336699); });
}

// The axis is slanted and ends inside the buffer, so some pixels lie before its start and others
// past its end.
void BM_GradientLinear(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeLinear(s, {300, 500}, {3900, 3100}, kFive); });
}

void BM_GradientRadial2(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeRadial(s, kCentre, {3800, 2600}, kTwo); });
}

// Same geometry as the two-colour run, so the difference between the two rows is the cost of the
// extra stops. The ellipse pair is set up the same way.
void BM_GradientRadial5(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeRadial(s, kCentre, {3800, 2600}, kFive); });
}

void BM_GradientEllipse2(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeEllipse(s, kCentre, {3600, 2900}, {1500, 500}, kTwo); });
}

void BM_GradientEllipse5(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeEllipse(s, kCentre, {3600, 2900}, {1500, 500}, kFive); });
}

void BM_GradientConical(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeConical(s, kCentre, {3000, 1500}, kFive); });
}

void BM_GradientSquare(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RasterizeSquare(s, kCentre, {3500, 2500}, {1600, 3500}, kFive); });
}

// The three points span a parallelogram of 3.3 million pixels, about a fifth of the buffer, so the
// tiled flag concerns most of the surface. Only the first four of the five colours are counted in.
void BM_GradientFourColour(benchmark::State& state)
{
    const int32_t tiled = static_cast<int32_t>(state.range(0));
    Measure(state, [tiled](RasterSurface* s) {
        RasterizeFourColour(s, {100, 200}, {1900, 600}, {400, 2100}, kFiveColours, 4, tiled);
    });
}

void BM_GradientThreeColour(benchmark::State& state)
{
    const int32_t tiled = static_cast<int32_t>(state.range(0));
    Measure(state, [tiled](RasterSurface* s) {
        RasterizeThreeColour(s, {100, 200}, {1900, 600}, {400, 2100}, kFiveColours, 3, tiled);
    });
}

void BM_GradientTexture(benchmark::State& state)
{
    const int32_t mirrored = static_cast<int32_t>(state.range(0));
    Measure(state, [mirrored](RasterSurface* s) {
        SampleTexture(s, &TheBuffers().tex, kCentre, {2400, 2150}, {1950, 1700}, mirrored);
    });
}

// Only the grid argument changes between the two runs; the geometry and the stops stay the same.
void BM_GradientFractal(benchmark::State& state)
{
    const int32_t grid = static_cast<int32_t>(state.range(0));
    Measure(state, [grid](RasterSurface* s) {
        RasterizeFractal(s, 17, 40, kCentre, {4096, 2048}, {2048, 4096}, kFive, 1, grid);
    });
}

void BM_GradientRecolour(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { RecolourThroughRamp(s, kFive); });
}

void BM_GradientBrightness(benchmark::State& state)
{
    Measure(state, [](RasterSurface* s) { AdjustBrightness(s, 35); });
}

}  // namespace

// UseManualTime belongs with the SetIterationTime call in Measure. The macro ends without a
// semicolon so that ->Arg can be chained after it.
#define GRADIENT_BENCH(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3)

GRADIENT_BENCH(BM_GradientMemcpy);
GRADIENT_BENCH(BM_GradientSolid);
GRADIENT_BENCH(BM_GradientLinear);
GRADIENT_BENCH(BM_GradientRadial2);
GRADIENT_BENCH(BM_GradientRadial5);
GRADIENT_BENCH(BM_GradientEllipse2);
GRADIENT_BENCH(BM_GradientEllipse5);
GRADIENT_BENCH(BM_GradientConical);
GRADIENT_BENCH(BM_GradientSquare);
GRADIENT_BENCH(BM_GradientFourColour)->Arg(0)->Arg(1);
GRADIENT_BENCH(BM_GradientThreeColour)->Arg(0)->Arg(1);
GRADIENT_BENCH(BM_GradientTexture)->Arg(0)->Arg(1);
GRADIENT_BENCH(BM_GradientFractal)->Arg(128)->Arg(1024);
GRADIENT_BENCH(BM_GradientRecolour);
GRADIENT_BENCH(BM_GradientBrightness);
