// One playback step of a 2000 x 1500 animation: the next frame applied to
// the document and the whole 2000 x 1500 view repainted at 1:1. The Frames
// tab steps on a 50 ms timer, so a step must take well under 50 ms for
// playback to keep its pace (target 25 ms: two frames a tick to spare). The
// step's own time (ms) is also given as a multiple of a 64 MiB memcpy
// taken right before it. Frames as an opened GIF has them: one opaque
// full-canvas layer each, or the same layers half transparent over each
// other.
#include "ShellBenchApp.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "raster/LockedLTB.h"
#include "shell/CrestollView.h"
#include "../document/MemcpyReference.h"

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr int kFrames = 3;

QApplication& App() { return ShellBenchApp(); }

std::unique_ptr<CLayer> Picture(int seed, bool transparent)
{
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(kWidth, kHeight, transparent);
    KitBitmap& kit = layer->GetImage()->kitBitmap;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = kit.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = row + size_t(x) * 4;
            p[0] = uint8_t(x * 7 + y * 3 + seed * 50);
            p[1] = uint8_t((x ^ y) + seed);
            p[2] = uint8_t(y * 5 - seed * 30);
            p[3] = transparent ? 128 : 255;
        }
    }
    return layer;
}

struct Scene {
    std::unique_ptr<CCrestollDoc> doc;
    std::unique_ptr<CCrestollView> view;
    // stacked: frame n shows layers 0..n (the upper ones half transparent);
    // otherwise frame n shows layer n alone.
    explicit Scene(bool stacked)
    {
        App();
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        doc->SetAnimation(true);
        for (int i = 0; i < kFrames; ++i)
            doc->AddLayer(Picture(i, stacked && i > 0));
        for (int f = 0; f < kFrames; ++f) {
            auto frame = std::make_unique<CFrame>();
            for (int i = stacked ? 0 : f; i <= f; ++i)
                frame->IncludeLayer(doc->GetLayer(i)->GetId(), f * 3, f * 2, 100);
            frame->SetDelay(100);
            doc->AddFrame(std::move(frame));
        }
        doc->SelectFrame(0);
        view = std::make_unique<CCrestollView>();
        doc->AddView(view.get());
        view->resize(kWidth + 40, kHeight + 40);
        view->OnCreate();
        view->SetImageRect(doc->GetCanvasRect());
        view->SetZoom(1, 1);
        view->show();
        QApplication::processEvents();
    }
    ~Scene()
    {
        doc->RemoveView(view.get());
        view.reset();
    }
};

void BM_PlaybackStep(benchmark::State& state)
{
    // Built per run: a shown view must go before the program's own teardown.
    Scene s(state.range(0) != 0);
    int next = 0;
    double seconds = 0, memcpy64 = 0;
    for (auto _ : state) {
        memcpy64 += bench_memcpy::Seconds64MiB();
        const auto t0 = std::chrono::steady_clock::now();
        next = (next + 1) % kFrames;
        s.doc->SelectFrame(next);
        s.doc->ApplyFrame(s.doc->GetCurrentFrame());
        s.view->viewport()->repaint();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms"] = seconds * 1e3 / double(state.iterations());
    state.counters["x_memcpy64"] = seconds / memcpy64;
    const QSize shown = s.view->viewport()->size().boundedTo(QSize(kWidth, kHeight));
    const double pixels = double(shown.width()) * shown.height() * double(state.iterations());
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["view_px"] = double(shown.width()) * shown.height();
}

// stacked: 0 one opaque layer per frame, 1 up to three layers blended.
BENCHMARK(BM_PlaybackStep)->ArgNames({"stacked"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
