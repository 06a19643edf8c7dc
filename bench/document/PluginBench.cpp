// A filter plug-in inverting a 6000 x 4000 picture through the plug-in host
// program alone, beside one memcpy of the picture's bytes: the picture is
// copied into the memory both processes share and back, the host copies the
// pixels into planes, the plug-in works, the host copies them back. The
// menu command's whole path is BM_InvertPluginShared (bench/tools).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/core/AdobePlugin.h"

namespace {

constexpr int W = 6000, H = 4000;

void FillDib(uint8_t* bytes)
{
    std::memset(bytes + 40, 0x5A, size_t(W) * H * 4);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    std::memset(hdr, 0, sizeof *hdr);
    hdr->biSize = 40;
    hdr->biWidth = W;
    hdr->biHeight = -H;
    hdr->biPlanes = 1;
    hdr->biBitCount = 32;
}

void BM_MemcpyPicture(benchmark::State& state)
{
    std::vector<uint8_t> a(40 + size_t(W) * H * 4), b(a.size());
    FillDib(a.data());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_InvertPluginCopied(benchmark::State& state)
{
#if defined(LUMARBO_TEST_PLUGIN_DIR) && defined(LUMARBO_PLUGIN_HOST_PROGRAM)
    setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
    PluginModuleList list;
    if (!list.LoadModule(LUMARBO_TEST_PLUGIN_DIR "/InvertPlugin.8bf")) {
        state.SkipWithError("InvertPlugin.8bf not built");
        return;
    }
    CAdobePlugin* entry = list.GetAt(0);
    std::vector<uint8_t> own(40 + size_t(W) * H * 4);
    auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(own.data());
    FillDib(reinterpret_cast<uint8_t*>(dib));
    entry->SetDIB(dib);
    entry->SetFilterRect(0, 0, W, H);
    entry->SetImageMode(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(entry->Run());
#else
    state.SkipWithError("built without the test plug-ins or the plug-in host");
#endif
}

} // namespace

BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertPluginCopied)->Unit(benchmark::kMillisecond);
