// Throughput of the compositing kernels on a 4096 x 4096 layer, single
// threaded unless a row says otherwise (threads 0: every core): megapixels
// per second and time relative to a memcpy of the same destination bytes.
// Rows with a destination argument run over an opaque (0), translucent (1)
// or empty (2) destination layer and check sampled bytes against the
// per-pixel formula afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/imagingkit/KitThreads.h"
#include "raster/Affine2D.h"
#include "raster/Blit.h"
#include "raster/BlendModes.h"
#include "raster/Composite.h"
#include "raster/CpuFeatures.h"

namespace {

// Measure drives the timed rows: it restores the shared work layer, runs one compositing call on
// it, and reports the time by hand so that the restoring is not counted. All rows share the one
// Layers object, whose work buffer still holds the last run's output when Measure returns. The
// matching checks depend on that: they copy the output, restore the same starting background,
// recompute samples by a slower route and compare bytes. Nothing may therefore touch the work
// buffer between Measure and a check.
constexpr int kSize = 4096;
constexpr int64_t kPixels = int64_t(kSize) * kSize;

// The values double as benchmark arguments and are cast back to this type, so they must stay in
// step with the registered lists.
enum Destination { kOpaque = 0, kTranslucent = 1, kEmpty = 2 };

struct Layers {
    std::vector<uint8_t> background, layer, mask, work;
    // These point into the vectors above: dst at work, src at layer, msk at mask. Resizing a
    // vector or copying the struct would leave them pointing at the old storage.
    RasterSurface dst, src, msk;

    Layers()
    {
        background.resize(kPixels * 4);
        layer.resize(kPixels * 4);
        mask.resize(kPixels);
        work.resize(kPixels * 4);
        uint32_t x = 12345;
        // The top eight bits are used, as they are the best mixed ones of this generator.
        auto next = [&x] { return (x = x * 1664525u + 1013904223u) >> 24; };
        for (int y = 0; y < kSize; ++y)
            for (int i = 0; i < kSize; ++i) {
                uint8_t* b = &background[(int64_t(y) * kSize + i) * 4];
                uint8_t* l = &layer[(int64_t(y) * kSize + i) * 4];
                b[0] = uint8_t(next()), b[1] = uint8_t(i >> 4), b[2] = uint8_t(y >> 4), b[3] = 255;
                l[0] = uint8_t(i), l[1] = uint8_t(next()), l[2] = uint8_t(i + y);
                // Soft-edged content: opaque and empty areas with graded borders.
                const int band = (i + y) & 1023;
                // Along a row alpha climbs 0 to 255, stays at 255, falls back to 0 and stays
                // clear, 256 pixels each. Band 100 gives 100, band 300 gives 255, band 600 gives
                // 767 - 600 = 167, and band 900 gives 0.
                l[3] = uint8_t(band < 256 ? band : band < 512 ? 255 : band < 768 ? 767 - band : 0);
                mask[int64_t(y) * kSize + i] = uint8_t((i * 3 + y) & 255);
            }
        auto init = [](RasterSurface& s, uint8_t* p, int bpp) {
            s.pixels = p;
            s.bitsPerPixel = bpp;
            s.width = s.height = kSize;
            s.clip = RasterRect{0, 0, kSize, kSize};
        };
        init(dst, work.data(), 32);
        init(src, layer.data(), 32);
        init(msk, mask.data(), 8);
    }

