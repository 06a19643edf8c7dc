// The yardstick of the view and undo benchmarks: one memcpy of 64 MiB
// between buffers already in memory, timed right before the row it weighs,
// so that a busy machine weighs on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_memcpy {

constexpr size_t kBytes = size_t(64) << 20;

// Seconds for one copy of 64 MiB: the best of three.
inline double Seconds64MiB()
{
    static std::vector<uint8_t> from(kBytes, 1), to(kBytes, 2);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Seconds a memcpy of `bytes` takes at the rate just measured.
inline double SecondsFor(double bytes, double seconds64MiB)
{
    return seconds64MiB * bytes / double(kBytes);
}

}  // namespace bench_memcpy
