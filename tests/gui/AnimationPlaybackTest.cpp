// Playback: the Frames tab's 50 ms tick stepping a real animation through
// the frame commands, the export page's 10 ms preview stepper, the total
// time text and the animation options dialog.
#include <QLineEdit>
#include <QRadioButton>

#include "AnimationFixture.h"
#include "shell/AnimationThread.h"
#include "tools/ToolManager.h"

namespace {

// Drives playback by calling the tick handlers directly, so the tests count ticks and do not wait
// for a clock. Play starts the Frames tab and lists the frame shown after each tick, and the tests
// compare that list with one worked out from the delays. The export preview is stepped the same
// way, with its step messages caught by a small receiver object.
class AnimationPlaybackTest : public AnimationTest {
protected:
    // Plays and records the current frame after each tick.
    std::vector<int> Play(int ticks)
    {
        m_tab->OnPlay();
        std::vector<int> shown;
        for (int i = 0; i < ticks; ++i) {
            m_tab->OnTimerTick();
            shown.push_back(Current());
        }
        return shown;
    }
};

TEST_F(AnimationPlaybackTest, AFrameStaysItsDelayInTicksAndShortDelaysOneTick)
{
    MakeAnimation({0, 49, 1000, 100});
    m_doc->SetFixedLoop(false);
    std::vector<int> expected = {1, 2};
    expected.insert(expected.end(), 20, 2);  // 1000 ms: 20 ticks
    // Frame 2 already shows at tick 2, so nineteen of these twenty ticks still show it and the
    // twentieth moves on to frame 3.
    expected.back() = 3;
    expected.insert(expected.end(), {3, 0});  // 100 ms: 2 ticks
    EXPECT_EQ(Play(int(expected.size())), expected);
    EXPECT_EQ(m_tab->GetDelayEdit()->text(), "0");
}

TEST_F(AnimationPlaybackTest, AFixedLoopStopsAfterTheLastFrameAndEndlessNever)
{
    MakeAnimation({0, 0, 0});
    m_doc->SetFixedLoop(true);
    m_doc->SetLoopCount(1);
    // Picks a tool other than zoom, which playback switches to, so that the return to it can be
    // seen.
    GetToolManager()->SelectTool(32822);
    // Each frame once, the step back to the first, then nothing moves.
    EXPECT_EQ(Play(6), (std::vector<int>{1, 2, 0, 0, 0, 0}));
    EXPECT_FALSE(m_doc->IsPlaying());
    EXPECT_FALSE(m_tab->IsTimerRunning());
    EXPECT_EQ(GetToolManager()->GetSelectedId(), 32822);  // given back at Stop

    // Either setting alone makes the loop endless: a count of -1 with the fixed flag set, or the
    // flag cleared with a count of 1.
    for (auto [fixed, count] : {std::pair{true, -1}, {false, 1}}) {
        m_doc->SetFixedLoop(fixed);
        m_doc->SetLoopCount(count);
        const std::vector<int> shown = Play(30);
        EXPECT_TRUE(m_doc->IsPlaying());
        EXPECT_EQ(shown.back(), 0);  // 30 ticks: ten passes
        EXPECT_EQ(m_tab->GetCompletedLoops(), 10);
        EXPECT_EQ(GetToolManager()->GetSelectedId(), ID_TOOL_ZOOM);
        m_tab->OnStop();
    }
}

TEST_F(AnimationPlaybackTest, SwitchingDocumentsStopsThePlayback)
{
    MakeAnimation({100, 100});
    m_tab->OnPlay();
    ASSERT_TRUE(m_tab->IsTimerRunning());
    QImage white(kSide, kSide, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_NE(m_app->OpenDocumentFile(WritePicture(white, "other.png")), nullptr);
    EXPECT_FALSE(m_tab->IsTimerRunning());
    // m_doc still points to the animation, not to the picture just opened.
    EXPECT_FALSE(m_doc->IsPlaying());
}

TEST(AnimationTotalTime, PrintsMinutesSecondsAndThreeDigitMilliseconds)
{
    // Only the milliseconds are padded: 61005 is one minute, 1 second and 005. 999999 is 16
    // minutes (960000) and 39999 ms.
    for (auto [ms, text] : {std::pair{72500, "1m : 12.500s"}, {61005, "1m : 1.005s"}, {0, "0m : 0.000s"},
                            {999999, "16m : 39.999s"}})
        EXPECT_STREQ(CAnimationDialog::FormatTotalTime(ms).GetString(), text);
}

// Acts as the owner of a preview and keeps the wParam of each step message, in order of arrival.
struct StepRecorder : QObject {
    std::vector<int> steps;
    bool event(QEvent* e) override
    {
        // The type check has to come before the static_cast, which verifies nothing itself.
        if (e->type() != LumarboMessageEvent::EventType())
            return QObject::event(e);
        auto* msg = static_cast<LumarboMessageEvent*>(e);
        if (msg->message() == CAnimationThread::WM_ANIMATION_STEP)
            steps.push_back(int(msg->wParam()));
        return true;
    }
};

TEST_F(AnimationPlaybackTest, ThePreviewStepperHoldsAFrameDelayByTenPlusOneTicks)
{
    MakeAnimation({30, 0});
    StepRecorder owner;
    int stops = 0;
    CAnimationThread::SetLoopLimit(2);
    CAnimationThread preview;
    preview.StartPlayback(&owner, m_doc, [&stops] { ++stops; });
    EXPECT_TRUE(preview.IsRunning());
    std::vector<int> frames;
    // 30 / 10 + 1 gives 4, so the fourth tick moves to frame 1 and the fifth returns to frame 0,
    // ending the first pass.
    for (int i = 0; i < 10; ++i) {
        preview.OnTick();
        frames.push_back(preview.GetFrameIndex());
    }
    // 30 ms: 4 ticks on frame 0; 0 ms: 1 tick on frame 1.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(owner.steps, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(stops, 1);  // the second pass ended
    preview.StopPlayback();
    EXPECT_FALSE(preview.IsRunning());

    // A document without frames: frame 0 and a pass on every tick.
    CCrestollDoc empty;
    // Replaces the limit of 2 set above, which three passes of one tick each would reach.
    CAnimationThread::SetLoopLimit(-1);
    owner.steps.clear();
    preview.StartPlayback(&owner, &empty);
    for (int i = 0; i < 3; ++i)
        preview.OnTick();
    EXPECT_EQ(owner.steps, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(preview.GetLoops(), 3);
}

TEST_F(AnimationPlaybackTest, TheOptionsDialogChangesTheLoopAtOnce)
{
    MakeAnimation({10});
    m_doc->SetLoopCount(-1);
    int runs = 0;
    // Runs in place of the modal dialog, so the controls are worked without a message loop.
    CFrameCt::AnimationOptionsRunner() = [&](CAnimationOptions& dlg) {
        ++runs;
        dlg.InitDialog();
        EXPECT_TRUE(dlg.GetEndlessRadio()->isChecked());
        // The edit shows 1 although the document holds -1, and it is disabled while the loop is
        // endless.
        EXPECT_EQ(dlg.GetCountEdit()->text(), "1");
        EXPECT_FALSE(dlg.GetCountEdit()->isEnabled());
        dlg.GetFixedRadio()->click();
        EXPECT_EQ(m_doc->GetLoopCount(), 1);
        EXPECT_TRUE(m_doc->IsFixedLoop());
        dlg.GetCountEdit()->setText("");
        dlg.OnCountEdited();
        EXPECT_EQ(m_doc->GetLoopCount(), 1);
        dlg.GetCountEdit()->setText("25");
        dlg.OnCountEdited();
        EXPECT_EQ(m_doc->GetLoopCount(), 25);
        dlg.GetEndlessRadio()->click();
        EXPECT_EQ(m_doc->GetLoopCount(), -1);
        // The document has been checked after each step by now, so none of the changes depended on
        // OK.
        return INT_PTR(IDOK);
    };
    // The list's properties notification, sent to the tab by hand, is what opens the dialog.
    NMLISTCTRLEX nm;
    nm.hdr = {List(), CAnimationDialog::IDC_FRAME_LIST, LCXN_PROPERTIES};
    m_tab->SendNotify(&nm.hdr);
    EXPECT_EQ(runs, 1);
}

}  // namespace
