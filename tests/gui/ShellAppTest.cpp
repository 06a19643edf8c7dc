// The application, main frame and document windows: start-up, idle,
// command routing, panes, placement, web-site items and the Tab key.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>

#include "ShellFixture.h"
#include "document/DocParams.h"
#include "platform/framework/ValueArrays.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgCtrl.h"
#include "platform/ui/TUIToolBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "shell/AnimationDialog.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "shell/PaintStatusBar.h"
#include "tools/BaseCt.h"
#include "tools/BaseMt.h"

namespace {

// Holds one application at a time, started by the test itself with the arguments it needs.
// Settings and files that the start should see have to be written before Start is called.
class AppTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Without this the application would live until the fixture is destroyed, which is after
        // the base class has torn down what it set up.
        m_app.reset();
        ShellTest::TearDown();
    }
    CCrestollApp* Start(const QStringList& arguments)
    {
        // The new application is constructed before the assignment deletes an old one. A test that
        // starts twice therefore resets m_app first, so that two never exist together.
        m_app = std::make_unique<CCrestollApp>();
        // Set before InitInstance so that the window stays hidden during the start. Tests that
        // need a visible frame call show() themselves.
        m_app->SetShowMainWindow(false);
        EXPECT_TRUE(m_app->InitInstance(arguments));
        return m_app.get();
    }
    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(AppTest, StartUpPostsFileNewOnlyWithoutAFileAndWithTheWizardOn)
{
    // 57600 is the File New command. It is posted only in this first case: a file on the command
    // line or a switched-off wizard each leave just the other two.
    EXPECT_EQ(Start({})->GetPostedCommands(), (std::vector<UINT>{57600, 33003, 33000}));
    m_app.reset();

    const QString picture = WritePicture(QImage(8, 8, QImage::Format_RGB32));
    CCrestollApp* app = Start({picture});
    EXPECT_EQ(app->GetPostedCommands(), (std::vector<UINT>{33003, 33000}));
    ASSERT_EQ(app->GetMainFrame()->GetMDIClient()->subWindowList().size(), 1);
    // Opening the same file again shows the window it already has.
    EXPECT_NE(app->OpenDocumentFile(picture), nullptr);
    EXPECT_EQ(app->GetMainFrame()->GetMDIClient()->subWindowList().size(), 1);
    m_app.reset();

    GetPreferences()->SetStartupWizard(false);
    // Saved as well as set, so that the choice also holds if the next start reads the settings
    // back from the store.
    GetPreferences()->SaveAll();
    EXPECT_EQ(Start({})->GetPostedCommands(), (std::vector<UINT>{33003, 33000}));
}

TEST_F(AppTest, AFileThatDoesNotOpenLeavesTheProgramRunningWithoutADocument)
{
    const QString broken = m_dir.path() + "/broken.png";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The data begins with a genuine PNG signature, so the file looks like a PNG by its first
        // bytes and fails only when the rest is decoded.
        f.write("\x89PNG\r\n\x1a\nthis is no picture");
    }
    // A tiny GIF, refused while the machine has "GIF Support" off (absent).
    const QString gif = m_dir.path() + "/tiny.gif";
    {
        // The inner block closes the file at its end, so the bytes are on disk before the
        // application opens it.
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("47494638396104000400f00000ff000000000021f90400000000002c0000000004000400000204848f0905003b"));
    }
    // Three ways to fail, a damaged file, a missing one and a refused format, must end alike: no
    // document window, one message that names the file, and no File New in place of the document.
    for (const QString& file : {broken, m_dir.path() + "/missing.png", gif}) {
        SCOPED_TRACE(file.toStdString());
        // Cleared for each start, so that the count of one below belongs to this file alone.
        m_messages.clear();
        CCrestollApp* app = Start({file});
        EXPECT_TRUE(app->GetMainFrame()->GetMDIClient()->subWindowList().isEmpty());
        EXPECT_EQ(app->GetPostedCommands(), (std::vector<UINT>{33003, 33000}));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(QFileInfo(file).fileName().toStdString()), std::string::npos) << m_messages[0];
        if (file == gif) {
            EXPECT_NE(m_messages[0].find("\"GIF Support\" is off"), std::string::npos) << m_messages[0];
            // File > Open says the same.
            m_messages.clear();
            EXPECT_EQ(app->OpenDocumentFile(gif), nullptr);
            EXPECT_EQ(m_messages.size(), 1u);
        }
        m_app.reset();
    }

    // With the switch on, the same GIF opens.
    QDir().mkpath(m_dir.path() + "/machine");
    QFile machine(m_dir.path() + "/machine/Lumarbo-6.0.reg");
    ASSERT_TRUE(machine.open(QIODevice::WriteOnly));
    machine.write("Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Tamsk\\Lumarbo\\6.0\\Install]\n\"GIF Support\"=dword:00000001\n");
    // Closing writes the text out, and only then is the settings store reset. In the other order
    // the store could be read again before the switch is in the file.
    machine.close();
    SettingsStore::ResetForTests();
    m_messages.clear();
    CCrestollApp* app = Start({gif});
    EXPECT_EQ(app->GetMainFrame()->GetMDIClient()->subWindowList().size(), 1);
    EXPECT_TRUE(m_messages.empty());
}

