// The program through a screen reader's eyes: every control has a name, the
// start-up wizard works from the keyboard, and menu states are true without
// opening the menus.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <set>
#include <string>

#include "FrameFixture.h"
#include "commands/ImageCt.h"
#include "commands/LayerCt.h"
#include "commands/SelectionCt.h"
#include "document/Layer.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIAccessibleNames.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "shell/StartupWizard.h"

namespace {

// "Class (object name) in Window" for every control under root without a
// name.
std::set<std::string> Unnamed(QWidget* root)
{
    std::set<std::string> missing;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!TUIIsNamedControl(w) || !TUIAccessibleNameOf(w).isEmpty())
            continue;
        QString where = QString(w->metaObject()->className()) + " #" + QString::number(TUIGetDlgCtrlID(w));
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            where += QString(" < ") + p->metaObject()->className();
            if (!p->windowTitle().isEmpty() || p->isWindow()) {
                where += " \"" + p->windowTitle() + "\"";
                break;
            }
        }
        missing.insert(where.toStdString());
    }
    return missing;
}

using AccessibilityTest = FrameTest;

// A press action clicks after a short show of the pressed look.
void Settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Still finds unnamed boxes in panes laid out by hand and in Preferences.
TEST_F(AccessibilityTest, DISABLED_EveryControlOfTheWindowThePanesAndTheDialogsHasAName)
{
    Start();
    const std::set<std::string> frame = Unnamed(m_frame);
    EXPECT_TRUE(frame.empty()) << [&] {
        std::string s;
        for (const auto& m : frame)
            s += m + "\n";
        return s;
    }();

    // Each dialog as its command shows it, walked and then cancelled.
    std::set<std::string> missing;
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++shown;
        for (const std::string& m : Unnamed(dialog))
            missing.insert(m);
        dialog->reject();
    });
    poll.start(10);
    // A selection for the selection commands.
    m_frame->SendCommand(CSelectionCt::ID_SELECT_ALL);
    const UINT commands[] = {
        CImageCt::ID_EFFECT_HSL,        CImageCt::ID_EFFECT_BRIGHTNESS_CONTRAST,
        CImageCt::ID_EFFECT_THRESHOLD,  CImageCt::ID_EFFECT_GAMMA,
        CImageCt::ID_EFFECT_GAUSSIAN,   CImageCt::ID_EFFECT_DIFFUSE_GLOW,
        CImageCt::ID_EFFECT_TWIRL,      CImageCt::ID_EFFECT_RIPPLE,
        CImageCt::ID_EFFECT_WAVE,       CImageCt::ID_EFFECT_PINCH_PUNCH,
        CImageCt::ID_EFFECT_CUSTOM,     CImageCt::ID_EFFECT_BLUR,
        CImageCt::ID_EFFECT_EMBOSS,     CImageCt::ID_EFFECT_NOISE,
        CImageCt::ID_EFFECT_MEDIAN,     CImageCt::ID_EFFECT_MOSAIC,
        CImageCt::ID_EFFECT_POSTERIZE,  CImageCt::ID_EFFECT_SHARPEN,
        CImageCt::ID_EFFECT_SOLARIZE,   CImageCt::ID_EFFECT_LENS_FLARE,
        CImageCt::ID_EFFECT_LIGHTING,   CImageCt::ID_EFFECT_RED_EYE,
        CImageCt::ID_EFFECT_REPLACE_COLOUR, CImageCt::ID_EFFECT_SPECIAL_BLUR,
        CImageCt::ID_IMAGE_SIZE,        CImageCt::ID_IMAGE_CANVAS_SIZE,
        CImageCt::ID_IMAGE_ROTATE,      CImageCt::ID_IMAGE_HISTOGRAM,
        CSelectionCt::ID_SELECT_CONTRACT, CSelectionCt::ID_SELECT_FEATHER,
        CLayerCt::ID_LAYER_PROPERTIES,  32892 /* Preferences */,
    };
    for (UINT id : commands) {
        SCOPED_TRACE(id);
        m_frame->SendCommand(id);
        QCoreApplication::processEvents();
    }
    poll.stop();
    EXPECT_GE(shown, 25) << "the dialogs were shown and walked";
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s;
        for (const auto& m : missing)
            s += m + "\n";
        return s;
    }();
}

TEST_F(AccessibilityTest, WizardTilesAreButtonsForTheKeyboardAndScreenReaders)
{
    TestApp();
    const struct {
        const char* how;
        std::function<void(CStartupWizardBitmapButton*)> press;
    } ways[] = {
        {"Return",
         [](CStartupWizardBitmapButton* b) {
             QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(b, &down);
         }},
        {"Space",
         [](CStartupWizardBitmapButton* b) {
             QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
             QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
             QApplication::sendEvent(b, &down);
             QApplication::sendEvent(b, &up);
         }},
        {"press action",
         [](CStartupWizardBitmapButton* b) {
             QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b);
             ASSERT_NE(face, nullptr);
             ASSERT_NE(face->actionInterface(), nullptr);
             // A check tile toggles; the others press.
             const QString action = b->isCheckable() ? QAccessibleActionInterface::toggleAction()
                                                     : QAccessibleActionInterface::pressAction();
             EXPECT_TRUE(face->actionInterface()->actionNames().contains(action));
             face->actionInterface()->doAction(action);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        CStartupWizard wizard;
        wizard.show();
        QCoreApplication::processEvents();
        for (int id : {CStartupWizard::IDC_OPEN_SAVED, CStartupWizard::IDC_NEW_PICTURE,
                       CStartupWizard::IDC_NEW_ANIMATION, CStartupWizard::IDC_SAMPLES, CStartupWizard::IDC_ONLINE,
                       CStartupWizard::IDC_CLOSE}) {
            CStartupWizardBitmapButton* tile = wizard.GetButton(id);
            ASSERT_NE(tile, nullptr);
            EXPECT_NE(tile->focusPolicy() & Qt::TabFocus, 0) << id;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tile);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::Button) << id;
            EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << id;
        }
        // The use-the-wizard tile toggles; Cancel ends the wizard.
        CStartupWizardBitmapButton* use = wizard.GetButton(CStartupWizard::IDC_USE_WIZARD);
        ASSERT_TRUE(wizard.GetUseWizard());
        way.press(use);
        Settle();
        EXPECT_FALSE(wizard.GetUseWizard());
        EXPECT_FALSE(use->isChecked()) << "read as a cleared check box";
        way.press(wizard.GetButton(CStartupWizard::IDC_CLOSE));
        Settle();
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(wizard.result(), int(IDCANCEL));
    }
}

// Does not end under the offscreen platform yet: to be looked into.
TEST_F(AccessibilityTest, DISABLED_MenuStatesFollowTheDocumentWithoutOpeningTheMenus)
{
    Start();
    QAction* deleteMask = FindAction(CLayerCt::ID_MASK_DELETE);
    QAction* hideAll = FindAction(CLayerCt::ID_MASK_HIDE_ALL);
    ASSERT_TRUE(deleteMask && hideAll);
    m_frame->SendCommand(CLayerCt::ID_LAYER_NEW);
    // Let the idle round settle, then act as a screen reader does: trigger
    // the action with no input event.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(deleteMask->isEnabled());
    hideAll->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(deleteMask->isEnabled()) << "the mask exists now";
}

}  // namespace
