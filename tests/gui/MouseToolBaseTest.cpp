/*
 * Mouse events go through the tool manager to a tool that keeps the default drag steps, and the
 * fixture's view records capture, scrolls and hints. A press begins a drag, moves update it, and a
 * release, a change of tool, a lost capture or a deactivated view ends it. Each of these must
 * leave no capture and no open undo level behind.
 */
#include <algorithm>

#include "ToolTestSupport.h"
#include "document/UpdateHints.h"
#include "tools/BaseMt.h"

namespace {

constexpr int kToolId = 32830;
constexpr int kOtherId = 32831;

// A tool that drags with the default steps and keeps the last update.
class PlainTool : public CBaseMt {
public:
    explicit PlainTool(int id) : CBaseMt(id) {}
    int updates = 0;
    int ends = 0;

protected:
    void OnDragUpdate(UINT) override { ++updates; }
    void OnDragEnd(UINT flags) override
    {
        // The base class does the real work of ending the drag; the override only counts.
        ++ends;
        CBaseMt::OnDragEnd(flags);
    }
};

class MouseToolBase : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        AddLayer(true, 0);
        tool = Install(std::make_unique<PlainTool>(kToolId));
        other = Install(std::make_unique<PlainTool>(kOtherId));
        manager->SelectTool(kToolId);
        // Drops whatever the set-up sent, so tests compare only the hints of their own events.
        view.hints.clear();
    }

    PlainTool* tool = nullptr;
    PlainTool* other = nullptr;
};

TEST_F(MouseToolBase, ADragCapturesAndIsAnnouncedToTheViews)
{
    manager->OnLButtonDown(1, 10, 10);
    EXPECT_TRUE(tool->IsDragging());
    EXPECT_TRUE(view.captured);
    EXPECT_EQ(tool->GetDragMode(), CBaseMt::DRAG_DEFAULT);
    manager->OnMouseMove(1, 20, 15);
    EXPECT_EQ(tool->GetCurrentPoint(), CPoint(20, 15));
    manager->OnLButtonUp(0, 25, 18);
    EXPECT_FALSE(tool->IsDragging());
    EXPECT_FALSE(view.captured);
    EXPECT_EQ(tool->GetDragMode(), CBaseMt::DRAG_NONE);
    // The finished operation is announced while the drag still counts as open, and the end of the
    // drag comes last.
    EXPECT_EQ(view.hints, (std::vector<DWORD>{kHintDragBegin, kHintOperationDone, kHintDragEnd}));
    EXPECT_EQ(doc->GetUndoNesting(), 0);
}

TEST_F(MouseToolBase, AReleaseWithoutAPressDoesNothing)
{
    manager->OnLButtonUp(0, 5, 5);
    EXPECT_EQ(tool->ends, 0);
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(MouseToolBase, AutoScrollStepsOncePerAxisAndMove)
{
    tool->SetAutoScroll(TRUE);
    manager->OnLButtonDown(1, 50, 50);
    manager->OnMouseMove(1, 150, 140);  // beyond the bottom-right corner
    manager->OnMouseMove(1, 150, 140);
    manager->OnMouseMove(1, -5, 50);    // left only
    manager->OnMouseMove(1, 99, 99);    // the last pixel inside
    manager->OnMouseMove(1, 100, 100);  // the first pixel outside
    manager->OnLButtonUp(0, 50, 50);
    // Each entry is bar * 10 + direction, with 1 for forward and 0 for back, and the vertical bar
    // comes first. Two moves beyond the corner give four entries, the move to the left one, (99,
    // 99) none and (100, 100) two, seven in all.
    EXPECT_EQ(view.scrolls, (std::vector<int>{CToolViewSite::BAR_VERT * 10 + 1, CToolViewSite::BAR_HORZ * 10 + 1,
                                              CToolViewSite::BAR_VERT * 10 + 1, CToolViewSite::BAR_HORZ * 10 + 1,
                                              CToolViewSite::BAR_HORZ * 10 + 0, CToolViewSite::BAR_VERT * 10 + 1,
                                              CToolViewSite::BAR_HORZ * 10 + 1}));
    other->SetAutoScroll(FALSE);
}

TEST_F(MouseToolBase, ADragEndsCleanlyWhenTheToolChangesOrTheGrabIsLost)
{
    for (int way = 0; way < 3; ++way) {
        // The first way leaves the other tool selected, so every round selects this one again.
        manager->SelectTool(kToolId);
        view.hints.clear();
        manager->OnLButtonDown(1, 10, 10);
        manager->OnMouseMove(1, 30, 30);
        ASSERT_TRUE(tool->IsDragging());
        if (way == 0)
            manager->SelectTool(kOtherId);
        else if (way == 1)
            manager->OnCaptureLost();
        else
            manager->ActivateView(FALSE, nullptr, &view);
        EXPECT_FALSE(tool->IsDragging()) << way;
        EXPECT_FALSE(view.captured) << way;
        // An interrupted drag keeps the point of its last move.
        EXPECT_EQ(tool->GetCurrentPoint(), CPoint(30, 30)) << way;
        EXPECT_EQ(view.hints.back(), kHintDragEnd) << way;
        EXPECT_EQ(doc->GetUndoNesting(), 0) << way;
        // The feedback is shown again, exactly once.
        EXPECT_EQ(manager->GetHideCount(), way == 2 ? 1 : 0) << way;
        manager->ActivateView(TRUE, &view, nullptr);
    }
}

TEST_F(MouseToolBase, DocumentHelpersKeepPointsAndRectanglesInside)
{
    CPoint p(-4, 70);
    CBaseMt::ClampToDocument(p);
    // The far edge itself is allowed: 70 becomes kSize, not kSize - 1.
    EXPECT_EQ(p, CPoint(0, kSize));
    CRect r(-5, 60, 5, 70);
    CBaseMt::KeepRectInDocument(r);
    // The rectangle is shifted, not cut, so it stays 10 by 10: -5 to 5 becomes 0 to 10.
    EXPECT_EQ(r, CRect(0, kSize - 10, 10, kSize));
}

}  // namespace
