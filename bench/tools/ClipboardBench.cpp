// Copy (both clipboard formats rendered at once) and Paste as New Layer
// (the private format read back into a layer added with its undo step) of a
// photo-sized layer, each as a ratio to a memcpy of the layer's bytes. The
// hand-over to the desktop clipboard itself is not timed.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/CrestollSrvrItem.h"
#include "document/Layer.h"
#include "document/ModelHost.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UndoStack.h"
#include "platform/settings/SettingsStore.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "shell/ClipboardSink.h"
#include "shell/CrestollApp.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;

struct Scene {
    Scene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-bench-clip-XXXXXX").string();
        // mkdtemp writes the real folder name into the string in place, so the same string then
        // serves as the settings root. If it fails, the variable keeps its earlier value. This has
        // to come before the store is reset and the keys and preferences are used.
        if (mkdtemp(pattern.data()))
            setenv("LUMARBO_SETTINGS_ROOT", pattern.c_str(), 1);
        SettingsStore::ResetForTests();
        CreateRegistryKeys("Lumarbo", "6.0");
        GetPreferences()->SetUndoEnabled(true);
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(kWidth, kHeight));
        auto layer = std::make_unique<CLayer>();
        layer->CreateBitmap(kWidth, kHeight, true);
        // A half-transparent gradient: every pixel counts, nothing is skipped.
        RasterSurface& s = layer->GetImage()->surface;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s));
            // Alpha is fixed at 0x80 and the other bytes wrap every 256 pixels: x = 300, y = 10
            // gives 0x802C0A36, from 300 & 0xFF = 0x2C, 10 = 0x0A and 310 & 0xFF = 0x36.
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0x80000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
        }
        doc->AddLayer(std::move(layer));
        source.resize(kBytes);
        target.resize(kBytes);
        // Both buffers have been written once by now, the target by resize, so the first timed
        // copy does not also pay for the system handing out fresh memory pages.
        std::memset(source.data(), 1, kBytes);
    }

    double MemcpySeconds()
    {
        // The fastest of five copies counts, which leaves out runs disturbed by other work.
        // ClobberMemory stops the compiler from dropping a copy whose result nobody reads.
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(target.data(), source.data(), kBytes);
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }

    std::unique_ptr<CCrestollDoc> doc;
    std::vector<uint8_t> source;
    std::vector<uint8_t> target;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_CopyBothFormats(benchmark::State& state)
{
    Scene& scene = TheScene();
    const double memcpy = scene.MemcpySeconds();
    std::vector<ClipboardFormatData> kept;
    // The rendered formats are kept instead of going to the desktop.
    struct Keeper : CModelHost {
        std::vector<ClipboardFormatData>* kept = nullptr;
        bool PutOnClipboard(std::vector<ClipboardFormatData> formats) override
        {
            *kept = std::move(formats);
            return true;
        }
    } keeper;
    keeper.kept = &kept;
    // The host is a local object, so it must be uninstalled again before the function returns.
    keeper.Install();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CCrestollSrvrItem item(scene.doc.get());
        item.CopyToClipboard();
        benchmark::DoNotOptimize(kept.data());
        // The time is taken before kept is cleared and before item is destroyed, so freeing the
        // rendered formats is not counted.
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        total += dt;
        kept.clear();
    }
    keeper.Uninstall();
    // Mean over best: three iterations totalling 0.3 s against a memcpy of 0.02 s report 5.
    state.counters["x_memcpy"] = total / double(state.iterations()) / memcpy;
}
BENCHMARK(BM_CopyBothFormats)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PasteAsNewLayer(benchmark::State& state)
{
    Scene& scene = TheScene();
    const double memcpy = scene.MemcpySeconds();
    CCrestollDoc* doc = scene.doc.get();
    std::vector<uint8_t> dib = doc->GetLayer(0)->GetImage()->CreateDIB();
    QMimeData mime;
    // QByteArray makes its own copy of the bytes here, so the vector can be emptied afterwards.
    // The mime data is built once and read again by each iteration.
    mime.setData(QString::fromLatin1(SelectionClipboardFormat),
                 QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
    dib = {};
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ClipboardPicture picture;
        ReadMimePicture(&mime, picture);
        auto bitmap = std::make_unique<LockedLTB>(1, 2);
        bitmap->LoadFromDIB(reinterpret_cast<const BITMAPINFOHEADER*>(picture.dib.data()), picture.dib.size());
        picture = {};
        auto layer = std::make_unique<CLayer>();
        layer->AttachBitmap(std::move(bitmap), true);
        doc->BeginUndoGroup();
        // The document takes over the layer; the plain pointer returned is what the undo record
        // needs to refer to it.
        CLayer* added = doc->AddLayer(std::move(layer));
        std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoAddLayer);
        // The cast also covers a null event: it yields null and no record is added. Recording
        // comes before the move, since event no longer owns the object afterwards.
        if (auto* record = dynamic_cast<CUndoAddLayer*>(event.get())) {
            record->Record(added);
            doc->AddUndoRecord(std::move(event), "New Layer");
        }
        doc->EndUndoGroup();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        total += dt;
        // Untimed: back to one layer, and the undo stack's idle work (keeping
        // the removed layer) done as the application's idle time would, not
        // at the next timed paste.
        doc->BeginUndoGroup();
        doc->Undo();
        doc->EndUndoGroup();
        while (doc->GetUndoStack()->ManageMemory()) {
        }
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / memcpy;
}
BENCHMARK(BM_PasteAsNewLayer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
