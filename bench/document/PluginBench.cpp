// A filter plug-in inverting a 6000 x 4000 picture through the host, as a
// ratio to one memcpy of the picture's bytes (the host copies the pixels
// into planes, the plug-in works, the host copies them back).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "effects/core/AdobePlugin.h"

namespace {

constexpr int W = 6000, H = 4000;

std::vector<uint8_t> MakeDib()
{
    std::vector<uint8_t> bytes(40 + size_t(W) * H * 4, 0x5A);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    std::memset(hdr, 0, sizeof *hdr);
    hdr->biSize = 40;
    hdr->biWidth = W;
    hdr->biHeight = -H;
    hdr->biPlanes = 1;
    hdr->biBitCount = 32;
    return bytes;
}

void BM_MemcpyPicture(benchmark::State& state)
{
    std::vector<uint8_t> a = MakeDib(), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_InvertPlugin(benchmark::State& state)
{
#ifdef LUMARBO_TEST_PLUGIN_DIR
    PluginModuleList list;
    if (!list.LoadModule(LUMARBO_TEST_PLUGIN_DIR "/InvertPlugin.8bf")) {
        state.SkipWithError("InvertPlugin.8bf not built");
        return;
    }
    CAdobePlugin* entry = list.GetAt(0);
    std::vector<uint8_t> dib = MakeDib();
    entry->SetDIB(reinterpret_cast<BITMAPINFOHEADER*>(dib.data()));
    entry->SetFilterRect(0, 0, W, H);
    entry->SetImageMode(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(entry->Run());
#else
    state.SkipWithError("built without the test plug-ins");
#endif
}

} // namespace

BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertPlugin)->Unit(benchmark::kMillisecond);
