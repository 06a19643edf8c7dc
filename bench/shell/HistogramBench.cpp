// The histogram window's count of a photo-sized layer (6000 x 4000) inside
// a selection: megapixels per second and the time relative to a memcpy of
// the layer's bytes on the same machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "document/Layer.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "shell/HistogramDialog.h"

namespace {

// Times TUIHistogramDialog::CountLevels on one synthetic layer, with and without a selection mask.
// The layer and mask are built once, on first use, and shared by all runs, as is the memcpy
// reference. Only the counting call is inside the clock, and the counters are worked out from that
// sum after the loop.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Picture {
    CLayer layer;
    CSelection selection;
    Picture()
    {
        layer.CreateBitmap(kWidth, kHeight, false);
        KitBitmap& kit = layer.GetImage()->kitBitmap;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = kit.Row(y);
            for (int x = 0; x < kWidth * 4; ++x)
                row[x] = uint8_t(x * 7 + y * 3);
        }
        // An ellipse-like selection over most of the picture: a soft mask
        // with holes, as a feathered selection has.
        selection.SetRect(CRect(200, 100, kWidth - 200, kHeight - 100));
        uint8_t* mask = selection.GetMask();
        const CRect b = selection.GetBoundsRect();
        // Mask rows are b.Width() bytes apart, here 5600. One 16-pixel block in three is zero, and
        // the pattern shifts by a block every 16 rows: in row 0, x 0 to 15 gives 0, 16 to 47 gives
        // 255, 48 to 63 gives 0 again.
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                mask[size_t(y) * size_t(b.Width()) + size_t(x)] = uint8_t(((x / 16 + y / 16) % 3) ? 255 : 0);
    }
};

Picture& ThePicture()
{
    static Picture p;
    return p;
}

// The target vector is zero-filled first, so its pages are already in place when the copies are
// timed.
double MemcpySeconds()
{
    static const double t = [] {
        const KitBitmap& kit = ThePicture().layer.GetImage()->kitBitmap;
        std::vector<uint8_t> target(kit.ByteSize());
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(target.data(), kit.pixels, target.size());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return t;
}

void BM_HistogramCount(benchmark::State& state)
{
    Picture& p = ThePicture();
    const bool selected = state.range(0) != 0;
    const int channel = int(state.range(1));
    const double memcpy = MemcpySeconds();
    // Kept outside the loop so that its storage can be reused from one call to the next.
    std::vector<int> counts;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            TUIHistogramDialog::CountLevels(&p.layer, selected ? &p.selection : nullptr, channel, counts));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double seconds = total / double(state.iterations());
    // Divided by the wall-clock mean here, because a kIsRate counter would use CPU time in this
    // registration. The whole layer is counted even with a selection: 24 megapixels in 12 ms give
    // 2000.
    state.counters["Mpix/s"] = double(kWidth) * kHeight / 1e6 / seconds;
    state.counters["x_memcpy"] = seconds / memcpy;
}
BENCHMARK(BM_HistogramCount)
    ->ArgNames({"selection", "channel"})
    ->Args({1, 0})
    ->Args({1, 3})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so this benchmark builds as a program of its own.
BENCHMARK_MAIN();
