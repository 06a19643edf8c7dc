// The navigator picture over a real view: the red rectangle follows the
// view, a zoom or scroll hint moves it without drawing the picture again,
// clicks inside it do not scroll, and a closed view is forgotten.
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ShellFixture.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "shell/Navigator.h"
#include "shell/NavigatorPropertiesDlg.h"
#include "tools/BaseCt.h"

namespace {

class NavigatorTest : public ShellTest {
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
        m_frame->show();
        QMdiArea* area = m_frame->GetMDIClient();
        area->setActiveSubWindow(area->subWindowList().first());
        m_view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
        ASSERT_NE(m_view, nullptr);
        auto* pane = dynamic_cast<CNavigatorPropertiesDlg*>(m_frame->GetDialog(CNavigatorPropertiesDlg::IDD));
        ASSERT_NE(pane, nullptr);
        m_nav = pane->GetNavigator();
        m_nav->resize(250, 200);
    }
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    CCrestollView* m_view = nullptr;
    CNavigator* m_nav = nullptr;
};

TEST_F(NavigatorTest, TheRedRectangleFollowsTheViewAndClicksInsideItDoNotScroll)
{
    m_view->resize(200, 150);
    m_view->SetZoom(4, 1);
    m_nav->SetView(m_view->GetDocument(), m_view, 0);
    // 400 x 200 fitted into 250 x 200 is 250 x 125, centred.
    EXPECT_EQ(m_nav->GetPictureRect(), CRect(0, 37, 250, 162));
    const CRect rect = m_nav->GetViewRect();
    ASSERT_FALSE(rect.IsRectEmpty());
    EXPECT_LT(rect.Width(), 250);
    QImage shown = m_nav->grab().toImage();
    const CRect drawn = m_nav->GetViewRect();  // as laid out when shown
    EXPECT_EQ(shown.pixelColor(drawn.left, drawn.top), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(drawn.CenterPoint().x, drawn.CenterPoint().y), QColor(0, 0, 255));
    m_nav->resize(250, 200);
    m_nav->SetView(m_view->GetDocument(), m_view, 0);

    const int rebuilds = m_nav->GetRebuildCount();
    const CRect visible = m_view->GetVisibleRect();
    m_nav->OnLButtonDown(QPoint(rect.left + 1, rect.top + 1));
    m_nav->OnLButtonUp();
    EXPECT_EQ(m_view->GetVisibleRect(), visible);

    // A click outside centres the view there; the hint moves the rectangle
    // without drawing the picture again.
    m_nav->OnLButtonDown(QPoint(240, 150));
    m_nav->OnLButtonUp();
    EXPECT_NE(m_view->GetVisibleRect(), visible);
    m_nav->SetView(m_view->GetDocument(), m_view, 0x100);
    EXPECT_NE(m_nav->GetViewRect(), rect);
    EXPECT_EQ(m_nav->GetRebuildCount(), rebuilds);
}

TEST_F(NavigatorTest, AClosedViewIsForgotten)
{
    m_nav->SetView(m_view->GetDocument(), m_view, 0);
    ASSERT_NE(m_nav->GetDocument(), nullptr);
    delete m_frame->GetMDIClient()->subWindowList().first();
    EXPECT_EQ(m_nav->GetDocument(), nullptr);
    EXPECT_EQ(m_nav->GetView(), nullptr);
    m_nav->OnLButtonDown(QPoint(10, 10));  // ignored
    EXPECT_FALSE(m_nav->IsDragging());
    // A zero-size window builds no transform.
    CNavigator empty;
    empty.resize(0, 0);
    empty.SetView(nullptr, nullptr, 0);
    EXPECT_TRUE(empty.GetViewRect().IsRectEmpty());
}

}  // namespace