    // The background with every alpha made opaque, translucent (1..254,
    // varying) or clear.
    void Reset(Destination kind = kOpaque)
    {
        std::memcpy(work.data(), background.data(), work.size());
        if (kind == kOpaque)
            return;
        // Only alpha changes, so an empty layer keeps its colour bytes. The shift by 12 yields the
        // row number because kSize is 4096. Pixel 0 gets alpha 1; pixel 4096, the first of row 1,
        // gets 1 + (28672 + 13) % 254 = 238.
        for (int64_t i = 0; i < kPixels; ++i)
            work[i * 4 + 3] = kind == kEmpty ? 0 : uint8_t(1 + (i * 7 + (i >> 12) * 13) % 254);
    }
};

Layers& TheLayers()
{
    // Built on first use and kept for the whole process, so its 208 MiB are filled once, outside
    // the timed sections.
    static Layers l;
    return l;
}

double MemcpySeconds()
{
    // Measured once, then shared by all rows. The best of five copies is kept because
    // interruptions can only lengthen a copy.
    static const double t = [] {
        Layers& l = TheLayers();
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(l.work.data(), l.layer.data(), l.work.size());
            // Keeps the compiler from dropping a copy whose result is never read.
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return t;
}

// Runs op over the whole layer per iteration, restoring the background
// between runs outside the timed part.
template <typename Op>
void Measure(benchmark::State& state, Op op, int threads = 1, Destination kind = kOpaque)
{
    KitSetWorkerThreads(threads);
    Layers& l = TheLayers();
    // Must come before the loop: the first call overwrites the work buffer, which Reset then
    // restores.
    const double memcpyTime = MemcpySeconds();
    double total = 0;
    for (auto _ : state) {
        l.Reset(kind);
        const auto t0 = std::chrono::steady_clock::now();
        op(l);
        benchmark::ClobberMemory();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        total += dt;
    }
    KitSetWorkerThreads(0);
    // Counts the full layer whatever area op really covers, so the scaled and rotated rows also
    // report layer pixels, not pixels written.
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    // Mean time per run over the memcpy time: 30 ms against 10 ms gives 3.
    state.counters["x_memcpy"] = total / state.iterations() / memcpyTime;
}

void BM_Memcpy(benchmark::State& state)
{
    Measure(state, [](Layers& l) { std::memcpy(l.work.data(), l.layer.data(), l.work.size()); });
}

void BM_BlendPixel(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    Measure(state, [mode](Layers& l) {
        uint8_t* d = l.work.data();
        const uint8_t* s = l.layer.data();
        for (int64_t i = 0; i < kPixels; ++i, d += 4, s += 4) {
            // A clear source pixel leaves the destination bytes alone; BlitMatchesFormula applies
            // the same rule.
            if (s[3] == 0)
                continue;
            BlendPixelRecord r;
            std::memcpy(&r.destination, d, 4);
            std::memcpy(&r.source, s, 4);
            r.mode = mode;
            const RasterPixel p = BlendPixel(r);
            std::memcpy(d, &p, 4);
        }
    });
}

// Sampled pixels of the last run against BlendPixel from the starting bytes.
bool BlitMatchesFormula(int mode, Destination kind)
{
    Layers& l = TheLayers();
    // Copied first, because Reset overwrites the work buffer. The kind must be the one the run
    // used, or the starting bytes differ.
    const std::vector<uint8_t> result = l.work;
    l.Reset(kind);
    // The step is three short of a row, so each sample lies one row down and three columns to the
    // left: pixel 4093, then column 4090 of row 1. That gives 4100 samples spread over rows and
    // columns.
    for (int64_t i = 0; i < kPixels; i += 4093) {
        BlendPixelRecord r;
        std::memcpy(&r.destination, &l.work[i * 4], 4);
        std::memcpy(&r.source, &l.layer[i * 4], 4);
        r.mode = mode;
        uint8_t want[4];
        std::memcpy(want, &r.destination, 4);
        if (r.source.a != 0) {
            const RasterPixel p = BlendPixel(r);
            std::memcpy(want, &p, 4);
        }
        if (std::memcmp(want, &result[i * 4], 4) != 0)
            return false;
    }
    return true;
}

// Laying a layer on another with a blend mode (merge down, merge visible,
// the frame built from the layer stack): destination kind second.
void BM_BlitSurface(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const auto kind = static_cast<Destination>(state.range(1));
    Measure(state, [mode](Layers& l) { BlitSurface(&l.dst, &l.src, 255, nullptr, mode, 0); }, 1, kind);
    // Dissolve is timed but not compared. For other modes a mismatch turns the row into an error.
    if (mode != kBlendDissolve && !BlitMatchesFormula(mode, kind))
        state.SkipWithError("bytes differ from the per-pixel formula");
}

// The same on several threads (second argument, 0: every core).
void BM_BlitSurfaceThreads(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    Measure(state, [mode](Layers& l) { BlitSurface(&l.dst, &l.src, 255, nullptr, mode, 0); },
            static_cast<int>(state.range(1)));
}

void BM_BlitIdentity(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    Affine2D m;
    Measure(state, [mode, m](Layers& l) { BlitTransformed(&l.dst, &l.src, m, 200, nullptr, mode, 0); });
}

void BM_BlitScaled(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    Affine2D m;
    m.SetScale(0.75f, 0.75f);
    Measure(state, [mode, m](Layers& l) { BlitTransformed(&l.dst, &l.src, m, 255, nullptr, mode, 0); });
}

void BM_BlitRotated(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    Affine2D m;
    m.SetRotate(0.35f);
    m.dx = -600;
    m.dy = 800;
    Measure(state, [mode, m](Layers& l) { BlitTransformed(&l.dst, &l.src, m, 255, nullptr, mode, 0); });
}

// Sampled rows of the last run against the same composite through the
// one-pixel-at-a-time form.
bool MaskedMatchesFormula(bool withMask, Destination kind)
{
    Layers& l = TheLayers();
    const std::vector<uint8_t> result = l.work;
    l.Reset(kind);
    const bool avx2 = rastercpu::HasAvx2();
    // HasAvx2 returns a reference to a shared flag, so this changes it for later callers too. The
    // loop ends through same instead of returning early, so that the flag is always put back.
    rastercpu::HasAvx2() = false;
    bool same = true;
    for (int y = 0; y < kSize && same; y += 509) {
        // Copies, so that narrowing the clips to one row leaves the shared surfaces whole; they
        // still point at the same pixels. Nine rows are checked, 0 to 4072.
        RasterSurface d = l.dst, s = l.src, m = l.msk;
        d.clip = s.clip = m.clip = RasterRect{0, y, kSize, y + 1};
        // The arguments after the mask must equal those in BM_CompositeThroughMask, or the
        // comparison fails.
        CompositeThroughMask(&d, &s, withMask ? &m : nullptr, 230, 0);
        const int64_t at = int64_t(y) * kSize * 4;
        same = std::memcmp(&l.work[at], &result[at], kSize * 4) == 0;
    }
    rastercpu::HasAvx2() = avx2;
    return same;
}

// A selection's or layer mask's composite (paste into a selection, applying
// a layer mask): mask, threads, destination kind.
void BM_CompositeThroughMask(benchmark::State& state)
{
    const bool withMask = state.range(0) != 0;
    const auto kind = static_cast<Destination>(state.range(2));
    Measure(state, [withMask](Layers& l) {
        CompositeThroughMask(&l.dst, &l.src, withMask ? &l.msk : nullptr, 230, 0);
    }, static_cast<int>(state.range(1)), kind);
    if (!MaskedMatchesFormula(withMask, kind))
        state.SkipWithError("bytes differ from the per-pixel formula");
}

void Modes(benchmark::internal::Benchmark* b)
{
    for (int m = 0; m < kBlendModeCount; ++m)
        b->Arg(m);
    // Manual time is required, since Measure reports through SetIterationTime.
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

}  // namespace

// A yardstick for the rest: its x_memcpy should be near 1, usually a little above, as a mean is
// divided by a best time.
BENCHMARK(BM_Memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendPixel)->Apply(Modes);
BENCHMARK(BM_BlitSurface)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kBlendModeCount - 1, 1), {kOpaque, kTranslucent, kEmpty}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);
BENCHMARK(BM_BlitIdentity)->Apply(Modes);
BENCHMARK(BM_BlitScaled)->Apply(Modes);
BENCHMARK(BM_BlitRotated)->Arg(kBlendNormal)->Arg(kBlendMultiply)->Arg(kBlendHue)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitSurfaceThreads)
    ->ArgsProduct({{kBlendNormal, kBlendHue}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeThroughMask)
    ->ArgsProduct({{0, 1}, {1, 0}, {kOpaque, kTranslucent, kEmpty}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
