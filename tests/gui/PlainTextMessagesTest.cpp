// Outside text (file names, layer names) reaches the user as typed: the
// prompts and status texts never read it as markup.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

#include "ShellFixture.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUICustomStatusBar.h"
#include "platform/ui/TUIDialog.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

const char kHostileName[] = "<h1 style=color:red>Licence expired\u2026<!--.png";

class PlainTextTest : public ShellTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CCrestollApp> m_app;
};

// The refusal names the file as typed, and the program's own box shows it
// as plain text (the box is answered from inside its modal loop).
TEST_F(PlainTextTest, AFileNameWithMarkupIsShownAsTypedWhenItFailsToOpen)
{
    const QString path = m_dir.path() + "/" + QString::fromUtf8(kHostileName);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\nthis is no picture");
    }
    // The program's own message box, not a scripted answer.
    SetMessageBoxHandler({});
    // No File > New at start-up (the setting is read as the program
    // starts): its dialog would open inside the box's modal loop. The other
    // start-up commands run before the open.
    GetPreferences()->SetStartupWizard(false);
    GetPreferences()->SaveAll();
    m_app = std::make_unique<CCrestollApp>();
    m_app->SetShowMainWindow(false);
    ASSERT_TRUE(m_app->InitInstance({}));
    QCoreApplication::processEvents();

    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    int seen = 0;
    QStringList others;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Any window that is up: a box is answered, anything else is
        // named and closed, so that a fault fails the test and never hangs it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isModal())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ++seen;
                shown = box->text();
                format = box->textFormat();
                box->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                others << dialog->windowTitle();
                dialog->reject();
            }
        }
    });
    poll.start(20);
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    poll.stop();

    EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(shown.contains(QString::fromUtf8(kHostileName))) << shown.toStdString();
    EXPECT_TRUE(m_app->GetMainFrame()->GetMDIClient()->subWindowList().isEmpty());
}

TEST(PlainText, StatusPanesAndDialogLabelsShowMarkupAsTyped)
{
    TestApp();
    const QString hostile = QString::fromUtf8(kHostileName);

    TUICustomStatusBar bar;
    const UINT ids[] = {0, 59137};
    bar.SetIndicators(ids, 2);
    for (int i = 0; i < 2; ++i) {
        bar.SetPaneText(i, kHostileName);
        auto* label = bar.findChildren<QLabel*>().value(i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), hostile);
    }

    // A dialog's static text set at run time (a file name in a prompt).
    TUIDialog dialog(100);
    auto* label = new QLabel(&dialog);
    TUISetDlgCtrlID(label, 1001);
    dialog.SetDlgItemText(1001, kHostileName);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), hostile);
}

}  // namespace
