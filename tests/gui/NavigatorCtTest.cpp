// The Navigator tab in the running frame: zooming the view moves the red
// rectangle without drawing the picture again, the slider, buttons and zoom
// text drive and follow the view, and a hidden tab or a dragging tool
// leaves the picture alone until the tab shows or the drag ends.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ShellFixture.h"
#include "commands/ViewCt.h"
#include "document/UpdateHints.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "shell/Navigator.h"
#include "shell/NavigatorPropertiesDlg.h"
#include "controls/SliderCtrlEx.h"
#include "tools/BaseCt.h"
#include "tools/BaseMt.h"
#include "tools/PaintbrushMt.h"

namespace {

// Each test starts a whole application on a 400 by 200 blue picture and works through its frame,
// so commands, hints and control updates take their normal route. The set-up depends on its order:
// the tab is shown and the document window activated before the active view is looked up, and the
// zoom is set to 1:1 last as a known start. Tests change the zoom or send a pixel hint, then
// compare the navigator's rectangle and its count of rebuilds. The raw pointers belong to the
// application's windows and are not used after TearDown has destroyed it.
class NavigatorCtTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        m_frame = m_app->GetMainFrame();
        m_frame->resize(1000, 800);
        m_frame->show();
        m_tabs = m_frame->GetTabManager();
        ASSERT_NE(m_tabs, nullptr);
        m_tabs->ShowTab(CMainFrame::TAB_NAVIGATOR);
        QMdiArea* area = m_frame->GetMDIClient();
        // GetActiveView depends on an active document window, so one is activated explicitly.
        area->setActiveSubWindow(area->subWindowList().first());
        area->subWindowList().first()->resize(500, 400);
        QApplication::processEvents();
        m_view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
        ASSERT_NE(m_view, nullptr);
        m_pane = dynamic_cast<CNavigatorPropertiesDlg*>(m_frame->GetDialog(CNavigatorPropertiesDlg::IDD));
        ASSERT_NE(m_pane, nullptr);
        m_nav = m_pane->GetNavigator();
        m_nav->resize(250, 200);
        m_view->SetZoom(1, 1);
    }
    void TearDown() override
    {
        // The application goes first, while the base fixture's surroundings are still in place.
        m_app.reset();
        ShellTest::TearDown();
    }
    // The zoom is in thousandths, so 1:1 is 1000 and 6:1 is 6000.
    int Zoom() const { return CViewCt::GetZoom(m_view); }
    QString ZoomText()
    {
        // Runs the control update by hand, because the text follows the view only when that update
        // runs.
        m_pane->UpdateDialogControls(FALSE);
        return m_pane->GetZoomText()->text();
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    TUITabDlgControlBarMgr* m_tabs = nullptr;
    CCrestollView* m_view = nullptr;
    CNavigatorPropertiesDlg* m_pane = nullptr;
    CNavigator* m_nav = nullptr;
};

TEST_F(NavigatorCtTest, ZoomingTheViewMovesTheRedRectangleWithoutRebuildingThePicture)
{
    ASSERT_EQ(m_nav->GetView(), m_view);
    ASSERT_EQ(m_nav->GetDocument(), m_view->GetDocument());
    const CRect before = m_nav->GetViewRect();
    const int rebuilds = m_nav->GetRebuildCount();

    // Each command goes one step up, from 1:1 over 2:1, 3:1 and 4:1 to 5:1.
    for (int i = 0; i < 4; ++i)
        m_frame->OnCmdMsg(ID_VIEW_ZOOM_NEXT, 0, nullptr, nullptr);
    ASSERT_EQ(Zoom(), 5000);
    const CRect zoomed = m_nav->GetViewRect();
    // A higher zoom shows a smaller part of the picture, so the rectangle gets narrower.
    EXPECT_LT(zoomed.Width(), before.Width());
    EXPECT_TRUE(CRect().IntersectRect(zoomed, m_nav->GetPictureRect()));
    EXPECT_EQ(m_nav->GetRebuildCount(), rebuilds);
    const QImage shown = m_nav->grab().toImage();
    EXPECT_EQ(shown.pixelColor(zoomed.left, zoomed.top), QColor(255, 0, 0));

    // A change of pixels draws the picture again.
    m_view->GetDocument()->UpdateAllViews(nullptr, kHintPixels, nullptr);
    EXPECT_EQ(m_nav->GetRebuildCount(), rebuilds + 1);
}

