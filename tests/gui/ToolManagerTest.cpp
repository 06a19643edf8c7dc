/*
 * Drives the tool manager with selections, mouse and key events and view changes, and checks which
 * tool receives each one. Recording tools append "name:event" strings to one shared log, so a test
 * can compare the order of calls across several tools as well as their number. The fixture resets
 * the manager, registers five such tools and supplies the modifier keys through a callback that
 * reads m_keys. A test therefore sets m_keys before the call it should influence, and empties the
 * log before the calls it wants to compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/CrestollDoc.h"
#include "platform/framework/Document.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"

namespace {

// Tool ids used here beside the ones the manager knows.
constexpr int kPaintbrush = 32825;
constexpr int kLasso = 32830;

std::vector<std::string> g_log;

// Activate and OnToolActivateView log first and then run the base class, so the log shows the call
// before anything the base does. The other logging overrides replace the base behaviour outright.
class RecordingTool : public CBaseMt {
public:
    RecordingTool(int id, const char* name, bool selection = false)
        : CBaseMt(id), m_name(name), m_selection(selection)
    {
    }
    BOOL IsSelectionTool() const override { return m_selection ? TRUE : FALSE; }
    void ToggleFeedback() override { Log("toggle"); }
    void Activate() override
    {
        Log("activate");
        CBaseMt::Activate();
    }
    void Deactivate() override { Log("deactivate"); }
    void OnToolKeyDown(UINT, UINT, UINT) override { Log("key"); }
    void OnToolActivateView(BOOL activate, CView* view) override
    {
        Log(activate ? "view-on" : "view-off");
        CBaseMt::OnToolActivateView(activate, view);
    }

    // Like a selection tool's hover test: a press inside the selection.
    void SetHoverMode(int mode) { m_hoverMode = mode; }

protected:
    // A mode of -1 leaves the hover test inert. The drag check keeps moves made during a drag from
    // changing the mode the drag started with.
    void OnHover(UINT, int, int) override
    {
        if (m_hoverMode >= 0 && !IsDragging())
            SetDragMode(m_hoverMode);
    }
    void OnDragStart() override { Log("drag"); }
    void OnDragEnd(UINT) override { Log("drop"); }

private:
    void Log(const char* what) { g_log.push_back(m_name + ":" + what); }
    std::string m_name;
    bool m_selection;
    int m_hoverMode = -1;
};

class StubView : public CView {
public:
    void OnUpdate(CView*, LPARAM, CObject*) override {}
};

class ToolManagerTest : public ::testing::Test {
protected:
    // The manager is fetched after the reset, so m points at the instance the test will use. The
    // key callback captures this, which is why TearDown resets the manager before the fixture goes
    // away.
    void SetUp() override
    {
        ResetToolManager();
        g_log.clear();
        m = GetToolManager();
        m->SetKeyStateSource([this] { return m_keys; });
        brush = new RecordingTool(kPaintbrush, "brush");
        dropper = new RecordingTool(ID_TOOL_DROPPER, "dropper");
        eraser = new RecordingTool(ID_TOOL_ERASER, "eraser");
        move = new RecordingTool(ID_TOOL_MOVE, "move");
        lasso = new RecordingTool(kLasso, "lasso", true);
        for (CBaseMt* t : {(CBaseMt*)brush, (CBaseMt*)dropper, (CBaseMt*)eraser, (CBaseMt*)move, (CBaseMt*)lasso})
            m->AddTool(t);
        // The brush alone gets an Alt substitute; the lasso's lack of one is what the Alt test
        // checks last.
        brush->SetAltSubstitute(dropper);
        m->SetEraserTool(eraser);
    }
    void TearDown() override { ResetToolManager(); }

    void Select(int id)
    {
        m->SelectTool(id);
        g_log.clear();
    }

    ToolManager* m = nullptr;
    UINT m_keys = 0;
    RecordingTool *brush, *dropper, *eraser, *move, *lasso;
};

}  // namespace

TEST_F(ToolManagerTest, RegistersEachIdOnceAndSelectsWithFeedbackShown)
{
    EXPECT_EQ(m->GetHideCount(), 1);
    auto* second = new RecordingTool(kPaintbrush, "second");
    // A second tool under a taken id does not displace the first one.
    m->AddTool(second);
    EXPECT_EQ(m->GetTool(kPaintbrush), brush);
    EXPECT_EQ(m->GetTool(12345), nullptr);

    m->SelectTool(kPaintbrush);
    EXPECT_EQ(m->GetHideCount(), 0);
    // The hide count starts at 1, so the first selection brings it to 0 and toggles once. No
    // earlier tool has to be put away.
    EXPECT_EQ(g_log, (std::vector<std::string>{"brush:activate", "brush:toggle"}));
    g_log.clear();
    m->SelectTool(kLasso);
    // The old tool's feedback is toggled off before it is deactivated, and the new tool is active
    // before its feedback is toggled on.
    EXPECT_EQ(g_log, (std::vector<std::string>{"brush:toggle", "brush:deactivate", "lasso:activate",
                                               "lasso:toggle"}));
    EXPECT_EQ(m->GetCurrentTool(), lasso);
}

TEST_F(ToolManagerTest, AltRoutesToTheSubstituteExceptDuringADrag)
{
    Select(kPaintbrush);
    m_keys = ToolManager::KEY_ALT;
    EXPECT_EQ(m->GetEffectiveTool(), dropper);
    m_keys = 0;
    EXPECT_EQ(m->GetEffectiveTool(), brush);

    // The tool that took the press keeps the input until the button is released. Alt pressed
    // midway changes nothing, but as it is still held after the release, the dropper is effective
    // then.
    m->OnLButtonDown(0, 5, 5);
    ASSERT_TRUE(brush->IsDragging());
    m_keys = ToolManager::KEY_ALT;
    EXPECT_EQ(m->GetEffectiveTool(), brush);
    m->OnMouseMove(0, 8, 9);
    EXPECT_EQ(brush->GetCurrentPoint(), CPoint(8, 9));
    m->OnLButtonUp(0, 8, 9);
    EXPECT_FALSE(brush->IsDragging());
    EXPECT_FALSE(dropper->IsDragging());
    EXPECT_EQ(m->GetEffectiveTool(), dropper);

    // A tool without a substitute keeps Alt clicks.
    Select(kLasso);
    EXPECT_EQ(m->GetEffectiveTool(), lasso);
}

TEST_F(ToolManagerTest, EraserEndTakesPointerInputButNotKeys)
{
    Select(kLasso);
    m->SetPointerKind(ToolManager::POINTER_ERASER);
    EXPECT_EQ(m->GetEffectiveTool(), eraser);
    m->OnLButtonDown(0, 1, 1);
    EXPECT_TRUE(eraser->IsDragging());
    m->OnLButtonUp(0, 1, 1);
    g_log.clear();
    // Keys go to the selected tool although the eraser is effective for the pointer.
    m->OnKeyDown('A', 1, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"lasso:key"}));

    // Selecting a tool puts the pointer kind back to the pen, otherwise the eraser would stay
    // effective.
    m->SelectTool(kPaintbrush);
    EXPECT_EQ(m->GetPointerKind(), ToolManager::POINTER_PEN);
    EXPECT_EQ(m->GetEffectiveTool(), brush);
}

TEST_F(ToolManagerTest, CtrlPressInsideASelectionDragsWithTheMoveTool)
{
    Select(kLasso);
    // The mode has to be set before the move, because the hover test hands it to the tool during
    // that move.
    lasso->SetHoverMode(3);
    m->OnMouseMove(0, 2, 2);  // the hover test finds the selection
    m_keys = ToolManager::KEY_CONTROL;
    m->OnLButtonDown(ToolManager::KEY_CONTROL, 2, 2);
    EXPECT_TRUE(move->IsDragging());
    EXPECT_FALSE(lasso->IsDragging());
    m->OnMouseMove(ToolManager::KEY_CONTROL, 6, 7);
    EXPECT_EQ(move->GetCurrentPoint(), CPoint(6, 7));
    m->OnLButtonUp(ToolManager::KEY_CONTROL, 6, 7);
    EXPECT_FALSE(move->IsDragging());
    // The move tool is borrowed for one drag: it is deactivated after the drop, while the lasso
    // stays the current tool.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "move:deactivate"), g_log.end());
    EXPECT_EQ(m->GetCurrentTool(), lasso);

    // Without Ctrl at the press the selection tool drags itself.
    m_keys = 0;
    m->OnLButtonDown(0, 2, 2);
    EXPECT_TRUE(lasso->IsDragging());
    m->OnLButtonUp(0, 2, 2);
}

TEST_F(ToolManagerTest, FeedbackTogglesOncePerNestedHideAndShow)
{
    // Selecting leaves the hide count at 0. Two full hides raise it to 2 with one toggle; two full
    // shows bring it back to 0, and the second of them gives the other toggle.
    Select(kPaintbrush);
    m->HideFeedback(0);
    m->HideFeedback(0);
    m->HideFeedback(1);  // a partial hide inside a full one does nothing
    m->ShowFeedback(1);
    m->ShowFeedback(0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"brush:toggle"}));
    m->ShowFeedback(0);
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_EQ(m->GetHideCount(), 0);
    m->ShowFeedback(0);  // unpaired: stays visible
    EXPECT_EQ(m->GetHideCount(), 0);
    EXPECT_EQ(g_log.size(), 2u);

    // The partial pair around a drag update toggles with pass 1.
    m->HideFeedback(1);
    m->ShowFeedback(1);
    EXPECT_EQ(g_log.size(), 4u);
    EXPECT_EQ(m->GetFeedbackPass(), 0);
}

TEST_F(ToolManagerTest, ActivatingAViewMakesItTheViewToActOn)
{
    Select(kPaintbrush);
    EXPECT_EQ(CBaseCt::GetActiveView(), nullptr);
    EXPECT_EQ(CBaseCt::GetActiveDocument(), nullptr);

    StubView first, second;
    CCrestollDoc doc;
    // The view must belong to the document, since the active document is found along with the
    // active view.
    doc.AddView(&first);
    m->ActivateView(TRUE, &first, nullptr);
    EXPECT_EQ(CBaseCt::GetActiveView(), &first);
    EXPECT_EQ(CBaseCt::GetActiveDocument(), &doc);
    EXPECT_EQ(g_log, (std::vector<std::string>{"brush:view-off", "brush:toggle", "brush:deactivate", "brush:view-on",
                                               "brush:activate", "brush:toggle"}));

    g_log.clear();
    m->ActivateView(TRUE, &first, nullptr);  // already the one: nothing
    EXPECT_TRUE(g_log.empty());
    // Deactivation has an effect when it names the view that is active; second is not, so first
    // stays.
    m->ActivateView(FALSE, nullptr, &second);  // not the override view
    EXPECT_EQ(CBaseCt::GetActiveView(), &first);
    m->ActivateView(FALSE, nullptr, &first);
    EXPECT_EQ(CBaseCt::GetActiveView(), nullptr);
    doc.RemoveView(&first);
}
