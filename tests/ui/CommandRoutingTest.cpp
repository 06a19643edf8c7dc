/*
 * Exercises the path of commands, control notifications and update requests from a frame or dialog
 * to its observers. Observers are asked in the order they were added, and the first one that
 * handles a command ends the search; in the test frame the frame's own handlers come last.
 * Handlers append to a shared log or change captured variables, which the tests then compare.
 * While a handler runs, its target knows which broadcaster made the offer, so one target can serve
 * several.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

#include <string>
#include <vector>

#include "UiTestApp.h"
#include "platform/ui/TUIBroadcast.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIMDIFrameWnd.h"

namespace {

// A frame that offers commands to its controllers first, as the main frame
// does, then routes them its own way.
class TestFrame : public TUIMDIFrameWnd, public TUIBroadcast {
public:
    // Returning TRUE as soon as an observer takes the command keeps the frame's own handler from
    // running as well. Only what every observer leaves alone reaches the base class.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override
    {
        if (ReflectOnCmdMsg(nID, nCode, pExtra, pInfo))
            return TRUE;
        return TUIMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
    }
};

class Controller : public TUICmdTarget {
public:
    Controller(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
    void Handle(UINT id)
    {
        // The sender is recorded inside the handler because it is known only for the duration of
        // the offer; reading it afterwards gives null.
        MapCommand(id, [this, id] {
            m_log.push_back(m_name + ":" + std::to_string(id));
            senders.push_back(GetSender());
        });
    }
    std::string m_name;
    // Held by reference, so the log must outlive the controller. The tests declare it first for
    // that reason.
    std::vector<std::string>& m_log;
    std::vector<TUIBroadcast*> senders;
};

}  // namespace

TEST(CommandRouting, ObserversBeforeFrameAndAtMostOneHandler)
{
    TestApp();
    TestFrame frame;
    std::vector<std::string> log;
    Controller a("a", log), b("b", log);
    frame.AddObserver(&a);
    a.AddBroadcast(&frame);
    frame.AddObserver(&b);
    b.AddBroadcast(&frame);
    a.Handle(100);
    b.Handle(100);  // also handled by a, which was added first
    b.Handle(200);
    frame.MapCommand(100, [&] { log.push_back("frame:100"); });
    frame.MapCommand(300, [&] { log.push_back("frame:300"); });

    struct Case { UINT id; BOOL handled; const char* who; };
    // Id 100 has handlers in a, b and the frame, and a wins because it was added first. Id 200
    // exists only in b, 300 only in the frame, and 400 nowhere, so that send reports FALSE.
    const Case cases[] = {{100, TRUE, "a:100"}, {200, TRUE, "b:200"}, {300, TRUE, "frame:300"}, {400, FALSE, nullptr}};
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(frame.SendCommand(c.id), c.handled) << c.id;
        if (c.who) {
            // A size of exactly one proves that no second handler ran, and it must hold before
            // log[0] is read.
            ASSERT_EQ(log.size(), 1u) << c.id;
            EXPECT_EQ(log[0], c.who);
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    // The handler saw who offered the command; outside it there is none.
    ASSERT_FALSE(a.senders.empty());
    // The frame has two bases, so the cast selects the broadcaster part, which is what the handler
    // recorded.
    EXPECT_EQ(a.senders.back(), static_cast<TUIBroadcast*>(&frame));
    EXPECT_EQ(a.GetSender(), nullptr);

    // A posted WM_COMMAND takes the same route.
    log.clear();
    // The low word of wParam carries the command id. Posting only queues the message, so the log
    // stays empty until events are processed.
    PostMessageTo(&frame, WM_COMMAND, MAKEWPARAM(200, 0), 0);
    EXPECT_TRUE(log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, std::vector<std::string>{"b:200"});
}

TEST(CommandRouting, DeclinedAndRemovedObservers)
{
    TestApp();
    TestFrame frame;
    std::vector<std::string> log;
    // Allocated on the heap because one of its own handlers deletes it further down.
    auto* a = new Controller("a", log);
    Controller b("b", log);
    frame.AddObserver(a);
    frame.AddObserver(&b);
    // An extended handler that declines lets the next observer have it.
    a->MapCommandEx(10, [&](UINT) { log.push_back("a declined"); return FALSE; });
    b.Handle(10);
    EXPECT_TRUE(frame.SendCommand(10));
    EXPECT_EQ(log, (std::vector<std::string>{"a declined", "b:10"}));

    // An observer that deletes itself while handling does not break the offer.
    log.clear();
    a->MapCommand(11, [&] { delete a; a = nullptr; });
    EXPECT_TRUE(frame.SendCommand(11));
    // Destroying the observer also took it off the frame's list. Command 10 therefore goes
    // straight to b, and "a declined" no longer appears in the log.
    EXPECT_EQ(frame.GetObserverCount(), 1);
    EXPECT_TRUE(frame.SendCommand(10));
    EXPECT_EQ(log, std::vector<std::string>{"b:10"});

    // A broadcaster that goes first leaves the observer clean.
    auto* other = new TUIBroadcast;
    other->AddObserver(&b);
    // AddObserver records the link on both sides, so b now knows the frame and this second
    // broadcaster. Deleting the broadcaster must remove its entry, or b would keep a dangling
    // pointer.
    EXPECT_EQ(b.GetBroadcasts().size(), 2u);
    delete other;
    EXPECT_EQ(b.GetBroadcasts().size(), 1u);
}

TEST(CommandRouting, UpdateUiChangesActionsBeforeMenuShowsAndAtIdle)
{
    TestApp();
    TestFrame frame;
    std::vector<std::string> log;
    Controller ct("ct", log);
    frame.AddObserver(&ct);
    bool enabled = false;
    int check = 1;
    // The captures are by reference, so changing enabled and check later alters what this same
    // handler reports on the next update.
    ct.MapUpdateCommandUI(500, [&](CCmdUI* ui) {
        ui->Enable(enabled);
        ui->SetCheck(check);
        ui->SetText("Tool &Properties Tab");
    });
    ct.Handle(501);  // a handler but no update handler: enabled
    QAction* a500 = frame.CreateCommandAction(500, "x");
    QAction* a501 = frame.CreateCommandAction(501, "y");
    QAction* a502 = frame.CreateCommandAction(502, "z");  // no handler at all: disabled
    QMenu menu;
    menu.addAction(a500);
    menu.addAction(a501);
    menu.addAction(a502);
    // Hooking ties the menu's aboutToShow signal to an update of its actions, so it must come
    // before the signal. Emitting the signal by hand runs the update without opening a menu.
    frame.HookMenu(&menu);
    emit menu.aboutToShow();
    EXPECT_FALSE(a500->isEnabled());
    EXPECT_TRUE(a500->isChecked());
    EXPECT_EQ(a500->text(), QString("Tool &Properties Tab"));
    EXPECT_TRUE(a501->isEnabled());
    EXPECT_FALSE(a502->isEnabled());

    enabled = true;
    check = 0;
    // Runs the same update without the signal. The actions keep their old state until this call,
    // even though the variables have already changed.
    frame.UpdateMenu(&menu);
    EXPECT_TRUE(a500->isEnabled());
    EXPECT_FALSE(a500->isChecked());

    // Triggering an action sends its command id through the frame.
    a501->trigger();
    EXPECT_EQ(log, std::vector<std::string>{"ct:501"});

    // ContinueRouting passes the request on to the next observer.
    Controller later("later", log);
    frame.AddObserver(&later);
    // ct was added before later, so it gets the request first. Since it only passes the request
    // on, the check mark seen below can come only from later.
    ct.MapUpdateCommandUI(600, [](CCmdUI* ui) { ui->ContinueRouting(); });
    later.MapUpdateCommandUI(600, [](CCmdUI* ui) { ui->SetCheck(1); });
    QAction* a600 = frame.CreateCommandAction(600, "w");
    // An update request built by hand: the id selects the handler, and the action is what the
    // handler's calls change.
    CCmdUI state;
    state.m_nID = 600;
    state.m_pAction = a600;
    EXPECT_TRUE(state.DoUpdate(&frame, FALSE));
    EXPECT_TRUE(a600->isChecked());
}

TEST(CommandRouting, DialogControlsReflectToObserversWithTheDialogAsSender)
{
    TestApp();
    TUIDialog bar(251, 32, nullptr, 0, 1);
    auto* edit = new QLineEdit(&bar);
    auto* box = new QCheckBox(&bar);
    bar.RegisterControl(edit, 1024);
    bar.RegisterControl(box, 1152);

    TUIBroadcast otherBar;
    TUICmdTarget ct;
    bar.AddObserver(&ct);
    // The target observes two bars, so the same control id can arrive from either one and the
    // handler has to ask for the sender.
    otherBar.AddObserver(&ct);
    int opacity = 0, changes = 0, clicks = 0;
    bool stylus = true;
    ct.MapControlNotify(1024, EN_CHANGE, [&] {
        if (ct.GetSender() != &bar)  // only from its own bar
            return;
        ++changes;
        BOOL ok = FALSE;
        // Typed values are limited to 0..100, so 150 is stored as 100 while the field still shows
        // 150.
        opacity = std::clamp(bar.GetDlgItemInt(1024, &ok), 0, 100);
    });
    ct.MapCommand(1152, [&] { ++clicks; });
    // Rewrites the field only when it is not a number or differs from the stored value. Here 150
    // is replaced by 100, and a field already showing 100 is left alone.
    ct.MapUpdateCommandUI(1024, [&](CCmdUI* ui) {
        BOOL ok = FALSE;
        const int shown = bar.GetDlgItemInt(1024, &ok);
        if (!ok || shown != opacity)
            ui->SetText(std::to_string(opacity).c_str());
    });
    ct.MapUpdateCommandUI(1152, [&](CCmdUI* ui) { ui->SetCheck(stylus); });

    edit->setText("150");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(opacity, 100);
    // Asks the observers for the state of each control, which brings the field back in line with
    // the limited value and sets the check box from stylus.
    bar.UpdateDialogControls(FALSE);
    EXPECT_EQ(edit->text(), QString("100"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(bar.IsDlgButtonChecked(1152), 1u);
    box->click();
    EXPECT_EQ(clicks, 1);

    // The same notification offered by another broadcaster is ignored.
    changes = 0;
    // The sender is now otherBar, so the handler returns before it counts.
    otherBar.ReflectOnCmdMsg(1024, EN_CHANGE, nullptr, nullptr);
    EXPECT_EQ(changes, 0);
}

#include <QSlider>

TEST(CommandRouting, ListNotificationsAndSliderPositions)
{
    TestApp();
    TUIDialog pane(258);
    auto* slider = new QSlider(Qt::Horizontal, &pane);
    slider->setRange(0, 30);
    pane.RegisterControl(slider, 131);
    TUICmdTarget ct;
    pane.AddObserver(&ct);
    std::vector<std::pair<UINT, int>> positions;
    ct.MapSliderPos(131, [&](UINT code, int pos) { positions.emplace_back(code, pos); });
    UINT lastCode = 0;
    // The handler is keyed by control id and notification code together. What it writes through
    // result becomes the return value of SendNotify.
    ct.MapNotify(110, 9, [&](NMHDR* hdr, LRESULT* result) {
        lastCode = hdr->code;
        *result = 1;
    });

    // Setting the value from code is reported too, once, with the new position 12.
    slider->setValue(12);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0], (std::pair<UINT, int>(4, 12)));

    NMHDR hdr{nullptr, 110, 9};
    EXPECT_EQ(pane.SendNotify(&hdr), 1);
    EXPECT_EQ(lastCode, 9u);
    NMHDR other{nullptr, 110, 8};  // no handler for this code
    // With no handler for the pair (110, 8), the result stays 0.
    EXPECT_EQ(pane.SendNotify(&other), 0);
}
