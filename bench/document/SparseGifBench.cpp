// Sparse animations: GIFs of one-pixel frames on a large logical screen, as
// a pen drawing one dot a frame makes them. BM_OpenSparseGif times File >
// Open of such a file (the document's OnOpenDocument, as the open command
// runs it) and checks every frame came in; BM_SaveSparseGif times File >
// Save Original of the opened picture (the document's save through the
// filter) and reads the written frames back. Each row reports the peak
// memory it added (peak_MB) and, beside it, the time of one memcpy of
// 64 MiB measured just before (memcpy64_ms), so a busy machine weighs on
// both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "interchange/filters/FilterList.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/settings/SettingsStore.h"
#include "MemcpyReference.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path root = fs::temp_directory_path() / "lumarbo-sparse-gif-bench";
        fs::create_directories(root / "machine");
        // The machine settings of an installation: GIF support and the
        // filter registry Save Original writes through.
        std::ifstream in(std::string(LUMARBO_SOURCE_DIR) + "/scripts/machine-settings/Lumarbo-6.0.reg");
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(root / "machine" / "Lumarbo-6.0.reg") << text.str();
        setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1);
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
        CreateFilterList();
        // Asked whether to save a native document also: no.
        SetMessageBoxHandler([](const CString&, UINT type, UINT) {
            const UINT buttons = type & 0xF;
            return buttons == MB_YESNOCANCEL || buttons == MB_YESNO ? int(IDNO) : DefaultMessageBoxAnswer(type);
        });
        return root;
    }();
    return folder;
}

void Put16(std::string& out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// `frames` one-pixel frames on a width x height screen, each left in place
// (no disposal), in one of four colours; the dot runs left to right along
// rows 10 pixels apart, or lands anywhere when `scattered`.
std::string SparseGif(int frames, int width, int height, bool scattered)
{
    uint32_t seed = 1;
    std::string gif = "GIF89a";
    Put16(gif, width);
    Put16(gif, height);
    gif += char(0xF1);  // global colour table of 4 entries
    gif += char(0);
    gif += char(0);
    const unsigned char palette[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    gif.append(reinterpret_cast<const char*>(palette), sizeof palette);
    for (int i = 0; i < frames; ++i) {
        int x = i % width;
        int y = (i / width * 10) % height;
        if (scattered) {
            seed = seed * 1103515245u + 12345u;
            x = int((seed >> 8) % uint32_t(width));
            seed = seed * 1103515245u + 12345u;
            y = int((seed >> 8) % uint32_t(height));
        }
        gif += "\x21\xF9\x04";
        gif += char(0x04);  // disposal 1: leave in place
        Put16(gif, 5);
        gif += char(0);
        gif += char(0);
        gif += char(0x2C);
        Put16(gif, x);
        Put16(gif, y);
        Put16(gif, 1);
        Put16(gif, 1);
        gif += char(0);
        // LZW with 2-bit codes: clear, the index, end of information.
        const int index = i % 4;
        gif += char(2);
        gif += char(2);
        const int bits = 4 | index << 3 | 5 << 6;  // 3-bit codes after the minimum size of 2
        gif += char(bits & 0xFF);
        gif += char((bits >> 8) & 0xFF);
        gif += char(0);
    }
    gif += char(0x3B);
    return gif;
}

std::string WriteSparseGif(int frames, int width, int height, bool scattered = false)
{
    const fs::path path = Folder() / ("sparse-" + std::to_string(frames) + "-" + std::to_string(width) +
                                      (scattered ? "-scattered" : "") + ".gif");
    if (!fs::exists(path)) {
        const std::string bytes = SparseGif(frames, width, height, scattered);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return path.string();
}

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + name.size());
    return 0;
}

// Starts a fresh peak of the resident memory; gives the memory resident now.
long ResetPeakKb()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKb("VmRSS");
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(benchmark::State& state, double memcpy64, long baseKb)
{
    state.counters["peak_MB"] = double(std::max(0L, StatusKb("VmHWM") - baseKb)) / 1024.0;
    state.counters["memcpy64_ms"] = memcpy64 * 1e3;
}

// File > Open of the GIF, as the open command runs it (OnOpenDocument);
// checks that every frame came in. args: frames, screen side, scattered.
// Scattered dots cannot share layers:
// each frame lists every dot so far, and past the memory limit the file is
// refused (the row then counts the refusal, opened = 0).
void BM_OpenSparseGif(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const int side = int(state.range(1));
    const bool scattered = state.range(2) != 0;
    const std::string path = WriteSparseGif(frames, side, side, scattered);
    const double memcpy64 = bench_memcpy::Seconds64MiB();
    long base = 0;
    for (auto _ : state) {
        base = ResetPeakKb();
        const auto t0 = std::chrono::steady_clock::now();
        auto doc = std::make_unique<CCrestollDoc>();
        const bool opened = doc->OnOpenDocument(path.c_str());
        state.SetIterationTime(Seconds(t0));
        if (opened ? doc->GetFrameCount() != frames : !scattered) {
            state.SkipWithError("the frames did not open");
            return;
        }
        state.counters["opened"] = opened ? 1 : 0;
        Report(state, memcpy64, base);
        doc.reset();
    }
    state.counters["file_KB"] = double(fs::file_size(path)) / 1024.0;
}

// File > Save Original of the opened GIF (the document's save through the
// filter, as the command runs it); checks the file written holds every
// frame. args: frames, screen side
void BM_SaveSparseGif(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const int side = int(state.range(1));
    const std::string path = WriteSparseGif(frames, side, side);
    const std::string copy = (Folder() / ("saved-" + std::to_string(frames) + ".gif")).string();
    auto doc = std::make_unique<CCrestollDoc>();
    if (!doc->OnOpenDocument(path.c_str())) {
        state.SkipWithError("open");
        return;
    }
    const double memcpy64 = bench_memcpy::Seconds64MiB();
    for (auto _ : state) {
        const long base = ResetPeakKb();
        const auto t0 = std::chrono::steady_clock::now();
        const bool saved = doc->SaveThroughFilter(copy.c_str());
        state.SetIterationTime(Seconds(t0));
        if (!saved) {
            state.SkipWithError("Save Original failed");
            return;
        }
        Report(state, memcpy64, base);
    }
    KitFileInfo info;
    if (KitGetFileInfo(copy, info) != KIT_SUCCESS || info.pageCount != frames)
        state.SkipWithError("the saved file does not hold every frame");
    state.counters["file_KB"] = double(fs::file_size(copy)) / 1024.0;
}

}  // namespace

BENCHMARK(BM_OpenSparseGif)
    ->Args({3000, 4000, 0})
    ->Args({20000, 4000, 0})
    ->Args({3000, 4000, 1})
    ->Args({20000, 4000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSparseGif)
    ->Args({25, 2000})
    ->Args({200, 4000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