TEST(CommandLine, ShellCommands)
{
    // Without arguments the result is File New, and a bare name means File Open. Switches may
    // start with a dash or a slash, and an unknown one is returned in error exactly as typed,
    // dashes included.
    EXPECT_EQ(CCommandLineInfo::Parse({}).shell, CCommandLineInfo::FileNew);
    EXPECT_EQ(CCommandLineInfo::Parse({"a.png"}).shell, CCommandLineInfo::FileOpen);
    const CCommandLineInfo print = CCommandLineInfo::Parse({"-p", "a.png"});
    EXPECT_EQ(print.shell, CCommandLineInfo::FilePrint);
    EXPECT_EQ(print.files, QStringList{"a.png"});
    const CCommandLineInfo embedding = CCommandLineInfo::Parse({"/Embedding"});
    EXPECT_EQ(embedding.shell, CCommandLineInfo::Embedding);
    EXPECT_FALSE(embedding.showSplash);
    EXPECT_EQ(CCommandLineInfo::Parse({"--bogus"}).error, "--bogus");
}

TEST(PluginFolder, DefaultIsBesideTheProgramsFolder)
{
    // The program's own folder is /opt/A/B, and the plug-in folder is its sibling: the last two
    // parts of the path are dropped and Plugins is added to /opt/A.
    EXPECT_EQ(CCrestollApp::DefaultPluginFolder("/opt/A/B/lumarbo"), "/opt/A/Plugins");
}

// An id no tool of the program has: the frame's own tools stay out of the way.
constexpr int kTestToolId = 39999;
// Stands in for a real tool so that idle handling can be observed: Drag sets the dragging flag
// without any mouse input, idles counts the calls, and wantMore is the answer given to the idle
// loop.
class DraggingTool : public CBaseMt {
public:
    DraggingTool() : CBaseMt(kTestToolId) {}
    void Drag(bool on) { m_bDragging = on; }
    BOOL OnToolIdle() override
    {
        ++idles;
        return wantMore;
    }
    int idles = 0;
    BOOL wantMore = FALSE;
};

TEST_F(AppTest, IdleStopsDuringADragAndRunsTheToolBeforeTheMarquee)
{
    CCrestollApp* app = Start({WritePicture(QImage(8, 8, QImage::Format_RGB32))});
    auto* tool = new DraggingTool;
    GetToolManager()->AddTool(tool);
    GetToolManager()->SelectTool(kTestToolId);

    tool->Drag(true);
    // FALSE means that no further idle call is wanted. During a drag even the pass with count 0
    // ends this way, and the tool isn't called.
    EXPECT_FALSE(app->OnIdle(0));
    EXPECT_EQ(tool->idles, 0);
    tool->Drag(false);

    // Count 0 is the frame's update-UI pass.
    EXPECT_TRUE(app->OnIdle(0));
    EXPECT_EQ(tool->idles, 0);
    tool->wantMore = TRUE;
    // From count 1 on the tool gets its turn, and its wish for more becomes the result of OnIdle.
    EXPECT_TRUE(app->OnIdle(1));
    EXPECT_EQ(tool->idles, 1);

    tool->wantMore = FALSE;
    QMdiArea* area = app->GetMainFrame()->GetMDIClient();
    // The frame is shown and the document window activated so that there is an active view whose
    // marquee can be tested.
    app->GetMainFrame()->show();
    area->setActiveSubWindow(area->subWindowList().first());
    CCrestollView* view = GetActiveView();
    ASSERT_NE(view, nullptr);
    view->SetMarqueeDue();
    // The tool wants no more now, so this one pass serves both: the tool is called a second time
    // and the due marquee is handled. With nothing left to do the result is FALSE.
    EXPECT_FALSE(app->OnIdle(2));
    EXPECT_EQ(tool->idles, 2);
    EXPECT_FALSE(view->IsMarqueeDue());
}

