// A 6000 x 4000 photo written as PNG the way File > Export writes it (the
// built-in PNG filter with the export dialog's default PNG choices: the
// library's default level, Paeth rows), as a multiple of a memcpy of the
// picture's bytes taken beside it. The file's size is reported too: a
// faster save must not grow it by more than a few per cent.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../PhotoJpegFixture.h"
#include "../document/MemcpyReference.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterList.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace {

void BM_ExportPngPhoto(benchmark::State& state)
{
    KitBitmap photo;
    if (KitLoadFile(bench_photo::PhotoPath(), photo, 32, KIT_ORDER_BGR) != KIT_SUCCESS) {
        state.SkipWithError("no photo");
        return;
    }
    auto filter = CreateFilter("Portable Network Graphics", "-,-,PNG,5,5,R");
    if (!filter) {
        state.SkipWithError("no PNG filter");
        return;
    }
    ExportOptions options;
    options.nBitDepth = 24;
    options.png.nCompression = 2;
    options.png.nFilter = 4;
    const std::string path = "/tmp/lumarbo-bench-export-" + std::to_string(getpid()) + ".png";
    double seconds = 0, copy = 0;
    off_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KitBitmap copyOfPhoto;
        KitCopyBitmap(copyOfPhoto, photo);
        copy += bench_memcpy::SecondsFor(double(photo.ByteSize()), bench_memcpy::Seconds64MiB());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = filter->ExportBitmap(path.c_str(), &copyOfPhoto, 0, &options);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) {
            state.SkipWithError("export failed");
            break;
        }
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || st.st_size < 1000) {
            state.SkipWithError("no file written");
            break;
        }
        bytes = st.st_size;
    }
    std::remove(path.c_str());
    const double n = double(state.iterations());
    state.counters["ms"] = seconds / n * 1e3;
    state.counters["x_memcpy"] = seconds / copy;
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ExportPngPhoto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
