// Help > Contents, Index and Effects Gallery and a dialog's Help button show
// the built-in pages in the program's own help window.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "ShellFixture.h"
#include "commands/RotateDlg.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUIHelpWindow.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

// Holds the program in a member so that TearDown destroys it even when a failed ASSERT leaves the
// test body early.
class HelpMenuTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Looked up afresh because a test may end before help was ever opened; then there is no
        // window to close.
        if (TUIHelpWindow* window = TUIHelpWindow::Existing())
            window->close();
        // The program has to go before the base fixture cleans up, so the reset can't be left to
        // the member's destructor, which runs after TearDown.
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
    // The window from one command is still open when the next is sent, so from the second item on
    // visibility proves little; the changed title shows that the command took effect.
    for (const auto& item : items) {
        ASSERT_TRUE(frame->OnCmdMsg(item.command, CN_COMMAND, nullptr, nullptr)) << item.command;
        TUIHelpWindow* window = TUIHelpWindow::Existing();
        ASSERT_NE(window, nullptr) << item.command;
        EXPECT_TRUE(window->isVisible()) << item.command;
        EXPECT_EQ(window->PageTitle(), QString::fromUtf8(item.title)) << item.command;
        EXPECT_FALSE(window->Browser()->toPlainText().trimmed().isEmpty()) << item.command;
    }
    // The window still shows the page of the last item, 32982, so that is the page compared with
    // context 505.
    EXPECT_EQ(TUIHelpWindow::Existing()->CurrentUrl(), TUIHelp::ContextUrl(505));

    // The dialog is built but never shown: click() fires the button's handler without a modal
    // loop. The modal case has its own test below.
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

// A click as the window system delivers it: to the window, which hands it
// on unless a modal dialog blocks the window.
void ClickThroughWindow(QWidget* target)
{
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    // A widget has a window handle only once its native window exists, so the target's window must
    // have been shown before.
    ASSERT_NE(window, nullptr);
    const QPointF at = target->mapTo(top, target->rect().center());
    const QPointF global = top->mapToGlobal(at);
    // The last button argument is the state after the event: left held on the press, nothing held
    // on the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
}

TEST_F(HelpMenuTest, HelpFromAModalDialogIsUsedAndClosedWhileTheDialogStaysOpen)
{
    const TUIHelp::Opener previous = TUIHelp::SetOpener({});
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    m_app = std::make_unique<CCrestollApp>();
    m_app->SetShowMainWindow(false);
    ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
    CMainFrame* frame = m_app->GetMainFrame();
    frame->show();
    QMdiArea* area = frame->GetMDIClient();
    area->setActiveSubWindow(area->subWindowList().first());

    // All flags start false, so a step that is never reached fails its check at the end.
    bool ran = false, pageFollowed = false, closed = false, dialogStayed = false;
    // Queued before the command is sent, because SendCommand returns only after the modal dialog
    // closes. The dialog's own event loop runs this lambda, and the captured locals are still
    // alive then.
    QTimer::singleShot(0, [&] {
        ran = true;
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "Image > Rotate shows no modal dialog";
            return;
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Help"))
                button->click();
        TUIHelpWindow* help = TUIHelpWindow::Existing();
        if (help && help->isVisible()) {
            QToolButton* contents = nullptr;
            for (QToolButton* button : help->findChildren<QToolButton*>())
                if (button->text() == QStringLiteral("&Contents"))
                    contents = button;
            if (contents)
                ClickThroughWindow(contents);
            // Help opened on the dialog's own page, so arriving at the contents page shows that
            // the click got through.
            pageFollowed = help->CurrentUrl() == TUIHelp::ContentsUrl();
            if (auto* close = help->findChild<QToolButton*>(QStringLiteral("HelpClose")))
                ClickThroughWindow(close);
            closed = !help->isVisible();
        }
        // Closing help must neither hide the dialog nor end its modal state.
        dialogStayed = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        // Ends the dialog's loop; without this SendCommand would never return and the test would
        // hang.
        dialog->close();
    });
    frame->SendCommand(ID_IMAGE_ROTATE);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pageFollowed) << "the help window's buttons answer beside the dialog";
    EXPECT_TRUE(closed) << "the help window closes on its own";
    EXPECT_TRUE(dialogStayed);
    TUIHelp::SetOpener(previous);
}

}  // namespace
