// A document with one layer shown in a view that tools can work in, with
// private settings, fresh preferences, the built-in brush tips and a fresh
// tool manager. The view maps client to image coordinates one to one and
// records what the tools ask of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "platform/framework/Document.h"
#include "platform/settings/SettingsStore.h"
#include "raster/LockedLTB.h"
#include "tools/BaseMt.h"
#include "tools/BrushTable.h"
#include "tools/DragConstraint.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

// Hands canned answers to the tools and keeps their requests in public fields. The mapping is one
// to one in scale, but offset can shift it: with an offset of (10, 0), client x 15 is image x 5.
class ToolTestView : public CView, public CToolViewSite {
public:
    // The hint is recorded before it is passed on, so it is kept even when no tool is selected.
    void OnUpdate(CView*, LPARAM hint, CObject* hintObject) override
    {
        hints.push_back(DWORD(hint));
        if (CBaseMt* tool = GetToolManager()->GetCurrentTool())
            tool->OnUpdate(this, hint, hintObject);
    }

    CPoint ClientToImage(CPoint point) const override { return CPoint(point.x - offset.x, point.y - offset.y); }
    CPoint ImageToClient(CPoint point) const override { return CPoint(point.x + offset.x, point.y + offset.y); }
    CRect GetToolClientRect() const override { return CRect(0, 0, 100, 100); }
    CPoint GetCursorClientPos() const override { return cursor; }
    void SetToolCapture(bool on) override { captured = on; }
    // Packs both values into one number: bar 1 with code 3 is stored as 13. Codes below 10 keep
    // the pairs distinct.
    void ScrollLine(int bar, UINT code) override { scrolls.push_back(bar * 10 + int(code)); }
    // Tools in this view get no DC for their feedback, so nothing is drawn.
    CDC* GetFeedbackDC() override { return nullptr; }
    void ReleaseFeedbackDC(CDC*) override {}
    // The set holds the timers now running; the interval is dropped and nothing fires by itself.
    void SetToolTimer(UINT id, UINT) override { timers.insert(id); }
    void KillToolTimer(UINT id) override { timers.erase(id); }
    void RefreshCursor() override {}
    void RefreshStatusText() override {}
    CDragConstraint* GetDragConstraint() override { return &constraint; }

    CPoint offset{0, 0};
    CPoint cursor{0, 0};
    bool captured = false;
    std::vector<DWORD> hints;
    std::vector<int> scrolls;  // bar * 10 + code
    std::set<UINT> timers;
    CDragConstraint constraint;
};

class ToolFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    // The private settings folder is in the environment before the store is reset, so later
    // settings calls work there and not in the user's own. The brush table is reset before the
    // default tips go in, so none are left from an earlier test.
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, hence the modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-tools-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        setenv("LUMARBO_SETTINGS_ROOT", m_folder.c_str(), 1);
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
        DeletePreferences();
        ResetToolManager();
        ResetBrushTable();
        GetBrushTable()->AddDefaultTips();
        manager = GetToolManager();
        manager->SetKeyStateSource([] { return UINT(0); });
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kSize, kSize);
        doc->AddView(&view);
    }

    // Tools go first, then the document, while the view it refers to is still alive. The store is
    // reset once more after the variable is gone.
    void TearDown() override
    {
        ResetToolManager();
        doc.reset();
        ResetBrushTable();
        DeletePreferences();
        DeleteRegistryKeys();
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        // With an error code a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // A layer of the canvas size filled with one 0xAARRGGBB-in-memory pixel
    // (bytes B, G, R, A).
    CLayer* AddLayer(bool transparent, uint32_t fill)
    {
        // The document takes ownership; the pointer returned to the test stays usable while the
        // document keeps the layer.
        auto layer = std::make_unique<CLayer>();
        EXPECT_TRUE(layer->CreateBitmap(kSize, kSize, transparent));
        LockedLTB* image = layer->GetImage();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Pixel(layer.get(), x, y) = fill;
        (void)image;
        return doc->AddLayer(std::move(layer));
    }

public:
    // Returns a reference, so it serves for reading and writing. Rows are found through the
    // stride, since they may be wider than four bytes per pixel. Coordinates are not checked and
    // must lie inside the layer.
    static uint32_t& Pixel(CLayer* layer, int x, int y)
    {
        RasterSurface& s = layer->GetImage()->surface;
        uint8_t* row = s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s);
        return *reinterpret_cast<uint32_t*>(row + x * 4);
    }
    // Alpha is the last byte in memory, which is the top byte of the number on a little-endian
    // machine: 0x80FF0000 gives 128.
    static int Alpha(CLayer* layer, int x, int y) { return int(Pixel(layer, x, y) >> 24); }

protected:

    static std::vector<uint32_t> Pixels(CLayer* layer)
    {
        // Row by row from the top, so pixel (x, y) is at index y * width + x.
        std::vector<uint32_t> out;
        for (int y = 0; y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
                out.push_back(Pixel(layer, x, y));
        return out;
    }

    // Registers and selects the tool, in the view.
    template <class Tool>
    Tool* Install(std::unique_ptr<Tool> tool)
    {
        // The unique pointer gives up the tool before the manager receives it; the raw pointer is
        // for the test to look at.
        Tool* raw = tool.release();
        manager->AddTool(raw);
        manager->SelectTool(raw->GetCommandId());
        manager->ActivateView(TRUE, &view, nullptr);
        return raw;
    }

    // A left-button drag through the points.
    void Drag(const std::vector<CPoint>& points, UINT flags = 0)
    {
        // The move before the press lets the tool run its hover test at the start point. Flag 1,
        // the left button, is set from the press to the last move and absent at the release. The
        // list must not be empty; a single point makes a click.
        manager->OnMouseMove(flags, points.front().x, points.front().y);
        manager->OnLButtonDown(flags | 1, points.front().x, points.front().y);
        for (size_t i = 1; i < points.size(); ++i)
            manager->OnMouseMove(flags | 1, points[i].x, points[i].y);
        manager->OnLButtonUp(flags, points.back().x, points.back().y);
    }

    static CRegistryKey& AppKey() { return *GetRegistryKey(0); }

    std::string m_folder;
    ToolManager* manager = nullptr;
    ToolTestView view;
    // Declared after the view, so the document is destroyed before it even without TearDown.
    std::unique_ptr<CCrestollDoc> doc;
};
