// Help > Contents, Index and Effects Gallery and a dialog's Help button show
// the built-in pages in the program's own help window.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextBrowser>

#include "ShellFixture.h"
#include "commands/RotateDlg.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUIHelpWindow.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

class HelpMenuTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (TUIHelpWindow* window = TUIHelpWindow::Existing())
            window->close();
        m_app.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(HelpMenuTest, HelpMenuAndDialogHelpShowTheirPagesInTheHelpWindow)
{
    // No opener: help goes where it goes for a user.
    const TUIHelp::Opener previous = TUIHelp::SetOpener({});
    m_app = std::make_unique<CCrestollApp>();
    m_app->SetShowMainWindow(false);
    ASSERT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = m_app->GetMainFrame();

    const struct {
        UINT command;
        const char* title;
    } items[] = {{57666, "Lumarbo Help"}, {57667, "Index"}, {32982, "Effects Gallery"}};
    for (const auto& item : items) {
        ASSERT_TRUE(frame->OnCmdMsg(item.command, CN_COMMAND, nullptr, nullptr)) << item.command;
        TUIHelpWindow* window = TUIHelpWindow::Existing();
        ASSERT_NE(window, nullptr) << item.command;
        EXPECT_TRUE(window->isVisible()) << item.command;
        EXPECT_EQ(window->PageTitle(), QString::fromUtf8(item.title)) << item.command;
        EXPECT_FALSE(window->Browser()->toPlainText().trimmed().isEmpty()) << item.command;
    }
    EXPECT_EQ(TUIHelpWindow::Existing()->CurrentUrl(), TUIHelp::ContextUrl(505));

    CRotateDlg rotate;
    QPushButton* help = nullptr;
    for (QPushButton* button : rotate.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Help"))
            help = button;
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_EQ(TUIHelpWindow::Existing()->PageTitle(), QStringLiteral("Rotate"));
    TUIHelp::SetOpener(previous);
}

}  // namespace
