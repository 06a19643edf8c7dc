// The kit's PNG save of a 6000 x 4000 photo (RGB, the default level and
// row filters), as a multiple of a memcpy of the picture's bytes taken
// beside it, with the file's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../PhotoJpegFixture.h"
#include "../document/MemcpyReference.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace {

void BM_KitPngSavePhoto(benchmark::State& state)
{
    KitBitmap photo;
    if (KitLoadFile(bench_photo::PhotoPath(), photo, 24, KIT_ORDER_BGR) != KIT_SUCCESS) {
        state.SkipWithError("no photo");
        return;
    }
    double seconds = 0, copy = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        copy += bench_memcpy::SecondsFor(double(photo.ByteSize()), bench_memcpy::Seconds64MiB());
        std::vector<uint8_t> out;
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = KitSaveMemory(out, photo, KIT_FORMAT_PNG, 24);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != KIT_SUCCESS || out.size() < 1000) {
            state.SkipWithError("save failed");
            break;
        }
        bytes = out.size();
    }
    const double n = double(state.iterations());
    state.counters["ms"] = seconds / n * 1e3;
    state.counters["x_memcpy"] = seconds / copy;
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_KitPngSavePhoto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
