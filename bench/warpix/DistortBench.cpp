// Distort filters over a 4000 x 3000 picture: the full render per filter and
// the coarse (3 x 3) preview step against the full one.

#include "platform/framework/WinTypes.h"
#include "warpix/PlugInFilter.h"
#include "warpix/PlugInRenderer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds a 32-bit picture in memory, hands it to the renderer and times one filter over the whole
// area. The number in the benchmark's capture picks the filter, and the step is passed on to the
// renderer.
constexpr int W = 4000, H = 3000;

std::vector<unsigned char> MakeDib()
{
    // The pixels follow the header directly; at 4 bytes a pixel the rows need no padding.
    std::vector<unsigned char> bytes(sizeof(BITMAPINFOHEADER) + size_t(W) * H * 4);
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = W;
    hdr.biHeight = H;
    hdr.biPlanes = 1;
    hdr.biBitCount = 32;
    std::memcpy(bytes.data(), &hdr, sizeof hdr);
    auto* px = reinterpret_cast<uint32_t*>(bytes.data() + sizeof hdr);
    // The product is cut to its low 32 bits. As the multiplier is odd, no two of the 12 million
    // pixels are equal.
    for (size_t i = 0; i < size_t(W) * H; ++i)
        px[i] = uint32_t(i * 2654435761u);
    return bytes;
}

std::unique_ptr<PlugInFilter> Filter(int id)
{
    switch (id) {
    case 0: return std::make_unique<TwirlFilter>();
    case 1: return std::make_unique<RipplesFilter>();
    case 2: return std::make_unique<WaveFilter>();
    default: return std::make_unique<PinchPunchFilter>();
    }
}

void BM_Render(benchmark::State& state, int id, int step)
{
    auto dib = MakeDib();
    PlugInRenderer r;
    r.SetImage(reinterpret_cast<BITMAPINFOHEADER*>(dib.data()));
    auto f = Filter(id);
    f->SetImageSize(W, H);
    for (auto _ : state)
        r.Render(*f, step, 0, 0, W, H);
    // Counts the full picture area whatever the step, so the rates of twirl_step1 and twirl_step3
    // compare directly.
    state.counters["Mpix/s"] = benchmark::Counter(double(W) * H * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(BM_Render, twirl_step1, 0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, ripples_step1, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, wave_step1, 2, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, pinchpunch_step1, 3, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, twirl_step3, 0, 3)->Unit(benchmark::kMillisecond);
