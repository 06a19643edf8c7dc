// The document view on a 6000 x 4000 photo, driven as a user drives it, on
// the offscreen platform: Effects > Adjust > Negative Image through the
// image command with its undo record and the repaint it causes, a zoom
// step and a wheel-sized scroll step each with their repaint, and opening
// the photo up to the view's first paint, bare and in the whole program.
// Each row reports its time as a
// multiple of a 64 MiB memcpy taken right before it (x_memcpy64); the
// invert also against a memcpy of the picture (x_picture_memcpy, target
// 10), the open against the document's open alone (x_open, target 1.5).
#include "ShellBenchApp.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <chrono>
#include <cstdint>
#include <memory>

#include "commands/ImageCt.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/UndoStack.h"
#include "raster/LockedLTB.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "tools/ToolManager.h"
#include "../PhotoJpegFixture.h"
#include "../document/MemcpyReference.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// A document window on a laptop screen.
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::unique_ptr<CLayer> Photo()
{
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(kWidth, kHeight, false);
    KitBitmap& kit = layer->GetImage()->kitBitmap;
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = kit.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = row + size_t(x) * 4;
            p[0] = uint8_t(x / 24 + y / 40 + (noise >> 29));
            p[1] = uint8_t(((x * y) >> 13) + (noise >> 30));
            p[2] = uint8_t(y / 16 + (noise >> 29));
            p[3] = 255;
        }
    }
    return layer;
}

// A shown view over the document, fitted as a first update fits it.
std::unique_ptr<CCrestollView> ShowView(CCrestollDoc* doc)
{
    auto view = std::make_unique<CCrestollView>();
    doc->AddView(view.get());
    view->resize(kViewWidth, kViewHeight);
    view->OnCreate();
    view->show();
    view->OnInitialUpdate();
    // The window system shows it and asks for its first paint.
    QApplication::processEvents();
    view->viewport()->repaint();
    return view;
}

struct Scene {
    std::unique_ptr<CCrestollDoc> doc;
    std::unique_ptr<CCrestollView> view;
    Scene()
    {
        ShellBenchApp();
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        doc->AddLayer(Photo());
        view = ShowView(doc.get());
        GetToolManager()->ActivateView(TRUE, view.get(), nullptr);
    }
    ~Scene()
    {
        GetToolManager()->ActivateView(FALSE, nullptr, view.get());
        doc->RemoveView(view.get());
        view.reset();
    }
};

// The memcpy yardstick and the row's own time, summed over the iterations.
struct Weighed {
    double seconds = 0;
    double memcpy64 = 0;
    void Report(benchmark::State& state, const CCrestollView* view = nullptr) const
    {
        // A repaint that drew nothing would make the row meaningless.
        if (view && !view->GetDirtyRegion().isEmpty())
            state.SkipWithError("the view was not repainted");
        state.counters["x_memcpy64"] = seconds / memcpy64;
        state.counters["ms"] = seconds * 1e3 / double(state.iterations());
    }
};

void BM_ViewNegativeImage(benchmark::State& state)
{
    Scene s;
    CImageCt command(nullptr);
    Weighed w;
    for (auto _ : state) {
        w.memcpy64 += bench_memcpy::Seconds64MiB();
        const auto t0 = Clock::now();
        command.OnImageOperation(0);
        s.view->viewport()->repaint();
        w.seconds += Since(t0);
        // The idle processing between two commands.
        state.PauseTiming();
        while (s.doc->GetUndoStack()->ManageMemory()) {
        }
        state.ResumeTiming();
    }
    w.Report(state, s.view.get());
    state.counters["x_picture_memcpy"] =
        w.seconds / bench_memcpy::SecondsFor(double(kWidth) * kHeight * 4, w.memcpy64);
}
BENCHMARK(BM_ViewNegativeImage)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// A zoom-tool click and its repaint: one step in or out about the middle.
void BM_ViewZoomStep(benchmark::State& state)
{
    Scene s;
    const int zooms[] = {250, 200, 250, 333, 500, 333};
    Weighed w;
    size_t i = 0;
    for (auto _ : state) {
        w.memcpy64 += bench_memcpy::Seconds64MiB();
        const auto t0 = Clock::now();
        s.view->SetZoom(zooms[i++ % std::size(zooms)], 1000);
        s.view->ScrollToPoint(kWidth / 2, kHeight / 2);
        s.view->viewport()->repaint();
        w.seconds += Since(t0);
    }
    w.Report(state, s.view.get());
}
BENCHMARK(BM_ViewZoomStep)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// A wheel step at 1:2 and its repaint: a tenth of the view down or up.
void BM_ViewScrollStep(benchmark::State& state)
{
    Scene s;
    s.view->SetZoom(500, 1000);
    s.view->ScrollToPoint(kWidth / 2, kHeight / 2);
    s.view->viewport()->repaint();
    Weighed w;
    int n = 0;
    for (auto _ : state) {
        CSize page, line;
        s.view->GetScrollSizes(&page, &line);
        const int dy = (n++ / 8) % 2 == 0 ? line.cy : -line.cy;
        w.memcpy64 += bench_memcpy::Seconds64MiB();
        const auto t0 = Clock::now();
        s.view->ScrollBy(0, dy, TRUE);
        s.view->viewport()->repaint();
        w.seconds += Since(t0);
    }
    w.Report(state, s.view.get());
}
BENCHMARK(BM_ViewScrollStep)->Unit(benchmark::kMillisecond)->Iterations(32)->UseRealTime();

