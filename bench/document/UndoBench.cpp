// Undo on a 6000 x 4000 picture: brush-sized and full-layer edits recorded
// as pixel differences with compression on, the memory the steps hold
// against the budget, undo and redo of Negative Image against a memcpy of
// the layer, with its steps kept plain, compressed or on disk, and undo and
// redo of effects that change every pixel, with the longest idle call.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UndoStack.h"
#include "document/UndoSwapFile.h"
#include "effects/core/AdobePlugin.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageKernelEffects.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginManager.h"
#include "document/Progress.h"
#include "raster/LockedLTB.h"
#include "MemcpyReference.h"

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

    // Effects > Adjust > Negative Image on the whole layer, as the image
    // command runs it.
    void Negative()
    {
        if (!ApplyNegativeImage(doc.get(), layer, "Negative"))
            std::abort();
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

// editPixels: the pixels one edit changes, for the rate.
void Report(benchmark::State& state, Picture& picture, int edits, uint64_t largestStep, double editPixels)
{
    const uint64_t budget = CUndoStack::GetMemoryBudget();
    state.counters["undo_MB"] = double(CUndoStack::s_totalSize) / 1e6;
    state.counters["peak_undo_MB"] = double(picture.peakUndo) / 1e6;
    state.counters["budget_MB"] = double(budget) / 1e6;
    state.counters["within_budget"] = CUndoStack::s_totalSize <= budget + largestStep ? 1 : 0;
    state.counters["peak_rss_MB"] = double(PeakRssBytes()) / 1e6;
    state.counters["MP/s"] = benchmark::Counter(double(edits) * editPixels / 1e6,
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
        Report(state, picture, kEdits, largest, double(kBrush) * kBrush);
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
        Report(state, picture, kEdits, largest, double(kWidth) * kHeight);
        picture.doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullLayerEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

// Negative Image on the photo and Edit > Undo, Redo, as the program runs
// them: the command records the layer before and after the invert in one
// step; the application's idle processing then compresses the step (and,
// with disk use, a switch to another document spills it) while the user is
// idle; Undo and Redo each start from what idle left. Undo and redo are
// timed on their own, each against a memcpy taken right before it and
// reported as multiples of a memcpy of the layer; the idle work is
// reported apart. path: 0 steps kept plain, 1 compressed, 2 on disk.
void BM_FullLayerUndoRedo(benchmark::State& state)
{
    EnsureSetup();
    const int path = int(state.range(0));
    GetPreferences()->SetUndoCompressionLevel(path == 0 ? 0 : 5);
    GetPreferences()->SetUndoUseDisk(path == 2);
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const double layerBytes = double(kWidth) * kHeight * 4;
    double edit = 0, idle = 0, undo = 0, redo = 0, undoCopy = 0, redoCopy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture;
        state.ResumeTiming();
        // Leaves the idle work and, on the disk path, the spill behind.
        const auto settle = [&] {
            const auto t0 = Clock::now();
            picture.Idle();
            if (path == 2)
                picture.doc->GetUndoStack()->Deactivate();
            idle += ms(t0, Clock::now());
        };
        auto t0 = Clock::now();
        picture.Negative();
        edit += ms(t0, Clock::now());
        settle();

        undoCopy += bench_memcpy::SecondsFor(layerBytes, bench_memcpy::Seconds64MiB()) * 1e3;
        t0 = Clock::now();
        picture.doc->Undo();
        undo += ms(t0, Clock::now());
        settle();

        redoCopy += bench_memcpy::SecondsFor(layerBytes, bench_memcpy::Seconds64MiB()) * 1e3;
        t0 = Clock::now();
        picture.doc->Redo();
        redo += ms(t0, Clock::now());
        settle();
        state.PauseTiming();
        picture.doc.reset();
        state.ResumeTiming();
    }
    GetPreferences()->SetUndoCompressionLevel(5);
    GetPreferences()->SetUndoUseDisk(false);
    const double n = double(state.iterations());
    state.counters["edit_ms"] = edit / n;
    state.counters["idle_ms"] = idle / n / 3;
    state.counters["undo_ms"] = undo / n;
    state.counters["redo_ms"] = redo / n;
    state.counters["undo_x_memcpy"] = undo / undoCopy;
    state.counters["redo_x_memcpy"] = redo / redoCopy;
}
BENCHMARK(BM_FullLayerUndoRedo)->ArgNames({"path"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick beside the undo rows: one memcpy of 64 MiB (best of three).
void BM_Memcpy64MiB(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(bench_memcpy::Seconds64MiB());
}
BENCHMARK(BM_Memcpy64MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

// Effects > Gamma Correction, Effects > Gaussian Blur (radius 20) and a
// plug-in filter command (the Invert test plug-in, through the plug-in host)
// on the photo, then Edit > Undo and Edit > Redo, with compression on as the
// program starts. The effect is recorded as its dialog (or the filter
// command) records it: the layer before and after, in one step. Between
// commands the application's idle processing calls the undo stack's idle
// step until it asks for no more; every call is timed on its own, and the
// longest is max_slice_ms (the time input waits at worst). Undo and Redo
// each start from what idle left and are reported as multiples of a memcpy
// of the layer; the layer is checked against its state before and after.
void BM_EffectUndoRedo(benchmark::State& state)
{
    EnsureSetup();
    const int effect = int(state.range(0));
    GetPreferences()->SetUndoCompressionLevel(5);
    GetPreferences()->SetUndoUseDisk(false);
#if defined(LUMARBO_TEST_PLUGIN_DIR) && defined(LUMARBO_PLUGIN_HOST_PROGRAM)
    setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
    CAdobePlugin* invert = nullptr;
    if (effect == 2) {
        DestroyPluginManager();
        CreatePluginManager("None", "Default", kProgressMessage);
        if (GetPluginManager()->GetModuleList().LoadModule(LUMARBO_TEST_PLUGIN_DIR "/InvertPlugin.8bf") == 1) {
            GetPluginManager()->RebuildCategories();
            invert = GetPluginManager()->FindPlugin("Lumarbo Tests", "Invert");
        }
        if (!invert) {
            state.SkipWithError("InvertPlugin.8bf not built");
            return;
        }
    }
#else
    if (effect == 2) {
        state.SkipWithError("built without the test plug-ins or the plug-in host");
        return;
    }
#endif
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const double layerBytes = double(kWidth) * kHeight * 4;
    double undo = 0, redo = 0, undoCopy = 0, redoCopy = 0, idle = 0, maxSlice = 0;
    bool compressed = true, restored = true;
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture;
        const auto bytesOf = [&] {
            const LockedLTB* image = picture.layer->GetImage();
            return std::vector<uint8_t>(image->pixels, image->pixels + image->GetByteSize());
        };
        const std::vector<uint8_t> before = bytesOf();
        CCrestollDoc* doc = picture.doc.get();
        doc->BeginUndoGroup();
        std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
        auto* diff = dynamic_cast<CUndoDiff*>(event.get());
        diff->RecordBefore(picture.layer);
        LockedLTB* image = picture.layer->GetImage();
        if (effect == 0) {
            ImageGammaFilter gamma;
            gamma.m_fRed = gamma.m_fGreen = gamma.m_fBlue = 1.6f;
            gamma.Process(0, 0, kWidth, kHeight, image);
        } else if (effect == 1) {
            ImageGaussianFilter blur;
            blur.m_nRadius = 20;
            blur.Process(0, 0, kWidth, kHeight, image);
        } else {
#if defined(LUMARBO_TEST_PLUGIN_DIR) && defined(LUMARBO_PLUGIN_HOST_PROGRAM)
            CPluginFilter filter(invert);
            filter.SetImageMode(3);
            if (filter.Apply(image) != 0)
                std::abort();
#endif
        }
        diff->RecordAfter(picture.layer);
        doc->AddUndoRecord(std::move(event), "Effect");
        doc->EndUndoGroup();
        const std::vector<uint8_t> after = bytesOf();
        state.ResumeTiming();

        // The idle timer's calls until the stack asks for no more.
        const auto settle = [&] {
            const auto start = Clock::now();
            for (bool more = true; more;) {
                const auto t0 = Clock::now();
                more = doc->GetUndoStack()->ManageMemory();
                maxSlice = std::max(maxSlice, ms(t0, Clock::now()));
            }
            idle += ms(start, Clock::now());
        };
        const auto allCompressed = [&] {
            const CUndoStack* stack = doc->GetUndoStack();
            for (int i = 0; i < stack->GetUndoCount(); ++i)
                compressed &= stack->GetUndoStep(i)->IsCompressed();
            for (int i = 0; i < stack->GetRedoCount(); ++i)
                compressed &= stack->GetRedoStep(i)->IsCompressed();
        };
        settle();
        allCompressed();

        // Edit > Undo or Redo, timed beside a memcpy of the layer; the layer
        // must then hold `expected`.
        const auto step = [&](void (CCrestollDoc::*command)(), const std::vector<uint8_t>& expected, double& time,
                              double& copy) {
            copy += bench_memcpy::SecondsFor(layerBytes, bench_memcpy::Seconds64MiB()) * 1e3;
            const auto t0 = Clock::now();
            (doc->*command)();
            time += ms(t0, Clock::now());
            state.PauseTiming();
            restored &= std::memcmp(picture.layer->GetImage()->pixels, expected.data(), expected.size()) == 0;
            state.ResumeTiming();
            settle();
        };
        step(&CCrestollDoc::Undo, before, undo, undoCopy);
        allCompressed();
        step(&CCrestollDoc::Redo, after, redo, redoCopy);
        state.PauseTiming();
        picture.doc.reset();
        state.ResumeTiming();
    }
    if (!compressed || !restored) {
        state.SkipWithError(!restored ? "undo or redo did not restore the layer" : "idle left a step plain");
        return;
    }
    const double n = double(state.iterations());
    state.counters["undo_ms"] = undo / n;
    state.counters["redo_ms"] = redo / n;
    state.counters["undo_x_memcpy"] = undo / undoCopy;
    state.counters["redo_x_memcpy"] = redo / redoCopy;
    state.counters["idle_ms"] = idle / n / 3;
    state.counters["max_slice_ms"] = maxSlice;
}
BENCHMARK(BM_EffectUndoRedo)->ArgNames({"effect"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
