// The document view: rendering, hints to invalidations, zoom to fit, the
// caption and the shared feedback surface.
#include <QWidget>

#include "ShellFixture.h"
#include "Libraries/General/Units.h"
#include "document/UpdateHints.h"
#include "platform/gdi/DC.h"
#include "shell/CrestollView.h"
#include "tools/BaseMt.h"
#include "tools/CropMt.h"
#include "tools/ToolManager.h"

namespace {

// Records the clip box of every paint pass.
class RecordingView : public CCrestollView {
public:
    using CCrestollView::CCrestollView;
    void OnDraw(CDC* dc) override
    {
        CRect box;
        dc->GetClipBox(&box);
        clips.push_back(box);
        CCrestollView::OnDraw(dc);
    }
    std::vector<CRect> clips;
};

// Draws an inverted 10 x 10 square through the view's shared DC.
class SquareTool : public CBaseMt {
public:
    SquareTool() : CBaseMt(ID_TOOL_ZOOM) {}
    void ToggleFeedback() override
    {
        ++toggles;
        CDC* dc = view->AcquireClientDC();
        CRect r(2, 2, 12, 12);
        dc->InvertRect(&r);
        view->ReleaseClientDC(dc);
    }
    CCrestollView* view = nullptr;
    int toggles = 0;
};

class ViewTest : public ShellTest {
protected:
    // A view at 1:1 over an opened picture, inside a parent of the given
    // size (the reference area of zoom to fit without a main window).
    RecordingView* OpenView(const QImage& picture, QSize area = QSize(200, 150))
    {
        m_doc = std::make_unique<CCrestollDoc>();
        EXPECT_TRUE(m_doc->OnOpenDocument(WritePicture(picture).toUtf8().constData()));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(area);
        auto* view = new RecordingView(m_parent.get());
        view->setFrameShape(QFrame::NoFrame);
        view->resize(area);
        m_doc->AddView(view);
        view->OnCreate();
        view->OnInitialUpdate();
        view->UpdateWindow();
        view->clips.clear();
        return view;
    }
    void TearDown() override
    {
        m_parent.reset();
        m_doc.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<CCrestollDoc> m_doc;
    std::unique_ptr<QWidget> m_parent;
};

QImage Checker4x3()
{
    QImage image(4, 3, QImage::Format_RGB32);
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, colours[(x + y) % 4]);
    return image;
}

TEST_F(ViewTest, RendersTheCompositeAtTheZoomWithTheHatchOutside)
{
    const QImage picture = Checker4x3();
    RecordingView* view = OpenView(picture, QSize(40, 30));
    ASSERT_EQ(view->ScaleToView(1000), 1000);
    // Zooms whose scale is exact in float: the sampling boundaries fall on
    // whole pixels.
    for (int zoom : {1000, 2000, 4000}) {
        view->SetZoom(zoom, 1000);
        view->UpdateWindow();
        const QImage& shown = view->GetBackingImage();
        const int f = zoom / 1000;
        const CRect canvas = view->GetImageToScreen().MapRect(CRect(0, 0, 4, 3));
        ASSERT_EQ(canvas.Width(), 4 * f);

        for (int y = 0; y < 3 * f; ++y)
            for (int x = 0; x < 4 * f; ++x)
                ASSERT_EQ(shown.pixel(canvas.left + x, canvas.top + y) & 0xFFFFFF,
                          picture.pixel(x / f, y / f) & 0xFFFFFF)
                    << "zoom " << zoom << " at " << x << "," << y;
        // Outside the canvas only the hatch's two colours appear.
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, 0) & 0xFFFFFF;
            if (x < canvas.left || x >= canvas.right || canvas.top > 0) {
                EXPECT_TRUE(c == 0xC4C4C4 || c == 0xFFFFFF) << std::hex << c;
            }
        }
    }
}

