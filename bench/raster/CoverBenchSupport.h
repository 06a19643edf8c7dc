// Shared by the scan-conversion and blur benchmarks: the time of a memcpy of
// the same bytes, so each kernel can report its cost relative to memory speed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace coverbench {

constexpr int kSide = 4096;

// Best of a few memcpy runs of `bytes` bytes, in seconds.
inline double MemcpySeconds(size_t bytes)
{
    std::vector<uint8_t> a(bytes, 1), b(bytes, 0);
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// Megapixels per second, and kernel time over memcpy time of `bytes`.
inline void Report(benchmark::State& state, double kernelSeconds, int64_t pixels, size_t bytes)
{
    state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    const double perIteration = kernelSeconds / double(state.iterations());
    state.counters["x_memcpy"] = perIteration / MemcpySeconds(bytes);
}

}  // namespace coverbench