// Opening the photo (a 6000 x 4000 JPEG) and the view's first paint.
void BM_ViewOpenToFirstPaint(benchmark::State& state)
{
    ShellBenchApp();
    const std::string& path = bench_photo::PhotoPath();
    Weighed w;
    double open = 0;
    for (auto _ : state) {
        w.memcpy64 += bench_memcpy::Seconds64MiB();
        const auto t0 = Clock::now();
        auto doc = std::make_unique<CCrestollDoc>();
        if (!doc->OnOpenDocument(path.c_str()))
            state.SkipWithError("open");
        open += Since(t0);
        auto view = ShowView(doc.get());
        w.seconds += Since(t0);
        state.PauseTiming();
        doc->RemoveView(view.get());
        view.reset();
        doc.reset();
        state.ResumeTiming();
    }
    w.Report(state);
    state.counters["open_ms"] = open * 1e3 / double(state.iterations());
    state.counters["x_open"] = w.seconds / open;
}
BENCHMARK(BM_ViewOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// Whether the view shows the photo: its middle pixel is the layer's pixel
// there, give or take what scaling down averages away.
bool ShowsPhoto(CCrestollView* view)
{
    const QImage shown = view->GetBackingImage();
    CCrestollDoc* doc = view->GetDocument();
    if (shown.isNull() || !doc || !doc->GetCurrentLayer())
        return false;
    const QPoint mid(shown.width() / 2, shown.height() / 2);
    const CPoint at = view->GetScreenToImage().MapPoint(mid.x(), mid.y());
    const KitBitmap& kit = doc->GetCurrentLayer()->GetImage()->kitBitmap;
    if (at.x < 0 || at.y < 0 || at.x >= kit.width || at.y >= kit.height)
        return false;
    const uint8_t* p = kit.Row(at.y) + size_t(at.x) * 4;
    const QRgb q = shown.pixel(mid);
    return std::abs(qBlue(q) - p[0]) < 24 && std::abs(qGreen(q) - p[1]) < 24 && std::abs(qRed(q) - p[2]) < 24;
}

// The program started as `lumarbo photo.jpg` starts it (CCrestollApp's
// InitInstance with the photo): the app object, its main frame with bars,
// panes and rulers shown, the photo opened from the command line into its
// document window, and the events run until the document view has painted
// the photo. Returns the seconds from the start to that paint, or a
// negative number with the reason set on the state. Inside the timed loop
// the check and the ending are kept out of the time.
double StartWithPhotoToFirstPaint(benchmark::State& state, const std::string& path, bool inLoop)
{
    const auto t0 = Clock::now();
    auto app = std::make_unique<CCrestollApp>();
    if (!app->InitInstance({QString::fromStdString(path)})) {
        state.SkipWithError("start");
        return -1;
    }
    CCrestollView* view = nullptr;
    for (QMdiSubWindow* sub : app->GetMainFrame()->GetMDIClient()->subWindowList())
        if (auto* child = dynamic_cast<CChildFrame*>(sub))
            view = dynamic_cast<CCrestollView*>(child->GetActiveView());
    if (!view) {
        state.SkipWithError("no document window");
        return -1;
    }
    // The window system shows the window and asks for its paint, which
    // draws everything the open left to draw.
    while (!view->isVisible() || !view->GetDirtyRegion().isEmpty()) {
        QApplication::processEvents();
        if (Since(t0) > 60) {
            state.SkipWithError("no paint");
            return -1;
        }
    }
    const double seconds = Since(t0);
    if (inLoop)
        state.PauseTiming();
    const bool shown = ShowsPhoto(view);
    app->ExitInstance();
    app.reset();
    if (inLoop)
        state.ResumeTiming();
    if (!shown) {
        state.SkipWithError("the photo was not painted");
        return -1;
    }
    return seconds;
}

// The start with the photo to its first paint against the document's open
// alone (x_open, target 1.5). The first start in the process also loads
// what stays loaded (styles, fonts, the filter list); it is reported on its
// own (first_ms, x_open_first) and kept out of the iterations.
void BM_ProgramOpenToFirstPaint(benchmark::State& state)
{
    ShellBenchApp();
    const std::string& path = bench_photo::PhotoPath();
    const double first = StartWithPhotoToFirstPaint(state, path, false);
    Weighed w;
    double open = 0;
    for (auto _ : state) {
        if (first < 0)
            break;
        state.PauseTiming();
        {
            const auto t0 = Clock::now();
            CCrestollDoc doc;
            if (!doc.OnOpenDocument(path.c_str()))
                state.SkipWithError("open");
            open += Since(t0);
        }
        w.memcpy64 += bench_memcpy::Seconds64MiB();
        state.ResumeTiming();
        const double seconds = StartWithPhotoToFirstPaint(state, path, true);
        if (seconds < 0)
            break;
        w.seconds += seconds;
    }
    if (first < 0 || open <= 0)
        return;
    w.Report(state);
    state.counters["open_ms"] = open * 1e3 / double(state.iterations());
    state.counters["x_open"] = w.seconds / open;
    state.counters["first_ms"] = first * 1e3;
    state.counters["x_open_first"] = first / (open / double(state.iterations()));
}
BENCHMARK(BM_ProgramOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace
