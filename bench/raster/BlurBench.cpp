// Separable blurs and the feather over 4096 x 4096 planes, on one thread and
// on every core (second argument 0).
#include <chrono>
#include <vector>

#include "CoverBenchSupport.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/BlurKernels.h"

namespace {

// Each benchmark fills its square plane once with repeatable noise, takes the blur radius and
// worker count from its arguments, and times calls that pass that same buffer in each iteration.
// The seconds summed around the calls go to coverbench::Report with the plane's pixel and byte
// counts. The worker count outlives a benchmark, so each one sets it before its loop and puts it
// back to 0 afterwards.
constexpr int kSide = coverbench::kSide;

// The seed is fixed, so equal sizes give equal bytes from run to run. Bits 16 to 23 are taken
// because the lowest bits of such a generator repeat after very few steps.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 214013 + 2531011;
        b = uint8_t(x >> 16);
    }
    return v;
}

void BM_BlurPlane32(benchmark::State& state)
{
    const int radius = int(state.range(0));
    KitSetWorkerThreads(int(state.range(1)));
    auto bytes = Pattern(size_t(kSide) * kSide * 4);
    std::vector<uint32_t> px(size_t(kSide) * kSide);
    // Both buffers hold kSide * kSide * 4 bytes; copying avoids reading the byte vector through a
    // uint32_t pointer.
    std::memcpy(px.data(), bytes.data(), bytes.size());
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        BlurPlane32(px.data(), 0, 0, kSide, kSide, kSide, kSide, radius, nullptr, kFeatherExponent);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    KitSetWorkerThreads(0);
    coverbench::Report(state, seconds, int64_t(kSide) * kSide, size_t(kSide) * kSide * 4);
}
// Wall time, because the default CPU time covers the main thread and would miss work done on the
// others.
BENCHMARK(BM_BlurPlane32)->ArgsProduct({{2, 10, 50, 100}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurPlaneCircular(benchmark::State& state)
{
    const int radius = int(state.range(0));
    KitSetWorkerThreads(int(state.range(1)));
    auto px = Pattern(size_t(kSide) * kSide);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        BlurPlaneCircular(px.data(), 0, 0, kSide, kSide, kSide, kSide, radius, nullptr, kFeatherExponent);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    KitSetWorkerThreads(0);
    coverbench::Report(state, seconds, int64_t(kSide) * kSide, size_t(kSide) * kSide);
}
BENCHMARK(BM_BlurPlaneCircular)->ArgsProduct({{2, 10, 50}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeatherMask8(benchmark::State& state)
{
    const int radius = int(state.range(0));
    KitSetWorkerThreads(int(state.range(1)));
    auto px = Pattern(size_t(kSide) * kSide);
    RasterSurface s;
    // The surface borrows px's storage, so px must outlive it and keep its size.
    s.pixels = px.data();
    s.bitsPerPixel = 8;
    s.width = kSide;
    s.height = kSide;
    s.clip = {0, 0, kSide, kSide};
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FeatherMask8(&s, radius);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    KitSetWorkerThreads(0);
    coverbench::Report(state, seconds, int64_t(kSide) * kSide, size_t(kSide) * kSide);
}
BENCHMARK(BM_FeatherMask8)->ArgsProduct({{2, 10, 50, 100, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
