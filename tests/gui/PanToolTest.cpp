// The Pan tool in a zoomed document view: the picture follows the pointer
// and stops at the scroll limits.
#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/UndoStack.h"
#include "shell/CrestollView.h"
#include "tools/PanZoomMt.h"

namespace {

TEST_F(ToolFixture, PanFollowsThePointerAndStopsAtTheScrollLimit)
{
    TestApp();
    AddLayer(false, 0xFFFFFFFF);
    auto docView = std::make_unique<CCrestollView>();
    doc->AddView(docView.get());
    docView->resize(100, 80);
    docView->OnCreate();
    docView->SetImageRect(doc->GetCanvasRect());
    docView->show();
    docView->SetZoom(4, 1);
    auto* pan = new CPanMt();
    manager->AddTool(pan);
    manager->SelectTool(ID_TOOL_PAN);
    manager->ActivateView(TRUE, docView.get(), nullptr);
    const CRect start = docView->GetVisibleRect();
    ASSERT_EQ(start.TopLeft(), CPoint(0, 0));
    ASSERT_LT(start.Width(), 64);

    auto drag = [&](CPoint a, CPoint b) {
        manager->OnMouseMove(0, a.x, a.y);
        manager->OnLButtonDown(1, a.x, a.y);
        manager->OnMouseMove(1, b.x, b.y);
        manager->OnLButtonUp(0, b.x, b.y);
    };
    // Right at the left edge: nothing more to show.
    drag({50, 40}, {90, 40});
    EXPECT_EQ(docView->GetVisibleRect(), start);
    // Left by 40 view pixels: 10 image pixels further right.
    drag({90, 40}, {50, 40});
    EXPECT_EQ(docView->GetVisibleRect().left, 10);
    drag({90, 70}, {-900, -900});
    EXPECT_EQ(docView->GetVisibleRect().right, 64);
    EXPECT_EQ(docView->GetVisibleRect().bottom, 64);
    EXPECT_FALSE(doc->GetUndoStack() && doc->GetUndoStack()->CanUndo());

    manager->ForgetView(docView.get());
    docView.reset();
}

}  // namespace
