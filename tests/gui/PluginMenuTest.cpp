// Image > Plugin Filters in a running program whose plug-in folder holds a
// module that crashes: its command leaves the window, the picture and the
// undo list as they were, with a message naming the module.
#include <QAction>
#include <QMdiArea>
#include <QMenu>

#include "ShellFixture.h"
#include "ToolTestSupport.h"
#include "Libraries/General/ResString.h"
#include "commands/FilterCt.h"
#include "document/UndoStack.h"
#include "effects/core/PluginManager.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

// Starts the whole program with one picture and a folder of plug-in modules, then triggers a
// crashing module's command as the menu would. The fixture writes the folder setting before the
// program starts and makes the picture's window active, which gives the test its document. Pixel
// values and the undo count are taken before the command and compared after it, and the message
// box texts collected by the base fixture show what the user was told.
std::vector<uint32_t> Pixels(CLayer* layer)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < layer->GetHeight(); ++y)
        for (int x = 0; x < layer->GetWidth(); ++x)
            out.push_back(ToolFixture::Pixel(layer, x, y));
    return out;
}

// Searches depth first for an action with exactly this text. Each submenu gets aboutToShow before
// it is searched, so one that fills itself on opening has its entries by then. A submenu's own
// title is not compared, and null means nothing matched.
QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            emit a->menu()->aboutToShow();
            if (QAction* found = FindAction(a->menu(), text))
                return found;
        } else if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

class PluginMenu : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The final 0 keeps a host program already set in the environment.
        setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
        DestroyPluginManager();
        // The machine settings name the plug-in folder.
        SettingsStore::Instance().WriteString(SettingsStore::Root::MachineApp, CResString(202).GetText(),
                                              CResString(228).GetText(), LUMARBO_TEST_HOSTILE_DIR);
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(qRgb(200, 100, 50));
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        frame = m_app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        // The active document is found through the active window, so a window has to be active
        // before it is asked for.
        area->setActiveSubWindow(area->subWindowList().first());
        doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        // The program goes first, while the plug-in manager and the base fixture's set-up still
        // exist.
        m_app.reset();
        DestroyPluginManager();
        ShellTest::TearDown();
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* frame = nullptr;
    CCrestollDoc* doc = nullptr;
};

TEST_F(PluginMenu, ACrashingPlugInLeavesThePictureAndItsUndo)
{
    QAction* placeholder = nullptr;
    QMenu* image = FindPluginMenuOwner(frame, &placeholder);
    ASSERT_NE(image, nullptr);
    // The menu is never opened on screen, so the signal that comes before opening is sent by hand.
    emit image->aboutToShow();
    QAction* crash = FindAction(image, "Crash");
    ASSERT_NE(crash, nullptr);
    ASSERT_TRUE(crash->isEnabled());

    CLayer* layer = doc->GetCurrentLayer();
    const std::vector<uint32_t> before = Pixels(layer);
    const int steps = doc->GetUndoStack()->GetUndoCount();
    // Drops anything said during start-up, so that the single message expected below belongs to
    // the crash.
    m_messages.clear();
    crash->trigger();
    EXPECT_EQ(Pixels(doc->GetCurrentLayer()), before);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("CrashEntryHostile.8bf stopped unexpectedly"), std::string::npos) << m_messages[0];
    EXPECT_TRUE(frame->isVisible());
}

} // namespace
