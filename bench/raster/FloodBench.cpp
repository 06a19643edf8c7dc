// Flood fill of a 4096 x 4096 picture whose region is a maze of 3-pixel
// corridors: long chains of short spans in every direction.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "CoverBenchSupport.h"
#include "raster/BlendModes.h"
#include "raster/Filler.h"
#include "raster/LockedLTB.h"

namespace {

constexpr int kSide = coverbench::kSide;
constexpr int kCell = 4;  // 3 pixels of corridor, 1 of wall

// Carves a random spanning-tree maze (iterative depth-first search).
void CarveMaze(RasterSurface& s)
{
    const int cells = kSide / kCell;
    const uint32_t wall = 0xFF202020u, floor = 0xFFE0E0E0u;
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s));
        for (int x = 0; x < kSide; ++x)
            row[x] = wall;
    }
    auto open = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s));
            for (int x = x0; x < x0 + w; ++x)
                row[x] = floor;
        }
    };
    std::vector<uint8_t> seen(size_t(cells) * cells, 0);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    open(0, 0, kCell - 1, kCell - 1);
    uint32_t r = 12345;
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        int options[4][2];
        int n = 0;
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& v : d) {
            const int nx = cx + v[0], ny = cy + v[1];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[size_t(ny) * cells + nx]) {
                options[n][0] = nx;
                options[n][1] = ny;
                ++n;
            }
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        r = r * 214013 + 2531011;
        const int k = int((r >> 16) % uint32_t(n));
        const int nx = options[k][0], ny = options[k][1];
        seen[size_t(ny) * cells + nx] = 1;
        open(nx * kCell, ny * kCell, kCell - 1, kCell - 1);
        // The opening between the two cells.
        open(std::min(cx, nx) * kCell + (nx != cx ? kCell - 1 : 0), std::min(cy, ny) * kCell + (ny != cy ? kCell - 1 : 0),
             nx != cx ? 1 : kCell - 1, ny != cy ? 1 : kCell - 1);
        stack.push_back({nx, ny});
    }
}

void BM_FloodFillMaze(benchmark::State& state)
{
    const int mode = int(state.range(0));
    LockedLTB source(1, 2), target(1, 2);
    if (!source.Create(kSide, kSide, 32, false) || !target.Create(kSide, kSide, 32, false)) {
        state.SkipWithError("no picture");
        return;
    }
    CarveMaze(source.surface);
    CFillerBitmap filler;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        filler.FloodFill(&target, &source, 1, 1, 8, 0x000000FF, 100, mode, nullptr, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    coverbench::Report(state, seconds, int64_t(kSide) * kSide, size_t(kSide) * kSide * 4);
}
BENCHMARK(BM_FloodFillMaze)
    ->Arg(kBlendNormal)
    ->Arg(kBlendMultiply)
    ->ArgName("mode")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
