// Bevel and shadow effects over a 1000 x 1000 layer at several blurs: the
// cost per pixel should stay flat as the blur grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raster/LayerEffectKernels.h"

namespace {

constexpr int kSide = 1000;

// A filled disc with a ragged rim over a transparent layer.
std::vector<uint8_t> Layer()
{
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4, 0);
    uint32_t seed = 777;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 214013 + 2531011;
            const int dx = x - kSide / 2, dy = y - kSide / 2;
            const int d2 = dx * dx + dy * dy;
            uint8_t a = 0;
            if (d2 < 380 * 380)
                a = 255;
            else if (d2 < 420 * 420)
                a = uint8_t(seed >> 16);
            px[(size_t(y) * kSide + x) * 4 + 3] = a;
        }
    return px;
}

RasterSurface Describe(std::vector<uint8_t>& px)
{
    RasterSurface s;
    s.pixels = px.data();
    s.bitsPerPixel = 32;
    s.width = kSide;
    s.height = kSide;
    s.clip = {0, 0, kSide, kSide};
    return s;
}

void BM_Bevel(benchmark::State& state)
{
    auto px = Layer();
    RasterSurface s = Describe(px);
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    const int32_t blur = int32_t(state.range(0)), angle = int32_t(state.range(1));
    for (auto _ : state) {
        RenderBevelEffect(&s, out.data(), blur, 75, angle, 0xFFFFFF, 0, RasterProgress());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}
// -135 is the light angle of the default bevel; 30 and 73 give lines of no
// simple slope.
BENCHMARK(BM_Bevel)
    ->ArgsProduct({{5, 20, 100}, {-135, 30, 73}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Shadow(benchmark::State& state)
{
    auto px = Layer();
    RasterSurface s = Describe(px);
    std::vector<uint32_t> out(size_t(kSide) * kSide);
    const int32_t blur = int32_t(state.range(0));
    for (auto _ : state) {
        RenderShadowEffect(&s, out.data(), blur, 3, 3, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Shadow)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
