/*
 * Checks the colour and angle arithmetic and the direction, angle and hue range controls built on
 * it. Synthetic mouse events go straight to a control; the tests then read its state and the
 * messages its parent dialog recorded. The select bar and the preview bar are tested as partners:
 * the ranges chosen in the first decide which columns of the second show the adjusted colour.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "support/ControlTestSupport.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIImageList.h"
#include "controls/ColourAngle.h"
#include "controls/TUIDirectionCtrl.h"
#include "controls/TUIHSVBarWnd.h"
#include "controls/TUIPopupAngleCtrl.h"
#include "controls/TUISelectBarWnd.h"

namespace {

// Keeps just the message codes, in order of arrival, so that a test can compare a whole gesture at
// once.
std::vector<UINT> Messages(const RecordingDialog& d)
{
    std::vector<UINT> out;
    for (const auto& m : d.seen)
        out.push_back(m.message);
    return out;
}

using Ranges = std::vector<TUISelectBarWnd::Range>;

}  // namespace

TEST(HslToRgb, Table)
{
    struct Case {
        float h, s, l;
        COLORREF rgb;
    } const cases[] = {
        {0, 1, 0.5f, RGB(255, 0, 0)},     {120, 1, 0.5f, RGB(0, 255, 0)},   {30, 1, 0.5f, RGB(255, 127, 0)},
        {77, 0, 1, RGB(255, 255, 255)},   {300, 0, 1, RGB(255, 255, 255)},  {10, 0, 0.5f, RGB(127, 127, 127)},
        {-60, 1, 0.5f, RGB(255, 0, 255)}, {300, 1, 0.5f, RGB(255, 0, 255)}, {660, 1, 0.5f, RGB(255, 0, 255)},
        // Channels beyond one are held at 255, not wrapped round a byte.
        {0, 1, 1.2f, RGB(255, 255, 255)}, {0, 0, 1.01f, RGB(255, 255, 255)},
    };
    // Channels are cut, not rounded: half of 255 is 127.5 and gives 127. Hues -60, 300 and 660 are
    // one colour, as they differ by whole turns.
    for (const Case& c : cases)
        EXPECT_EQ(HslToRgb(c.h, c.s, c.l), c.rgb) << c.h << " " << c.s << " " << c.l;
    // The last call below passes an infinite hue, which has no remainder; its colour is not
    // checked, only that the call returns.
    EXPECT_EQ(HueToChannel(0.0f, 1.0f, -60.0f), HueToChannel(0.0f, 1.0f, 300.0f));
    // Any hue is reduced, however far out.
    EXPECT_EQ(HueToChannel(0.0f, 1.0f, 1e30f), HueToChannel(0.0f, 1.0f, std::fmod(1e30f, 360.0f)));
    (void)HslToRgb(std::numeric_limits<float>::infinity(), 1, 0.5f);
}

TEST(AngleBetweenPoints, Directions)
{
    struct Case {
        float x, y;
        float angle;
    } const cases[] = {{15, 10, 90}, {10, 0, 180}, {0, 10, 270}, {10, 20, 360}, {10, 10, 0}, {20, 0, 135}};
    // Degrees start straight down and grow counter-clockwise on the screen: right is 90, up 180,
    // left 270. Straight down itself gives 360, while 0 is the answer for a point on the centre.
    for (const Case& c : cases)
        EXPECT_NEAR(AngleBetweenPoints(c.x, c.y, 10, 10), c.angle, 1e-3f) << c.x << "," << c.y;
}

TEST(TUIDirectionCtrl, PicksTheDirectionUnderTheMouse)
{
    TestApp();
    RecordingDialog parent;
    auto* ctrl = new TUIDirectionCtrl(&parent);
    TUISetDlgCtrlID(ctrl, 1201);
    ctrl->setGeometry(0, 0, 64, 64);
    parent.show();
    struct Case {
        QPoint at;
        int direction;
    } const cases[] = {{{32, 2}, 0}, {{60, 4}, 1}, {{62, 32}, 2}, {{32, 62}, 4}, {{2, 32}, 6}, {{4, 4}, 7}};
    // Directions count clockwise from 0 at the top, with the odd numbers in the corners: 1 is top
    // right and 7 top left.
    for (const Case& c : cases)
        EXPECT_EQ(ctrl->DirectionFromPoint(c.at), c.direction) << c.at.x() << "," << c.at.y();
    SendMouse(ctrl, QEvent::MouseButtonPress, {32, 2});
    SendMouse(ctrl, QEvent::MouseMove, {62, 32});
    // Press and move stay silent. The parent gets one command, on release, for the direction under
    // the release point.
    EXPECT_TRUE(parent.seen.empty());
    SendMouse(ctrl, QEvent::MouseButtonRelease, {62, 32});
    EXPECT_EQ(ctrl->GetDirection(), 2);
    EXPECT_EQ(parent.Commands(), (std::vector<std::pair<int, int>>{{1201, 0}}));
    GrabToTmp(ctrl, "direction");
}

TEST(TUIPopupAngleCtrl, DragSendsStepsThenRelease)
{
    TestApp();
    RecordingDialog parent;
    auto* dial = new TUIPopupAngleCtrl(&parent);
    dial->setGeometry(0, 0, 48, 48);
    parent.show();
    // The centre is (24, 24). This dial counts from the right and clockwise, unlike
    // AngleBetweenPoints: below the centre is 90, above it 270.
    SendMouse(dial, QEvent::MouseButtonPress, {44, 24});
    EXPECT_NEAR(dial->GetAngle(), 0.0f, 1e-3f);
    SendMouse(dial, QEvent::MouseMove, {24, 44});
    EXPECT_NEAR(dial->GetAngle(), 90.0f, 1e-3f);
    SendMouse(dial, QEvent::MouseMove, {4, 24});
    GrabToTmp(dial, "angle-dragging");
    SendMouse(dial, QEvent::MouseButtonRelease, {24, 4});
    EXPECT_NEAR(dial->GetAngle(), 270.0f, 1e-3f);
    // The press sends nothing, so two moves and a release make three messages.
    EXPECT_EQ(Messages(parent), (std::vector<UINT>{WM_ANGLE_DRAGGING, WM_ANGLE_DRAGGING, WM_ANGLE_RELEASED}));
    dial->DrawPointer(TRUE);
    dial->m_fAngle = 45.0f;
    dial->DrawPointer();
    GrabToTmp(dial, "angle");
}

TEST(TUIHSVBarWnd, ColumnsFollowTheAdjustment)
{
    TestApp();
    TUIHSVBarWnd bar;
    // At 360 pixels each column is one degree of hue, so a column number can be read as its hue.
    bar.resize(360, 12);
    EXPECT_EQ(bar.ColumnColour(0), RGB(255, 0, 0));
    EXPECT_EQ(bar.ColumnColour(120), RGB(0, 255, 0));
    bar.SetAdjustment(120, 0, 0);
    EXPECT_EQ(bar.ColumnColour(0), RGB(0, 255, 0));
    bar.SetAdjustment(0, -255, 0);  // no saturation: grey
    EXPECT_EQ(bar.ColumnColour(200), RGB(127, 127, 127));
    bar.SetAdjustment(0, 0, 256);  // lightness held at 1
    EXPECT_EQ(bar.ColumnColour(50), RGB(255, 255, 255));
    bar.SetAdjustment(0, 0, 0);
    GrabToTmp(&bar, "hsv-bar");
    // Position now stands for something other than hue: the left end is black and the middle is
    // full red, hue 0 at half lightness.
    bar.SetColorize(TRUE);
    EXPECT_EQ(bar.ColumnColour(0), RGB(0, 0, 0));
    EXPECT_EQ(bar.ColumnColour(180), RGB(255, 0, 0));
    GrabToTmp(&bar, "hsv-bar-colorize");
}

TEST(TUISelectBarWnd, RangesStayWideAndApart)
{
    TestApp();
    RecordingDialog parent;
    auto* bar = new TUISelectBarWnd;
    bar->Create(0, RECT{0, 0, 360, 14}, &parent, 1203);
    auto* preview = new TUIHSVSelectBarWnd(&parent);
    preview->setGeometry(0, 20, 360, 12);
    preview->SetPartner(bar);
    bar->SetPartner(preview);
    parent.show();
    // A new bar starts with one range over the whole circle.
    EXPECT_EQ(bar->GetRanges(), (Ranges{{0, 360}}));
    EXPECT_TRUE(bar->HitTestRange(359, 0));

    bar->ClearRanges();
    EXPECT_FALSE(bar->HitTestRange(10, 0));
    bar->AddRange(10, 40);
    bar->AddRange(60, 100);
    struct Case {
        const char* what;
        QPoint from, to;
        Ranges after;
    } const cases[] = {
        {"left edge of the second into the first", {62, 5}, {20, 5}, {{10, 40}, {41, 100}}},
        {"right edge of the first past the second", {39, 5}, {200, 5}, {{10, 40}, {41, 100}}},
        {"left edge of the first past its right", {11, 5}, {39, 5}, {{34, 40}, {41, 100}}},
        {"second moved left onto the first", {70, 5}, {20, 5}, {{34, 40}, {41, 100}}},
    };
    // The rows share one bar, so each starts from the ranges the row before left. Neighbours stay
    // one degree apart: an edge dragged to 20 stops at 41, just past 40. A range also keeps six
    // degrees, so a left edge dragged to 39 stops at 34. Pressing near an edge grabs that edge,
    // pressing at 70 moves the whole range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent.seen.clear();
        SendMouse(bar, QEvent::MouseButtonPress, c.from);
        SendMouse(bar, QEvent::MouseMove, c.to);
        SendMouse(bar, QEvent::MouseButtonRelease, c.to);
        EXPECT_EQ(bar->GetRanges(), c.after);
        // One message per drag, even in the rows where the ranges end up unchanged.
        EXPECT_EQ(Messages(parent), std::vector<UINT>{WM_HUERANGES_CHANGED});
    }
    // A click beside the ranges adds one 26 wide; moving it right stops
    // before nothing and stays inside.
    SendMouse(bar, QEvent::MouseButtonPress, {200, 5});
    SendMouse(bar, QEvent::MouseMove, {400, 5});
    SendMouse(bar, QEvent::MouseButtonRelease, {400, 5});
    // 360 - 26 = 334: the end of the bar stops the range without narrowing it.
    EXPECT_EQ(bar->GetRanges().back(), (TUISelectBarWnd::Range{334, 360}));
    // A right click deletes it.
    SendMouse(bar, QEvent::MouseButtonPress, {340, 5}, Qt::RightButton);
    EXPECT_EQ(bar->GetRanges().size(), 2u);

    // Hue is given in 255ths of a turn: 85 / 255 * 360 = 120 degrees, so column 50 shows hue 170.
    // Column 10 lies before the first range, which starts at 34.
    preview->SetHSV(85, 0, 0);  // a third of the circle further
    EXPECT_EQ(preview->ColumnColour(50), HslToRgb(170, 1, 0.5f));  // inside: shifted
    EXPECT_EQ(preview->ColumnColour(10), HslToRgb(10, 1, 0.5f));   // outside: unadjusted
    GrabToTmp(bar, "select-bar");
    GrabToTmp(preview, "hsv-select-bar");

    bar->ClearRanges();
    bar->AddRange(0, 180);
    // Only the free part of the span is added, and it starts at 181 to keep the gap after 180.
    bar->SelectSpan(0, 360);
    EXPECT_EQ(bar->GetRanges(), (Ranges{{0, 180}, {181, 360}}));

    // The ranges are in degrees and outlast the resize; it is the mapping from pixels that has no
    // meaning at zero width.
    bar->resize(0, 14);  // no width: nothing to hit, nothing to add
    EXPECT_FALSE(bar->HitTestRange(10, 0));
    bar->SelectSpan(0, 10);
    EXPECT_EQ(bar->GetRanges().size(), 2u);
}