TEST_F(ViewTest, HintsInvalidateOnlyWhatTheyName)
{
    RecordingView* view = OpenView(Checker4x3(), QSize(40, 30));
    view->SetZoom(4000, 1000);
    view->UpdateWindow();
    view->clips.clear();

    // A document rectangle repaints at once, mapped and grown by one pixel.
    CDocumentRect rect(CRect(1, 1, 2, 2));
    view->OnUpdate(nullptr, kHintPixels, &rect);
    ASSERT_EQ(view->clips.size(), 1u);
    CRect expected = view->GetImageToScreen().MapRect(CRect(1, 1, 2, 2));
    expected.InflateRect(1, 1);
    EXPECT_EQ(view->clips[0], expected);
    EXPECT_TRUE(view->GetDirtyRegion().isEmpty());

    // An operation finished with a false flag repaints nothing; without an
    // object everything.
    CHintBool no(false);
    view->OnUpdate(nullptr, kHintOperationDone, &no);
    EXPECT_TRUE(view->GetDirtyRegion().isEmpty());
    view->OnUpdate(nullptr, kHintOperationDone, nullptr);
    EXPECT_EQ(view->GetDirtyRegion(), QRegion(view->viewport()->rect()));
    view->UpdateWindow();

    // 0x2 without a rectangle has no fallback; 0x4 without one repaints all.
    view->OnUpdate(nullptr, kHintRect, nullptr);
    EXPECT_TRUE(view->GetDirtyRegion().isEmpty());
    view->OnUpdate(nullptr, kHintPixels, nullptr);
    EXPECT_FALSE(view->GetDirtyRegion().isEmpty());
}

TEST_F(ViewTest, FeedbackPairsRestoreThePixelsAndRepaintsDrawItAgain)
{
    RecordingView* view = OpenView(Checker4x3(), QSize(40, 30));
    auto* tool = new SquareTool;
    tool->view = view;
    ToolManager* tools = GetToolManager();
    tools->AddTool(tool);
    tools->ActivateView(TRUE, view, nullptr);
    tools->SelectTool(ID_TOOL_ZOOM);  // shows the feedback: one toggle
    ASSERT_EQ(tools->GetHideCount(), 0);
    ASSERT_EQ(tool->toggles, 1);
    const QImage withFeedback = view->GetBackingImage().copy();

    tools->HideFeedback(0);
    const QImage without = view->GetBackingImage().copy();
    EXPECT_NE(without, withFeedback);
    EXPECT_EQ(without.pixel(5, 5), ~withFeedback.pixel(5, 5) | 0xFF000000);
    tools->ShowFeedback(0);
    EXPECT_EQ(view->GetBackingImage(), withFeedback);

    // A repaint over shown feedback draws it again on fresh pixels.
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_EQ(view->GetBackingImage(), withFeedback);
    EXPECT_EQ(view->GetClientDCUseCount(), 0);
    tools->ActivateView(FALSE, nullptr, view);
}

TEST_F(ViewTest, ACropRectangleIsPartOfTheActiveViewsRepaintsOnly)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(0xFF808080);
    RecordingView* a = OpenView(picture, QSize(60, 50));
    const QImage plainA = a->GetBackingImage().copy();
    auto* b = new RecordingView(m_parent.get());
    b->setFrameShape(QFrame::NoFrame);
    b->resize(60, 50);
    m_doc->AddView(b);
    b->OnCreate();
    b->OnInitialUpdate();
    b->UpdateWindow();
    const QImage plainB = b->GetBackingImage().copy();

    ToolManager* tools = GetToolManager();
    auto* crop = new CCropMt;
    tools->AddTool(crop);
    tools->ActivateView(TRUE, a, nullptr);
    tools->SelectTool(ID_TOOL_CROP);
    tools->SetMouseView(a);
    tools->OnMouseMove(0, 10, 10);
    tools->OnLButtonDown(1, 10, 10);
    tools->OnMouseMove(1, 30, 25);
    tools->OnLButtonUp(0, 30, 25);
    ASSERT_FALSE(crop->GetCropRect().IsRectEmpty());
    const QImage shown = a->GetBackingImage().copy();
    ASSERT_NE(shown, plainA);

    // With the mouse over the other view, its repaint leaves the figure alone.
    tools->SetMouseView(b);
    b->Invalidate();
    b->UpdateWindow();
    EXPECT_EQ(b->GetBackingImage(), plainB);
    EXPECT_EQ(a->GetBackingImage(), shown);
    a->Invalidate();
    a->UpdateWindow();
    EXPECT_EQ(a->GetBackingImage(), shown) << "the active view's repaint draws it again";
    tools->SetMouseView(nullptr);
    tools->ActivateView(FALSE, nullptr, a);
}

