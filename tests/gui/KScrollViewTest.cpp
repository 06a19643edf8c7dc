/*
 * Runs the scroll view without showing it, through a subclass that supplies a client size, a
 * resolution and a bar width and counts repaints and pixel moves. The tests set an image
 * rectangle, then zoom or scroll, and compare the visible part in image units, the bar states and
 * the image-to-screen mapping. Client size and bars depend on each other, since a bar that is
 * shown takes 16 pixels from the other direction. The numbers also cover limits: images smaller
 * than the window, zooms near the integer range, and a window or image without size.
 */
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "shell/KScrollView.h"

namespace {

// A view with a fixed client area, display and bar size, that counts its
// window effects instead of painting.
struct AppFirst {
    AppFirst() { TestApp(); }
};

// Base classes are constructed in the order listed, so AppFirst has made the application before
// the widget base starts. A member or the constructor body would be too late for that.
class TestView : private AppFirst, public CKScrollView {
public:

    CSize client{1000, 800};
    CSize dpi{96, 96};
    int invalidated = 0;
    int blits = 0;
    CSize lastBlit{0, 0};
    int zoomChanges = 0;

    CRect GetClientRect() const override
    {
        // The bars shown take their room from the client area.
        CRect r(0, 0, client.cx, client.cy);
        // The vertical bar costs width and the horizontal one height, so a 1000 x 800 client with
        // both bars has 984 x 784 left.
        if (GetBarStateY().shown)
            r.right -= 16;
        if (GetBarStateX().shown)
            r.bottom -= 16;
        return r;
    }
    CSize GetDisplayDpi() const override { return dpi; }
    CSize GetScrollBarSize() const override { return CSize(16, 16); }
    void OnZoomChanged() override { ++zoomChanges; }

protected:
    void InvalidateClient() override { ++invalidated; }
    void ScrollClient(int dx, int dy) override
    {
        ++blits;
        // In screen pixels, with the sign of the direction the picture moves.
        lastBlit = CSize(dx, dy);
    }
};

}  // namespace

TEST(KScrollViewFit, OpeningZoomFollowsTheReferenceArea)
{
    struct Case {
        CSize doc, reference;
        int start;
        int zoom;
        CSize shown;
    };
    // Zooms are in thousandths. The divisor is the whole quotient plus one, the larger of both
    // directions: 4000 / 1000 gives 5 and 3000 / 800 gives 4, so the zoom is 1000 / 5 = 200.
    const Case cases[] = {
        {{4000, 3000}, {1000, 800}, 1000, 200, {800, 600}},   // n = max(4, 5)
        {{1000, 800}, {1000, 800}, 1000, 500, {500, 400}},    // exactly the area: 1:2
        {{999, 799}, {1000, 800}, 1000, 1000, {999, 799}},    // one pixel smaller: 1:1
        {{300, 200}, {1000, 800}, 2000, 2000, {600, 400}},    // kept zoom above 1:1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc.cx);
        int zoom = 0;
        CSize shown;
        ASSERT_TRUE(CKScrollView::ComputeFitZoom(c.doc, c.reference, c.start, &zoom, &shown));
        EXPECT_EQ(zoom, c.zoom);
        EXPECT_EQ(shown, c.shown);
    }
    // A minimised reference area or an empty document changes nothing.
    int zoom = 7;
    EXPECT_FALSE(CKScrollView::ComputeFitZoom({4000, 3000}, {0, 0}, 1000, &zoom, nullptr));
    EXPECT_FALSE(CKScrollView::ComputeFitZoom({0, 3000}, {1000, 800}, 1000, &zoom, nullptr));
    // The 7 set above would be overwritten if a refused call still stored a result.
    EXPECT_EQ(zoom, 7);
}

