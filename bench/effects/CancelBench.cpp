// The time from a stop asked for by the user to the end of the effect: a
// second thread "presses Escape" part way through a long effect over a
// 4096 x 4096 layer; the press is seen, as the real key is, only when the
// effect's thread next takes its events, and the effect then skips the rest.
// stop_ms is that time, press to return; run_ms the time of the whole
// effect for scale. Every core is used.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "platform/framework/OperationCancel.h"
#include "raster/LockedLTB.h"

namespace {

constexpr int kSide = 4096;
// The same pause between looks at the events as the effect host's.
constexpr int kPumpMs = 30;

using Clock = std::chrono::steady_clock;

std::unique_ptr<LockedLTB> Picture()
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    if (!b->Create(kSide, kSide, 32, false) || !b->pixels)
        return nullptr;
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(b->pixels + ptrdiff_t(y) * GetSurfaceStride(&b->surface));
        for (int x = 0; x < kSide; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 | uint32_t((x ^ y) & 255);
    }
    return b;
}

std::unique_ptr<ImageFilter> Make(int which)
{
    switch (which) {
    case 0: {
        auto blur = std::make_unique<ImageGaussianFilter>();
        blur->m_nRadius = 100;
        return blur;
    }
    default: {
        auto twirl = std::make_unique<ImageTwirlDistortFilter>();
        twirl->SetAngle(90);
        return twirl;
    }
    }
}

// Argument: 0 Gaussian blur radius 100, 1 twirl.
void BM_EscapeToStop(benchmark::State& state)
{
    std::unique_ptr<LockedLTB> picture = Picture();
    if (!picture) {
        state.SkipWithError("no bitmap");
        return;
    }
    std::unique_ptr<ImageFilter> filter = Make(int(state.range(0)));
    // The whole run once, for scale.
    const auto w0 = Clock::now();
    filter->Process(0, 0, kSide, kSide, picture.get());
    const double run = std::chrono::duration<double>(Clock::now() - w0).count();
    double stops = 0, worst = 0;
    for (auto _ : state) {
        std::atomic<bool> pressed{false};
        std::atomic<int64_t> pressedAt{0};
        const auto t0 = Clock::now();
        double seconds = 0;
        {
            COperationCancelScope scope(
                [&] {
                    if (pressed.load())
                        RequestOperationCancel();
                },
                kPumpMs);
            std::thread user([&] {
                std::this_thread::sleep_for(std::chrono::duration<double>(run / 3));
                pressedAt.store((Clock::now() - t0).count());
                pressed.store(true);
            });
            filter->Process(0, 0, kSide, kSide, picture.get());
            const int64_t end = (Clock::now() - t0).count();
            user.join();
            if (!scope.IsCancelled()) {
                state.SkipWithError("the effect ended before the press was seen");
                return;
            }
            seconds = std::chrono::duration<double>(Clock::duration(end - pressedAt.load())).count();
        }
        state.SetIterationTime(seconds);
        stops += seconds;
        worst = std::max(worst, seconds);
    }
    state.counters["stop_ms"] = 1000 * stops / double(state.iterations());
    state.counters["worst_ms"] = 1000 * worst;
    state.counters["run_ms"] = 1000 * run;
}
BENCHMARK(BM_EscapeToStop)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
