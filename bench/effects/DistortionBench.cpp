// Pinch/punch and ripple over a 6000 x 4000 layer beside the twirl rows of
// the effect filters: milliseconds, megapixels per second and a multiple of
// a memcpy of the layer's bytes timed beside each row, on one thread and on
// every core (argument 0), and the work memory the effect holds after its
// first run (work_MiB: the rise of the resident size over that run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "../document/MemcpyReference.h"
#include "document/Layer.h"
#include "effects/core/ImageDistortions.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

std::unique_ptr<CLayer> Picture()
{
    auto layer = std::make_unique<CLayer>();
    if (!layer->CreateBitmap(kWidth, kHeight, false))
        return nullptr;
    RasterSurface& s = layer->GetImage()->surface;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s));
        for (int x = 0; x < kWidth; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 |
                     uint32_t((x ^ y) & 255);
    }
    return layer;
}

// Resident size of the process.
double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

template <class Filter>
void Run(benchmark::State& state, float angle, float intensity)
{
    std::unique_ptr<CLayer> layer = Picture();
    if (!layer) {
        state.SkipWithError("no bitmap");
        return;
    }
    KitSetWorkerThreads(int(state.range(0)));
    Filter filter;
    filter.SetTarget(nullptr, layer.get());
    filter.SetAngle(angle);
    filter.SetIntensity(intensity);
    LockedLTB* image = layer->GetImage();
    const size_t rowBytes = size_t(kWidth) * 4;
    const std::vector<uint8_t> before(image->pixels + size_t(kHeight / 3) * rowBytes,
                                      image->pixels + size_t(kHeight / 3 + 1) * rowBytes);
    // The first run builds the work image, as the preview does before OK.
    const double residentBefore = ResidentMiB();
    filter.Process(0, 0, kWidth, kHeight, image);
    const double workMiB = ResidentMiB() - residentBefore;
    double seconds = 0, copy = 0;
    for (auto _ : state) {
        copy += bench_memcpy::Seconds64MiB();
        const auto t0 = std::chrono::steady_clock::now();
        filter.Process(0, 0, kWidth, kHeight, image);
        benchmark::ClobberMemory();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        seconds += dt;
    }
    KitSetWorkerThreads(0);
    if (std::memcmp(before.data(), image->pixels + size_t(kHeight / 3) * rowBytes, rowBytes) == 0)
        state.SkipWithError("the distortion changed nothing");
    const double iterations = double(state.iterations());
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * iterations / 1e6, benchmark::Counter::kIsRate);
    state.counters["work_MiB"] = workMiB;
    state.counters["x_memcpy"] =
        seconds / bench_memcpy::SecondsFor(double(kWidth) * kHeight * 4, copy / iterations) / iterations;
}

// Argument: threads, 1 or 0 for every core.
void BM_PinchPunch6000x4000(benchmark::State& state) { Run<ImagePinchPunchDistortFilter>(state, 10, 50); }
void BM_Ripple6000x4000(benchmark::State& state) { Run<ImageRippleDistortFilter>(state, 30, 10); }

}  // namespace

BENCHMARK(BM_PinchPunch6000x4000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ripple6000x4000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
