// Splitting a kernel's rows over the worker threads. Internal to the raster
// engine.
#pragma once

#include <algorithm>
#include <cstdint>

#include <omp.h>

namespace rowbands {

// Areas below this many pixels stay on the calling thread: brush dabs and
// small updates would spend more on starting threads than on the pixels.
constexpr int64_t kParallelFromPixels = int64_t(1) << 18;
// A band gets at least this many rows.
constexpr int64_t kMinBandRows = 16;

// Calls band(first, last) for consecutive bands of the rows [0, rows) that
// together cover them once, in parallel when the area is large enough, on
// at most maxThreads threads (kernels that only stream memory gain nothing
// from more). The bands must be independent of each other: the result then
// does not depend on the number of threads. There are a few bands per
// thread, handed out as threads come free, so that a thread the system
// holds back on a busy machine delays the whole call less.
template <typename Band>
void ForEachBand(int64_t rows, int64_t rowPixels, Band band, int64_t maxThreads = 256)
{
    const int64_t threads = omp_in_parallel() ? 1 : std::min<int64_t>(omp_get_max_threads(), maxThreads);
    const int64_t bands = std::min(threads * 4, rows / kMinBandRows);
    if (threads <= 1 || bands <= 1 || rows * rowPixels < kParallelFromPixels) {
        band(int64_t(0), rows);
        return;
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(static_cast<int>(threads))
    for (int64_t k = 0; k < bands; ++k)
        band(rows * k / bands, rows * (k + 1) / bands);
}

}  // namespace rowbands