// A controller that takes one command.
class TakingController : public CBaseCt {
public:
    TakingController(TUIBroadcast* frame, UINT id)
    {
        RegisterWith(frame);
        MapCommand(id, [this] { ++taken; });
    }
    void OnUpdate(CView*, LPARAM hint, CObject*) override { order.push_back(this), hints.push_back(hint); }
    int taken = 0;
    // Static, so it outlives the controllers and still holds their pointers after a test. They
    // serve only for comparison, and the list is cleared before each use.
    static inline std::vector<CBaseCt*> order;
    std::vector<LPARAM> hints;
};

TEST_F(AppTest, ControllersGetCommandsBeforeTheWindowAndUpdatesLastFirst)
{
    CCrestollApp* app = Start({});
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(frame->GetTabManager()->TabVisible(CMainFrame::TAB_LAYERS));
    // 32957 toggles the Layer Manager tab unless a controller takes it.
    auto first = std::make_unique<TakingController>(frame, 32957);
    auto second = std::make_unique<TakingController>(frame, 1);
    // The plain pointers are taken before ownership moves to the frame, because the unique_ptrs
    // are empty afterwards.
    TakingController* a = first.get();
    TakingController* b = second.get();
    frame->AddController(std::move(first));
    frame->AddController(std::move(second));
    EXPECT_TRUE(frame->SendCommand(32957));
    EXPECT_EQ(a->taken, 1);
    // The tab is still visible, so the command ended at the controller and the frame's own toggle
    // did not run as well.
    EXPECT_TRUE(frame->GetTabManager()->TabVisible(CMainFrame::TAB_LAYERS));

    TakingController::order.clear();
    frame->NotifyControllers(nullptr, 0x100, nullptr);
    // The second controller was added last and is told first.
    EXPECT_EQ(TakingController::order, (std::vector<CBaseCt*>{b, a}));
}

TEST_F(AppTest, TabHidesOnlyVisiblePalettesAndBringsBackExactlyThose)
{
    CCrestollApp* app = Start({});
    CMainFrame* frame = app->GetMainFrame();
    TUITabDlgControlBarMgr* tabs = frame->GetTabManager();
    // With one tab hidden beforehand, the test can tell bringing back what Tab hid from simply
    // showing everything.
    tabs->HideTab(CMainFrame::TAB_NAVIGATOR);  // hidden by the user before
    ASSERT_TRUE(tabs->TabVisible(CMainFrame::TAB_LAYERS));

    // A child of the frame but in no dialog pane, so Tab pressed in it counts as the palette key.
    // Being a local variable it is destroyed before the frame, which then has no such child to
    // delete.
    QLineEdit outside(frame);
    EXPECT_TRUE(app->FilterHookedKey(Qt::Key_Tab, Qt::NoModifier, false, &outside));
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_LAYERS));
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_COLOUR));
    EXPECT_TRUE(frame->ArePalettesHidden());

    // Ctrl+Tab and Tab inside a dialog pane pass through.
    EXPECT_FALSE(app->FilterHookedKey(Qt::Key_Tab, Qt::ControlModifier, false, &outside));
    QLineEdit inDialog(frame->GetDialog(CMainFrame::DLG_COLOUR));
    EXPECT_FALSE(app->FilterHookedKey(Qt::Key_Tab, Qt::NoModifier, false, &inDialog));

    frame->TogglePalettes();
    EXPECT_TRUE(tabs->TabVisible(CMainFrame::TAB_LAYERS));
    EXPECT_TRUE(tabs->TabVisible(CMainFrame::TAB_COLOUR));
    // Neither of these two tabs was visible when Tab was pressed, so neither may appear now.
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_NAVIGATOR));
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_ANIMATION));
    EXPECT_FALSE(frame->ArePalettesHidden());

    // Shift+Tab is the Tab key too (Qt names it Backtab).
    EXPECT_TRUE(app->FilterHookedKey(Qt::Key_Backtab, Qt::ShiftModifier, false, &outside));
    EXPECT_TRUE(frame->ArePalettesHidden());
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_LAYERS));
}

