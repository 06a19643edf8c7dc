/*
 * Checks how a slider turns a cursor position into a value and what it reports to its parent for
 * clicks and keys, and that a status tip sizes itself to its text. The click and key tests send
 * events straight to the slider, let the event loop run briefly, then compare the position and the
 * pairs of code and position that the parent recorded.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "support/ControlTestSupport.h"
#include "controls/SliderCtrlEx.h"
#include "controls/StatusTip.h"

namespace {

void Key(QWidget* w, QEvent::Type type, int key)
{
    QKeyEvent e(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The channel is 6..106 in a slider 113 wide.
constexpr int kLeft = 6;
constexpr int kWidth = 113;

}  // namespace

TEST(SliderCtrlEx, PositionUnderTheCursor)
{
    TestApp();
    CSliderCtrlEx slider;
    slider.resize(kWidth, 19);
    slider.SetRange(0, 3);
    ASSERT_EQ(slider.GetChannelRect().left(), kLeft);
    ASSERT_EQ(slider.GetChannelRect().right(), kLeft + 100);
    // The range 0..3 spreads over 100 pixels and rounds to the nearest: 50 pixels in is 1.5 and
    // gives 2, 34 is 1.02 and gives 1. The result is not held to the range, so 134 pixels give 4
    // and -20 give -1.
    struct Case {
        int x;
        int pos;
    } const cases[] = {{kLeft + 50, 2}, {kLeft, 0}, {kLeft + 100, 3}, {kLeft + 34, 1}, {kLeft + 134, 4},
                       {kLeft - 20, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(slider.PosFromX(c.x), c.pos) << c.x;
    // At 13 wide both channel edges fall on 6, which leaves nothing to divide by.
    slider.resize(2 * kLeft + 1, 19);  // a channel without width
    EXPECT_EQ(slider.PosFromX(50), 0);
}

TEST(SliderCtrlEx, FarClickJumpsAndReportsTrackThenPosition)
{
    TestApp();
    RecordingDialog parent;
    auto* slider = new CSliderCtrlEx(&parent);
    slider->setGeometry(0, 0, kWidth, 19);
    slider->SetRange(0, 100);
    parent.show();
    SendMouse(slider, QEvent::MouseButtonPress, QPoint(kLeft + 80, 10));
    ProcessEventsFor(5);
    EXPECT_EQ(slider->GetPos(), 80);
    EXPECT_EQ(Scrolls(parent), (std::vector<Scroll>{{5, 80}}));
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(kLeft + 80, 10));
    ProcessEventsFor(5);
    // The list still starts with the report of the press. The release adds one more track report,
    // code 5, and then the final position, code 4.
    EXPECT_EQ(Scrolls(parent), (std::vector<Scroll>{{5, 80}, {5, 80}, {4, 80}}));
    EXPECT_FALSE(slider->IsTracking());
    GrabToTmp(slider, "slider");
    slider->SetPaintedChannel(true);
    GrabToTmp(slider, "slider-painted");
}

TEST(SliderCtrlEx, Keys)
{
    TestApp();
    RecordingDialog parent;
    auto* slider = new CSliderCtrlEx(&parent);
    slider->SetRange(0, 100);
    slider->SetLineSize(1);
    slider->SetPageSize(10);
    // Page keys move by 10 and arrows by 1, stopping at the ends, so Page Down from 95 gives 100.
    // Code 0 goes with moves towards the start, 1 with moves towards the end, and Home and End
    // send 4. A key that cannot move the slider still reports, as Left at 0 does.
    struct Case {
        int from;
        int key;
        int pos;
        int code;
    } const cases[] = {
        {50, Qt::Key_PageUp, 40, 0}, {5, Qt::Key_PageUp, 0, 0},    {50, Qt::Key_PageDown, 60, 1},
        {95, Qt::Key_PageDown, 100, 1}, {50, Qt::Key_End, 100, 4}, {50, Qt::Key_Home, 0, 4},
        {50, Qt::Key_Left, 49, 0},   {50, Qt::Key_Up, 49, 0},     {0, Qt::Key_Left, 0, 0},
        {50, Qt::Key_Right, 51, 1},  {50, Qt::Key_Down, 51, 1},   {100, Qt::Key_Down, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        slider->SetPosAndRedraw(c.from);
        ProcessEventsFor(1);
        // Drops what setting the start position may have sent, so that the list holds the key's
        // reports alone.
        parent.seen.clear();
        Key(slider, QEvent::KeyPress, c.key);
        Key(slider, QEvent::KeyRelease, c.key);
        ProcessEventsFor(1);
        EXPECT_EQ(slider->GetPos(), c.pos);
        EXPECT_EQ(Scrolls(parent), (std::vector<Scroll>{{c.code, c.pos}, {8, c.pos}}));
    }
}

TEST(StatusTip, GrowsToALongTextAtOnce)
{
    TestApp();
    CStatusTip tip;
    tip.Create(nullptr);
    tip.SetWindowText(QStringLiteral("Short"));
    const QSize small = tip.size();
    const QString longText = QStringLiteral("A much longer hint that needs a far wider tip than before");
    tip.SetWindowText(longText);
    const QFontMetrics fm(tip.font());
    // The 4000 x 4000 rectangle is there so as not to limit the measured text. The tip adds 6
    // pixels to its width.
    EXPECT_EQ(tip.width(), fm.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft, longText).width() + 6);
    EXPECT_GT(tip.width(), small.width());
    tip.MoveTo(40, 50);
    tip.Show(true);
    EXPECT_EQ(tip.pos(), QPoint(40, 50));
    GrabToTmp(&tip, "status-tip");
    SendMouse(&tip, QEvent::MouseButtonPress, QPoint(3, 3));
    EXPECT_FALSE(tip.isVisible());
}
