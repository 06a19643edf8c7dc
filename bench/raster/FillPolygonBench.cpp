// Polygon fills through the drawing context over a 6000 x 4000 layer with
// the blend path the paint tools use: a 50-pixel line corner to corner
// (little coverage in a large bounding box) and a rectangle over the whole
// layer (coverage everywhere). Megapixels are those of the layer.
#include <chrono>
#include <vector>

#include "CoverBenchSupport.h"
#include "raster/BlendModes.h"
#include "raster/Fill.h"
#include "raster/LockedLTB.h"
#include "raster/RasterContext.h"
#include "raster/Trans.h"

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

void RunFill(benchmark::State& state, const std::vector<RasterPoint>& points)
{
    LockedLTB layer(1, 2);
    if (!layer.Create(kW, kH, 32, false)) {
        state.SkipWithError("no layer");
        return;
    }
    WinRXFillSolid fill(CRefColour(0x2080F0, ""));
    WinRXTransSolid trans;
    trans.SetLevel(200);
    RasterContext context;
    context.Attach(&layer);
    context.fill = &fill;
    context.transparency = &trans;
    context.SetFlags(RasterContext::kFlagBlend, true);
    context.SetBlendMode(kBlendNormal);
    // Logical units of an eighth of a pixel, as the tools draw.
    Affine2D eighths;
    eighths.SetScale(0.125f, 0.125f);
    context.SetDeviceMatrix(eighths);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        context.FillPolygon(points.data(), int32_t(points.size()));
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    coverbench::Report(state, seconds, int64_t(kW) * kH, size_t(kW) * kH * 4);
}

void BM_FillLineAcross(benchmark::State& state)
{
    // Ends (0, 0) and (5999, 3999), 25 pixels either side, in eighths.
    RunFill(state, {{-111, 166}, {111, -166}, {48103, 31826}, {47881, 32158}});
}
BENCHMARK(BM_FillLineAcross)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillWholeLayer(benchmark::State& state)
{
    RunFill(state, {{0, 0}, {kW * 8, 0}, {kW * 8, kH * 8}, {0, kH * 8}});
}
BENCHMARK(BM_FillWholeLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
