// A long stroke of a large soft paintbrush on a photo-sized layer with undo
// on: the time per input point (the stroke must keep up with 200 points a
// second) and the time to repaint the area each step changes.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "platform/gdi/ImageDC.h"
#include "platform/settings/SettingsStore.h"
#include "raster/Stamper.h"
#include "tools/BrushTable.h"
#include "tools/DragConstraint.h"
#include "tools/PaintbrushMt.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

namespace {

// Times a paintbrush stroke by sending mouse calls to the tool manager. One Scene, built on the
// first GetScene() call, holds the view, the document and the stroke's points, and both benchmarks
// share it. StrokeTo() sends the press and the moves but leaves the button down, so the benchmark
// must release it at the last point sent and then undo the stroke. For the repaint timing the view
// records the rectangles of the update hints during half a stroke, and these are drawn while the
// button is still down.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPoints = 2000;
// The 100-pixel soft tip of the built-in set.
constexpr int kSoftTip100 = 15;

class BenchView : public CView, public CToolViewSite {
public:
    // The current tool gets the hint whether or not its rectangle was recorded. A hint with the
    // kHintRect bit but an object of another type, or none, adds nothing to rects.
    void OnUpdate(CView*, LPARAM hint, CObject* object) override
    {
        if ((hint & kHintRect) && recordRects)
            if (auto* rect = dynamic_cast<CDocumentRect*>(object))
                rects.push_back(rect->m_rect);
        if (CBaseMt* tool = GetToolManager()->GetCurrentTool())
            tool->OnUpdate(this, hint, object);
    }
    CPoint ClientToImage(CPoint p) const override { return p; }
    CPoint ImageToClient(CPoint p) const override { return p; }
    CRect GetToolClientRect() const override { return CRect(0, 0, 1600, 1200); }
    CPoint GetCursorClientPos() const override { return CPoint(0, 0); }
    void SetToolCapture(bool) override {}
    void ScrollLine(int, UINT) override {}
    CDC* GetFeedbackDC() override { return nullptr; }
    void ReleaseFeedbackDC(CDC*) override {}
    void SetToolTimer(UINT, UINT) override {}
    void KillToolTimer(UINT) override {}
    void RefreshCursor() override {}
    void RefreshStatusText() override {}
    CDragConstraint* GetDragConstraint() override { return &constraint; }

    bool recordRects = false;
    std::vector<CRect> rects;
    CDragConstraint constraint;
};

// Everything the stroke needs, made once for the program.
struct Scene {
    Scene()
    {
        // mkdtemp writes the chosen name over the six X characters in place, so it needs the
        // string's own writable buffer. The variable is set before the store is reset and the keys
        // are created.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-bench-tools-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            setenv("LUMARBO_SETTINGS_ROOT", pattern.c_str(), 1);
        SettingsStore::ResetForTests();
        CreateRegistryKeys("Lumarbo", "6.0");
        GetPreferences()->SetUndoEnabled(true);
        GetBrushTable()->AddDefaultTips();
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        auto layer = std::make_unique<CLayer>();
        layer->CreateBitmap(kWidth, kHeight, false);
        doc->AddLayer(std::move(layer));
        doc->AddView(&view);
        auto* tool = new CPaintbrushMt();
        tool->SetTip(GetBrushTable()->GetAt(kSoftTip100));
        tool->SetOpacity(80);
        GetToolManager()->AddTool(tool);
        GetToolManager()->SelectTool(tool->GetCommandId());
        GetToolManager()->ActivateView(TRUE, &view, nullptr);
        for (int i = 0; i < kPoints; ++i) {
            // A wavy stroke a few pixels per point, like a quick hand.
            const double t = i / double(kPoints);
            // Point 0 is (300, 600); point 1000 has t = 0.5 and gives x = 800 and y = 600 + 300 *
            // sin(6) = 516 after truncation. With x below 1300 and y between 300 and 900 the
            // stroke stays inside both the layer and the view's client rectangle.
            path.emplace_back(int(300 + 1000 * t), int(600 + 300 * std::sin(t * 12.0)));
        }
    }

    // Needs count between 1 and kPoints, and the last point sent is path[count - 1]. The flags are
    // 0 for the first move and 1 from the press on.
    void StrokeTo(int count)
    {
        ToolManager* tools = GetToolManager();
        tools->OnMouseMove(0, path[0].x, path[0].y);
        tools->OnLButtonDown(1, path[0].x, path[0].y);
        for (int i = 1; i < count; ++i)
            tools->OnMouseMove(1, path[size_t(i)].x, path[size_t(i)].y);
    }

    // Declared before doc and so destroyed after it, because the document was given this view's
    // address.
    BenchView view;
    std::unique_ptr<CCrestollDoc> doc;
    std::vector<CPoint> path;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_PaintbrushStroke(benchmark::State& state)
{
    Scene& s = GetScene();
    ToolManager* tools = GetToolManager();
    for (auto _ : state) {
        // The preparation at idle (undo copy, work layer) belongs to the stroke.
        tools->OnIdle();
        s.StrokeTo(kPoints);
        tools->OnLButtonUp(0, s.path.back().x, s.path.back().y);
        state.PauseTiming();
        // Takes the stroke off the layer outside the timed part, so that the next iteration paints
        // on the same picture.
        s.doc->Undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    // Rate and invert together give seconds per point: 3 iterations are 6000 points, and if they
    // took 12 s the counter shows 0.002 s. Keeping up with 200 points a second means staying below
    // 0.005 s.
    state.counters["time_per_point"] = benchmark::Counter(
        double(state.iterations()) * kPoints, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintbrushStroke)->Unit(benchmark::kMillisecond)->Iterations(3);

// Repaints, in the middle of the stroke (the work layer composited onto the
// layer on the fly), every area one step of the stroke announced.
void BM_RepaintChangedArea(benchmark::State& state)
{
    Scene& s = GetScene();
    ToolManager* tools = GetToolManager();
    tools->OnIdle();
    // The scene outlives a single run, so rectangles left from an earlier one must go before
    // recording starts.
    s.view.rects.clear();
    s.view.recordRects = true;
    s.StrokeTo(kPoints / 2);
    // Recording ends before the repaints and the release, so only the hints of the press and the
    // moves are in the list.
    s.view.recordRects = false;
    QImage viewport(1600, 1200, QImage::Format_ARGB32);
    CImageDC dc(&viewport);
    const CLtGeneral identity;
    double pixels = 0;
    for (auto _ : state) {
        for (const CRect& rect : s.view.rects) {
            s.doc->DrawComposite(&dc, &rect, identity, true);
            // Summed over all iterations, so the rate below divides it by the time without
            // multiplying by the iteration count.
            pixels += double(rect.Width()) * rect.Height();
        }
    }
    tools->OnLButtonUp(0, s.path[kPoints / 2 - 1].x, s.path[kPoints / 2 - 1].y);
    s.doc->Undo();
    const double steps = double(state.iterations()) * double(s.view.rects.size());
    state.counters["time_per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["MP_per_s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintChangedArea)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
