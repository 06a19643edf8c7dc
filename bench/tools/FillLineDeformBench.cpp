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
#include "ToolBenchSupport.h"

namespace {

using namespace tool_bench;

// Drives three painting tools through the tool manager with simulated mouse drags and times just
// the drags. Select starts each benchmark from a fresh manager holding one tool, with a fixed
// answer for the modifier keys, and activates the view last, once the tool is selected. Drag then
// returns its own seconds, which the benchmarks add up and turn into rates. At the end each one
// deactivates its view and resets the manager, because the view is a local object and the manager
// outlives it.
template <class Tool>
ToolManager* Select(Tool* tool, BenchView& view, UINT keys = 0)
{
    ResetToolManager();
    ToolManager* tools = GetToolManager();
    tools->SetKeyStateSource([keys] { return keys; });
    tools->AddTool(tool);
    tools->SelectTool(tool->GetCommandId());
    tools->ActivateView(TRUE, &view, nullptr);
    return tools;
}

// Plays a whole gesture: hover at a, press, one move straight to b, release. The first argument is
// 1 while the button is down. With no points in between, a tool sees a single step, however long
// the drag.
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
    // Both vectors are filled before the clock starts, so allocation and first use of the memory
    // stay out of the average over ten copies.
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
    Settings(false);
    BenchView view;
    auto doc = NewDoc(kWidth, kHeight, view);
    ToolManager* tools = Select(new CGradientFillMt(), view);
    double seconds = 0;
    for (auto _ : state)
        seconds += Drag(tools, {0, kHeight / 2}, {kWidth - 1, kHeight / 2 + 500});
    // Seconds for one drag; at 0.048 s the 24 million pixels come to 500 Mpix/s. The memcpy is
    // measured after the loop, outside the benchmark's timing.
    const double step = seconds / double(state.iterations());
    state.counters["Mpix/s"] = double(kWidth) * kHeight / step / 1e6;
    state.counters["x memcpy"] = step / MemcpySeconds(size_t(kWidth) * kHeight * 4);
    tools->ActivateView(FALSE, nullptr, &view);
    ResetToolManager();
}
BENCHMARK(BM_GradientFillPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineWeight50Across(benchmark::State& state)
{
    Settings(false);
    BenchView view;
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
    Settings(false);
    BenchView view;
    auto doc = NewDoc(kW, kH, view);
    auto* deform = new CDeformMt();
    deform->SetResampling(CDeformMt::RESAMPLE_BILINEAR);
    // Shift: rotation in 15-degree steps, so the turn is exactly 30 degrees.
    ToolManager* tools = Select(deform, view, ToolManager::KEY_SHIFT);
    // This can be asked only after Select, which gives the tool its view.
    if (!deform->HasRegion()) {
        state.SkipWithError("nothing to deform");
        return;
    }
    const CPoint f = deform->GetFixedPoint();
    double seconds = 0;
    for (auto _ : state) {
        // From the fixed point the pointer goes from (10, 0) to (9, -5), an angle of atan(5 / 9),
        // about 29 degrees, which the 15-degree steps round to 30. The second drag mirrors it with
        // +5 and turns back by the same amount, so turns do not add up over the iterations. Its
        // result is dropped, so MP/s covers the first drag alone, while the benchmark's own time
        // column includes both.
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
