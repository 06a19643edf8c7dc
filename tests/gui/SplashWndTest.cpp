// The splash window: one at most, none while the command line turns it off,
// and the process-wide pointer cleared however the window goes.
#include <QApplication>
#include <QTimer>

#include "ShellFixture.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "shell/SplashWnd.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int CountSplashWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += dynamic_cast<CSplashWnd*>(w) != nullptr;
    return n;
}

void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class SplashWndTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    void TearDown() override
    {
        CSplashWnd::EnableSplash(FALSE);
        delete CSplashWnd::GetSplashWnd();
        DeleteClosedWindows();
    }
};

TEST_F(SplashWndTest, ASecondShowSplashMakesNoSecondWindow)
{
    QWidget frame;
    CSplashWnd::EnableSplash(TRUE);
    CSplashWnd::ShowSplash(&frame);
    CSplashWnd* splash = CSplashWnd::GetSplashWnd();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(420, 240));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash->parentWidget(), &frame);
    ASSERT_NE(splash->GetTimer(), nullptr);
    EXPECT_EQ(splash->GetTimer()->interval(), CSplashWnd::kTimerPeriod);
    EXPECT_TRUE(splash->GetTimer()->isActive());

    CSplashWnd::ShowSplash(&frame);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), splash);
    EXPECT_EQ(CountSplashWindows(), 1);

    // The timer's end closes it for good; then another may come.
    splash->OnTimer();
    DeleteClosedWindows();
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    EXPECT_EQ(CountSplashWindows(), 0);
    CSplashWnd::ShowSplash(&frame);
    EXPECT_NE(CSplashWnd::GetSplashWnd(), nullptr);
}

TEST_F(SplashWndTest, NoWindowWhileTheCommandLineTurnsItOff)
{
    QWidget frame;
    CSplashWnd::EnableSplash(FALSE);
    CSplashWnd::ShowSplash(&frame);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    EXPECT_EQ(CountSplashWindows(), 0);
}

TEST_F(SplashWndTest, AFrameClosingFirstTakesTheWindowAndItsPointer)
{
    auto frame = std::make_unique<QWidget>();
    CSplashWnd::EnableSplash(TRUE);
    CSplashWnd::ShowSplash(frame.get());
    ASSERT_NE(CSplashWnd::GetSplashWnd(), nullptr);
    frame.reset();
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    EXPECT_EQ(CountSplashWindows(), 0);
}

// Start-up shows the window over the frame only for a start that shows the
// frame: neither an embedding start nor the tests' hidden starts get one.
class SplashStartTest : public ShellTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        DeleteClosedWindows();
        CSplashWnd::EnableSplash(FALSE);
        ShellTest::TearDown();
    }
    bool StartShowsSplash(const QStringList& arguments, bool showFrame)
    {
        m_app.reset();
        DeleteClosedWindows();
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(showFrame);
        EXPECT_TRUE(m_app->InitInstance(arguments));
        CSplashWnd* splash = CSplashWnd::GetSplashWnd();
        return splash && splash->parentWidget() == m_app->GetMainFrame();
    }
    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(SplashStartTest, OnlyAStartThatShowsTheFrameShowsTheSplash)
{
    EXPECT_FALSE(StartShowsSplash({"/Embedding"}, true));
    EXPECT_FALSE(StartShowsSplash({"/Automation"}, true));
    EXPECT_FALSE(StartShowsSplash({}, false));
    EXPECT_TRUE(StartShowsSplash({}, true));
    // The frame going first takes the window with it.
    m_app.reset();
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
}

}  // namespace
