// The kit's other neighbourhood effects on a 4000 x 3000 photo-sized picture:
// the box blur (first argument 0, a 5 x 5 box) and sharpen (1), on one
// thread and on every core (second argument 0), as a multiple of a memcpy of
// the picture's bytes timed beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "../document/MemcpyReference.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

void BM_KitNeighbourhood4000x3000(benchmark::State& state)
{
    const bool blur = state.range(0) == 0;
    state.SetLabel(blur ? "box blur 5" : "sharpen");
    KitSetWorkerThreads(int(state.range(1)));
    constexpr int kW = 4000, kH = 3000;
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
        if (blur)
            KitAverage(b, 5);
        else
            KitSharpen(b, 700);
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
BENCHMARK(BM_KitNeighbourhood4000x3000)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