TEST_F(ViewTest, ZoomToFitOpensLargePicturesAtAWholeFraction)
{
    // 4000 x 3000 in 1000 x 800: n = max(3000/800+1, 4000/1000+1) = 5.
    RecordingView* view = OpenView(QImage(4000, 3000, QImage::Format_RGB32), QSize(1000, 800));
    EXPECT_EQ(view->ScaleToView(1000), 200);
    EXPECT_EQ(CCrestollView::BuildCaption("picture.png", "picture.png", view->ScaleToView(1000), false),
              CString("picture.png [1:5]"));
}

TEST_F(ViewTest, ZoomToFitWithNoRoomOrNoPictureChangesNothing)
{
    RecordingView* view = OpenView(Checker4x3(), QSize(40, 30));
    view->SetZoom(2000, 1000);
    m_parent->resize(0, 0);
    view->ZoomToFit(nullptr);
    EXPECT_EQ(view->ScaleToView(1000), 2000);
    m_parent->resize(40, 30);
    m_doc->SetSize(0, 0);
    view->ZoomToFit(nullptr);
    EXPECT_EQ(view->ScaleToView(1000), 2000);
}

TEST_F(ViewTest, RulerUnitsSetTheResolutionPositionsAreShownIn)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setDotsPerMeterX(2835);  // 72 dots per inch
    picture.setDotsPerMeterY(2835);
    RecordingView* view = OpenView(picture);
    const double savedBase = GetBaseResolution();

    // A position in image pixels reads as those pixels in the pixel unit
    // and as inches at the picture's own resolution.
    const POINT p{144, 72};
    CString text;
    view->SetRulerUnits(kUnitPixels);
    FormatUnits(text, "(%p)", &p);
    EXPECT_STREQ("(144pix, 72pix)", text.GetString());
    view->SetRulerUnits(kUnitInches);
    EXPECT_EQ(double(m_doc->GetResolution()), GetBaseResolution());
    FormatUnits(text, "(%p)", &p);
    EXPECT_STREQ("(2.00in, 1.00in)", text.GetString());

    view->SetRulerUnits(kUnitPixels);
    SetBaseResolution(savedBase);
}

TEST(ViewCaption, ZoomTextAndWindowNumber)
{
    struct Case {
        const char* current;
        int zoom;
        bool mask;
        const char* expected;
    } cases[] = {
        {"a.png", 1000, false, "a.png [1:1]"},
        {"a.png:2 [1:1]", 500, false, "a.png:2 [1:2]"},
        {"a.png [4:1]", 333, false, "a.png [1:3]"},
        {"a.png", 16000, true, "a.png [16:1](MASK)"},
        {"other", 62, false, "a.png [1:16]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCrestollView::BuildCaption(c.current, "a.png", c.zoom, c.mask), CString(c.expected))
            << c.current;
}

}  // namespace

namespace {

TEST_F(ViewTest, ThePreferencesKnowTheLastViewUntilItGoes)
{
    RecordingView* first = OpenView(Checker4x3());
    auto* second = new CCrestollView(m_parent.get());
    m_doc->AddView(second);
    second->OnCreate();
    EXPECT_EQ(GetPreferences()->GetView(), second);
    // An older view going away leaves the newer one in place.
    delete first;
    EXPECT_EQ(GetPreferences()->GetView(), second);
    delete second;
    EXPECT_EQ(GetPreferences()->GetView(), nullptr);
}

}  // namespace
