// The view's zoom and scroll repaints against a full repaint: a scroll that
// moves the pixels already drawn and draws only the uncovered strip, a
// scroll that cannot (checkerboard, grid, hatch in sight) and every zoom
// step must leave exactly the pixels that redrawing the whole view gives.
#include <QWidget>

#include "ShellFixture.h"
#include "document/Layer.h"
#include "document/SnapGrid.h"
#include "platform/gdi/DC.h"
#include "raster/LockedLTB.h"
#include "shell/CrestollView.h"

namespace {

// Records the clip box of every picture pass.
class RecordingView : public CCrestollView {
public:
    using CCrestollView::CCrestollView;
    void OnDraw(CDC* dc) override
    {
        // The clip box is read before the base class draws, so it shows the area the pass was
        // asked for, whatever the drawing does to the clip later.
        CRect box;
        dc->GetClipBox(&box);
        clips.push_back(box);
        CCrestollView::OnDraw(dc);
    }
    // Grows with each pass until a test clears it, so a count means something only from the last
    // clear on.
    std::vector<CRect> clips;
};

// The bytes follow from position and seed alone. Colours step by 29 from one pixel to the next and
// wrap at 256, so pixels left in the wrong place show up in a comparison. With width 800 and seed
// 1, byte 3206 is channel 2 of pixel 801: 23229 + 3 + 7 + 100 = 23339, stored as 43.
std::unique_ptr<CLayer> Picture(int x, int y, int width, int height, bool transparent, int seed)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(width, height, transparent));
    LockedLTB* image = layer->GetImage();
    for (int64_t i = 0; i < image->GetByteSize(); ++i) {
        const int pixel = int(i / 4);
        // In a transparent picture every fifth pixel gets alpha 0 and the rest 160, so what lies
        // behind shows through everywhere.
        image->pixels[i] = i % 4 != 3 ? uint8_t(pixel * 29 + pixel / width * 3 + seed * 7 + i % 4 * 50)
                           : transparent ? uint8_t(pixel % 5 == 0 ? 0 : 160)
                                         : 255;
    }
    layer->SetPosition(CPoint(x, y));
    return layer;
}

class ViewRepaintTest : public ShellTest {
protected:
    // The view belongs to m_parent, so callers must not delete it, and the pointer dies when
    // m_parent is reset.
    RecordingView* Open(bool transparent)
    {
        m_doc = std::make_unique<CCrestollDoc>();
        m_doc->SetSize(800, 600);
        m_doc->AddLayer(Picture(0, 0, 800, 600, transparent, 1));
        // This layer is transparent in every case, so even the opaque cases blend two layers where
        // it lies.
        m_doc->AddLayer(Picture(150, 100, 300, 200, true, 2));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(200, 150);
        auto* view = new RecordingView(m_parent.get());
        view->setFrameShape(QFrame::NoFrame);
        view->resize(200, 150);
        m_doc->AddView(view);
        view->OnCreate();
        view->OnInitialUpdate();
        view->UpdateWindow();
        return view;
    }
    // Also cleans up when a failed ASSERT has left the test body before its own resets; resetting
    // an empty pointer does nothing.
    void TearDown() override
    {
        m_parent.reset();
        m_doc.reset();
        ShellTest::TearDown();
    }

    // The view as it stands against the view drawn anew as a whole.
    static void ExpectSameAsFullRepaint(RecordingView* view)
    {
        // Pending paints are carried out first, so the image taken next is the result of the
        // partial repaint.
        view->UpdateWindow();
        const QImage shown = view->GetBackingImage();
        view->Invalidate();
        view->UpdateWindow();
        const QImage full = view->GetBackingImage();
        // Sizes must match before the loop reads both images at the same coordinates. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(shown.size(), full.size());
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y), full.pixel(x, y)) << "at " << x << ", " << y;
    }

    std::unique_ptr<CCrestollDoc> m_doc;
    // Declared after m_doc and therefore destroyed before it, the same order as in TearDown.
    std::unique_ptr<QWidget> m_parent;
};

TEST_F(ViewRepaintTest, ScrollsRepaintWhatAFullRepaintGives)
{
    struct Case {
        const char* name;
        bool transparent;
        bool grid;
        // In thousandths: 500 over 1000 is 1:2.
        int zoom;
        bool moves;  // only the uncovered strip is drawn
    };
    const Case cases[] = {
        {"opaque picture at 1:1", false, false, 1000, true},
        {"opaque picture at 1:2", false, false, 500, true},
        {"opaque picture at 2:1", false, false, 2000, true},
        {"checkerboard in sight", true, false, 1000, false},
        {"grid shown", false, true, 1000, false},
    };
    // The steps add up, each starting where the last one ended. The two diagonal ones uncover an L
    // shape rather than a single strip.
    const CSize steps[] = {{0, 15}, {20, 0}, {-7, -11}, {0, -15}, {33, 4}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingView* view = Open(test.transparent);
        view->GetSnapGrid()->SetShown(test.grid);
        view->SetZoom(test.zoom, 1000);
        // The middle of the 800 by 600 document, which leaves room to scroll in every direction.
        view->ScrollToPoint(400, 300);
        ExpectSameAsFullRepaint(view);
        for (const CSize step : steps) {
            SCOPED_TRACE(testing::Message() << "step " << step.cx << ", " << step.cy);
            // The distance moved is measured from where the image origin lands on screen, not
            // assumed to equal the step.
            const CPoint before = view->GetImageToScreen().MapPoint(0, 0);
            // Drops the passes made by opening the view and by the previous full repaint.
            view->clips.clear();
            ASSERT_TRUE(view->ScrollBy(step.cx, step.cy, TRUE));
            view->UpdateWindow();
            const CPoint after = view->GetImageToScreen().MapPoint(0, 0);
            ASSERT_EQ(view->clips.size(), 1u);
            const CRect& drawn = view->clips[0];
            const int w = view->viewport()->width(), h = view->viewport()->height();
            if (test.moves) {
                // The strip the move uncovers, no more.
                const CSize moved(std::abs(after.x - before.x), std::abs(after.y - before.y));
                // A move past the whole view draws all of it.
                if (moved.cx == 0 && moved.cy < h) {
                    // When the origin moves up, the strip lies at the bottom: a move of 15 in a
                    // viewport 150 high gives rows 135 to 150. Diagonal moves match neither branch
                    // and are checked by their pixels alone.
                    EXPECT_EQ(drawn, CRect(0, after.y < before.y ? h - moved.cy : 0, w,
                                           after.y < before.y ? h : moved.cy));
                } else if (moved.cy == 0 && moved.cx < w) {
                    EXPECT_EQ(drawn, CRect(after.x < before.x ? w - moved.cx : 0, 0,
                                           after.x < before.x ? w : moved.cx, h));
                }
            } else {
                EXPECT_EQ(drawn, CRect(0, 0, w, h));
            }
            ExpectSameAsFullRepaint(view);
        }
        // The view goes before the document it was added to, and the next case opens a new pair.
        m_parent.reset();
        m_doc.reset();
    }
}

TEST_F(ViewRepaintTest, ZoomStepsRepaintWhatAFullRepaintGives)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        RecordingView* view = Open(transparent);
        // One view goes through all the steps, so each zoom starts with the pixels of the one
        // before. At 250 the document shrinks to 200 by 150, the size given to the view, and 333
        // gives a scale that doesn't divide evenly.
        for (const int zoom : {1000, 500, 250, 333, 2000, 4000, 1000}) {
            SCOPED_TRACE(zoom);
            view->SetZoom(zoom, 1000);
            view->ScrollToPoint(300, 200);
            ExpectSameAsFullRepaint(view);
        }
        m_parent.reset();
        m_doc.reset();
    }
}

}  // namespace
