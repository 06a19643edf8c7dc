// Flood fill and magic wand on a 4096 x 4096 picture whose region is a maze
// of 3-pixel corridors: long chains of short spans in every direction. Each
// runs on one thread and on all of them (the colour tests and the painting
// go over the cores; the search itself cannot).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "CoverBenchSupport.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/BlendModes.h"
#include "raster/Filler.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {

// Times a flood fill and a contiguous selection over a generated maze, both given the start point
// (1, 1) inside the first cell. CarveMaze draws the maze before the timed loop, and its fixed seed
// gives the same corridors on every run. Each benchmark sets the worker thread count, sums the
// time of the search call alone, checks that the result spans the maze and then has Report derive
// the counters.
constexpr int kSide = coverbench::kSide;
// The floor of cell (cx, cy) is the 3 x 3 block at (cx * 4, cy * 4). The last cell, 1023, has its
// floor at 4092 to 4094, so row and column 4095 stay wall.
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
    // A cell is marked when it is pushed, so it is pushed only once and the finished maze has
    // exactly one route between two cells. The explicit stack can grow to a depth that recursion
    // might not survive: there are 1024 * 1024 cells.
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
        // A dead end: go back to the previous cell, which may still have an unvisited neighbour.
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        // The unsigned product is meant to wrap. The choice uses the upper bits because the low
        // bits of such a generator repeat quickly.
        r = r * 214013 + 2531011;
        const int k = int((r >> 16) % uint32_t(n));
        const int nx = options[k][0], ny = options[k][1];
        seen[size_t(ny) * cells + nx] = 1;
        // From cell (0, 0) to (1, 0), this floors columns 4 to 6 and the next call floors column 3
        // over rows 0 to 2, which joins them.
        open(nx * kCell, ny * kCell, kCell - 1, kCell - 1);
        // The opening between the two cells.
        open(std::min(cx, nx) * kCell + (nx != cx ? kCell - 1 : 0), std::min(cy, ny) * kCell + (ny != cy ? kCell - 1 : 0),
             nx != cx ? 1 : kCell - 1, ny != cy ? 1 : kCell - 1);
        stack.push_back({nx, ny});
    }
}

// range(1): threads, 0 for one per core.
void BM_FloodFillMaze(benchmark::State& state)
{
    const int mode = int(state.range(0));
    KitSetWorkerThreads(int(state.range(1)));
    LockedLTB source(1, 2), target(1, 2);
    if (!source.Create(kSide, kSide, 32, false) || !target.Create(kSide, kSide, 32, false)) {
        state.SkipWithError("no picture");
        return;
    }
    CarveMaze(source.surface);
    // Cleared once, before the loop: the corner check needs alpha to start at zero, and later
    // iterations paint over the earlier result.
    for (int y = 0; y < kSide; ++y)
        std::memset(target.surface.pixels + ptrdiff_t(y) * GetSurfaceStride(&target.surface), 0, size_t(kSide) * 4);
    CFillerBitmap filler;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        filler.FloodFill(&target, &source, 1, 1, 8, 0x000000FF, 100, mode, nullptr, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The fill reached the far corner of the maze.
    const uint8_t* last = target.surface.pixels + ptrdiff_t(kSide - 2) * GetSurfaceStride(&target.surface) + (kSide - 2) * 4;
    // Pixel (4094, 4094) is the last floor pixel of the last cell.
    if (last[3] == 0)
        state.SkipWithError("the fill did not reach the far corner");
    // Back to one thread per core for the benchmarks that follow.
    KitSetWorkerThreads(0);
    coverbench::Report(state, seconds, int64_t(kSide) * kSide, size_t(kSide) * kSide * 4);
}
BENCHMARK(BM_FloodFillMaze)
    ->Args({kBlendNormal, 1})
    ->Args({kBlendNormal, 0})
    ->Args({kBlendMultiply, 1})
    ->Args({kBlendMultiply, 0})
    ->ArgNames({"mode", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MagicWandMaze(benchmark::State& state)
{
    KitSetWorkerThreads(int(state.range(0)));
    LockedLTB source(1, 2);
    if (!source.Create(kSide, kSide, 32, false)) {
        state.SkipWithError("no picture");
        return;
    }
    CarveMaze(source.surface);
    double seconds = 0;
    CRect found;
    for (auto _ : state) {
        // A new selection for each iteration, built before the clock starts, so no search begins
        // with the previous result.
        CSelection s;
        const auto t0 = std::chrono::steady_clock::now();
        s.SelectContiguous(1, 1, 8, &source.surface, CRect(0, 0, kSide, kSide), kSide, kSide, 255);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        found = s.GetBoundsRect();
    }
    // The floor spans 0 to 4094 each way; a span under 4092 counts as a failure.
    if (found.Width() < kSide - 4 || found.Height() < kSide - 4)
        state.SkipWithError("the wand did not reach across the maze");
    KitSetWorkerThreads(0);
    coverbench::Report(state, seconds, int64_t(kSide) * kSide, size_t(kSide) * kSide * 4);
}
BENCHMARK(BM_MagicWandMaze)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