TEST_F(NavigatorCtTest, SliderButtonsAndTextDriveAndFollowTheView)
{
    EXPECT_EQ(ZoomText(), "1:1");
    // Position 15 is 1:1. Above it position n means n - 14 to 1, so 20 gives 6:1; below it 1 to 16
    // - n, so 2 gives 1:14.
    EXPECT_EQ(m_pane->GetSlider()->value(), 15);

    m_pane->GetSlider()->setValue(20);  // 6:1
    EXPECT_EQ(Zoom(), 6000);
    EXPECT_EQ(ZoomText(), "6:1");
    m_pane->GetSlider()->setValue(2);  // 1:14
    // Whole-number division, as the zoom has no fraction: 1000000 / 14000 is 71.
    EXPECT_EQ(Zoom(), 1000000 / 14000);
    EXPECT_EQ(ZoomText(), "1:14");

    m_pane->GetZoomInButton()->click();
    EXPECT_EQ(Zoom(), 1000000 / 13000);
    m_pane->GetZoomOutButton()->click();
    m_pane->GetZoomOutButton()->click();
    // One step in leads from 1:14 to 1:13, two steps out to 1:15, which is slider position 16 - 15
    // = 1.
    EXPECT_EQ(Zoom(), 1000000 / 15000);
    m_pane->UpdateDialogControls(FALSE);
    EXPECT_EQ(m_pane->GetSlider()->value(), 1);

    // The view's own zoom past the steps pins the slider at an end.
    m_view->SetZoom(20, 1);
    EXPECT_EQ(ZoomText(), "20:1");
    // The last position, 30, stands for 16:1, so 20:1 has no place of its own.
    EXPECT_EQ(m_pane->GetSlider()->value(), 30);
}

TEST_F(NavigatorCtTest, AHiddenTabOrADraggingToolLeavesThePictureUntilItShowsOrTheDragEnds)
{
    const CRect shownRect = m_nav->GetViewRect();
    ASSERT_TRUE(m_tabs->HideTab(CMainFrame::TAB_NAVIGATOR));
    const int rebuilds = m_nav->GetRebuildCount();
    m_view->SetZoom(8, 1);
    // Both a zoom and a pixel change arrive while the tab is hidden, and neither may touch the
    // picture or the rectangle.
    m_view->GetDocument()->UpdateAllViews(nullptr, kHintPixels, nullptr);
    EXPECT_EQ(m_nav->GetRebuildCount(), rebuilds);
    EXPECT_EQ(m_nav->GetViewRect(), shownRect);

    // Shown again, it catches up at once.
    m_tabs->ShowTab(CMainFrame::TAB_NAVIGATOR);
    // A single rebuild makes up for everything missed.
    EXPECT_EQ(m_nav->GetRebuildCount(), rebuilds + 1);
    EXPECT_LT(m_nav->GetViewRect().Width(), shownRect.Width());

    GetToolManager()->SelectTool(ID_TOOL_PAINTBRUSH);
    CBaseMt* tool = GetToolManager()->GetCurrentTool();
    ASSERT_NE(tool, nullptr);
    GetToolManager()->ActivateView(TRUE, m_view, nullptr);
    // The middle of the visible part is mapped to screen coordinates, so the press lands on the
    // picture and starts a stroke.
    const CPoint at = m_view->GetImageToScreen().MapPoint(m_view->GetVisibleRect().CenterPoint().x,
                                                         m_view->GetVisibleRect().CenterPoint().y);
    GetToolManager()->OnLButtonDown(1, at.x, at.y);
    ASSERT_TRUE(tool->IsDragging());
    const int during = m_nav->GetRebuildCount();
    m_view->GetDocument()->UpdateAllViews(nullptr, kHintPixels, nullptr);
    EXPECT_EQ(m_nav->GetRebuildCount(), during);
    GetToolManager()->OnLButtonUp(0, at.x, at.y);
    m_view->GetDocument()->UpdateAllViews(nullptr, kHintPixels, nullptr);
    // Only an increase is required, which leaves open how many rebuilds the release and the hint
    // cause together.
    EXPECT_GT(m_nav->GetRebuildCount(), during);
}

}  // namespace
