// Image > Plugin Filters > Lumarbo Tests > Invert on a 6000 x 4000 photo
// layer, as the command runs it (CFilterCt::RunFilter, the path the user
// waits for): the layer goes into the memory the plug-in host program
// shares, the program runs the module, the result comes back into the layer
// and the undo step is recorded. first_run:1 starts every iteration in a new
// session (the host program started and the module loaded as at start-up,
// no shared memory yet), so the first run's page faults are timed;
// first_run:0 repeats the command in one session after an untimed first run.
// Before each, the plug-in menu shows and the user takes a moment to choose
// (untimed): what the editor readies then is off the path timed here. x_memcpy: the command's
// time over a memcpy of the layer's bytes at the rate of a 64 MiB memcpy
// timed right before it (memcpy_64MiB_ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../document/MemcpyReference.h"
#include "ToolBenchSupport.h"
#include "commands/FilterCt.h"
#include "document/UndoStack.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginHostProcess.h"
#include "effects/core/PluginManager.h"
#include "platform/ui/CmdUI.h"
#include "raster/LockedLTB.h"
#include "tools/ToolManager.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

using Clock = std::chrono::steady_clock;

void BM_InvertPluginShared(benchmark::State& state)
{
#if defined(LUMARBO_TEST_PLUGIN_DIR) && defined(LUMARBO_PLUGIN_HOST_PROGRAM)
    const bool firstRun = state.range(0) != 0;
    setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
    tool_bench::Settings(true);
    tool_bench::BenchView view;
    std::unique_ptr<CCrestollDoc> doc = tool_bench::NewDoc(kWidth, kHeight, view);
    // No selection: the whole layer is filtered.
    doc->SetSelection(nullptr);
    CLayer* layer = doc->GetCurrentLayer();
    LockedLTB* image = layer->GetImage();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            reinterpret_cast<uint32_t*>(image->pixels)[size_t(y) * kWidth + size_t(x)] =
                0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    GetToolManager()->ActivateView(TRUE, &view, nullptr);
    CFilterCt ct(nullptr);

    const auto startSession = [] {
        PluginHostProcess::Instance().Reset();
        DestroyPluginManager();
        CreatePluginManager("None", "Default", 32930);
        GetPluginManager()->Scan(LUMARBO_TEST_PLUGIN_DIR);
    };
    startSession();
    if (!firstRun) {
        // The session's first run, untimed: the rows time the repeats.
        if (CAdobePlugin* entry = GetPluginManager()->FindPlugin("Lumarbo Tests", "Invert")) {
            CPluginFilter filter(entry);
            ct.RunFilter(filter);
        }
        doc->GetUndoStack()->ClearAll();
    }
    const double layerBytes = double(kWidth) * kHeight * 4;
    double commandMs = 0, copyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (firstRun)
            startSession();
        CAdobePlugin* entry = GetPluginManager()->FindPlugin("Lumarbo Tests", "Invert");
        if (!entry) {
            state.SkipWithError("the Invert test module was not found");
            break;
        }
        // The user opens Plugin Filters > Lumarbo Tests (the commands'
        // update as the menu shows) and takes a quarter second to choose
        // Invert.
        int index = 0;
        while (index < GetPluginManager()->GetPluginCount() && GetPluginManager()->GetPlugin(index) != entry)
            ++index;
        CCmdUI menuItem;
        menuItem.m_nID = UINT(ID_PLUGIN_FIRST + index);
        ct.OnCmdMsg(menuItem.m_nID, CN_UPDATE_COMMAND_UI, &menuItem, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // As the menu command makes it: with the module's parameters call.
        CPluginFilter filter(entry);
        const uint32_t before = reinterpret_cast<const uint32_t*>(image->pixels)[12345];
        const int steps = doc->GetUndoStack()->GetUndoCount();
        copyMs += bench_memcpy::SecondsFor(layerBytes, bench_memcpy::Seconds64MiB()) * 1e3;
        state.ResumeTiming();

        const Clock::time_point t0 = Clock::now();
        const int result = ct.RunFilter(filter);
        commandMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        state.PauseTiming();
        // The work was done: the layer inverted, one undo step more.
        const uint32_t after = reinterpret_cast<const uint32_t*>(image->pixels)[12345];
        if (result != 0 || after != ((before & 0xFF000000u) | (~before & 0xFFFFFFu)) ||
            doc->GetUndoStack()->GetUndoCount() != steps + 1) {
            state.SkipWithError("the command did not invert the layer with one undo step");
            break;
        }
        // Undo steps of earlier iterations would fill the budget.
        doc->GetUndoStack()->ClearAll();
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["command_ms"] = commandMs / n;
    state.counters["memcpy_64MiB_ms"] = bench_memcpy::Seconds64MiB() * 1e3;
    state.counters["x_memcpy"] = commandMs / copyMs;
    GetToolManager()->ForgetView(&view);
    doc.reset();
    DestroyPluginManager();
    PluginHostProcess::Instance().Reset();
#else
    state.SkipWithError("built without the test plug-ins or the plug-in host");
#endif
}

} // namespace

BENCHMARK(BM_InvertPluginShared)->ArgNames({"first_run"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