TEST(MainFrameLayout, EightHundredBySixHundredIsSmall)
{
    // Both dimensions have to exceed 800 x 600. A screen of 1024 x 600 is wide enough but no
    // higher than the limit, so it is still small.
    EXPECT_FALSE(CMainFrame::IsLargeScreen(QSize(800, 600)));
    EXPECT_FALSE(CMainFrame::IsLargeScreen(QSize(1024, 600)));
    EXPECT_TRUE(CMainFrame::IsLargeScreen(QSize(801, 601)));
}

TEST(MainFramePlacement, SavedPlacementIsClampedToTheScreens)
{
    const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    UINT show = 0;
    // Missing or wrong-sized records give the full first screen.
    EXPECT_EQ(CMainFrame::PlacementRect(QByteArray(), screens, &show), screens[0]);
    // A record is 44 bytes long, the size of the Windows WINDOWPLACEMENT structure, so 43 is one
    // byte short and the record is ignored.
    EXPECT_EQ(CMainFrame::PlacementRect(QByteArray(43, 0), screens, &show), screens[0]);

    // The lost window goes to the first screen, pushed in to 1280 - 800 = 480 and 1024 - 600 =
    // 424. The 4000-wide one overlaps the second screen more than the first, so it is cut to 1920
    // and starts at 1280, with its top raised from -200 to 0. The last would end at 3400, beyond
    // 3200, so it moves left to 3200 - 400 = 2800.
    struct Case {
        QRect saved;
        QRect expected;
    } cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {QRect(1500, 50, 800, 600), QRect(1500, 50, 800, 600)},      // on the second screen
        {QRect(5000, 3000, 800, 600), QRect(480, 424, 800, 600)},    // a screen that is gone
        {QRect(-300, -200, 4000, 600), QRect(1280, 0, 1920, 600)},   // larger than any screen
        {QRect(3000, 100, 400, 300), QRect(2800, 100, 400, 300)},    // hanging off the right edge
    };
    for (const Case& c : cases) {
        const QByteArray record = CMainFrame::MakePlacementRecord(c.saved, SW_SHOWNORMAL);
        // Every case makes the round trip through a real record, so writing and reading are
        // checked against each other.
        ASSERT_EQ(record.size(), 44);
        EXPECT_EQ(CMainFrame::PlacementRect(record, screens, &show), c.expected) << c.saved.x();
    }
    // A minimised window comes back maximised.
    CMainFrame::PlacementRect(CMainFrame::MakePlacementRecord(QRect(0, 0, 10, 10), SW_SHOWMINIMIZED), screens, &show);
    EXPECT_EQ(show, UINT(SW_SHOWMAXIMIZED));
}

