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
#include <QMouseEvent>
#include <QTimer>

#include <set>
#include <string>

#include "FrameFixture.h"
#include "commands/ImageCt.h"
#include "commands/LayerCt.h"
#include "commands/LayerOptionsDlg.h"
#include "commands/SelectionCt.h"
#include "document/Layer.h"
#include "document/UpdateHints.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIAccessibleNames.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/CrestollApp.h"
#include "shell/EditEx.h"
#include "shell/LayerPropertiesDlg.h"
#include "shell/MainFrame.h"
#include "shell/MenuStateUpdater.h"
#include "shell/NavigatorPropertiesDlg.h"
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
        // A control hidden in itself (a channel the colour model lacks) is
        // not read.
        if (!TUIIsNamedControl(w) || w->isHidden() || !TUIAccessibleNameOf(w).isEmpty())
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

// The control with the id under root (root's own controls first).
QWidget* Control(QWidget* root, int id)
{
    if (!root)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (TUIGetDlgCtrlID(w) == id && TUIIsNamedControl(w))
            return w;
    return nullptr;
}

TEST_F(AccessibilityTest, EveryControlOfTheWindowThePanesAndTheDialogsHasAName)
{
    Start();
    // The panes' controls that carried their text only as a tip, or none,
    // read by what they do.
    const struct {
        UINT pane;
        int id;
        const char* name;
    } named[] = {
        {CLayerPropertiesDlg::IDD, ID_LAYER_NEW, "New Layer"},
        {CLayerPropertiesDlg::IDD, ID_LAYER_DELETE, "Delete Layer"},
        {CLayerPropertiesDlg::IDD, CEditEx::kEditId, "Opacity"},
        {CLayerPropertiesDlg::IDD, CEditEx::kButtonId, "Opacity Slider"},
        {CLayerPropertiesDlg::IDD, CLayerPropertiesDlg::IDC_BLEND, "Blend Mode"},
        {CNavigatorPropertiesDlg::IDD, CNavigatorPropertiesDlg::IDC_ZOOM_IN, "Zoom In"},
        {CNavigatorPropertiesDlg::IDD, CNavigatorPropertiesDlg::IDC_ZOOM_OUT, "Zoom Out"},
        {CNavigatorPropertiesDlg::IDD, CNavigatorPropertiesDlg::IDC_SLIDER, "Zoom"},
        {CColourPropertiesDlg::IDD, CColourPropertiesDlg::ID_SET_COLOUR_MODE, "Set Color Mode"},
        {CColourPropertiesDlg::IDD, CColourPropertiesDlg::ID_SWITCH_COLOURS, "Switch Colors"},
        {CColourPropertiesDlg::IDD, CColourPropertiesDlg::IDC_SLIDER_1, "Red"},
        {CColourPropertiesDlg::IDD, CColourPropertiesDlg::IDC_BOX_3, "Blue"},
    };
    for (const auto& c : named) {
        QWidget* control = Control(m_frame->GetDialog(c.pane), c.id);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(TUIAccessibleNameOf(control), c.name);
    }
    // The tool option bars' rows: a box under a label, and a second box
    // after a text in the same row.
    std::set<QString> boxes;
    for (QWidget* w : m_frame->findChildren<QWidget*>())
        if (TUIGetDlgCtrlID(w) == 1024 || TUIGetDlgCtrlID(w) == 1025)
            boxes.insert(TUIAccessibleNameOf(w));
    EXPECT_TRUE(boxes.count("Opacity") && boxes.count("Fade") && boxes.count("Opacity to"))
        << QStringList(boxes.begin(), boxes.end()).join(", ").toStdString();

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
    m_frame->SendCommand(ID_SELECT_ALL);
    const UINT commands[] = {
        ID_EFFECT_HSL,        ID_EFFECT_BRIGHTNESS_CONTRAST,
        ID_EFFECT_THRESHOLD,  ID_EFFECT_GAMMA,
        ID_EFFECT_GAUSSIAN,   ID_EFFECT_DIFFUSE_GLOW,
        ID_EFFECT_TWIRL,      ID_EFFECT_RIPPLE,
        ID_EFFECT_WAVE,       ID_EFFECT_PINCH_PUNCH,
        ID_EFFECT_CUSTOM,     ID_EFFECT_BLUR,
        ID_EFFECT_EMBOSS,     ID_EFFECT_NOISE,
        ID_EFFECT_MEDIAN,     ID_EFFECT_MOSAIC,
        ID_EFFECT_POSTERIZE,  ID_EFFECT_SHARPEN,
        ID_EFFECT_SOLARIZE,   ID_EFFECT_LENS_FLARE,
        ID_EFFECT_LIGHTING,   ID_EFFECT_RED_EYE,
        ID_EFFECT_REPLACE_COLOUR, ID_EFFECT_SPECIAL_BLUR,
        ID_IMAGE_SIZE,        ID_IMAGE_CANVAS_SIZE,
        ID_IMAGE_ROTATE,      ID_IMAGE_HISTOGRAM,
        ID_SELECT_CONTRACT, ID_SELECT_FEATHER,
        ID_LAYER_PROPERTIES,  32892 /* Preferences */,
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

// Whether a screen reader reads the menu item of the action as enabled: the
// item's state through the menu's accessible interface, the menu closed.
bool ReadsEnabled(QAction* action)
{
    for (QObject* owner : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        QAccessibleInterface* face = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        for (int i = 0; face && i < face->childCount(); ++i)
            if (QAccessibleInterface* item = face->child(i); item && item->object() == action)
                return !item->state().disabled;
    }
    ADD_FAILURE() << "no menu item reads the action";
    return false;
}

// New layers without their dialog.
struct NewLayersWithoutDialog {
    NewLayersWithoutDialog() { CLayerCt::LayerOptionsRunner() = [](CLayerOptionsDlg&) { return INT_PTR(IDOK); }; }
    ~NewLayersWithoutDialog()
    {
        CLayerCt::LayerOptionsRunner() = [](CLayerOptionsDlg& dlg) { return dlg.DoModal(); };
    }
};

TEST_F(AccessibilityTest, MenuStatesFollowTheDocumentWithoutOpeningTheMenus)
{
    NewLayersWithoutDialog noDialog;
    Start();
    QAction* deleteMask = FindAction(ID_MASK_DELETE);
    QAction* hideAll = FindAction(ID_MASK_HIDE_ALL);
    QAction* deselect = FindAction(ID_SELECT_NONE);
    ASSERT_TRUE(deleteMask && hideAll && deselect);
    auto* layers = [&]() -> CLayerCt* {
        for (const auto& c : m_frame->GetControllers())
            if (auto* found = dynamic_cast<CLayerCt*>(c.get()))
                return found;
        return nullptr;
    }();
    ASSERT_NE(layers, nullptr);
    QCoreApplication::processEvents();
    // The background takes no mask.
    EXPECT_FALSE(ReadsEnabled(hideAll));
    EXPECT_FALSE(ReadsEnabled(deselect));

    // A document update (a new layer).
    m_frame->SendCommand(ID_LAYER_NEW);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ReadsEnabled(hideAll)) << "a new layer takes a mask";
    EXPECT_FALSE(ReadsEnabled(deleteMask));

    // A command as a screen reader runs it: the action triggered, no input.
    hideAll->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ReadsEnabled(deleteMask)) << "the mask exists now";
    EXPECT_FALSE(ReadsEnabled(hideAll));

    // The current layer picked in the Layers tab.
    layers->SelectRow(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ReadsEnabled(deleteMask)) << "the background has no mask";

    // The selection.
    m_frame->SendCommand(ID_SELECT_ALL);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ReadsEnabled(deselect));

    // Another document window: its own states.
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_NE(m_app->OpenDocumentFile(WritePicture(white, "second.png")), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ReadsEnabled(deselect)) << "nothing is selected in the second picture";
    m_frame->GetMDIClient()->activatePreviousSubWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ReadsEnabled(deselect));
}

// The update handlers run once for any number of changes before the event
// loop is free, and not at all in idle rounds without a change.
TEST_F(AccessibilityTest, MenuStatesRunOncePerChange)
{
    Start();
    CMenuStateUpdater* states = m_frame->GetMenuStates();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(states->IsStale());
    const int before = states->GetPassCount();

    // Pointer moves and the selection's marquee start idle rounds.
    m_frame->SendCommand(ID_SELECT_ALL);
    QCoreApplication::processEvents();
    EXPECT_EQ(states->GetPassCount(), before + 1);
    QWidget* view = m_frame->GetActiveChildWidget();
    ASSERT_NE(view, nullptr);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < 350; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5 + i % 10, 5), QPointF(5 + i % 10, 5), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(states->GetPassCount(), before + 1) << "idle rounds without a change";

    // Many updates in one turn of the event loop: one pass.
    for (int i = 0; i < 20; ++i)
        m_doc->UpdateAllViewsAndItems(kHintPixels);
    QCoreApplication::processEvents();
    EXPECT_EQ(states->GetPassCount(), before + 2);
}

}  // namespace
