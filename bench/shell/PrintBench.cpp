// Printing a photo-sized document (6000 x 4000) onto an A4 page at 600 dpi
// through the view's banded print path, and the document's own composite
// of the same page for comparison: megapixels of document per second and
// the print path's time as a ratio to the composite's.
#include "ShellBenchApp.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/CrestollDoc.h"
#include "document/KPrintInfo.h"
#include "document/Layer.h"
#include "platform/gdi/ImageDC.h"
#include "raster/LockedLTB.h"
#include "shell/CrestollView.h"

namespace {

// Times two ways of drawing one opaque test document onto a page image: DrawComposite on the
// document and PrintImageBands on the view. Both benchmarks use a single Scene built on first use,
// so filling its 24 million pixels stays out of the timed loops. They also share one static
// number: the composite run leaves its best time there and the band run divides by it, so the
// composite has to run first for the ratio to appear.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// A4 at 600 dpi, the picture reduced to the sheet's width.
constexpr int kPageWidth = 4960;
constexpr int kPageHeight = 7016;

QApplication& App() { return ShellBenchApp(); }

struct Scene {
    std::unique_ptr<CCrestollDoc> doc;
    std::unique_ptr<CCrestollView> view;
    QImage page{kPageWidth, kPageHeight, QImage::Format_RGB32};
    // Multiplying before dividing keeps the proportions in integer arithmetic: 4960 * 4000 / 6000
    // gives 3306 rows with the fraction dropped, where kHeight / kWidth taken first would give 0.
    CLtGeneral documentToPage{CRect(0, 0, kPageWidth, kPageWidth * kHeight / kWidth), CRect(0, 0, kWidth, kHeight)};
    Scene()
    {
        App();
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        auto layer = std::make_unique<CLayer>();
        layer->CreateBitmap(kWidth, kHeight, false);
        KitBitmap& kit = layer->GetImage()->kitBitmap;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = kit.Row(y);
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = row + size_t(x) * 4;
                // The casts keep the low eight bits, so the pattern wraps: at x = 100, y = 50 the
                // sum 850 is stored as 82, then 100 ^ 50 as 86 and 250 as it is.
                p[0] = uint8_t(x * 7 + y * 3);
                p[1] = uint8_t(x ^ y);
                p[2] = uint8_t(y * 5);
                p[3] = 255;
            }
        }
        doc->AddLayer(std::move(layer));
        doc->SelectLayer(0);
        view = std::make_unique<CCrestollView>();
        doc->AddView(view.get());
        view->OnCreate();
        page.fill(0xFFFFFFFF);
    }
    ~Scene()
    {
        // The document was given a plain pointer to the view, so it must let go of it before the
        // view is destroyed.
        doc->RemoveView(view.get());
        view.reset();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

double& CompositeSeconds()
{
    static double seconds = 0;
    return seconds;
}

void BM_DrawCompositePage(benchmark::State& state)
{
    Scene& s = TheScene();
    CLtGeneral pageToDocument;
    s.documentToPage.Invert(pageToDocument);
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CImageDC dc(&s.page, 600);
        s.doc->DrawComposite(&dc, nullptr, pageToDocument, false);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(s.page.constBits());
    }
    CompositeSeconds() = best;
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PrintImageBands(benchmark::State& state)
{
    Scene& s = TheScene();
    CPrintInfo info;
    info.SetMaxPage(1);
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter painter(&s.page);
        CPainterDC dc(&painter, QRect(0, 0, kPageWidth, kPageHeight), true, 600);
        s.view->PrintImageBands(&dc, s.documentToPage, nullptr, &info, CRect(0, 0, kWidth, kHeight));
        // Ending the painter inside the timed span counts whatever drawing it still has to finish.
        painter.end();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(s.page.constBits());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // The time is still 0 when a filter left the composite benchmark out; the ratio is then
    // omitted instead of dividing by zero.
    if (CompositeSeconds() > 0)
        state.counters["x composite"] = best / CompositeSeconds();
}

}  // namespace

BENCHMARK(BM_DrawCompositePage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PrintImageBands)->Unit(benchmark::kMillisecond)->MinTime(2.0);
