// Undo on a 6000 x 4000 picture: brush-sized and full-layer edits recorded
// as pixel differences with compression on, the memory the steps hold
// against the budget, and undo and redo of a full-layer step against the
// edit itself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UndoStack.h"
#include "document/UndoSwapFile.h"
#include "raster/LockedLTB.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBrush = 64;
// Memory the budget is computed from: half of it with the default 50%.
constexpr int64_t kAvailable = int64_t(2) << 30;

struct Setup {
    Setup()
    {
        const auto root = std::filesystem::temp_directory_path() / "lumarbo-undo-bench";
        std::filesystem::create_directories(root);
        setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1);
        CUndoSwapFile::SetFolder((root / "swap").string());
        CUndoStack::SetAvailableMemoryOverride(kAvailable);
        GetPreferences()->SetUndoCompressionLevel(5);
        GetPreferences()->SetUndoUseDisk(false);
    }
};

void EnsureSetup()
{
    static Setup setup;
}

struct Picture {
    std::unique_ptr<CCrestollDoc> doc = std::make_unique<CCrestollDoc>();
    CLayer* layer = nullptr;
    uint64_t peakUndo = 0;

    Picture()
    {
        doc->SetSize(kWidth, kHeight);
        auto background = std::make_unique<CLayer>();
        background->CreateBitmap(kWidth, kHeight, false);
        // A photo-like gradient with some noise, so compression has work.
        LockedLTB* image = background->GetImage();
        uint32_t seed = 12345;
        for (int64_t i = 0; i < image->GetByteSize(); ++i) {
            seed = seed * 1103515245u + 12345u;
            image->pixels[i] = i % 4 == 3 ? 255 : uint8_t((i / 4 % kWidth) / 24 + (seed >> 29));
        }
        layer = doc->AddLayer(std::move(background));
    }

    void Paint(const CRect& area, uint8_t value)
    {
        LockedLTB* image = layer->GetImage();
        const int64_t stride = int64_t(kWidth) * 4;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                image->pixels[y * stride + x * 4] ^= value;
    }

    // One recorded step, as a tool records it.
    void Edit(const CRect& area, uint8_t value)
    {
        doc->BeginUndoGroup();
        std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc.get(), kUndoDiff);
        auto* diff = dynamic_cast<CUndoDiff*>(event.get());
        diff->RecordBefore(layer);
        doc->AddUndoRecord(std::move(event), "Paint");
        Paint(area, value);
        diff->RecordAfter(layer);
        doc->EndUndoGroup();
        Track();
    }

    // The application's idle processing.
    void Idle()
    {
        while (doc->GetUndoStack()->ManageMemory())
            Track();
        Track();
    }

    void Track() { peakUndo = std::max<uint64_t>(peakUndo, CUndoStack::s_totalSize); }
};

uint64_t PeakRssBytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

void Report(benchmark::State& state, Picture& picture, int edits, uint64_t largestStep)
{
    const uint64_t budget = CUndoStack::GetMemoryBudget();
    state.counters["undo_MB"] = double(CUndoStack::s_totalSize) / 1e6;
    state.counters["peak_undo_MB"] = double(picture.peakUndo) / 1e6;
    state.counters["budget_MB"] = double(budget) / 1e6;
    state.counters["within_budget"] = CUndoStack::s_totalSize <= budget + largestStep ? 1 : 0;
    state.counters["peak_rss_MB"] = double(PeakRssBytes()) / 1e6;
    state.counters["MP/s"] = benchmark::Counter(double(edits) * kWidth * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BrushEdits(benchmark::State& state)
{
    EnsureSetup();
    constexpr int kEdits = 50;
    uint64_t largest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture;
        state.ResumeTiming();
        for (int i = 0; i < kEdits; ++i) {
            const int x = (i * 397) % (kWidth - kBrush);
            const int y = (i * 211) % (kHeight - kBrush);
            picture.Edit(CRect(x, y, x + kBrush, y + kBrush), uint8_t(i | 1));
            largest = std::max<uint64_t>(largest, picture.doc->GetUndoStack()->GetUndoStep(0)->GetSize());
            picture.Idle();
        }
        state.PauseTiming();
        Report(state, picture, kEdits, largest);
        picture.doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BrushEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FullLayerEdits(benchmark::State& state)
{
    EnsureSetup();
    constexpr int kEdits = 20;
    uint64_t largest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture;
        state.ResumeTiming();
        for (int i = 0; i < kEdits; ++i) {
            picture.Edit(CRect(0, 0, kWidth, kHeight), uint8_t(i * 2 + 1));
            largest = std::max<uint64_t>(largest, picture.doc->GetUndoStack()->GetUndoStep(0)->GetSize());
            picture.Idle();
        }
        state.PauseTiming();
        Report(state, picture, kEdits, largest);
        picture.doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullLayerEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

// Edit, undo and redo of one full-layer step, each with the idle work it
// leaves behind; undo and redo are reported as multiples of the edit.
void BM_FullLayerUndoRedo(benchmark::State& state)
{
    EnsureSetup();
    using Clock = std::chrono::steady_clock;
    double edit = 0, undo = 0, redo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture;
        state.ResumeTiming();
        auto t0 = Clock::now();
        picture.Edit(CRect(0, 0, kWidth, kHeight), 0x5A);
        picture.Idle();
        auto t1 = Clock::now();
        picture.doc->Undo();
        picture.Idle();
        auto t2 = Clock::now();
        picture.doc->Redo();
        picture.Idle();
        auto t3 = Clock::now();
        edit += std::chrono::duration<double, std::milli>(t1 - t0).count();
        undo += std::chrono::duration<double, std::milli>(t2 - t1).count();
        redo += std::chrono::duration<double, std::milli>(t3 - t2).count();
        state.PauseTiming();
        picture.doc.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["edit_ms"] = edit / n;
    state.counters["undo_ms"] = undo / n;
    state.counters["redo_ms"] = redo / n;
    state.counters["undo_x_edit"] = undo / edit;
    state.counters["redo_x_edit"] = redo / edit;
}
BENCHMARK(BM_FullLayerUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
