// Crop to Selection inside a running frame: every layer cleared outside the
// selection and cut to its bounds in one step, mask editing left first, an
// animation's frame entries moved, and the Grayscale progress. Both crops,
// by command and by the Crop tool, leave the picture fitted to the window.
#include <QMdiArea>
#include <QMouseEvent>

#include "ShellFixture.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "RecordedProgress.h"
#include "document/ModelHost.h"
#include "document/Progress.h"
#include "document/UndoStack.h"
#include "platform/ui/CmdUI.h"
#include "raster/Selection.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"

namespace {

// Stands in for a menu item or button when the frame is asked for a command's state: Enable() only
// records the answer. The flag starts out false, so a command for which Enable() is not called
// reads as disabled.
class EnableProbe : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

// Runs the application on a 16 x 16 picture with a second layer above it and an L-shaped
// selection. Tests reach the crop through the frame's command and read the result from the
// document. The raw pointers belong to the application, so they are valid only until TearDown()
// resets it.
class CropToSelection : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QImage picture(16, 16, QImage::Format_ARGB32);
        // Red and green carry the position, at most 15 * 16 = 240, so no two pixels are alike and
        // a shifted result shows up.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                picture.setPixel(x, y, qRgb(x * 16, y * 16, 99));
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        frame = m_app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        // The active document is asked for next, so the picture's window is made the active one
        // first.
        area->setActiveSubWindow(area->subWindowList().first());
        doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        // A second, transparent layer of opaque pixels at (2, 3).
        auto top = std::make_unique<CLayer>();
        ASSERT_TRUE(top->CreateBitmap(12, 12, true));
        // x * 20 + y is at most 11 * 20 + 11 = 231 and y stays below 20, so the low byte differs
        // from pixel to pixel while alpha stays full.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ToolFixture::Pixel(top.get(), x, y) = 0xFF000000u | uint32_t(x * 20 + y);
        // The layer covers (2, 3)-(14, 15) of the canvas, which holds the whole selection. A
        // selected pixel is therefore opaque before the crop.
        top->SetPosition(CPoint(2, 3));
        layer = doc->AddLayer(std::move(top));
        // An L: the rectangle (4, 4)-(12, 10) without its lower right part.
        const RasterPoint l[] = {{4, 4}, {12, 4}, {12, 7}, {8, 7}, {8, 10}, {4, 10}};
        doc->GetSelection()->SetPolygon(l, 6, 0, 0, 1);
        ASSERT_EQ(doc->GetSelection()->GetBoundsRect(), CRect(4, 4, 12, 10));
        // Installed last, so that opening the picture and building the layers leave no progress in
        // the record.
        progress.Install();
    }
    void TearDown() override
    {
        progress.Uninstall();
        m_app.reset();
        ShellTest::TearDown();
    }
    void Crop() { frame->SendCommand(ID_CROP_TO_SELECTION); }
    // A layer's pixels over the canvas (by default the top one's), 0 where
    // it has none. Undo may put back another layer object.
    std::vector<uint32_t> TopOverCanvas(int index = 1) const
    {
        std::vector<uint32_t> out;
        // Fetched by index on each call. The local name hides the fixture's member, whose pointer
        // may be out of date after an undo.
        CLayer* layer = doc->GetLayer(index);
        const CPoint at = layer->GetPosition();
        for (int y = 0; y < doc->GetHeight(); ++y)
            for (int x = 0; x < doc->GetWidth(); ++x) {
                const int lx = x - at.x, ly = y - at.y;
                const bool in = lx >= 0 && ly >= 0 && lx < layer->GetWidth() && ly < layer->GetHeight();
                // Pixels are appended row by row, so canvas point (x, y) is found at y * width +
                // x. The width is the current one: 16 before a crop, 8 after.
                out.push_back(in ? ToolFixture::Pixel(layer, lx, ly) : 0);
            }
        return out;
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* frame = nullptr;
    CCrestollDoc* doc = nullptr;
    CLayer* layer = nullptr;
    RecordedProgress progress;
};

