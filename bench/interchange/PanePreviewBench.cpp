// One export optimizer pane refresh of a photo-sized picture against a plain
// export of the same picture through the export filter: the refresh does the
// export's work once more (reduction, then a temporary file to size), so the
// ratio shows what the preview itself adds. Target: at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "interchange/core/ExportPreview.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterList.h"
#include "platform/imagingkit/KitBitmap.h"

namespace {

constexpr int kW = 3000, kH = 2000;

// A photo-like picture: smooth gradients with fine texture, opaque.
const KitBitmap& Picture()
{
    static KitBitmap b = [] {
        KitBitmap p;
        KitCreateBitmap(p, kW, kH, 32);
        uint32_t noise = 12345;
        for (int y = 0; y < kH; ++y) {
            uint8_t* r = p.Row(y);
            for (int x = 0; x < kW; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = int(noise >> 28);
                r[x * 4] = uint8_t((x * 255 / kW + n) & 255);
                r[x * 4 + 1] = uint8_t((y * 255 / kH + n) & 255);
                r[x * 4 + 2] = uint8_t(((x + y) * 255 / (kW + kH)) ^ n);
                r[x * 4 + 3] = 255;
            }
        }
        return p;
    }();
    return b;
}

CFilterList& Filters()
{
    static bool made = [] {
        // A private settings root: the benchmark leaves the user's alone.
        char root[] = "/tmp/lumarbo-bench-XXXXXX";
        if (mkdtemp(root))
            setenv("LUMARBO_SETTINGS_ROOT", root, 1);
        CreateFilterList();
        return true;
    }();
    (void)made;
    return *GetFilterList();
}

ExportOptions OptionsFor(int nFormat)
{
    ExportOptions o;
    o.nFormat = nFormat;
    if (nFormat == EXPORT_JPG) {
        o.nBitDepth = 24;
        o.nQuality = 75;
    } else {
        o.nBitDepth = 8;
        o.nPalette = 1;
        o.nDither = 2;
        o.nNumColours = 256;
    }
    return o;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Each iteration times one refresh (the measured time) and one plain export
// of the same picture; the counters give both and their ratio.
void BM_PaneRefreshToExport(benchmark::State& state)
{
    const int format = int(state.range(0));
    const char* extension = format == EXPORT_JPG ? "jpg" : "gif";
    CFilterList& filters = Filters();
    const std::string path = std::string("/tmp/lumarbo-bench-export-") + std::to_string(getpid()) + "." + extension;
    const int filter = filters.FindExportFilter(path.c_str());
    if (filter < 0) {
        state.SkipWithError("no export filter");
        return;
    }
    const ExportOptions options = OptionsFor(format);
    double refreshTotal = 0, exportTotal = 0;
    for (auto _ : state) {
        KitBitmap pane;
        const auto t0 = std::chrono::steady_clock::now();
        const int64_t size = RenderPanePreview(Picture(), options, false, 1, pane);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(size);

        KitBitmap copy;
        KitCopyBitmap(copy, Picture());
        ExportOptions exportOptions = options;
        const auto t2 = std::chrono::steady_clock::now();
        const int rc = filters.Export(path.c_str(), &copy, filter, 0, &exportOptions);
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rc);
        refreshTotal += Seconds(t1 - t0);
        exportTotal += Seconds(t3 - t2);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    std::remove(path.c_str());
    const double n = double(state.iterations());
    state.counters["refresh_ms"] = refreshTotal / n * 1000;
    state.counters["export_ms"] = exportTotal / n * 1000;
    state.counters["ratio"] = exportTotal > 0 ? refreshTotal / exportTotal : 0;
    state.counters["Mpix/s"] = benchmark::Counter(double(kW) * kH * n / 1e6 / refreshTotal);
}
BENCHMARK(BM_PaneRefreshToExport)
    ->ArgName("format")
    ->Arg(EXPORT_GIF)
    ->Arg(EXPORT_JPG)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
