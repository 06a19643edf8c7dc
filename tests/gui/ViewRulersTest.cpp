// The view commands' zoom steps and the document view's rulers.
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "support/ControlTestSupport.h"
#include "ShellFixture.h"
#include "Libraries/General/Units.h"
#include "commands/ViewCt.h"
#include "shell/CrestollView.h"
#include "shell/Ruler.h"

namespace {

// Zooms are in thousandths, so 1000 is 1:1, 2000 is 2:1 and 1:16 is 62, the whole part of 62.5.
// Above 1:1 the steps lie 1000 apart; below it they are 1000 divided by 2, 3 and so on up to 16.
TEST(ViewZoomSteps, NextAndPreviousStayOnTheStepsAndWithinThem)
{
    struct Case {
        int z, next, previous;
    } const cases[] = {
        {62, 66, 62},       // 1:16 -> 1:15; stays
        {500, 1000, 333},   // 1:2 -> 1:1; -> 1:3
        {333, 500, 250},    // 1:3
        {1000, 2000, 500},  //
        {2000, 3000, 1000}, // 2:1 -> 1:1 going out
        {16000, 16000, 15000},
        {1500, 2000, 1000},  // a fitted zoom steps from its whole part
        {750, 1000, 500},
        {20000, 20000, 19000},  // past 16:1: Next does not zoom out
        {1, 1, 1},              // 1:1000: Previous does not zoom in
        {0, 0, 0},
        {-5, -5, -5},
    };
    // The calls are static and work on the number alone, so no view or document is needed here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(CViewCt::NextZoom(c.z), c.next);
        EXPECT_EQ(CViewCt::PreviousZoom(c.z), c.previous);
    }
    // Command ids map straight to zooms. Ids from 32786 enlarge, with 32800 giving 16:1; ids from
    // 32801 reduce, with 32815 giving 1:16; an id that is no zoom command gives 0.
    EXPECT_EQ(CViewCt::ZoomForCommand(ID_VIEW_NORMAL), 1000);
    EXPECT_EQ(CViewCt::ZoomForCommand(32786), 2000);
    EXPECT_EQ(CViewCt::ZoomForCommand(32800), 16000);
    EXPECT_EQ(CViewCt::ZoomForCommand(32801), 500);
    EXPECT_EQ(CViewCt::ZoomForCommand(32815), 62);
    EXPECT_EQ(CViewCt::ZoomForCommand(32830), 0);
}

