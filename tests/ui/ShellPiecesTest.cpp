/*
 * Drives the shell's window pieces directly, calling their methods and running the Qt event loop
 * by hand where delivery is deferred. Commands and notifications go to handlers mapped on a frame
 * or observer, and most checks read what those handlers recorded. TestApp() runs before a test
 * makes any widget, through SetUp() in the SettingsRoot tests. Those also point the settings store
 * at a temporary directory, so bar state can be written, read back and damaged without touching
 * other settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <vector>

#include "UiTestApp.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/TUIBroadcast.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIControlBarMgr.h"
#include "platform/ui/TUICustomStatusBar.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUIIdleDriver.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"
#include "platform/ui/TUIToolBar.h"
#include "platform/ui/WindowMessage.h"

namespace {

// Records the number of each private message in arrival order, so a test can tell what was
// delivered and when. Only 32930 gets a result; for the others the sender reads whatever the event
// started with.
class Receiver : public QObject {
public:
    std::vector<UINT> seen;
    bool event(QEvent* e) override
    {
        // Other events, such as timers, must go on to QObject, because returning true for them
        // would swallow them. The check also makes the static_cast below valid.
        if (e->type() != LumarboMessageEvent::EventType())
            return QObject::event(e);
        auto* m = static_cast<LumarboMessageEvent*>(e);
        seen.push_back(m->message());
        // Packs both parameters into one number so that a swapped or lost one shows: 42 and 100
        // give 42 * 1000 + 100 = 42100.
        if (m->message() == 32930)
            m->SetResult(LRESULT(m->wParam() * 1000 + WPARAM(m->lParam())));
        return true;
    }
};

// Keeps the loop turning for at least ms milliseconds. processEvents() returns early when nothing
// is pending, so the elapsed time is what ends the wait; the 5 ms limit keeps a busy queue from
// holding it much longer.
void RunEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

TEST(PrivateMessages, SentAtOncePostedLater)
{
    TestApp();
    Receiver r;
    // The answer comes back from the call itself, with no event processing in between, which is
    // what separates sending from posting.
    EXPECT_EQ(SendMessageTo(&r, 32930, 42, 100), 42100);
    EXPECT_EQ(r.seen, std::vector<UINT>{32930});
    EXPECT_EQ(SendMessageTo(&r, 32868, 1, 0), 0);  // not handled: 0
    // A null receiver also gives 0, so a caller cannot tell it from a message nobody answered.
    EXPECT_EQ(SendMessageTo(nullptr, 32930, 1, 1), 0);

    r.seen.clear();
    EXPECT_TRUE(PostMessageTo(&r, 32998, 0, 0));
    EXPECT_TRUE(PostMessageTo(&r, 32930, 5, 100));
    // Posted messages wait in the queue until the loop runs, and then arrive in the order they
    // were posted.
    EXPECT_TRUE(r.seen.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(r.seen, (std::vector<UINT>{32998, 32930}));
    EXPECT_FALSE(PostMessageTo(nullptr, 1, 0, 0));

    // A frame's message map answers by number.
    TUIMDIFrameWnd frame;
    // The plain sum, 7 + 100 = 107, differs from the Receiver formula, so the answer can only come
    // from this map entry.
    frame.GetMessageMap().MapMessage(32930, [](WPARAM w, LPARAM l) { return LRESULT(w + WPARAM(l)); });
    EXPECT_EQ(SendMessageTo(&frame, 32930, 7, 100), 107);
}

TEST(IdleDriver, RunsWhileTheStepAsksAndRestartsOnMessages)
{
    TestApp();
    std::vector<LONG> counts;
    // Captured by reference, so the second half of the test can change when the step stops asking.
    LONG stopAt = 3;
    TUIIdleDriver driver([&](LONG n) {
        counts.push_back(n);
        // TRUE asks for another call with the next count. Counts 0, 1 and 2 are below 3 and ask
        // again; count 3 does not, so the step runs four times.
        return n < stopAt ? TRUE : FALSE;
    });
    RunEventsFor(50);
    EXPECT_EQ(counts, (std::vector<LONG>{0, 1, 2, 3}));
    EXPECT_FALSE(driver.IsRunning());

    // A private message starts a fresh round from 0.
    counts.clear();
    // With 0 the first call already declines, so a single 0 in the list shows that counting began
    // anew instead of going on from 4.
    stopAt = 0;
    Receiver r;
    // The message goes to an object that has nothing to do with the driver, so the driver has to
    // notice messages meant for others too.
    PostMessageTo(&r, 32998, 0, 0);
    RunEventsFor(50);
    EXPECT_EQ(counts, std::vector<LONG>{0});
    EXPECT_FALSE(driver.IsRunning());
}

TEST(IdleDriver, FrameworkStepUpdatesToolBarsAtCountZeroOnly)
{
    TestApp();
    TUIMDIFrameWnd frame;
    TUIToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, "Standard", nullptr, 0, 0, 128));
    // The 0 entry takes up a position of its own, which is why 57601 is found at index 2 and
    // GetItemID(1) gives 0.
    const UINT ids[] = {57600, 0, 57601};
    bar.SetButtons(ids, 3);
    frame.show();
    bool on = false;
    frame.MapUpdateCommandUI(57600, [&](CCmdUI* ui) { ui->Enable(on); });
    // 57601 has a command handler but no update handler; having the former is enough for its
    // button to be enabled.
    frame.MapCommand(57601, [] {});
    EXPECT_TRUE(TUIIdleDriver::FrameworkIdle(0, &frame));
    EXPECT_FALSE(bar.GetButton(57600)->isEnabled());
    EXPECT_TRUE(bar.GetButton(57601)->isEnabled());
    on = true;
    // The handler would now enable 57600, yet count 1 leaves the button as it was and returns
    // FALSE to end the round. The change shows only at the next count 0.
    EXPECT_FALSE(TUIIdleDriver::FrameworkIdle(1, &frame));
    EXPECT_FALSE(bar.GetButton(57600)->isEnabled());
    EXPECT_TRUE(TUIIdleDriver::FrameworkIdle(0, &frame));
    EXPECT_TRUE(bar.GetButton(57600)->isEnabled());
    EXPECT_EQ(bar.GetItemID(1), 0u);
    EXPECT_EQ(bar.CommandToIndex(57601), 2);

    // Laying the bar out again replaces its buttons.
    const UINT fewer[] = {57601};
    bar.SetButtons(fewer, 1);
    EXPECT_EQ(bar.GetCount(), 1);
    EXPECT_EQ(bar.GetButton(57600), nullptr);
    int buttons = 0;  // no meta-object of their own: tell them apart by type
    // No events are processed after SetButtons(), so the old buttons must already be gone from the
    // bar's children when it returns, not merely be queued for deletion.
    for (QToolButton* b : bar.findChildren<QToolButton*>())
        buttons += dynamic_cast<TUIToolBarButton*>(b) ? 1 : 0;
    EXPECT_EQ(buttons, 1);
}

TEST(Flyout, SelectionChangesTheTwoPartButtonAndReachesObserversFirst)
{
    TestApp();
    TUIMDIFrameWnd frame;
    // The last field of a row is the extra id, so button 269 reports 32916. 32823 has no row here,
    // and asking for it as a two-part button gives null.
    const TUIBUTTONINFO table[] = {{TUI_BUTTON_TWOPART, 269, 0x9000000, 32916},
                                   {TUI_BUTTON_PLAIN, 32916, 0x4080000, 0}};
    TUIToolBar tools;
    ASSERT_TRUE(tools.Create(&frame, "Tools", table, 2, 0, 314));
    const UINT ids[] = {32823, 269, 32916};
    tools.SetButtons(ids, 3);
    TUITwoPartButton* shape = tools.GetTwoPartButton(269);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(tools.GetTwoPartButton(32823), nullptr);
    EXPECT_EQ(shape->GetExtraId(), 32916u);

    TUIButtonFlyout flyout;
    ASSERT_TRUE(flyout.Create(5, 5, 5, 20, 20, 3, 1, 1));
    // Attaching also gives the fly-out its owner, the frame of the button's tool bar, where
    // commands end up when no observer takes them.
    flyout.AttachToButton(shape);
    EXPECT_EQ(flyout.GetOwner(), &frame);
    flyout.InitButton(0, 0, 0, 446, 0, 1, "Rectangle");
    flyout.InitButton(1, 0, 0, 447, 0, 1, "Ellipse");
    flyout.InitButton(2, 0, 0, 328, 0, 1, "Triangle");

    std::vector<UINT> byController, byFrame;
    TUICmdTarget shapeCt;
    flyout.AddObserver(&shapeCt);
    // The range includes both ends, so 446 and 447 stop here while 328 falls through to the frame.
    shapeCt.MapCommandRange(446, 447, [&](UINT id) {
        // Shape commands count only when a fly-out sent them.
        if (dynamic_cast<TUIButtonFlyout*>(shapeCt.GetSender()))
            byController.push_back(id);
    });
    frame.MapCommand(328, [&] { byFrame.push_back(328); });
    shapeCt.MapUpdateCommandUI(447, [](CCmdUI* ui) { ui->SetCheck(1); });

    // Index 1 carries 447. One click has to tell the observer, change the button's selected
    // command and tool tip, and leave the fly-out hidden.
    EXPECT_TRUE(flyout.OnButtonClicked(1));
    EXPECT_EQ(byController, std::vector<UINT>{447});
    EXPECT_EQ(shape->GetSelectedCommand(), 447u);
    EXPECT_EQ(flyout.GetSelectedIndex(), 1);
    EXPECT_EQ(shape->GetAction()->toolTip(), QString("Ellipse"));
    EXPECT_EQ(shape->GetCommandId(), 269u);  // the main part still selects the tool
    EXPECT_FALSE(flyout.isVisible());

    // Sent from the frame instead, the controller ignores it.
    frame.SendCommand(447);
    EXPECT_EQ(byController.size(), 1u);

    // Commands the observers do not take go on to the owner frame.
    flyout.ShowFlyout(QPoint(10, 10));
    // 447 is both the last selection and the command whose update handler sets the check, so its
    // button shows checked once the fly-out is open.
    EXPECT_TRUE(flyout.GetButtonWidget(1)->isChecked());
    flyout.GetButtonWidget(2)->click();
    EXPECT_EQ(byFrame, std::vector<UINT>{328});
    EXPECT_EQ(shape->GetSelectedCommand(), 328u);

    // The arrow: the frame's handler of notification 1 decides; without one
    // the fly-out opens itself under the button.
    int arrows = 0;
    // With a handler mapped, the arrow only notifies the frame, and the fly-out stays closed
    // unless that handler opens it.
    frame.MapControlNotify(269, TUI_TWOPART_ARROW, [&] { ++arrows; });
    shape->OnArrowClicked();
    EXPECT_EQ(arrows, 1);
    EXPECT_FALSE(flyout.isVisible());
    TUIMDIFrameWnd plain;
    TUIToolBar other;
    other.Create(&plain, "Tools", table, 2, 0, 314);
    other.SetButtons(ids, 3);
    // A fly-out serves one button at a time: attaching it elsewhere clears the old button's
    // pointer. Its selection moves along, so the new button starts with 328.
    flyout.AttachToButton(other.GetTwoPartButton(269));
    EXPECT_EQ(shape->GetFlyout(), nullptr);
    other.GetTwoPartButton(269)->OnArrowClicked();
    EXPECT_TRUE(flyout.isVisible());
    EXPECT_EQ(other.GetTwoPartButton(269)->GetSelectedCommand(), 328u);
    flyout.hide();
}

namespace {

// Gives each test its own empty settings directory, since the test framework builds a new fixture
// object, and with it a new m_dir, for every test.
class SettingsRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // usable directory.
        ASSERT_TRUE(m_dir.isValid());
        // The variable changes before the reset, here and in TearDown(), so that a store set up
        // after the reset finds the root that is then in force.
        setenv("LUMARBO_SETTINGS_ROOT", m_dir.path().toUtf8().constData(), 1);
        SettingsStore::ResetForTests();
    }
    void TearDown() override
    {
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
    }
    QTemporaryDir m_dir;
};

// The dialogs that the tab bars show. The test owns them, so they outlive the first frame and
// manager and can be registered again with the second pair under the same ids.
struct Panes {
    TUIDialog tools{289}, options{251}, colour{264}, layers{250};
    void Register(TUITabDlgControlBarMgr& mgr)
    {
        mgr.RegisterDialog(289, &tools);
        mgr.RegisterDialog(251, &options);
        mgr.RegisterDialog(264, &colour);
        mgr.RegisterDialog(250, &layers);
    }
};

}  // namespace

TEST_F(SettingsRoot, BarStateRoundTripThroughTheSettingsStore)
{
    Panes panes;
    {
        TUIMDIFrameWnd frame;
        TUITabDlgControlBarMgr mgr;
        panes.Register(mgr);
        EXPECT_FALSE(TUIControlBarMgr::LoadState("BarState", &frame, {&mgr}));  // first run

        auto* b168 = new TUITabDlgControlBar;
        auto* b166 = new TUITabDlgControlBar;
        ASSERT_TRUE(b168->Create(&mgr, &frame, "", 0, 168));
        ASSERT_TRUE(b166->Create(&mgr, &frame, "", 0, 166));
        {
            TUITabDlgControlBar duplicate;  // a second bar 166 is refused
            EXPECT_FALSE(duplicate.Create(&mgr, &frame, "", 0, 166));
        }
        b168->GetTabCtrl()->AddTab(101, "Tool Properties", 100, 82);
        // Two dialogs share tab 101. Which one is in front is part of the saved state and is
        // checked after loading.
        b168->GetTabCtrl()->AttachDialog(101, &panes.options);
        b168->GetTabCtrl()->AttachDialog(101, &panes.tools);
        b168->GetTabCtrl()->AddTab(108, "Color", 100, 82);
        b168->GetTabCtrl()->AttachDialog(108, &panes.colour);
        // The last argument becomes cyMin; 45 differs from the other sizes, so a mix-up among the
        // stored fields would show.
        b166->GetTabCtrl()->AddTab(102, "Layer Manager", 100, 100, 100, 45);
        b166->GetTabCtrl()->AttachDialog(102, &panes.layers);
        for (auto* b : {b168, b166}) {
            b->DisableDocking();
            b->Float(QPoint(10, 10));
        }
        // Set after Float(), which takes a position of its own, so that this rectangle is the one
        // saved.
        b166->setGeometry(300, 200, 180, 240);
        frame.show();
        EXPECT_TRUE(mgr.BringDialogToFront(101, 289));
        EXPECT_TRUE(mgr.HideTab(108));
        EXPECT_FALSE(mgr.HideTab(108));   // already hidden
        EXPECT_FALSE(mgr.HideTab(999));   // unknown
        EXPECT_TRUE(mgr.HideTab(102));    // its bar's last tab: the bar hides
        EXPECT_TRUE(b166->isHidden());
        EXPECT_EQ(mgr.GetTabDialog(101, 251), &panes.options);
        // Dialog 251 is registered with the manager but attached to tab 101, so looking it up
        // under 108 finds nothing.
        EXPECT_EQ(mgr.GetTabDialog(108, 251), nullptr);
        // Saved while the bars still exist. The end of this block destroys the frame and manager,
        // so what the second half finds can only come from the store.
        ASSERT_TRUE(TUIControlBarMgr::SaveState("BarState", &frame, {&mgr}));
    }
    auto stored = SettingsStore::Instance().ReadBinary(SettingsStore::Root::UserApp, "Misc", "BarState");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::string(stored->begin(), stored->begin() + 4), "TUIB");

    TUIMDIFrameWnd frame;
    TUITabDlgControlBarMgr mgr;
    panes.Register(mgr);
    // Only the dialogs are registered beforehand, which lets stored ids be matched to them. The
    // two bars and their tabs are made by the load itself.
    ASSERT_TRUE(TUIControlBarMgr::LoadState("BarState", &frame, {&mgr}));
    ASSERT_EQ(mgr.GetBars().size(), 2u);
    TUITabDlgControlBar* b168 = mgr.GetBar(168);
    TUITabDlgControlBar* b166 = mgr.GetBar(166);
    ASSERT_TRUE(b168 && b166);
    EXPECT_TRUE(b168->isFloating());
    EXPECT_EQ(b166->geometry(), QRect(300, 200, 180, 240));
    EXPECT_TRUE(b166->isHidden());
    EXPECT_TRUE(mgr.KnowsTab(102));
    // A hidden tab is still known, with its title and sizes, and that is what lets ShowTab() bring
    // it back below.
    EXPECT_FALSE(mgr.TabVisible(102));
    EXPECT_FALSE(mgr.TabVisible(108));
    EXPECT_TRUE(mgr.TabVisible(101));
    EXPECT_EQ(b168->GetTabCtrl()->GetFrontDialog(101), &panes.tools);
    EXPECT_EQ(b168->GetTabCtrl()->GetDialogs(101).size(), 2u);
    const auto* info = b166->GetTabCtrl()->GetTabInfo(102);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->title.GetString(), "Layer Manager");
    EXPECT_EQ(info->cyMin, 45);
    // Showing a tab brings its bar back.
    EXPECT_TRUE(mgr.ShowTab(102, -1));
    EXPECT_FALSE(b166->isHidden());
    EXPECT_TRUE(mgr.TabVisible(102));
}

TEST_F(SettingsRoot, DamagedBarStateIsRefusedWithoutChangingTheBars)
{
    Panes panes;
    TUIMDIFrameWnd frame;
    TUITabDlgControlBarMgr mgr;
    panes.Register(mgr);
    auto* bar = new TUITabDlgControlBar;
    bar->Create(&mgr, &frame, "", 0, 170);
    bar->GetTabCtrl()->AddTab(101, "Tool Properties", 100, 50);
    const QByteArray good = TUIControlBarMgr::Serialize(&frame, {&mgr});

    // Empty data, a bare tag, one byte too few and one byte too many: the length has to match
    // exactly, so trailing bytes are refused as well.
    std::vector<QByteArray> bad = {QByteArray(), QByteArray("TUIB"), good.left(good.size() - 1), good + 'x'};
    QByteArray version = good;
    version[4] = 2;
    bad.push_back(version);
    QByteArray hugeCount = good;
    // Changing both end bytes of the count makes it far larger than the data that follows could
    // fill, so it has to be checked before bars are built from it.
    hugeCount[10] = char(0xFF);  // bar count of the first manager
    hugeCount[13] = char(0x7F);
    bad.push_back(hugeCount);
    for (const QByteArray& data : bad) {
        EXPECT_FALSE(TUIControlBarMgr::Deserialize(data, &frame, {&mgr})) << data.size();
        // The same pointer must still be there, so the data has to be judged in full before any
        // existing bar is dropped.
        EXPECT_EQ(mgr.GetBar(170), bar);
    }
    // Another number of managers than stored is refused too.
    TUITabDlgControlBarMgr second;
    EXPECT_FALSE(TUIControlBarMgr::Deserialize(good, &frame, {&mgr, &second}));
    // A stored value of another type reads as missing.
    SettingsStore::Instance().WriteString(SettingsStore::Root::UserApp, "Misc", "BarState", "text");
    EXPECT_FALSE(TUIControlBarMgr::LoadState("BarState", &frame, {&mgr}));
    // The untouched data still loads, so the refusals above came from the damage and not from the
    // starting data.
    EXPECT_TRUE(TUIControlBarMgr::Deserialize(good, &frame, {&mgr}));
}

TEST(StatusBar, PanesAndProgress)
{
    TestApp();
    TUIMDIFrameWnd frame;
    TUICustomStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    EXPECT_EQ(frame.GetCustomStatusBar(), &bar);
    // Pane 0 receives the frame's message text; pane 1 has id 700 and gets its text from that id's
    // update handler.
    const UINT ids[] = {0, 700};
    bar.SetIndicators(ids, 2);
    bar.SetPaneInfo(1, 700, SBPS_NORMAL, 96);
    EXPECT_EQ(bar.CommandToIndex(700), 1);
    frame.SetMessageText("Ready");
    EXPECT_STREQ(bar.GetPaneText(0).GetString(), "Ready");
    frame.MapUpdateCommandUI(700, [](CCmdUI* ui) { ui->SetText("1:1"); });
    bar.OnUpdateCmdUI(&frame, FALSE);
    EXPECT_STREQ(bar.GetPaneText(1).GetString(), "1:1");

    // Ending progress that was never started reports FALSE and does nothing else that the test can
    // see.
    EXPECT_FALSE(bar.EndProgress());
    ASSERT_TRUE(bar.CreateProgressCtrl("Generating Blur", 0, 100, 10, 0x10000000, 0xFF0000, 255));
    EXPECT_TRUE(bar.IsProgressActive());
    bar.SetProgressPos(40);
    EXPECT_EQ(bar.GetProgressPos(), 40);
    bar.SetProgressPos(400);  // clamped into the range
    EXPECT_EQ(bar.GetProgressPos(), 100);
    // A second creation keeps the one pane and takes the new range.
    bar.CreateProgressCtrl("Loading", 0, 7, 10, 0, 0xFF0000, 255);
    // Starting at -1 shows that GetProgressRange() really writes the limits.
    int lo = -1, hi = -1;
    bar.GetProgressRange(lo, hi);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(bar.findChildren<QProgressBar*>().size(), 1);
    EXPECT_TRUE(bar.EndProgress());
    EXPECT_FALSE(bar.IsProgressActive());
    // Without a progress pane the position reads as 0 instead of keeping the last value.
    EXPECT_EQ(bar.GetProgressPos(), 0);
}

TEST(Help, DialogHelpOpensTheContextPage)
{
    TestApp();
    std::vector<QUrl> opened;
    // The opener captures the local list by reference, so the previous one has to be put back
    // before the list goes away.
    auto previous = TUIHelp::SetOpener([&](const QUrl& url) { opened.push_back(url); return true; });
    TUIHelp::SetBaseUrl(QUrl("file:///opt/help/"));
    // The last argument, 50, is the help context that ends up in the page name context-50.html.
    TUIDialog dlg(256, 0, nullptr, 50);
    auto* help = new QToolButton(&dlg);
    dlg.RegisterControl(help, TUIDialog::kHelpButtonId);
    help->click();
    TUIDialog noHelp(100);
    // This dialog was given no help context, so asking for help opens nothing and the list keeps
    // its single entry.
    noHelp.OnHelp();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("file:///opt/help/context-50.html"));
    TUIHelp::SetOpener(previous);
    TUIHelp::SetBaseUrl(QUrl());
}
