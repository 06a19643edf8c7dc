// The Magic Wand's click over a uniform photo-sized canvas (every pixel is
// reached) and one step of the Move tool dragging a 2000 x 2000 float, with
// the step's cost against a memcpy of the float's bytes.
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
#include "raster/Selection.h"
#include "tools/DragConstraint.h"
#include "tools/MagicWandMt.h"
#include "tools/MoveMt.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"
#include "ToolBenchSupport.h"

namespace {

using namespace tool_bench;

// Drives the Magic Wand and the Move tool through the tool manager's mouse calls and times those
// calls with a steady clock of its own. Both benchmarks follow the same order: settings, a fresh
// tool manager, view and document, one tool added and selected, then the view activated. At the
// end the view is deactivated and the manager reset while the local view and document still exist.
// The wand repeats a whole click on a cleared selection, while the Move tool is timed step by step
// inside one long drag.
void BM_MagicWandClickUniform(benchmark::State& state)
{
    constexpr int kWidth = 6000, kHeight = 4000;
    Settings(true);
    ResetToolManager();
    BenchView view;
    auto doc = NewDoc(kWidth, kHeight, view);
    ToolManager* tools = GetToolManager();
    tools->SetKeyStateSource([] { return UINT(0); });
    tools->AddTool(new CMagicWandMt());
    tools->SelectTool(ID_TOOL_MAGIC_WAND);
    tools->ActivateView(TRUE, &view, nullptr);
    double seconds = 0;
    for (auto _ : state) {
        doc->GetSelection()->Clear();
        const auto t0 = std::chrono::steady_clock::now();
        tools->OnMouseMove(0, 100, 100);
        tools->OnLButtonDown(1, 100, 100);
        tools->OnLButtonUp(0, 100, 100);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (doc->GetSelection()->IsEmpty())
        state.SkipWithError("nothing selected");
    state.counters["Mpix/s"] = double(kWidth) * kHeight * double(state.iterations()) / seconds / 1e6;
    tools->ActivateView(FALSE, nullptr, &view);
    ResetToolManager();
}
BENCHMARK(BM_MagicWandClickUniform)->Unit(benchmark::kMillisecond)->UseRealTime();

// The press at (500, 500) falls inside the selected square from 100 to 2100. The button stays down
// for the whole loop, so the press and the release are outside the time measured for the steps.
void BM_MoveFloatStep(benchmark::State& state)
{
    constexpr int kSide = 2000, kCanvas = 3000;
    Settings(true);
    ResetToolManager();
    BenchView view;
    auto doc = NewDoc(kCanvas, kCanvas, view);
    doc->GetSelection()->SetRect(CRect(100, 100, 100 + kSide, 100 + kSide));
    ToolManager* tools = GetToolManager();
    tools->SetKeyStateSource([] { return UINT(0); });
    tools->AddTool(new CMoveMt());
    tools->SelectTool(ID_TOOL_MOVE);
    tools->ActivateView(TRUE, &view, nullptr);
    tools->OnMouseMove(0, 500, 500);
    tools->OnLButtonDown(1, 500, 500);
    int x = 500;
    int direction = 1;
    double seconds = 0;
    for (auto _ : state) {
        x += direction;
        // Turns the drag round just past either end: x reaches 801, the direction flips and the
        // next step gives 800; at the low end 499 is followed by 500. Every step therefore moves
        // the float by exactly one pixel.
        if (x > 800 || x < 500)
            direction = -direction;
        const auto t0 = std::chrono::steady_clock::now();
        tools->OnMouseMove(1, x, 500);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    tools->OnLButtonUp(0, x, 500);
    // A memcpy of the float's bytes on the same machine.
    const size_t bytes = size_t(kSide) * kSide * 4;
    // Both buffers, 16,000,000 bytes each, are filled here, so the first touch of their memory is
    // not part of the copy time.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const auto c0 = std::chrono::steady_clock::now();
    constexpr int kCopies = 20;
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        // Keeps the compiler from dropping copies whose result is never read.
        benchmark::DoNotOptimize(to.data());
    }
    const double copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count() / kCopies;
    const double step = seconds / double(state.iterations());
    state.counters["Mpix/s"] = double(kSide) * kSide / step / 1e6;
    // A step of 8 ms against a copy of 4 ms shows as 2.
    state.counters["x memcpy"] = step / copy;
    tools->ActivateView(FALSE, nullptr, &view);
    ResetToolManager();
}
BENCHMARK(BM_MoveFloatStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