TEST(MainFrameWebsites, FieldsAndOpenableTargets)
{
    // The value is split at each '#' into target, description and hint, so a target can't carry a
    // fragment of its own. Fields that are absent come out empty.
    const auto item = CMainFrame::ParseWebsiteValue("Home", "https://example.org/#Our site#Visit us");
    EXPECT_EQ(item.target, "https://example.org/");
    EXPECT_EQ(item.hint, "Visit us");
    EXPECT_EQ(CMainFrame::ParseWebsiteValue("x", "http://a.b").hint, "");

    struct Case {
        const char* target;
        bool openable;
    } cases[] = {
        {"http://example.org", true},      {"https://example.org/x?y", true}, {"mailto:me@example.org", true},
        {"file:///etc/passwd", false},     {"/usr/bin/xterm", false},         {"example.org", false},
        {"javascript:alert(1)", false},    {"http://", false},                {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::IsOpenableUrl(c.target), c.openable) << c.target;
}

TEST_F(AppTest, WebsiteItemsComeFromTheSettingsAndRefuseNonUrls)
{
    CRegistryKey* user = GetRegistryKey(0);
    // Written before the start, since the menu items are built from the settings while the
    // application starts.
    ASSERT_TRUE(user->WriteString("Help\\Websites", "Home", "https://example.org#desc#hint one"));
    ASSERT_TRUE(user->WriteString("Help\\Websites", "Local", "/bin/sh#desc#hint two"));
    CCrestollApp* app = Start({});
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_EQ(frame->GetWebsiteItems().size(), 2u);
    // The website items begin at index 4 of the Help menu, and their command ids at 41000 in the
    // same order.
    EXPECT_EQ(frame->GetHelpMenu()->actions()[4]->text(), "Home");
    EXPECT_EQ(frame->GetHelpMenu()->actions()[5]->text(), "Local");
    // 41001 is the second item, whose target is a local path, so it is refused with a message.
    // 41002 has no item behind it and is refused too.
    EXPECT_FALSE(frame->OnWebsiteCommand(41001));
    EXPECT_EQ(m_messages.back(), "Unable to Preview in Browser");
    EXPECT_FALSE(frame->OnWebsiteCommand(41002));
}

TEST_F(AppTest, WebsiteHintsGoToTheFirstStatusPaneWhileTheirItemIsHovered)
{
    ASSERT_TRUE(GetRegistryKey(0)->WriteString("Help\\Websites", "Home", "https://example.org#desc#hint one#more"));
    CMainFrame* frame = Start({})->GetMainFrame();
    CPaintStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetCount(), 2);
    UINT id = 0, style = 0;
    int width = 0;
    bar->GetPaneInfo(1, id, style, width);
    EXPECT_EQ(width, 96);

    QMenu* help = frame->GetHelpMenu();
    // Emitting the signal stands in for moving the mouse over the open menu. The setting has a
    // fourth field, "more", which must not show up in the hint.
    emit help->hovered(help->actions()[4]);
    EXPECT_STREQ(bar->GetPaneText(0).GetString(), "hint one");
    // Hovering an item that isn't a website has to clear the pane, or the old hint would stay
    // beside the wrong item.
    emit help->hovered(help->actions()[0]);
    EXPECT_STREQ(bar->GetPaneText(0).GetString(), "");
    // Only an id with a website item behind it is handled. There is one item here, so 41001 is
    // already past the end.
    EXPECT_TRUE(frame->OnMenuSelect(41000));
    EXPECT_FALSE(frame->OnMenuSelect(41001));
    EXPECT_FALSE(frame->OnMenuSelect(57664));

    CStringArray names;
    names.Add("a");
    EXPECT_STREQ(CopyStringAt(names, 0).GetString(), "a");
    // An index past the end gives an empty string, so callers need no range check of their own.
    EXPECT_STREQ(CopyStringAt(names, 1).GetString(), "");
}

TEST_F(AppTest, KeyboardHookEatsTabPressesOnlyOnce)
{
    CCrestollApp* app = Start({});
    CMainFrame* frame = app->GetMainFrame();
    QLineEdit outside(frame);
    outside.setFocus();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The palettes' hidden state lives for the process.
    const BOOL hidden = frame->ArePalettesHidden();
    // A release and any other key pass through without touching the palettes. Acting on the
    // release too would undo what the press did.
    EXPECT_FALSE(KeyboardHookProc(&outside, &release));
    EXPECT_FALSE(KeyboardHookProc(&outside, &other));
    EXPECT_EQ(frame->ArePalettesHidden(), hidden);
    // The window isn't shown here, so there may be no focus widget at all; the line edit then
    // takes its place as the receiver.
    QWidget* focus = QApplication::focusWidget();
    QObject* target = focus ? static_cast<QObject*>(focus) : &outside;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The press reaches the hook for the window as well; it acts once.
    if (focus && focus != frame) {
        EXPECT_FALSE(KeyboardHookProc(frame, &press));
    }
    EXPECT_TRUE(KeyboardHookProc(target, &press));
    // Compared with the state at the start, not with a fixed value. Two toggles would cancel each
    // other and fail this check.
    EXPECT_NE(frame->ArePalettesHidden(), hidden);
}

