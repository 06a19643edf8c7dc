// The custom kernel, gamma and twirl effects over a 6000 x 4000 layer, in
// megapixels per second and as a multiple of a memcpy of the layer's bytes
// timed beside each row, on one thread and on every core (argument 0), and
// the same three on the 400 x 300 picture the effect host previews, whose
// time per iteration is the time a preview takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../document/MemcpyReference.h"
#include "Libraries/General/RegistryKey.h"
#include "document/Layer.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "platform/imagingkit/KitThreads.h"
#include "platform/settings/SettingsStore.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"

namespace {

// The custom kernels live in the settings: a private folder per run.
void Settings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-bench-effects-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        setenv("LUMARBO_SETTINGS_ROOT", pattern.c_str(), 1);
    SettingsStore::ResetForTests();
    CreateRegistryKeys("Lumarbo", "6.0");
}

// An opaque layer of varied colours.
std::unique_ptr<CLayer> Picture(int width, int height)
{
    auto layer = std::make_unique<CLayer>();
    if (!layer->CreateBitmap(width, height, false))
        return nullptr;
    RasterSurface& s = layer->GetImage()->surface;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 |
                     uint32_t((x ^ y) & 255);
    }
    return layer;
}

enum Effect { kCustom, kGamma, kTwirl };

// A 3 x 3 box blur: nine taps, the usual user kernel.
std::unique_ptr<ImageFilter> Make(Effect effect, CLayer* layer)
{
    switch (effect) {
    case kCustom: {
        auto filter = std::make_unique<ImageCustomFilter>();
        ImageCustomKernel* k = filter->AddKernel(filter->NextUntitledName());
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                k->Weight(dx, dy) = 1;
        k->divisor = 9;
        filter->SetCurrentKernel(k);
        return filter;
    }
    case kGamma: {
        auto filter = std::make_unique<ImageGammaFilter>();
        filter->m_fRed = 2.2f;
        filter->m_fGreen = 1.8f;
        filter->m_fBlue = 0.6f;
        return filter;
    }
    case kTwirl: {
        auto filter = std::make_unique<ImageTwirlDistortFilter>();
        filter->SetTarget(nullptr, layer);
        filter->SetAngle(90);
        return filter;
    }
    }
    return nullptr;
}

void Run(benchmark::State& state, Effect effect, int width, int height, int threads = 0)
{
    Settings();
    std::unique_ptr<CLayer> layer = Picture(width, height);
    if (!layer) {
        state.SkipWithError("no bitmap");
        return;
    }
    KitSetWorkerThreads(threads);
    std::unique_ptr<ImageFilter> filter = Make(effect, layer.get());
    LockedLTB* image = layer->GetImage();
    const size_t rowBytes = size_t(width) * 4;
    const std::vector<uint8_t> before(image->pixels + size_t(height / 2) * rowBytes,
                                      image->pixels + size_t(height / 2 + 1) * rowBytes);
    // The host previews before OK over the same layer; the run on OK then
    // finds the work memory of the preview (the custom kernel's rows, the
    // warp's mapped picture) already there.
    filter->Process(0, 0, width, height, image);
    double seconds = 0, copy = 0;
    for (auto _ : state) {
        copy += bench_memcpy::Seconds64MiB();
        const auto t0 = std::chrono::steady_clock::now();
        filter->Process(0, 0, width, height, image);
        benchmark::ClobberMemory();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        seconds += dt;
    }
    KitSetWorkerThreads(0);
    if (std::memcmp(before.data(), image->pixels + size_t(height / 2) * rowBytes, rowBytes) == 0)
        state.SkipWithError("the effect changed nothing");
    if (auto* custom = dynamic_cast<ImageCustomFilter*>(filter.get()))
        custom->RemoveKernel(custom->GetCurrentKernel()->name);
    const double iterations = double(state.iterations());
    const double pixels = double(width) * height * iterations;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["x_memcpy"] =
        seconds / bench_memcpy::SecondsFor(double(width) * height * 4, copy / iterations) / iterations;
}

// Argument: threads, 1 or 0 for every core.
void BM_CustomKernel6000x4000(benchmark::State& state) { Run(state, kCustom, 6000, 4000, int(state.range(0))); }
void BM_Gamma6000x4000(benchmark::State& state) { Run(state, kGamma, 6000, 4000, int(state.range(0))); }
void BM_Twirl6000x4000(benchmark::State& state) { Run(state, kTwirl, 6000, 4000, int(state.range(0))); }
void BM_CustomKernelPreview400x300(benchmark::State& state) { Run(state, kCustom, 400, 300); }
void BM_GammaPreview400x300(benchmark::State& state) { Run(state, kGamma, 400, 300); }
void BM_TwirlPreview400x300(benchmark::State& state) { Run(state, kTwirl, 400, 300); }

}  // namespace

BENCHMARK(BM_CustomKernel6000x4000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Gamma6000x4000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Twirl6000x4000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CustomKernelPreview400x300)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GammaPreview400x300)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TwirlPreview400x300)->Unit(benchmark::kMillisecond)->UseManualTime();
