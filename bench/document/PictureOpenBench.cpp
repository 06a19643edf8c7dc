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

namespace {

constexpr int kW = 6000, kH = 4000;
using Clock = std::chrono::steady_clock;

std::string PhotoPathOf(pid_t pid) { return "/tmp/docbench-photo-" + std::to_string(pid) + ".jpg"; }

// A photo-like picture (smooth gradients with some texture) saved as a
// JPEG file once per run.
const std::string& PhotoPath()
{
    static const std::string path = [] {
        const auto root = std::filesystem::temp_directory_path() / "lumarbo-open-bench";
        std::filesystem::create_directories(root);
        setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1);
        KitBitmap p;
        KitCreateBitmap(p, kW, kH, 24);
        uint32_t noise = 1;
        for (int y = 0; y < kH; ++y) {
            uint8_t* r = p.Row(y);
            for (int x = 0; x < kW; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = int(noise >> 29);
                r[x * 3] = uint8_t(x / 24 + y / 40 + n);
                r[x * 3 + 1] = uint8_t(((x * y) >> 13) + n);
                r[x * 3 + 2] = uint8_t(y / 16 + n);
            }
        }
        const std::string file = PhotoPathOf(getpid());
        KitSaveFile(file, p, KIT_FORMAT_JPEG, 24);
        std::atexit([] { std::remove(PhotoPathOf(getpid()).c_str()); });
        return file;
    }();
    return path;
}

template <typename Op>
double Seconds(Op op)
{
    const auto t0 = Clock::now();
    op();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BareDecode(const std::string& path, uint8_t* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = out + size_t(c.output_scanline) * kW * 4;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
}

void BM_DocumentOpenJpeg(benchmark::State& state)
{
    const std::string& path = PhotoPath();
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