TEST_F(CropToSelection, ClearsOutsideTheSelectionAndCutsEveryLayerInOneStep)
{
    const std::vector<uint32_t> topBefore = TopOverCanvas();
    const std::vector<uint32_t> bottomBefore = TopOverCanvas(0);
    // Recorded beforehand because the crop empties the selection. The loops walk its bounds by
    // rows, so entry y * 8 + x belongs to point (x, y) of the cropped canvas.
    std::vector<bool> selected;
    for (int y = 4; y < 10; ++y)
        for (int x = 4; x < 12; ++x)
            selected.push_back(doc->GetSelection()->GetValueAt(x, y) == 255);
    const int steps = doc->GetUndoStack()->GetUndoCount();

    Crop();
    EXPECT_EQ(doc->GetSize(), CSize(8, 6));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Crop"));
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    EXPECT_EQ(doc->GetSelection()->GetExtent(), CRect(0, 0, 8, 6));
    CLayer* background = doc->GetLayer(0);
    EXPECT_EQ(background->GetWidth(), 8);
    EXPECT_EQ(background->GetHeight(), 6);
    // The top layer keeps its pixels inside the selection and loses the rest.
    const std::vector<uint32_t> top = TopOverCanvas();
    int cleared = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t now = top[size_t(y * 8 + x)];
            if (selected[size_t(y * 8 + x)]) {
                // The cut moves the origin to (4, 4) of the old canvas, 16 pixels wide: new (0, 0)
                // is compared with old index 4 * 16 + 4 = 68.
                EXPECT_EQ(now, topBefore[size_t((y + 4) * 16 + x + 4)]) << x << "," << y;
            } else {
                // Only alpha is compared; the colour left under a cleared pixel is not part of the
                // expectation.
                EXPECT_EQ(now >> 24, 0u) << x << "," << y;
                ++cleared;
            }
        }
    // Guards against a selection that fills its bounds, which would leave the clearing branch
    // untested. The L lacks (8, 7)-(12, 10), about 12 pixels.
    EXPECT_GT(cleared, 0);
    EXPECT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.back(), "Cropping image");
    EXPECT_GE(progress.ends, 1);

    // One undo has to bring back the size, both layers and the selection together, which shows
    // that the crop is a single step.
    doc->Undo();
    EXPECT_EQ(doc->GetSize(), CSize(16, 16));
    EXPECT_EQ(TopOverCanvas(), topBefore);
    EXPECT_EQ(TopOverCanvas(0), bottomBefore);
    EXPECT_EQ(doc->GetSelection()->GetBoundsRect(), CRect(4, 4, 12, 10));
    doc->Redo();
    EXPECT_EQ(doc->GetSize(), CSize(8, 6));
    EXPECT_EQ(doc->GetLayer(0)->GetWidth(), 8);
}

TEST_F(CropToSelection, LeavesMaskEditingSoThePixelsAreCleared)
{
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    doc->SelectLayer(1);
    doc->SetEditingMask(true);
    Crop();
    EXPECT_FALSE(doc->IsEditingMask());
    // (7, 5) of the canvas lies outside the L, (0, 0) inside.
    EXPECT_EQ(TopOverCanvas()[5 * 8 + 7] >> 24, 0u);
    EXPECT_EQ(TopOverCanvas()[0] >> 24, 0xFFu);
}

TEST_F(CropToSelection, AnAnimationMovesEveryFrameEntryAndCountsFrames)
{
    doc->SetAnimation(true);
    CFrame* one = doc->AddFrame(std::make_unique<CFrame>());
    CFrame* two = doc->AddFrame(std::make_unique<CFrame>());
    // Both frames use the same layer at different places, so one cut of its bitmap could not suit
    // both.
    one->IncludeLayer(layer->GetId(), 2, 3, 100);
    two->IncludeLayer(layer->GetId(), 6, 1, 100);
    doc->SetCurrentFrame(one);
    const int width = layer->GetWidth();
    Crop();
    EXPECT_EQ(doc->GetSize(), CSize(8, 6));
    // The selection's corner (4, 4) is subtracted from each entry: (2, 3) becomes (-2, -1) and (6,
    // 1) becomes (2, -3).
    EXPECT_EQ(one->GetEntry(0)->x, -2);
    EXPECT_EQ(one->GetEntry(0)->y, -1);
    EXPECT_EQ(two->GetEntry(0)->x, 2);
    EXPECT_EQ(two->GetEntry(0)->y, -3);
    // The bitmap keeps its size here, unlike in the crop of a plain picture; only the entries
    // change.
    EXPECT_EQ(layer->GetWidth(), width);
    const std::vector<std::pair<int, int>> frames{{1, 2}, {2, 2}};
    EXPECT_EQ(progress.steps, frames);
    doc->Undo();
    EXPECT_EQ(two->GetEntry(0)->x, 6);
    EXPECT_EQ(two->GetEntry(0)->y, 1);
}

