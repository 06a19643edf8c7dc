// The kit's neighbourhood effects on a 4000 x 3000 photo-sized picture, on
// one thread and on every core (last argument 0), as a multiple of a memcpy
// of the picture's bytes timed beside it: the median (first argument: its
// size), the box blur (0, a 5 x 5 box) and sharpen (1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "../document/MemcpyReference.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

constexpr int kW = 4000, kH = 3000;

// Times effect() on a fresh copy of a noisy 24-bit picture per iteration on
// the threads of the last argument, and checks that it changed the picture.
template <typename Effect>
void TimeOnNoise(benchmark::State& state, Effect effect)
{
    KitSetWorkerThreads(int(state.range(1)));
    KitBitmap start;
    if (KitCreateBitmap(start, kW, kH, 24) != KIT_SUCCESS) {
        state.SkipWithError("no bitmap");
        return;
    }
    uint32_t x = 12345;
    for (int y = 0; y < kH; ++y)
        for (int i = 0; i < kW * 3; ++i) {
            x = x * 214013 + 2531011;
            start.Row(y)[i] = uint8_t(x >> 16);
        }
    double seconds = 0, copy = 0;
    bool changed = true;
    for (auto _ : state) {
        KitBitmap b;
        KitCopyBitmap(b, start);
        copy += bench_memcpy::Seconds64MiB();
        const auto t0 = std::chrono::steady_clock::now();
        effect(b);
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        seconds += dt;
        changed = changed && std::memcmp(b.Row(kH / 2), start.Row(kH / 2), kW * 3) != 0;
    }
    KitSetWorkerThreads(0);
    if (!changed)
        state.SkipWithError("the effect changed nothing");
    const double iterations = double(state.iterations());
    state.counters["x_memcpy"] =
        seconds / bench_memcpy::SecondsFor(double(kW) * kH * 3, copy / iterations) / iterations;
}

void BM_KitMedian4000x3000(benchmark::State& state)
{
    const int size = int(state.range(0));
    TimeOnNoise(state, [size](KitBitmap& b) { KitMedian(b, size); });
}
BENCHMARK(BM_KitMedian4000x3000)->ArgsProduct({{3, 5}, {1, 0}})->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_KitNeighbourhood4000x3000(benchmark::State& state)
{
    const bool blur = state.range(0) == 0;
    state.SetLabel(blur ? "box blur 5" : "sharpen");
    TimeOnNoise(state, [blur](KitBitmap& b) {
        if (blur)
            KitAverage(b, 5);
        else
            KitSharpen(b, 700);
    });
}
BENCHMARK(BM_KitNeighbourhood4000x3000)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
