// The imaging-kit effects at a middle setting and one 500-pixel spot light
// on a 4000 x 3000 layer, in megapixels of the layer per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "effects/core/ImageLeadToolsFilter.h"
#include "effects/core/ImageLightingFilter.h"
#include "raster/LockedLTB.h"

namespace {

// Times each kit effect type in turn, then one spot light at the centre of the layer, all on the
// same generated pattern. Every benchmark run makes its own picture before the loop and passes it
// to the filter again and again, so the making is not timed. The rate counts all 12 megapixels for
// each pass, whatever part of the layer the filter changes.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPixels = double(kWidth) * kHeight;

std::unique_ptr<LockedLTB> Photo()
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(kWidth, kHeight, 32, false);
    RasterSurface& s = b->surface;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s));
        // Plain arithmetic on x and y, so every benchmark starts from equal pixels; x * 7 goes
        // through all 256 values every 256 columns, as 7 is odd.
        for (int x = 0; x < kWidth; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 |
                     uint32_t((x ^ y) & 0xFF);
    }
    return b;
}

void Rate(benchmark::State& state)
{
    state.counters["Mpix/s"] =
        benchmark::Counter(kPixels / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One kit effect; the argument is the type, the intensity a middle setting.
void BM_KitEffect(benchmark::State& state)
{
    // Both tables are indexed by type and must keep its order, and each label repeats its number
    // by hand. A type added without entries here would get intensity 0 and a null label.
    static const int middle[ImageLeadToolsFilter::TypeCount] = {20, 50, 50, 20, 20, 33, 50, 128};
    static const char* names[ImageLeadToolsFilter::TypeCount] = {"blur 20",   "emboss 50",   "noise 50",
                                                                 "median 20", "mosaic 20",   "posterize 33",
                                                                 "sharpen 50", "solarize 128"};
    const int type = int(state.range(0));
    auto bitmap = Photo();
    ImageLeadToolsFilter filter(type);
    filter.m_nIntensity = middle[type];
    for (auto _ : state) {
        filter.Process(0, 0, kWidth, kHeight, bitmap.get());
        benchmark::DoNotOptimize(bitmap->pixels);
    }
    state.SetLabel(names[type]);
    Rate(state);
}
BENCHMARK(BM_KitEffect)->DenseRange(0, ImageLeadToolsFilter::TypeCount - 1)->Unit(benchmark::kMillisecond);

void BM_SpotLight500(benchmark::State& state)
{
    auto bitmap = Photo();
    ImageLightingFilter filter;
    LightSource* light = filter.AddLight(kWidth / 2, kHeight / 2);
    light->length = 500.0f;
    light->direction = 45.0f;
    for (auto _ : state) {
        filter.Process(0, 0, kWidth, kHeight, bitmap.get());
        benchmark::DoNotOptimize(bitmap->pixels);
    }
    Rate(state);
}
BENCHMARK(BM_SpotLight500)->Unit(benchmark::kMillisecond);

}  // namespace
