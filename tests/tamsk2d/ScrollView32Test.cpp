/*
 * Tests the zoom and scroll arithmetic of a scroll view without a real window. A subclass supplies
 * a fixed client area and counts the invalidate and scroll calls, so a test can see both the new
 * visible rectangle and how the view chose to update the screen. The visible rectangle is in paper
 * coordinates and scroll bar positions use a range of 16384, whatever the paper size. Setting the
 * paper or the zoom decides which bars show, and this in turn changes the client area.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/framework/MulDiv.h"
#include "tamsk2d/widgets/T2DScrollView32.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_Tamsk2D";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        app = new QApplication(argc, argv);
    return *app;
}

// A view with a fixed 400 x 300 area and 16-pixel bars, recording the window
// effects instead of performing them.
class TestView : public T2DScrollView32 {
public:
    static constexpr int kBar = 16;
    CSize full{400, 300};
    int invalidated = 0;
    int scrolls = 0;
    CSize lastScroll{0, 0};
    CSize lastChange{0, 0};

    CSize GetScrollBarSize() const override { return CSize(kBar, kBar); }
    CRect GetClientRect() const override
    {
        // A vertical bar takes width and a horizontal bar takes height, so the client area follows
        // the bar state the base class has just worked out.
        return CRect(0, 0, full.cx - (GetBarStateY().shown ? kBar : 0), full.cy - (GetBarStateX().shown ? kBar : 0));
    }
    void OnScrollChange(CSize d) override { lastChange = d; }

protected:
    void InvalidateClient() override { ++invalidated; }
    void ScrollClient(int dx, int dy) override
    {
        ++scrolls;
        lastScroll = CSize(dx, dy);
    }
};

struct AppFirst {
    AppFirst() { App(); }
};

// Members are built in the order of their declaration, so app must stay above view: a widget needs
// a QApplication when it is constructed.
struct ScrollView32Test : ::testing::Test {
    AppFirst app;  // before the view
    TestView view;
};

// One scroll request carries a code for each direction, horizontal in the low byte and vertical in
// the high byte. 0xFF in a byte means no action in that direction.
constexpr UINT Horz(UINT code) { return code | 0xFF00u; }
constexpr UINT Vert(UINT code) { return 0xFFu | (code << 8); }

TEST_F(ScrollView32Test, ZoomIsClampedToRange)
{
    // The default range is 5/100 to 1000/100: 1/100 is raised to the lower end and 20/1 is cut to
    // the upper one.
    struct Case {
        TCFraction in, expected;
    } cases[] = {
        {{1, 100}, {5, 100}},
        {{20, 1}, {1000, 100}},
        {{3, 2}, {3, 2}},
    };
    for (const Case& c : cases) {
        view.SetZoom(c.in, c.in);
        TCFraction x, y;
        view.GetZoom(&x, &y);
        EXPECT_EQ(x, c.expected) << c.in.GetNumerator() << "/" << c.in.GetDenominator();
        EXPECT_EQ(y, c.expected);
    }
    // 6/4 equals the 3/2 already set, so the view compares values and reports no change.
    EXPECT_FALSE(view.SetZoom(TCFraction(6, 4), TCFraction(3, 2)));

    view.SetZoom(TCFraction(3, 2), TCFraction(2, 1));
    // The single-value form reports the horizontal zoom, 3/2 of 100, and not the vertical 200.
    EXPECT_EQ(view.GetZoom(100), 150);
    EXPECT_EQ(view.GetMinZoom(100), 5);
    EXPECT_EQ(view.GetMaxZoom(100), 1000);
}

TEST_F(ScrollView32Test, SmallPaperIsCentred)
{
    view.SetPaperRect(CRect(0, 0, 100, 100));
    // The spare space is split evenly: (400 - 100) / 2 = 150 on the left and (300 - 100) / 2 = 100
    // on top, so the visible rectangle starts at negative coordinates.
    EXPECT_EQ(CRect(view.GetScrollRect()), CRect(-150, -100, 250, 200));
    EXPECT_FALSE(view.GetBarStateX().shown);
    EXPECT_EQ(view.GetLtPaperToDevice().ApplyToP(CPoint(0, 0)), CPoint(150, 100));
    // No range: scrolling keeps it centred.
    EXPECT_FALSE(view.ScrollBy(CSize(30, 30), TRUE));
}

TEST_F(ScrollView32Test, LargePaperGetsBarsAndScrolls)
{
    view.SetPaperRect(CRect(0, 0, 4000, 3000));
    // Both bars show, leaving 384 x 284 pixels, and at 100% that is also the visible part of the
    // paper.
    EXPECT_EQ(CRect(view.GetScrollRect()), CRect(0, 0, 400 - 16, 300 - 16));
    EXPECT_TRUE(view.GetBarStateX().shown);
    EXPECT_TRUE(view.GetBarStateY().shown);
    EXPECT_EQ(view.GetBarStateX().page, MulDiv(384, 16385, 4000));

    // The thumb at the middle puts the visible start at the middle.
    EXPECT_TRUE(view.OnScroll(Horz(T2D_SB_THUMBTRACK), 8192, TRUE));
    EXPECT_EQ(view.GetScrollRect().left, 2000);
    // The picture moves against the scroll direction: the view goes right by 2000, so the pixels
    // go left.
    EXPECT_EQ(view.lastScroll, CSize(-2000, 0));
    EXPECT_EQ(view.lastChange, CSize(2000, 0));
    EXPECT_EQ(view.GetBarStateX().pos, 8192);

    view.OnScroll(Vert(T2D_SB_PAGEDOWN), 0, TRUE);
    // A page is the visible height less one line, and a line is a tenth of that height: 284 / 10 =
    // 28, so a page is 256.
    EXPECT_EQ(view.GetScrollRect().top, 284 - 28);
    view.OnScroll(Vert(T2D_SB_LINEUP), 0, TRUE);
    EXPECT_EQ(view.GetScrollRect().top, 256 - 28);
    view.OnScroll(Vert(T2D_SB_BOTTOM), 0, TRUE);
    EXPECT_EQ(view.GetScrollRect().bottom, 3000);
    view.OnScroll(Horz(T2D_SB_TOP), 0, TRUE);
    EXPECT_EQ(view.GetScrollRect().left, 0);
    view.OnScroll(Vert(T2D_SB_TOP), 0, TRUE);
    EXPECT_EQ(view.GetScrollRect().top, 0);
    // Past the edge stops at the edge.
    view.ScrollBy(CSize(-50, 100000), TRUE);
    // Both directions are limited separately; the lowest top edge is the paper height less the
    // visible height, 3000 - 284 = 2716.
    EXPECT_EQ(CPoint(view.GetScrollRect().TopLeft()), CPoint(0, 3000 - 284));
}

TEST_F(ScrollView32Test, FarScrollInvalidatesInsteadOfScrolling)
{
    view.SetPaperRect(CRect(0, 0, 100000, 1000));
    // Setting the paper may itself repaint, so the counters start again here.
    view.invalidated = 0;
    view.scrolls = 0;
    view.OnScroll(Horz(T2D_SB_THUMBTRACK), 8192, TRUE);
    EXPECT_EQ(view.GetScrollRect().left, 50000);
    // A shift of 50000 pixels leaves nothing of the 384 visible ones to reuse, so a single repaint
    // replaces the scroll.
    EXPECT_EQ(view.invalidated, 1);
    EXPECT_EQ(view.scrolls, 0);
}

TEST_F(ScrollView32Test, UpdateZoomRangeKeepsObjectWithin32BitPixels)
{
    view.SetPaperRect(CRect(0, 0, 1000, 1000));
    view.SetZoom(5, 1);
    // The largest int divided by the extent, 2147483647 / 1000000000, is about 2.147 and caps the
    // zoom below the requested 1000%. The current 500% lies above the new limit and is pulled down
    // with it.
    view.UpdateZoomRange(5, 1000, 100, CSize(1000000000, 10));
    EXPECT_EQ(view.GetMaxZoom(100), 215);  // 214.7, rounded
    EXPECT_EQ(view.GetZoom(100), 215);

    // A zero extent sets no bound.
    view.UpdateZoomRange(5, 1000, 100, CSize(0, 0));
    EXPECT_EQ(view.GetMaxZoom(100), 1000);
}

TEST_F(ScrollView32Test, ZoomToRect)
{
    view.SetPaperRect(CRect(0, 0, 800, 600));
    view.SetIsZoomFitAll();
    EXPECT_TRUE(view.IsZoomFitAll());
    // 400 / 800 and 300 / 600 both give 50%, so the whole paper fits exactly and no bar is needed.
    EXPECT_EQ(view.GetZoom(100), 50);
    EXPECT_EQ(CRect(view.GetScrollRect()), CRect(0, 0, 800, 600));

    // An empty rectangle keeps the zoom.
    view.SetZoomToRect(CRect(10, 10, 10, 50), TRUE);
    EXPECT_EQ(view.GetZoom(100), 50);
    EXPECT_EQ(view.GetZoomForRect(CRect(0, 0, 0, 0), FALSE, 100), 50);

    // Setting a zoom explicitly also leaves the fit-all mode.
    view.SetZoom(1, 1);
    EXPECT_FALSE(view.IsZoomFitAll());
    EXPECT_EQ(view.GetZoom(100), 100);
}

TEST_F(ScrollView32Test, ClientPaperRoundTrip)
{
    view.SetPaperRect(CRect(0, 0, 5000, 5000));
    view.SetZoom(3, 2);
    view.ScrollBy(CSize(777, 333), TRUE);
    POINT p{123, 77};
    view.ClientToPaper(&p, 1);
    view.PaperToClient(&p, 1);
    // At 150% the paper coordinates are coarser than pixels, so rounding may cost one pixel on the
    // way back.
    EXPECT_NEAR(p.x, 123, 1);
    EXPECT_NEAR(p.y, 77, 1);
    CPoint origin = view.GetLtPaperToDevice().ApplyToP(view.GetScrollRect().TopLeft());
    // Whatever the scroll position, the corner of the visible rectangle maps to the client's
    // origin.
    EXPECT_EQ(origin, CPoint(0, 0));
}

}  // namespace