// The size p is screen pixels per unit, and step is how many units lie between two labels. For 10
// pixels a centimetre a step of 2 spans 20 pixels; its 2 subdivisions make ticks 10 apart, and one
// halving brings them to 5.
TEST(RulerGraduation, FirstPairWithRoomElseTheFourth)
{
    struct Case {
        int unit;
        double p;
        bool ok;
        int step, subdivisions, halvings;
    } const cases[] = {
        {kUnitCentimeters, 10, true, 2, 2, 1},     // (1, 10) fails: 10 < 12
        {kUnitCentimeters, 200, true, 1, 10, 2},   // 20-pixel ticks halved to 10 and 5
        {kUnitCentimeters, 0.01, true, 50, 5, 0},  // none of the three: the fourth
        {kUnitPixels, 1, true, 100, 5, 2},
        {kUnitDegrees, 10, false, 0, 0, 0},  // no row
        {kUnitCentimeters, 0, false, 0, 0, 0},
        {kUnitCentimeters, -3, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        CRuler::Graduation g;
        ASSERT_EQ(CRuler::ChooseGraduation(c.unit, c.p, &g), c.ok);
        // A refused graduation has no values worth comparing, so the next case follows.
        if (!c.ok)
            continue;
        EXPECT_EQ(g.step, c.step);
        EXPECT_EQ(g.subdivisions, c.subdivisions);
        EXPECT_EQ(g.halvings, c.halvings);
    }
    // Below the labels: the last lengths of 11, 9, 7, 5, 3, 2.
    EXPECT_EQ(CRuler::FineTickLength(0, 3), 5);
    // The second argument picks how many lengths from the end of the list are in use and the first
    // indexes into those. With 3 in use they are 5, 3, 2, so index 0 gives 5 and index 2 gives 2.
    EXPECT_EQ(CRuler::FineTickLength(2, 3), 2);
    EXPECT_EQ(CRuler::FineTickLength(0, 1), 2);
}

// Opens a real picture file in a document and shows it in a view of known size, so that tests can
// ask for exact ruler geometry.
class RulerViewTest : public ShellTest {
protected:
    // The view returned belongs to m_parent through Qt's parent and child ownership; tests must
    // not delete it.
    CCrestollView* OpenView(QSize picture = QSize(100, 80), QSize area = QSize(300, 240))
    {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        m_doc = std::make_unique<CCrestollDoc>();
        EXPECT_TRUE(m_doc->OnOpenDocument(WritePicture(image).toUtf8().constData()));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(area);
        auto* view = new CCrestollView(m_parent.get());
        // Without a frame, no border width enters the geometry that the tests compare.
        view->setFrameShape(QFrame::NoFrame);
        view->resize(area);
        // The view joins the document before it is created and first updated, so the picture is
        // there when those steps run.
        m_doc->AddView(view);
        view->OnCreate();
        view->OnInitialUpdate();
        m_parent->show();
        return view;
    }
    void TearDown() override
    {
        // Deleting the parent deletes the view, and that has to happen while the document it was
        // added to still exists.
        m_parent.reset();
        m_doc.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CCrestollDoc> m_doc;
};

TEST_F(RulerViewTest, ShownRulersTakeTheMarginsAndFollowTheZoom)
{
    CCrestollView* view = OpenView();
    CRulerBar* bar = view->GetRulerBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(TUIGetDlgCtrlID(bar), 100);
    EXPECT_EQ(TUIGetDlgCtrlID(bar->GetRuler(0)), 101);
    EXPECT_EQ(TUIGetDlgCtrlID(bar->GetRuler(1)), 102);
    view->SetZoom(1000, 1000);
    // Taken before the rulers appear, to compare with the offset once they take their margins.
    const double leftBefore = view->GetImageToScreen().GetDx();

    view->ShowRulers(TRUE);
    EXPECT_TRUE(bar->GetRuler(0)->isVisible());
    CRect margins;
    view->GetRulerMargins(&margins);
    EXPECT_EQ(margins, CRect(20, 20, 0, 0));
    const QWidget* client = view->viewport();
    // Both rulers start at the client's corner and run its full length, so they overlap in the
    // first 20 by 20 pixels. The bar itself covers that square.
    EXPECT_EQ(bar->GetRuler(0)->geometry(), QRect(0, 0, client->width(), 20));
    EXPECT_EQ(bar->GetRuler(1)->geometry(), QRect(0, 0, 20, client->height()));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 20, 20));
    // The picture moved over by the ruler, and the ruler knows.
    EXPECT_GE(view->GetImageToScreen().GetDx(), leftBefore);
    EXPECT_DOUBLE_EQ(bar->GetRuler(0)->GetOffset(), view->GetImageToScreen().GetDx());
    view->SetZoom(2000, 1000);
    // The zoom is given as a fraction, so 2000 over 1000 is a scale of 2.0 in both directions.
    EXPECT_DOUBLE_EQ(bar->GetRuler(0)->GetScale(), 2.0);
    EXPECT_DOUBLE_EQ(bar->GetRuler(1)->GetScale(), 2.0);

    // Pixels: 96 a inch against the screen's 96, one unit an image pixel.
    view->SetRulerUnits(kUnitPixels);
    EXPECT_EQ(bar->GetRuler(0)->GetUnit(), kUnitPixels);
    // The screen's 96 over the ruler's 96 is 1, times the scale of 2 set above.
    EXPECT_DOUBLE_EQ(bar->GetRuler(0)->PixelsPerUnit(), 2.0);
    view->SetRulerUnits(kUnitInches);
    // A unit of real length needs the picture's own resolution, so the fixed 96 used for pixels
    // must give way to the document's.
    EXPECT_EQ(bar->GetRuler(0)->GetResolution(), m_doc->GetResolution());

    view->ShowRulers(FALSE);
    view->GetRulerMargins(&margins);
    EXPECT_EQ(margins, CRect(0, 0, 0, 0));
}