TEST(KScrollView, SmallImageStaysCentredAndDoesNotScroll)
{
    TestView v;
    v.SetImageRect(CRect(0, 0, 100, 100));
    // The image is centred by letting the visible part start outside it: (1000 - 100) / 2 = 450 to
    // the left and (800 - 100) / 2 = 350 above.
    EXPECT_EQ(v.GetVisibleRect(), CRect(-450, -350, 550, 450));
    EXPECT_FALSE(v.GetBarStateX().shown);
    EXPECT_FALSE(v.GetBarStateY().shown);
    EXPECT_EQ(v.GetImageToScreen().MapPoint(0, 0), CPoint(450, 350));
    EXPECT_FALSE(v.ScrollBy(40, -30, TRUE));
    // One call carries two scroll codes, the horizontal one in the low byte and the vertical one
    // in the next. The result tells whether the view moved.
    EXPECT_FALSE(v.OnScroll(SB_LINEDOWN | (SB_PAGEDOWN << 8), 0, TRUE));
    EXPECT_EQ(v.GetVisibleRect().TopLeft(), CPoint(-450, -350));
}

TEST(KScrollView, LargeImageScrollsInsideItsBoundsOnTheBarScale)
{
    TestView v;
    v.SetImageRect(CRect(0, 0, 4000, 3000));
    // Both bars are needed and take their room.
    EXPECT_EQ(v.GetVisibleRect(), CRect(0, 0, 984, 784));
    EXPECT_TRUE(v.GetBarStateX().shown && v.GetBarStateX().enabled);
    EXPECT_EQ(v.GetBarStateX().page, 4031);  // 984 x 16385 / 4000, rounded
    EXPECT_EQ(v.GetBarStateX().pos, 0);

    EXPECT_TRUE(v.ScrollBy(100000, 0, TRUE));
    // The step is cut to what is left, so the view stops with its right edge on the image edge;
    // the next ScrollBy() then returns false.
    EXPECT_EQ(v.GetVisibleRect().left, 4000 - 984);
    EXPECT_EQ(v.GetBarStateX().pos, 12354);  // 3016 x 16384 / 4000, rounded
    EXPECT_FALSE(v.ScrollBy(10, 0, TRUE));

    EXPECT_TRUE(v.OnScroll(SB_TOP | (SB_BOTTOM << 8), 0, TRUE));
    EXPECT_EQ(v.GetVisibleRect().TopLeft(), CPoint(0, 3000 - 784));
    // The bar runs to 16384 for the whole image, so position 8192 is half of 4000. SB_NONE leaves
    // the vertical position alone.
    EXPECT_TRUE(v.OnScroll(SB_THUMBTRACK | (SB_NONE << 8), 8192, TRUE));
    EXPECT_EQ(v.GetVisibleRect().left, 2000);

    CSize page, line;
    v.GetScrollSizes(&page, &line);
    // A line is a tenth of the visible size, 984 / 10 = 98 and 784 / 10 = 78. A page is the rest,
    // 984 - 98 = 886, so one line stays in sight.
    EXPECT_EQ(line, CSize(98, 78));
    EXPECT_EQ(page, CSize(886, 706));

    v.ScrollToPoint(1000, 1000);
    EXPECT_EQ(v.GetVisibleRect().CenterPoint(), CPoint(1000, 1000));
}

TEST(KScrollView, BlitScrollMovesPixelsOnlyWhileSwitchedOn)
{
    TestView v;
    v.SetImageRect(CRect(0, 0, 4000, 3000));
    v.SetZoom(1, 2);
    // Setting the image and the zoom may repaint too, so the counters start from zero here.
    v.invalidated = v.blits = 0;
    EXPECT_TRUE(v.ScrollBy(100, 0, TRUE));
    EXPECT_EQ(v.blits, 1);
    // The view goes right, so the picture goes left and the sign is negative.
    EXPECT_EQ(v.lastBlit, CSize(-50, 0));  // 100 image units at 1:2

    v.SetBlitScroll(FALSE);
    v.invalidated = v.blits = 0;
    EXPECT_TRUE(v.ScrollBy(0, 100, TRUE));
    EXPECT_TRUE(v.ScrollBy(-20, 0, TRUE));
    EXPECT_EQ(v.blits, 0);
    EXPECT_EQ(v.invalidated, 2);
}

