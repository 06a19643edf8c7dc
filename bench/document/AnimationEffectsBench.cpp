// In-between frames of a twirl on a 2000 x 2000 layer: the cost per frame
// of a ten-frame generation (clone, twirl, new frame, undo records), and
// one twirl of the same layer for the ratio between them (target: at most
// 1.3 times).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "document/AnimationEffects.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/UndoStack.h"
#include "effects/core/ImageDistortions.h"
#include "raster/LockedLTB.h"

namespace {

constexpr int kSize = 2000;
constexpr int kFrames = 10;

// The static initialiser runs once per process however many benchmarks call this. Both benchmarks
// call it before building an Animation, so the settings folder and the memory figure are in place
// before any document exists.
void EnsureSetup()
{
    static const bool done = [] {
        const auto root = std::filesystem::temp_directory_path() / "lumarbo-animation-bench";
        std::filesystem::create_directories(root);
        setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1);
        // The cast comes before the shift because 8 << 30 (8 GiB) does not fit a 32-bit int.
        CUndoStack::SetAvailableMemoryOverride(int64_t(8) << 30);
        return true;
    }();
    (void)done;
}

std::unique_ptr<CLayer> Picture()
{
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(kSize, kSize, false);
    LockedLTB* image = layer->GetImage();
    // Every fourth byte is an opaque alpha. At 4 bytes a pixel a row is 8000 bytes, and i * 13
    // peaks near 208 million, within int.
    for (int i = 0; i < image->GetByteSize(); ++i)
        image->pixels[i] = i % 4 == 3 ? 255 : uint8_t(i * 13 + i / 9000);
    return layer;
}

struct Animation {
    Animation()
    {
        doc.SetSize(kSize, kSize);
        layer = doc.AddLayer(Picture());
        doc.SetAnimation(true);
        auto frame = std::make_unique<CFrame>();
        frame->IncludeLayer(layer->GetId(), 0, 0, 100);
        doc.SetCurrentFrame(doc.AddFrame(std::move(frame)));
        end.SetAngle(180.0f);
        end.SetIntensity(60.0f);
        // start keeps its constructed settings and only end is changed, so the frames run between
        // the two.
        start.SetTarget(&doc, layer);
        end.SetTarget(&doc, layer);
    }
    // Declared before the filters that point to it, so it is destroyed after them.
    CCrestollDoc doc;
    CLayer* layer = nullptr;
    ImageTwirlDistortFilter start, end;
};

void BM_GenerateTwirlFramesPerFrame(benchmark::State& state)
{
    EnsureSetup();
    Animation a;
    for (auto _ : state) {
        CAnimationEffectRenderer r;
        r.m_pDocument = &a.doc;
        r.m_pStartEffect = &a.start;
        r.m_pEndEffect = &a.end;
        r.m_nFrames = kFrames;
        r.m_bCreateNewFrames = true;
        r.m_nDelay = 10;
        r.m_nStartIndex = 0;
        r.GenerateEffectFrames();
        state.PauseTiming();
        // Untimed: Undo takes the generated frames back and ClearAll drops the records, so history
        // does not pile up across iterations.
        a.doc.Undo();
        a.doc.GetUndoStack()->ClearAll();
        state.ResumeTiming();
    }
    // Items are frames here and single twirls in BM_OneTwirl, so the two items_per_second figures
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["ms_per_frame"] =
        benchmark::Counter(double(state.iterations() * kFrames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GenerateTwirlFramesPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// One twirl of the layer at the run's middle strength, in place on a copy.
void BM_OneTwirl(benchmark::State& state)
{
    EnsureSetup();
    Animation a;
    std::unique_ptr<ImageFilter> mid = a.start.Interpolate(&a.end, 50.0f);
    mid->SetTarget(&a.doc, a.layer);
    // The copy is not refreshed between iterations: each twirl works on the previous one's result,
    // while the document's layer stays untouched.
    auto work = CloneLayer(*a.layer);
    for (auto _ : state)
        mid->Process(0, 0, kSize, kSize, work->GetImage());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneTwirl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
