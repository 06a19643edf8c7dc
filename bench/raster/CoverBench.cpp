// Scan conversion of a 1,000-vertex polygon into 4096 x 4096 coverage.
#include <chrono>
#include <cmath>
#include <vector>

#include "CoverBenchSupport.h"
#include "raster/PolygonRasterizer.h"

namespace {

// A star with 500 spikes over most of the surface: many edges per row, long
// full runs between them.
std::vector<RasterPoint> StarPolygon()
{
    std::vector<RasterPoint> pts;
    const double c = coverbench::kSide / 2.0;
    for (int i = 0; i < 1000; ++i) {
        const double a = i * 2 * M_PI / 1000;
        const double r = (i % 2 ? 0.97 : 0.6) * c;
        pts.push_back({int(std::lround(c + r * std::cos(a))), int(std::lround(c + r * std::sin(a)))});
    }
    return pts;
}

void BM_CoverPolygon(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto pts = StarPolygon();
    const int32_t count = int32_t(pts.size());
    RasterSurface s;
    CreateSurface(&s, 8, 1, coverbench::kSide, coverbench::kSide);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        RasterizePolyPolygon(&s, pts.data(), &count, 1, Affine2D(), n);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    coverbench::Report(state, seconds, int64_t(coverbench::kSide) * coverbench::kSide,
                       size_t(coverbench::kSide) * coverbench::kSide);
    FreeSurface(&s);
}
BENCHMARK(BM_CoverPolygon)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
