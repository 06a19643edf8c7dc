// The Gradient Fill tool over a 6000 x 4000 picture (against a memcpy of
// the layer's bytes), a weight-50 Line across it, and the Deform tool
// rendering a 4000 x 3000 layer turned by 30 degrees with bilinear
// resampling. Undo is off so that only the painting is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "platform/framework/Document.h"
#include "platform/settings/SettingsStore.h"
#include "tools/DeformMt.h"
#include "tools/DragConstraint.h"
#include "tools/GradientFillMt.h"
#include "tools/LineMt.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

namespace {

class PaintBenchView : public CView, public CToolViewSite {
public:
    void OnUpdate(CView*, LPARAM hint, CObject* object) override
    {
        if (CBaseMt* tool = GetToolManager()->GetCurrentTool())
            tool->OnUpdate(this, hint, object);
    }
    CPoint ClientToImage(CPoint p) const override { return p; }
    CPoint ImageToClient(CPoint p) const override { return p; }
    CRect GetToolClientRect() const override { return CRect(0, 0, 8000, 8000); }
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
    CDragConstraint constraint;
};

void Settings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-bench-paint-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        setenv("LUMARBO_SETTINGS_ROOT", pattern.c_str(), 1);
    SettingsStore::ResetForTests();
    CreateRegistryKeys("Lumarbo", "6.0");
    GetPreferences()->SetUndoEnabled(false);
}

std::unique_ptr<CCrestollDoc> NewDoc(int width, int height, PaintBenchView& view)
{
    auto doc = std::make_unique<CCrestollDoc>();
    doc->SetSize(width, height);
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(width, height, false);
    doc->AddLayer(std::move(layer));
    doc->AddView(&view);
    return doc;
}

template <class Tool>
ToolManager* Select(Tool* tool, PaintBenchView& view, UINT keys = 0)
{
    ResetToolManager();
    ToolManager* tools = GetToolManager();
    tools->SetKeyStateSource([keys] { return keys; });
    tools->AddTool(tool);
    tools->SelectTool(tool->GetCommandId());
    tools->ActivateView(TRUE, &view, nullptr);
    return tools;
}

double Drag(ToolManager* tools, CPoint a, CPoint b)
{
    const auto t0 = std::chrono::steady_clock::now();
    tools->OnMouseMove(0, a.x, a.y);
    tools->OnLButtonDown(1, a.x, a.y);
    tools->OnMouseMove(1, b.x, b.y);
    tools->OnLButtonUp(0, b.x, b.y);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double MemcpySeconds(size_t bytes)
{
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    constexpr int kCopies = 10;
    const auto c0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count() / kCopies;
}

constexpr int kWidth = 6000, kHeight = 4000;

void BM_GradientFillPicture(benchmark::State& state)
{
    Settings();
    PaintBenchView view;
    auto doc = NewDoc(kWidth, kHeight, view);
    ToolManager* tools = Select(new CGradientFillMt(), view);
    double seconds = 0;
    for (auto _ : state)
        seconds += Drag(tools, {0, kHeight / 2}, {kWidth - 1, kHeight / 2 + 500});
    const double step = seconds / double(state.iterations());
    state.counters["Mpix/s"] = double(kWidth) * kHeight / step / 1e6;
    state.counters["x memcpy"] = step / MemcpySeconds(size_t(kWidth) * kHeight * 4);
    tools->ActivateView(FALSE, nullptr, &view);
    ResetToolManager();
}
BENCHMARK(BM_GradientFillPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineWeight50Across(benchmark::State& state)
{
    Settings();
    PaintBenchView view;
    auto doc = NewDoc(kWidth, kHeight, view);
    auto* line = new CLineMt();
    line->SetWeight(50);
    ToolManager* tools = Select(line, view);
    double seconds = 0;
    for (auto _ : state)
        seconds += Drag(tools, {0, 0}, {kWidth - 1, kHeight - 1});
    state.counters["ms/line"] = seconds / double(state.iterations()) * 1e3;
    tools->ActivateView(FALSE, nullptr, &view);
    ResetToolManager();
}
BENCHMARK(BM_LineWeight50Across)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeformRotate30Bilinear(benchmark::State& state)
{
    constexpr int kW = 4000, kH = 3000;
    Settings();
    PaintBenchView view;
    auto doc = NewDoc(kW, kH, view);
    auto* deform = new CDeformMt();
    deform->SetResampling(CDeformMt::RESAMPLE_BILINEAR);
    // Shift: rotation in 15-degree steps, so the turn is exactly 30 degrees.
    ToolManager* tools = Select(deform, view, ToolManager::KEY_SHIFT);
    if (!deform->HasRegion()) {
        state.SkipWithError("nothing to deform");
        return;
    }
    const CPoint f = deform->GetFixedPoint();
    double seconds = 0;
    for (auto _ : state) {
        seconds += Drag(tools, {f.x + 10, f.y}, {f.x + 9, f.y - 5});
        // Back to the start, untimed.
        Drag(tools, {f.x + 10, f.y}, {f.x + 9, f.y + 5});
    }
    state.counters["MP/s"] = double(kW) * kH / (seconds / double(state.iterations())) / 1e6;
    tools->ActivateView(FALSE, nullptr, &view);
    ResetToolManager();
}
BENCHMARK(BM_DeformRotate30Bilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