TEST_F(AppTest, ContextHelpEndsAtTheNextClickWithThatBarsTopic)
{
    std::vector<QUrl> opened;
    // Records the addresses that help would open, so no browser is started. Returning true reports
    // each as opened.
    const TUIHelp::Opener previous = TUIHelp::SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    CCrestollApp* app = Start({});
    CMainFrame* frame = app->GetMainFrame();

    // The command only enters the mode and changes the cursor; the topic is chosen by the click
    // that follows.
    ASSERT_TRUE(frame->OnCmdMsg(32933, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(frame->IsContextHelpMode());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);

    // The click ends the mode and gives the cursor back, help or not.
    EXPECT_TRUE(frame->OnContextHelpClick(frame->GetToolsBar()));
    EXPECT_FALSE(frame->IsContextHelpMode());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], TUIHelp::ContextUrl(15));
    // The mode has ended, so a further click isn't consumed and goes to its widget as usual.
    EXPECT_FALSE(frame->OnContextHelpClick(frame));

    TUITabDlgControlBar* layers = frame->GetTabManager()->GetBar(CMainFrame::BAR_LAYERS);
    ASSERT_NE(layers, nullptr);
    // This bar holds more than one tab, and its topic follows the tab that is selected at the
    // moment, so the expected value is worked out from the current selection.
    const UINT layersTopic = layers->GetTabCtrl()->GetCurSelTab() == CMainFrame::TAB_LAYERS ? 17 : 20;
    QLineEdit inLayers(layers);
    QWidget elsewhere;
    // A widget gets the topic of the bar that contains it, which is why a line edit inside the
    // layers bar counts as that bar. The frame has a topic of its own, while a widget outside it,
    // or none, gives 0.
    const struct {
        const QWidget* clicked;
        UINT context;
    } cases[] = {
        {frame, 23}, {frame->GetStandardBar(), 14}, {frame->GetToolsBar(), 15},
        {&inLayers, layersTopic}, {&elsewhere, 0}, {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame->ContextHelpFor(c.clicked), c.context);
    // The opener above refers to the local vector, so the previous one goes back before that
    // vector is gone.
    TUIHelp::SetOpener(previous);
}

// A new animation made after the window showed brings the Frames pane up
// with all of it on the screen: the strip and every button below it.
TEST_F(AppTest, TheFramesPaneOfANewAnimationIsWhollyOnTheScreen)
{
    CCrestollApp* app = Start({WritePicture(QImage(8, 8, QImage::Format_RGB32))});
    CMainFrame* frame = app->GetMainFrame();
    frame->show();
    // Lets the frame finish its first layout, so that the pane really comes up in a window that is
    // already showing.
    QApplication::processEvents();
    TUITabDlgControlBar* bar = frame->GetTabManager()->GetBar(CMainFrame::BAR_ANIMATION);
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isVisible());

    // OnFileNew takes no arguments; the size and kind of the new picture are handed over here
    // beforehand.
    CCrestollApp::SetNewDocParams(CDocParams(1, 64, 48, 72, 0, CDocParams::kAnimation));
    ASSERT_NE(app->OnFileNew(), nullptr);
    // Geometry is meaningful only after the pending layout events have run.
    QApplication::processEvents();
    ASSERT_TRUE(frame->GetTabManager()->TabVisible(CMainFrame::TAB_ANIMATION));
    const QRect screen = frame->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(bar->frameGeometry())) << "bar at " << bar->frameGeometry().y() << " + "
                                                       << bar->frameGeometry().height();
    TUIDialog* pane = frame->GetDialog(CAnimationDialog::IDD);
    ASSERT_NE(pane, nullptr);
    int buttons = 0;
    for (QAbstractButton* button : pane->findChildren<QAbstractButton*>()) {
        // Asks whether the button would show if the pane did, which skips only those hidden within
        // the pane itself.
        if (!button->isVisibleTo(pane))
            continue;
        ++buttons;
        // A button's own position is relative to its parent, so it is mapped to screen coordinates
        // before the comparison.
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(global)) << button->text().toStdString() << " at y " << global.y();
    }
    // Guards against an empty success: with no buttons found, the loop above would check nothing
    // and still pass.
    EXPECT_GE(buttons, 10);
}

TEST_F(AppTest, ChildFrameForgetsItsViewWhenClosed)
{
    CCrestollApp* app = Start({WritePicture(QImage(8, 8, QImage::Format_RGB32))});
    auto* child = dynamic_cast<CChildFrame*>(app->GetMainFrame()->GetMDIClient()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    // Called directly in place of a real activation by the window system. It records the child's
    // view as the last activated one and as the one for Undo.
    child->OnNcActivate(true);
    ASSERT_EQ(CChildFrame::GetLastActivatedView(), child->GetCrestollView());
    ASSERT_EQ(CChildFrame::GetUndoActiveView(), child->GetCrestollView());
    EXPECT_TRUE(child->close());
    // Both are static and outlive the window, so closing has to clear them, or later commands
    // would reach a view that no longer exists.
    EXPECT_EQ(CChildFrame::GetLastActivatedView(), nullptr);
    EXPECT_EQ(CChildFrame::GetUndoActiveView(), nullptr);
}

}  // namespace
