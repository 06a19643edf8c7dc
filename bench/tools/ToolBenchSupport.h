// A view and a document the tool benchmarks drive tools on, outside the
// shell: the view maps client to image one to one and draws no feedback.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "platform/framework/Document.h"
#include "platform/settings/SettingsStore.h"
#include "raster/Selection.h"
#include "tools/BaseMt.h"
#include "tools/DragConstraint.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

namespace tool_bench {

// Gives tool benchmarks a stand-alone view, private settings and a one-layer document with a
// canvas-sized selection. Update hints that reach the view go on to the tool manager's current
// tool, if there is one. Call Settings() before NewDoc(), as the benchmarks do, and keep the view
// alive as long as the document, which is given its address.
class BenchView : public CView, public CToolViewSite {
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

// Private settings with undo on or off, made once per run.
inline void Settings(bool undo)
{
    // Being in an inline function, this flag is one object for the whole program. The first call
    // decides about undo; a later call with the other value returns here and changes nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-bench-tools-XXXXXX").string();
    // The settings root is changed only if the directory could be made, and before the store is
    // reset and the keys are created.
    if (mkdtemp(pattern.data()))
        setenv("LUMARBO_SETTINGS_ROOT", pattern.c_str(), 1);
    SettingsStore::ResetForTests();
    CreateRegistryKeys("Lumarbo", "6.0");
    GetPreferences()->SetUndoEnabled(undo);
}

inline std::unique_ptr<CCrestollDoc> NewDoc(int width, int height, BenchView& view)
{
    auto doc = std::make_unique<CCrestollDoc>();
    doc->SetSize(width, height);
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(width, height, false);
    doc->AddLayer(std::move(layer));
    // Installed at document creation, so that callers can use GetSelection() at once to clear it
    // or set a rectangle.
    doc->SetSelection(CCrestollDoc::NewCanvasSelection(width, height));
    doc->AddView(&view);
    return doc;
}

}  // namespace tool_bench