TEST_F(CropToSelection, IsEnabledOnlyWithASelection)
{
    EnableProbe probe;
    probe.m_nID = ID_CROP_TO_SELECTION;
    frame->OnCmdMsg(probe.m_nID, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    EXPECT_TRUE(probe.enabled);
    doc->GetSelection()->Clear();
    // The probe still holds true from the first query, so false here means that the handler really
    // called Enable() with FALSE.
    frame->OnCmdMsg(probe.m_nID, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    EXPECT_FALSE(probe.enabled);
    Crop();
    EXPECT_EQ(doc->GetSize(), CSize(16, 16));
}

TEST_F(CropToSelection, GrayscaleReportsItsProgress)
{
    CImageCt ct(nullptr);
    doc->SelectLayer(0);
    doc->GetSelection()->Clear();
    ct.OnGrayscale();
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.back(), "Applying Grayscale");
    // 256 pixels: a percent every 2 pixels, up to 100.
    ASSERT_FALSE(progress.steps.empty());
    EXPECT_EQ(progress.steps.back(), std::make_pair(100, 100));
    EXPECT_EQ(progress.ends, 1);
    // With a selection the steps are rows.
    progress.steps.clear();
    doc->GetSelection()->SetRect(CRect(0, 0, 4, 4));
    ct.OnGrayscale();
    // The count is the layer's 16 rows, not the 4 rows of the selection.
    ASSERT_EQ(progress.steps.size(), 16u);
    EXPECT_EQ(progress.steps.back(), std::make_pair(16, 16));
}

// What a crop leaves is fitted into the window as a picture just opened,
// whatever the zoom of the whole was: cropping a big photo viewed at 1:5
// gives 1:4, not 1:20 in a window sized for 1:4.
class CropFit : public ShellTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CCrestollApp> m_app;
};

// Delivers one mouse event synchronously, at a position in the widget's own coordinates. The
// buttons argument is the state after the event, so a release passes none, and a move names no
// button of its own.
void SendMouse(QWidget* to, QEvent::Type type, CPoint at, Qt::MouseButtons buttons)
{
    const QPointF p(at.x, at.y);
    QMouseEvent event(type, p, to->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

TEST_F(CropFit, EitherCropFitsWhatIsLeftIntoTheWindow)
{
    m_app = std::make_unique<CCrestollApp>();
    m_app->SetShowMainWindow(false);
    ASSERT_TRUE(m_app->InitInstance({WritePicture(QImage(8, 8, QImage::Format_RGB32), "small.png")}));
    CMainFrame* frame = m_app->GetMainFrame();
    frame->show();
    QApplication::processEvents();
    const QSize area = frame->GetMDIClient()->viewport()->size();
    // Above 40 pixels a side, the 8 extra columns stay under one window width, and the crop below,
    // offset by 10, still ends inside the picture.
    ASSERT_GT(area.width(), 40);
    ASSERT_GT(area.height(), 40);
    // Five window widths but four heights: it opens at 1:5.
    QImage picture(4 * area.width() + 8, 3 * area.height(), QImage::Format_RGB32);
    picture.fill(0xFF3060A0);
    ASSERT_NE(m_app->OpenDocumentFile(WritePicture(picture, "photo.png")), nullptr);
    auto* view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
    ASSERT_NE(view, nullptr);
    CCrestollDoc* doc = view->GetDocument();
    ASSERT_EQ(view->ScaleToView(1000), 200);
    // Three and a half window widths by two and a half heights: fitted from
    // 1:1 that is 1:4.
    const CRect crop(10, 10, 10 + area.width() * 7 / 2, 10 + area.height() * 5 / 2);

    for (const bool byTool : {true, false}) {
        SCOPED_TRACE(byTool ? "Crop tool" : "Crop to Selection");
        // The previous round left the view at another zoom, so both start from 1:5, where the
        // whole picture fits and both crop corners can be reached with the mouse.
        view->SetZoom(200, 1000);
        if (byTool) {
            frame->SendCommand(ID_TOOL_CROP);
            QWidget* client = view->viewport();
            const CPoint from = view->GetImageToScreen().MapPoint(crop.left, crop.top);
            const CPoint to = view->GetImageToScreen().MapPoint(crop.right, crop.bottom);
            const CPoint inside((from.x + to.x) / 2, (from.y + to.y) / 2);
            SendMouse(client, QEvent::MouseMove, from, Qt::NoButton);
            SendMouse(client, QEvent::MouseButtonPress, from, Qt::LeftButton);
            SendMouse(client, QEvent::MouseMove, to, Qt::LeftButton);
            SendMouse(client, QEvent::MouseButtonRelease, to, Qt::NoButton);
            SendMouse(client, QEvent::MouseMove, inside, Qt::NoButton);
            // The drag only sets the rectangle; the double click inside it carries out the crop.
            SendMouse(client, QEvent::MouseButtonDblClick, inside, Qt::LeftButton);
        } else {
            doc->GetSelection()->SetRect(crop);
            frame->SendCommand(ID_CROP_TO_SELECTION);
        }
        EXPECT_LT(doc->GetWidth(), picture.width());
        // At 1:5 a screen pixel spans five image pixels, so corners set by mouse can miss the
        // rectangle by a few pixels.
        EXPECT_NEAR(doc->GetWidth(), crop.Width(), 10);
        EXPECT_EQ(view->ScaleToView(1000), 250);
        // Restores the full picture for the next round, which needs the same starting size.
        frame->SendCommand(ID_EDIT_UNDO);
        ASSERT_EQ(doc->GetSize(), CSize(picture.width(), picture.height()));
    }
}

}  // namespace
