// The navigator picture of a photo-sized document (6000 x 4000) drawn again
// at the tab's usual 250 x 200: during a stroke every update with pixels
// rebuilds it, so at 200 points a second one rebuild must take under 5 ms
// for the tab to keep up. The rectangle-only path (zoom or scroll) is
// measured beside it.
#include "ShellBenchApp.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "raster/LockedLTB.h"
#include "shell/CrestollView.h"
#include "shell/Navigator.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QApplication& App() { return ShellBenchApp(); }

std::unique_ptr<CLayer> Filled(bool transparent)
{
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(kWidth, kHeight, transparent);
    KitBitmap& kit = layer->GetImage()->kitBitmap;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = kit.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = row + size_t(x) * 4;
            p[0] = uint8_t(x * 7 + y * 3);
            p[1] = uint8_t(x ^ y);
            p[2] = uint8_t(y * 5);
            // The upper layer: a stroke-like band, transparent elsewhere.
            p[3] = transparent ? uint8_t(((x + y) / 40) % 4 == 0 ? 200 : 0) : 255;
        }
    }
    return layer;
}

struct Scene {
    std::unique_ptr<CCrestollDoc> doc;
    std::unique_ptr<CCrestollView> view;
    std::unique_ptr<CNavigator> navigator;
    explicit Scene(int layers)
    {
        App();
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        for (int i = 0; i < layers; ++i)
            doc->AddLayer(Filled(i > 0));
        doc->SelectLayer(layers - 1);
        view = std::make_unique<CCrestollView>();
        doc->AddView(view.get());
        view->resize(800, 600);
        view->OnCreate();
        view->SetImageRect(doc->GetCanvasRect());
        view->SetZoom(1, 4);
        navigator = std::make_unique<CNavigator>();
        navigator->resize(250, 200);
    }
    ~Scene()
    {
        navigator.reset();
        doc->RemoveView(view.get());
        view.reset();
    }
};

Scene& TheScene(int layers)
{
    static Scene one(1);
    static Scene two(2);
    return layers == 1 ? one : two;
}

int RunNavigator(benchmark::State& state, int layers, DWORD hint)
{
    Scene& s = TheScene(layers);
    const int before = s.navigator->GetRebuildCount();
    for (auto _ : state) {
        s.navigator->SetView(s.doc.get(), s.view.get(), hint);
        benchmark::DoNotOptimize(s.navigator->GetPicture().constBits());
    }
    const int rebuilds = s.navigator->GetRebuildCount() - before;
    state.counters["rebuilds"] = benchmark::Counter(rebuilds, benchmark::Counter::kAvgIterations);
    return rebuilds;
}

// Every update with pixels draws the picture again: one rebuild per call.
void BM_NavigatorRebuild(benchmark::State& state)
{
    const int rebuilds = RunNavigator(state, int(state.range(0)), 0);
    if (rebuilds != int(state.iterations()))
        state.SkipWithError("not every call rebuilt the picture");
    // Picture pixels drawn per second, in megapixels.
    const CNavigator& navigator = *TheScene(int(state.range(0))).navigator;
    const double pixels = double(navigator.width()) * navigator.height() * rebuilds;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

// A zoom or scroll moves the rectangle over the picture already drawn.
void BM_NavigatorRectangleMove(benchmark::State& state)
{
    Scene& s = TheScene(int(state.range(0)));
    s.navigator->SetView(s.doc.get(), s.view.get(), 0);  // the picture to move over
    if (RunNavigator(state, int(state.range(0)), 0x100) != 0)
        state.SkipWithError("the rectangle-only update rebuilt the picture");
}

}  // namespace

// layers: an opaque photo, then a transparent stroke layer over it.
BENCHMARK(BM_NavigatorRebuild)->ArgNames({"layers"})->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorRectangleMove)->ArgNames({"layers"})->Arg(2)->Unit(benchmark::kMillisecond);
