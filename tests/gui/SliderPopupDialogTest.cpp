/*
 * Drives the popup slider both ways it can end. A press outside closes it with IDCANCEL and sends
 * its owner no scroll message; a press inside moves the slider, and the release closes it with
 * IDOK after the new position was reported.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "controls/SliderCtrlEx.h"
#include "shell/SliderPopupDialog.h"
#include "support/ControlTestSupport.h"

namespace {

// The slider's channel starts 6 pixels in.
constexpr int kLeft = 6;

}  // namespace

TEST(SliderPopupDialog, OutsideClosesUnchangedInsideSetsAndCloses)
{
    TestApp();
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside);
        RecordingDialog owner;
        CSliderPopupDialog popup(&owner);
        popup.m_rcWindow = QRect(200, 200, 100, 19);
        popup.m_pOwner = &owner;
        popup.m_nInitialPos = 30;
        popup.show();
        ASSERT_TRUE(popup.GetSlider());
        EXPECT_EQ(popup.GetSlider()->GetPos(), 30);
        EXPECT_EQ(popup.GetSlider()->geometry(), QRect(2, 2, 96, 15));
        if (inside) {
            GrabToTmp(&popup, "slider-popup");
            // Both events hit the same spot: 18 across in the popup is 16 in the slider, which
            // sits 2 pixels in.
            SendMouse(&popup, QEvent::MouseButtonPress, QPoint(2 + kLeft + 10, 8));
            SendMouse(popup.GetSlider(), QEvent::MouseButtonRelease, QPoint(kLeft + 10, 6));
        } else {
            SendMouse(&popup, QEvent::MouseButtonPress, QPoint(150, 40));
        }
        // It closes and tells its owner through posted messages: wait for
        // them however busy the machine is.
        const size_t messages = inside ? 3 : 0;
        for (int waited = 0; waited < 2000 && (popup.isVisible() || Scrolls(owner).size() < messages); waited += 10)
            ProcessEventsFor(10);
        // One more round, so a surplus message would still arrive and fail the comparison.
        ProcessEventsFor(10);
        EXPECT_FALSE(popup.isVisible());
        if (inside) {
            const int pos = popup.GetSlider()->GetPos();
            EXPECT_NE(pos, 30);
            // Two reports with code 5, then a last one with code 4, all carrying the final
            // position.
            EXPECT_EQ(Scrolls(owner), (std::vector<Scroll>{{5, pos}, {5, pos}, {4, pos}}));
            EXPECT_EQ(popup.result(), IDOK);
        } else {
            EXPECT_TRUE(Scrolls(owner).empty());
            EXPECT_EQ(popup.result(), IDCANCEL);
        }
    }
}

