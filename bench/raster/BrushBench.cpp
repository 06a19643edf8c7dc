// Stamping speed of round tips along a 4,000-pixel stroke at 25% spacing:
// the soft 300-pixel brush must keep up with 60 stamps a frame at 60 frames
// a second (3,600 stamps/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "raster/LockedLTB.h"
#include "raster/Stamper.h"

namespace {

class BenchContext : public StamperContext {
public:
    explicit BenchContext(LockedBitmap* t) : target(t) {}
    LockedBitmap* GetStampTarget() const override { return target; }
    RasterRect GetStampClipBounds() const override { return RasterRect{0, 0, target->GetWidth(), target->GetHeight()}; }
    Affine2D GetStampDeviceMatrix() const override { return Affine2D{}; }
    const LockedSelection* GetStampSelection() const override { return nullptr; }
    int32_t GetStampKeepAlpha() const override { return 0; }
    LockedBitmap* target;
};

// Arguments: tip size, hardness, layer (0 opaque picture, 1 transparent work layer).
void BM_RoundBrushStroke(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int hardness = int(state.range(1));
    const bool transparent = state.range(2) != 0;
    LockedLTB layer(1, 2);
    if (!layer.Create(4000 + 2 * size + 20, 2 * size + 20, 32, false)) {
        state.SkipWithError("no layer");
        return;
    }
    const RasterSurface& s = layer.surface;
    const size_t bytes = size_t(GetSurfaceStride(&s)) * size_t(s.height);
    BenchContext ctx(&layer);
    BrushStamper stamper(new WinRXRoundBrushTip(size, hardness, 25), true);
    stamper.SetColour(0x00336699);
    stamper.opacity = 60;
    stamper.tip->GetTipMask();  // the cached mask is built once per tip
    const int y = size + 10;
    int64_t stamps = 0;
    for (auto _ : state) {
        // Every stroke starts from the same layer: a clear work layer or an
        // opaque white picture.
        state.PauseTiming();
        std::memset(s.pixels, transparent ? 0 : 0xFF, bytes);
        state.ResumeTiming();
        stamper.MoveTo(&ctx, size + 10, y);
        stamper.LineTo(&ctx, size + 10 + 4000, y);
        stamps += stamper.count;
    }
    state.counters["stamps/s"] = benchmark::Counter(double(stamps), benchmark::Counter::kIsRate);
    state.counters["stamps/stroke"] = double(stamps) / double(state.iterations());
}
BENCHMARK(BM_RoundBrushStroke)
    ->ArgsProduct({{5, 50, 300}, {0, 100}, {0, 1}})
    ->ArgNames({"size", "hardness", "transparent"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RoundTipMask(benchmark::State& state)
{
    const int size = int(state.range(0));
    WinRXRoundBrushTip tip(size, 0, 25);
    tip.SetRoundness(60);
    int angle = 0;
    for (auto _ : state) {
        tip.SetAngle(++angle % 360 + 1);
        benchmark::DoNotOptimize(tip.GetTipMask());
    }
    state.counters["MP/s"] = benchmark::Counter(double(size) * size * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoundTipMask)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
