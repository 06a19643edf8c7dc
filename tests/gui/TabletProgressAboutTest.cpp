// The tablet controller (packets into the tool manager through the frame's
// message and the view), the progress controller in the frame's status bar,
// and the About box's hidden picture.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTabletEvent>

#include "ShellFixture.h"
#include "commands/AboutDlg.h"
#include "commands/ProgressCt.h"
#include "commands/TabletCt.h"
#include "document/Progress.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "shell/PaintStatusBar.h"
#include "tools/BaseCt.h"

namespace {

// Starts the application on a white picture of 100 by 80 and shows its frame, so that messages and
// events go the way they do in the running program. m_frame is only borrowed: it is valid until
// TearDown resets m_app.
class FrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        QImage picture(100, 80, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        m_frame = m_app->GetMainFrame();
        m_frame->resize(900, 700);
        m_frame->show();
        // Lets the queued resize and show events run, so the tests start with a frame and view
        // that are laid out.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    // Finds the first controller that is a T or derives from it, or returns null. The frame keeps
    // ownership.
    template <class T>
    T* Controller()
    {
        for (const auto& c : m_frame->GetControllers())
            if (auto* found = dynamic_cast<T*>(c.get()))
                return found;
        return nullptr;
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
};

using TabletTest = FrameTest;

TEST_F(TabletTest, PressureScalesToABoundedByte)
{
    // Pressure maps to 0 to 255 by rounding: 0.5 x 255 = 127.5 gives 128. 0.001 x 255 = 0.255
    // would round to 0, but any touch must count, so the least value above zero is 1. Input
    // outside 0 to 1 is clamped.
    const struct {
        double raw;
        int scaled;
    } cases[] = {{0.0, 0}, {-0.5, 0}, {0.001, 1}, {0.5, 128}, {1.0, 255}, {3.0, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(CTabletCt::ScalePressure(c.raw), c.scaled) << c.raw;
}

TEST_F(TabletTest, OnlyChangedPacketsReachTheToolManagerAndTheEraserEndRoutesToTheEraser)
{
    ToolManager* tools = GetToolManager();
    tools->SelectTool(32824);
    TabletPacket packet;
    packet.pressure = 100;
    // The message carries only the packet's address. It is sent, not posted, so the local packet
    // is still alive while it is handled.
    SendMessageTo(m_frame, CTabletCt::WT_PACKET, 1, LPARAM(&packet));
    EXPECT_EQ(tools->GetTabletPressure(), 100);
    EXPECT_EQ(tools->GetPointerKind(), ToolManager::POINTER_PEN);

    // The same packet again leaves what the manager holds alone.
    tools->SetTabletPressure(7);
    // The serial number in WPARAM differs from the first message, so it must not count as a
    // change.
    SendMessageTo(m_frame, CTabletCt::WT_PACKET, 2, LPARAM(&packet));
    EXPECT_EQ(tools->GetTabletPressure(), 7);
    // Any field that changes counts, orientation too.
    packet.twist = 15;
    SendMessageTo(m_frame, CTabletCt::WT_PACKET, 3, LPARAM(&packet));
    // The packet is passed on whole: only the twist changed, yet its pressure of 100 replaces the
    // marker.
    EXPECT_EQ(tools->GetTabletPressure(), 100);

    packet.cursor = ToolManager::POINTER_ERASER;
    SendMessageTo(m_frame, CTabletCt::WT_PACKET, 4, LPARAM(&packet));
    // No tool was selected in between; the eraser end changes only which tool is in effect.
    EXPECT_EQ(tools->GetEffectiveTool(), tools->GetTool(ID_TOOL_ERASER));
    // No packet: nothing happens.
    SendMessageTo(m_frame, CTabletCt::WT_PACKET, 5, 0);
    EXPECT_EQ(tools->GetPointerKind(), ToolManager::POINTER_ERASER);
}

TEST_F(TabletTest, TheViewHandsTabletEventsOnUnaccepted)
{
    auto* view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    const QPointF at(10, 10);
    QTabletEvent press(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), at,
                       viewport->mapToGlobal(at), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton,
                       Qt::LeftButton);
    // Marked accepted beforehand, so the false below can only come from the view. Qt makes
    // ordinary mouse events from a tablet event nobody accepts, and the tools still need those.
    press.setAccepted(true);
    QApplication::sendEvent(viewport, &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(GetToolManager()->GetTabletPressure(), 128);

    // Leaving proximity ends the pressure.
    QTabletEvent leave(QEvent::TabletLeaveProximity, QPointingDevice::primaryPointingDevice(), at, at, 0, 0, 0, 0, 0,
                       0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
    // Qt sends proximity events to the application object and not to a widget, so the test does
    // the same.
    QApplication::sendEvent(qApp, &leave);
    EXPECT_EQ(GetToolManager()->GetTabletPressure(), 0);
}

using ProgressTest = FrameTest;

TEST_F(ProgressTest, TheControlIsCreatedAgainOnlyAfterEndProgress)
{
    CProgressCt* progress = Controller<CProgressCt>();
    ASSERT_NE(progress, nullptr);
    CPaintStatusBar* bar = m_frame->GetStatusBar();
    auto range = [bar] {
        int lower = 0, upper = 0;
        bar->GetProgressRange(lower, upper);
        return upper;
    };
    m_frame->SetProgressText("Loading");
    // WPARAM is the position and LPARAM the upper end of the range: 3 of 10.
    SendMessageTo(m_frame, kProgressMessage, 3, 10);
    ASSERT_TRUE(bar->IsProgressActive());
    EXPECT_EQ(range(), 10);
    EXPECT_EQ(bar->GetProgressPos(), 3);
    EXPECT_EQ(progress->GetText(), CString("Loading"));

    // A second run without EndProgress keeps the first range.
    SendMessageTo(m_frame, kProgressMessage, 5, 50);
    // The 50 is ignored while a run is active, but the position still moves, so a nested operation
    // cannot rescale the bar.
    EXPECT_EQ(range(), 10);
    EXPECT_EQ(bar->GetProgressPos(), 5);

    m_frame->EndProgress();
    EXPECT_FALSE(bar->IsProgressActive());
    SendMessageTo(m_frame, kProgressMessage, 5, 50);
    EXPECT_EQ(range(), 50);

    // No range: an empty bar, not a busy one.
    m_frame->EndProgress();
    SendMessageTo(m_frame, kProgressMessage, 5, 0);
    QProgressBar* control = bar->GetProgressCtrl();
    ASSERT_NE(control, nullptr);
    // Qt draws a progress bar with minimum and maximum both 0 as busy, so a range of 0 has to
    // become a real range with the value at its start, even though position 5 was sent.
    EXPECT_LT(control->minimum(), control->maximum());
    EXPECT_EQ(control->value(), control->minimum());
    m_frame->EndProgress();
}

class AboutTest : public ShellTest {};

TEST_F(AboutTest, RightClicksInBothTopCornersShowTheHiddenPicture)
{
    auto rightClick = [](QWidget* w, QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    CAboutDlg about;
    about.resize(400, 200);
    about.show();
    QLabel* picture = about.GetHiddenPicture();
    EXPECT_FALSE(picture->isVisible());
    // At a width of 400, x = 395 is 5 pixels from the right edge. The middle point lies in neither
    // corner.
    const QPoint left(10, 10), right(395, 10), middle(200, 100);
    const struct {
        std::vector<QPoint> clicks;
        bool shown;
    } cases[] = {
        {{left, right}, true},
        {{right, left}, true},
        {{left, left}, false},
        {{left, middle, right}, false},
        {{right, left, right}, false},  // the pair completed, then a new start
    };
    for (const auto& c : cases) {
        picture->hide();
        // A click in the middle drops a corner left over from the case before, which could
        // otherwise pair up with the first click of this one.
        rightClick(&about, middle);
        for (const QPoint& p : c.clicks)
            rightClick(&about, p);
        EXPECT_EQ(picture->isVisible(), c.shown) << c.clicks.size();
    }
    rightClick(&about, middle);
    rightClick(&about, left);
    rightClick(&about, right);
    ASSERT_TRUE(picture->isVisible());
    // A left click, even away from the corners, puts the picture away again.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(middle), about.mapToGlobal(QPointF(middle)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&about, &click);
    EXPECT_FALSE(picture->isVisible());
}

}  // namespace