TEST_F(RulerViewTest, PaintedRulerShowsTheImageInWhiteWithTicksAndLabels)
{
    CCrestollView* view = OpenView();
    // At 2:1 the 100-pixel picture covers 200 screen pixels, which leaves room for the stretch
    // sampled below.
    view->SetZoom(2000, 1000);
    view->SetRulerUnits(kUnitPixels);
    view->ShowRulers(TRUE);
    CRuler* ruler = view->GetRulerBar()->GetRuler(0);
    const QImage shot = ruler->grab().toImage();
    GrabToTmp(ruler, "ruler-horizontal");
    GrabToTmp(view->GetRulerBar()->GetRuler(1), "ruler-vertical");
    // Over the image (from its left edge on) the band is white with dark
    // ticks; outside it the button face shows.
    const int left = int(ruler->GetOffset());
    // With a left margin of 20 for the vertical ruler, the picture's edge must lie right of 0.
    ASSERT_GT(left, 0);
    int white = 0, dark = 0;
    // Starts 2 pixels inside the picture and stops 20 short of its right edge, and keeps to rows 4
    // to 14 of the 20-pixel band, so borders do not count. That is at most 178 by 11, or 1958
    // pixels.
    for (int x = left + 2; x < left + 180 && x < shot.width(); ++x)
        for (int y = 4; y < 15; ++y) {
            const QColor c = shot.pixelColor(x, y);
            white += c == Qt::white;
            dark += c.lightness() < 100;
        }
    // Both bounds are far below the number of pixels sampled, so the exact shape of the label font
    // does not decide the result.
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 20);  // ticks and the labels "0", "20", ...
}

TEST_F(RulerViewTest, NoTicksWithoutAUnitSizeAndTheCornerStaysInANarrowView)
{
    QWidget parent;
    // Smaller than the 20-pixel corner in both directions, which leaves the corner no room to
    // move.
    parent.resize(15, 12);
    auto& bar = *new CRulerBar;
    ASSERT_TRUE(bar.Create(&parent, 100));
    bar.SetCornerOffsets(40, 40);
    bar.Layout();
    // The offsets of 40 are pulled back to 0, not to 15 - 20 = -5 and 12 - 20 = -8.
    EXPECT_EQ(bar.GetCornerOffsets(), QPoint(0, 0));
    // The default resolution is unit 15's factor, 0 here: nothing to draw.
    EXPECT_EQ(bar.GetRuler(0)->PixelsPerUnit(), 0.0);
    // With a resolution in place, it is the unit that leaves the ruler without a graduation.
    bar.SetResolution(96);
    bar.SetUnits(kUnitDegrees, kUnitDegrees);
    CRuler::Graduation g;
    EXPECT_FALSE(CRuler::ChooseGraduation(kUnitDegrees, bar.GetRuler(1)->PixelsPerUnit(), &g));
    bar.grab();  // paints without a step-table row
}

}  // namespace

#include "commands/NavigatorCt.h"

namespace {

// The slider has 31 positions with 1:1 in the middle at 15. Position 13 is 1:3 and position 16 is
// 2:1. Zooms past either end stay at 0 or 30 while the text still tells the true ratio, and a zoom
// of 0 gives -1 and no text.
TEST(NavigatorZoom, SliderPositionTextAndCommands)
{
    struct Case {
        int z;
        int slider;
        const char* text;
    } const cases[] = {
        {1500, 15, "1:1"},  // a fitted zoom reads its whole part
        {1000, 15, "1:1"},  {2000, 16, "2:1"},  {16000, 30, "16:1"}, {20000, 30, "20:1"},
        {333, 13, "1:3"},   {62, 0, "1:16"},    {1, 0, "1:1000"},    {0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(CNavigatorCt::SliderPosition(c.z), c.slider);
        EXPECT_EQ(std::string(CNavigatorCt::ZoomText(c.z).GetString()), c.text);
    }
    // The ids do not run along with the slider. Going right from 0 the reductions count down from
    // 32815 to 32801, then 1:1 has 32816, and the enlargements count up from 32786 to 32800.
    EXPECT_EQ(CNavigatorCt::SliderCommand(0), 32815u);
    EXPECT_EQ(CNavigatorCt::SliderCommand(14), 32801u);
    EXPECT_EQ(CNavigatorCt::SliderCommand(15), 32816u);
    EXPECT_EQ(CNavigatorCt::SliderCommand(16), 32786u);
    EXPECT_EQ(CNavigatorCt::SliderCommand(30), 32800u);
    // One past the last position gives 0, meaning no command.
    EXPECT_EQ(CNavigatorCt::SliderCommand(31), 0u);
    // Every position's command zooms to a step that maps back to it.
    for (int position = 0; position <= 30; ++position)
        EXPECT_EQ(CNavigatorCt::SliderPosition(CViewCt::ZoomForCommand(CNavigatorCt::SliderCommand(position))),
                  position);
}

}  // namespace
