// Opening a 6000 x 4000 JPEG as a document against a bare libjpeg decode of
// the same file into memory that is already touched (what djpeg does). Each
// iteration times the bare decode too, right before the open, and the ratio
// of the two sums is reported (x_djpeg), so a loaded machine weighs on both
// alike.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/CrestollDoc.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"
#include "../PhotoJpegFixture.h"

namespace {

using namespace bench_photo;

// The photo, with the document's settings kept in a folder of the run's own.
const std::string& OpenPhotoPath()
{
    static const bool settings = [] {
        const auto root = std::filesystem::temp_directory_path() / "lumarbo-open-bench";
        std::filesystem::create_directories(root);
        return setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1) == 0;
    }();
    (void)settings;
    return PhotoPath();
}

void BM_DocumentOpenJpeg(benchmark::State& state)
{
    const std::string& path = OpenPhotoPath();
    std::vector<uint8_t> touched(size_t(kW) * kH * 4, 1);
    double total = 0, bare = 0;
    for (auto _ : state) {
        bare += Seconds([&] { BareDecode(path, touched.data()); });
        const double dt = Seconds([&] {
            auto doc = std::make_unique<CCrestollDoc>();
            if (!doc->OnOpenDocument(path.c_str()))
                state.SkipWithError("open");
            benchmark::DoNotOptimize(doc.get());
        });
        state.SetIterationTime(dt);
        total += dt;
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["x_djpeg"] = total / bare;
}

}  // namespace

BENCHMARK(BM_DocumentOpenJpeg)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