TEST(KScrollView, ZoomIsClampedToItsLimits)
{
    TestView v;
    v.SetImageRect(CRect(0, 0, 400, 300));
    v.SetZoom(1, 1000);
    // The request 1:1000 is raised to the lower limit of 5 percent, and 50:1 below is cut to 1000
    // percent.
    EXPECT_EQ(v.GetZoomX(), CFraction(5, 100));
    v.SetZoom(50, 1);
    EXPECT_EQ(v.GetZoomX(), CFraction(1000, 100));
    EXPECT_EQ(v.ScaleToView(1000), 10000);

    // 2^31 - 1 pixels: a 1,000,000-pixel-wide image allows at most ~2147:1.
    v.SetZoomLimitsForImage(1, 20000000, 1000, 1000000, 10);
    EXPECT_LE(v.GetMaxZoom().Compare(CFraction(2147483647, 1000000)), 0);
    v.SetZoom(20000, 1);
    EXPECT_GT(v.ScaleToView(1000000), 2147000000);  // no overflow (MulDiv gives -1)
}

TEST(KScrollView, ZoomToRectFitsAndRefitsOnResize)
{
    TestView v;
    v.SetImageRect(CRect(0, 0, 4000, 3000));
    v.ZoomToRect(CRect(0, 0, 4000, 3000), TRUE);
    EXPECT_EQ(v.GetZoomX(), CFraction(1, 4));  // min(1000 / 4000, 800 / 3000)
    EXPECT_TRUE(v.IsFitted());
    EXPECT_FALSE(v.GetBarStateX().shown);

    v.client = CSize(2000, 1500);
    v.resize(2000, 1500);
    // Fitting uses the client area without bars, since a fitted image needs none: 2000 / 4000 and
    // 1500 / 3000 both give 1:2.
    v.ZoomToRect(v.GetImageRect(), TRUE);
    EXPECT_EQ(v.GetZoomX(), CFraction(1, 2));

    // A part of the image: zoomed so it fills the area left by the bars.
    v.ZoomToRect(CRect(1000, 1000, 1492, 1371), FALSE);
    EXPECT_FALSE(v.IsFitted());
    // The bars leave 1984 x 1484. The part is 492 x 371, so 1984 / 492 = 4.03 and 1484 / 371 = 4;
    // the smaller one is taken so that the whole part fits.
    EXPECT_EQ(v.GetZoomX(), CFraction(4, 1));
    EXPECT_EQ(v.GetVisibleRect().TopLeft(), CPoint(1000, 1000));

    // A zoom request ends the fit.
    v.ZoomToRect(v.GetImageRect(), TRUE);
    v.SetZoom(1, 1);
    EXPECT_FALSE(v.IsFitted());
}

TEST(KScrollView, NoRoomOrNoImageChangesNothing)
{
    TestView v;
    v.ZoomToRect(CRect(0, 0, 0, 0), TRUE);  // empty document
    EXPECT_EQ(v.GetZoomX(), CFraction(1, 1));
    v.SetImageRect(CRect(0, 0, 400, 300));
    const CRect before = v.GetVisibleRect();
    v.client = CSize(0, 0);  // minimised
    v.ZoomToRect(v.GetImageRect(), TRUE);
    v.SetZoom(2, 1);
    // An image size of 0 must not end in a division by zero when the largest zoom is worked out.
    v.SetZoomLimitsForImage(1, 20000, 1000, 0, 0);
    // Requests made while there is no client area leave the old position, so the view looks the
    // same when the window is restored.
    EXPECT_EQ(v.GetVisibleRect(), before);
    EXPECT_FALSE(v.ScrollBy(5, 5, TRUE));
}

TEST(KScrollView, ScreenResolutionScalesByTheDisplayDpi)
{
    TestView v;
    v.dpi = CSize(192, 192);
    // 192 dots per inch on the display against 96 asked for gives two screen pixels per image
    // unit.
    v.SetScreenResolution(96);
    v.SetImageRect(CRect(0, 0, 100, 100));
    // One image unit covers two screen pixels at zoom 1.
    const CRect onScreen = v.GetImageToScreen().MapRect(CRect(0, 0, 100, 100));
    EXPECT_EQ(onScreen.Width(), 200);
    // The margin is counted in screen pixels after scaling: (1000 - 200) / 2 = 400.
    EXPECT_EQ(onScreen.left, 400);
    // Takes a rectangle on the screen and gives it back in image units, so it undoes the mapping
    // above.
    EXPECT_EQ(v.GetObjectScreenRect(&onScreen), CRect(0, 0, 100, 100));
}
