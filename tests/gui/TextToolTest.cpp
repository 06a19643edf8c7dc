// The text tool in a running frame: clicks on the document view add and
// edit text layers and make text-shaped selections through the Add Text
// dialog, each an undoable step; the tool's fly-out switches its mode.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <cstring>

#include "ShellFixture.h"
#include "commands/TextDlg.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/TextDialogHook.h"
#include "document/TextLayer.h"
#include "document/UndoStack.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIFlatButton.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DTextOutline.h"
#include "tools/TextMt.h"

namespace {

// Exercises the text tool end to end by sending mouse events to a live view and then reading back
// the document's layers, selection levels and undo stack. SetUp opens a 120 x 80 white picture and
// selects the tool. Answer installs a hook that plays the user in the modal dialog, so it has to
// come before the Click that opens the dialog, and the hook stays in force for later clicks until
// it is replaced. Expected selection boxes come from GlyphBox, which converts the same font to
// outlines independently of the tool.
LOGFONT DejaVu(LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return lf;
}

// The box of the text's glyphs set with the font height, the first line's
// top at (x, y).
CRect GlyphBox(const char* text, LONG height, int x, int y)
{
    // The height must be negative, as the tests pass it: the y axis is flipped first, then the
    // origin is moved to y - height. For "I" at (30, 10) with height -42 the origin lands on (30,
    // 52), so the glyph stands on that baseline and its top stays below the click.
    LOGFONT lf = DejaVu(height);
    CFont font;
    font.CreateFontIndirect(&lf);
    T2DTextOutline converter;
    converter.SelectFont(&font);
    T2DLtGeneral transform;
    transform += T2DLtScale(1.0f, -1.0f);
    transform += T2DLtTranslate(double(x), double(y - height));
    T2DOutline outline;
    converter.GetOutline(&outline, CString(text), &transform, 6);
    return outline.GetBBox();
}

// The application owns the frame, document, view and tool that this fixture points to, so those
// pointers are good only between SetUp and the reset in TearDown.
class TextTool : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The dialog settings are static and outlive a test, so they are reset both here and in
        // TearDown. The face is then fixed to the one GlyphBox uses, or the expected boxes would
        // belong to another font.
        ResetTextDialogSettings();
        CTextDlg::Settings().faceName = "DejaVu Sans";
        QImage picture(120, 80, QImage::Format_ARGB32);
        picture.fill(0xFFFFFFFF);
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        // A failed ASSERT in SetUp skips the test body, so the tests may use the pointers below
        // without checking them again. TearDown still runs, and resetting an empty m_app is
        // harmless.
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        frame = m_app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        // The active document and view are looked up right after this, so a child window has to be
        // made active first.
        area->setActiveSubWindow(area->subWindowList().first());
        doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
        ASSERT_NE(view, nullptr);
        // The view gets its size, and one screen pixel per picture pixel.
        frame->resize(1000, 800);
        area->subWindowList().first()->showMaximized();
        // Lets the pending resize and layout events take effect before the zoom is set and client
        // points are computed from the view.
        QApplication::processEvents();
        view->SetZoom(1000, 1000);
        tool = dynamic_cast<CTextMt*>(GetToolManager()->GetTool(ID_TOOL_TEXT));
        ASSERT_NE(tool, nullptr);
        frame->SendCommand(ID_TOOL_TEXT);
        ASSERT_EQ(GetToolManager()->GetSelectedId(), ID_TOOL_TEXT);
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before anything is torn down; left in
        // place, it would hold a dangling pointer in the next test.
        CTextDlg::SetModalHook({});
        m_app.reset();
        ResetTextDialogSettings();
        ShellTest::TearDown();
    }

    // The dialog answers with the text (OK), or cancels for null; what it
    // was shown is kept.
    void Answer(const char* text, std::function<void(CTextDlg&)> also = {})
    {
        // The lambda copies the pointer to the text, not its characters, so callers pass string
        // literals, which live as long as the hook does.
        CTextDlg::SetModalHook([this, text, also](CTextDlg& dialog) {
            ++dialogs;
            // Read before the answer is typed in, so it holds what the tool itself put into the
            // dialog: the layer's text for an edit, nothing for a new layer.
            shownText = dialog.GetTextEdit()->toPlainText().toStdString();
            colourEnabled = dialog.GetButton(CTextDlg::IDC_COLOUR)->isEnabled();
            // Runs ahead of both outcomes, so changes made to the dialog here are in place when
            // OnOK takes its values.
            if (also)
                also(dialog);
            if (!text) {
                dialog.OnCancel();
                return;
            }
            dialog.GetTextEdit()->setPlainText(QString::fromUtf8(text));
            dialog.OnOK();
        });
    }

    // A client point the view maps onto the picture point.
    CPoint ClientOf(CPoint image) const
    {
        // Mapping to the screen and back can round to a neighbouring pixel. The guess is therefore
        // only a start: the 6 x 6 client points from 1 before it to 4 after it are tried until one
        // maps back exactly. If none does, the test is marked failed but continues with the guess.
        const CPoint guess = view->GetImageToScreen().MapPoint(image.x, image.y);
        for (int dy = -1; dy <= 4; ++dy)
            for (int dx = -1; dx <= 4; ++dx)
                if (view->GetScreenToImage().MapPoint(guess.x + dx, guess.y + dy) == image)
                    return CPoint(guess.x + dx, guess.y + dy);
        ADD_FAILURE() << "no client point for " << image.x << "," << image.y;
        return guess;
    }

    void Send(QEvent::Type type, CPoint image, Qt::KeyboardModifiers keys)
    {
        const CPoint client = ClientOf(image);
        const QPointF at(client.x, client.y);
        const bool press = type == QEvent::MouseButtonPress;
        // A move carries no button at all, so it is a hover and not a drag. For a press the left
        // button is both the cause and held down; for a release it is the cause but no longer
        // held.
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          press ? Qt::LeftButton : Qt::NoButton, keys);
        // Delivery is synchronous: when this returns, the tool has handled the event and any
        // dialog has already been answered through the hook.
        QApplication::sendEvent(view->viewport(), &event);
    }
    // The move comes first, as with a real pointer, so the tool has seen the hover position before
    // the press.
    void Click(CPoint image, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, image, keys);
        Send(QEvent::MouseButtonPress, image, keys);
        Send(QEvent::MouseButtonRelease, image, keys);
    }

    // Puts a layer straight into the document without the dialog. The height and point size agree
    // at 96 dpi: 18 * 96 / 72 = 24. The document takes ownership, and the returned pointer is only
    // for looking at the layer.
    CTextLayer* AddTextLayer(const char* text, CPoint at, bool visible = true)
    {
        auto layer = std::make_unique<CTextLayer>();
        layer->SetText(CString(text), DejaVu(-24), 18, 0, 0, true);
        layer->SetPosition(at);
        layer->SetName(CString(text));
        layer->SetFlag(CLayer::kFlagVisible, visible);
        return static_cast<CTextLayer*>(doc->AddLayer(std::move(layer)));
    }

    // A picture point that the outlines of all the layers cover.
    CPoint PointOnAll(std::initializer_list<const CTextLayer*> layers) const
    {
        // Scans row by row and returns the first point that hits every layer. Finding it by search
        // keeps the tests free of glyph coordinates, which depend on the font.
        for (int y = 0; y < doc->GetHeight(); ++y)
            for (int x = 0; x < doc->GetWidth(); ++x) {
                bool all = true;
                for (const CTextLayer* layer : layers)
                    all = all && layer->HitTest(CPoint(x, y));
                if (all)
                    return CPoint(x, y);
            }
        ADD_FAILURE() << "the layers share no point";
        return CPoint(0, 0);
    }

    // The highest index is the top of the stack. Gives null when that layer is not a text layer,
    // so callers assert on the result before using it.
    CTextLayer* TopTextLayer() const
    {
        CLayer* top = doc->GetLayer(doc->GetLayerCount() - 1);
        return top->IsTextLayer() ? static_cast<CTextLayer*>(top) : nullptr;
    }

    // Takes a snapshot of the selection in row order, one value per picture pixel, so that two
    // states can be compared whole. A missing selection reads as all zeros.
    std::vector<int> Levels() const
    {
        std::vector<int> out;
        const CSelection* s = doc->GetSelection();
        for (int y = 0; y < doc->GetHeight(); ++y)
            for (int x = 0; x < doc->GetWidth(); ++x)
                out.push_back(s ? s->GetValueAt(x, y) : 0);
        return out;
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* frame = nullptr;
    CCrestollDoc* doc = nullptr;
    CCrestollView* view = nullptr;
    CTextMt* tool = nullptr;
    // Counts every dialog, cancelled ones too, which lets a test tell "nothing changed" from "no
    // dialog came up".
    int dialogs = 0;
    std::string shownText;
    bool colourEnabled = false;
};

TEST_F(TextTool, AClickAddsATextLayerThereAsOneStep)
{
    const int before = doc->GetLayerCount();
    const int steps = doc->GetUndoStack()->GetUndoCount();

    // Cancel and empty text leave the document as it was.
    Answer(nullptr);
    Click(CPoint(10, 20));
    Answer("");
    Click(CPoint(10, 20));
    // Both clicks did reach the dialog, so the unchanged counts below are due to the answers and
    // not to missed clicks.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(doc->GetLayerCount(), before);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);

    Answer("Hello\nworld");
    Click(CPoint(10, 20));
    EXPECT_TRUE(colourEnabled);
    ASSERT_EQ(doc->GetLayerCount(), before + 1);
    CTextLayer* layer = TopTextLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc->GetCurrentLayer(), layer);
    EXPECT_STREQ(layer->GetText().GetString(), "Hello\r\nworld");
    // The line break becomes one space in the name, and the cut falls after eight characters:
    // "Hello", the space and "wo", followed by the dots.
    EXPECT_STREQ(layer->GetName().GetString(), "Hello wo...");
    EXPECT_EQ(layer->GetPosition(), CPoint(10, 20));
    EXPECT_EQ(layer->GetPointSize(), 28);
    EXPECT_EQ(layer->GetLogFont().lfHeight, -37);  // 28 points at 96 dpi
    EXPECT_STREQ(layer->GetLogFont().lfFaceName, "DejaVu Sans");
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("New Layer"));

    doc->Undo();
    EXPECT_EQ(doc->GetLayerCount(), before);
    doc->Redo();
    ASSERT_EQ(doc->GetLayerCount(), before + 1);
    // The top layer is fetched again because undo took the earlier one out of the document, and
    // the old pointer need not be valid after redo.
    ASSERT_NE(TopTextLayer(), nullptr);
    EXPECT_STREQ(TopTextLayer()->GetText().GetString(), "Hello\r\nworld");
}

TEST_F(TextTool, TheTopmostVisibleTextLayerUnderThePointerIsEdited)
{
    CTextLayer* lower = AddTextLayer("MMMM", CPoint(5, 5));
    CTextLayer* upper = AddTextLayer("WWWW", CPoint(8, 8));
    // The two layers are offset by only 3 pixels, so their glyphs overlap. A click on a shared
    // point shows that stacking order decides, not position.
    const CPoint inside = PointOnAll({lower, upper});

    Send(QEvent::MouseMove, inside, Qt::NoModifier);
    EXPECT_EQ(tool->GetDragMode(), CTextMt::MODE_OVER_TEXT);
    Send(QEvent::MouseMove, CPoint(110, 75), Qt::NoModifier);
    EXPECT_EQ(tool->GetDragMode(), 0);

    const int count = doc->GetLayerCount();
    Answer(nullptr);
    Click(inside);
    // The upper layer's text was offered for editing, and the cancelled dialog left it as it was.
    EXPECT_EQ(shownText, "WWWW");
    EXPECT_STREQ(upper->GetText().GetString(), "WWWW");
    Answer("Edited");
    Click(inside);
    EXPECT_EQ(doc->GetLayerCount(), count);
    EXPECT_STREQ(upper->GetText().GetString(), "Edited");
    // The dots are added even though all six characters fit.
    EXPECT_STREQ(upper->GetName().GetString(), "Edited...");
    EXPECT_STREQ(lower->GetText().GetString(), "MMMM");
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Edit Text Layer"));
    doc->Undo();
    // Looked up by position and not through the old pointer, so the check holds even if undo puts
    // a different object in the layer's place.
    auto* restored = static_cast<CTextLayer*>(doc->GetLayer(doc->GetLayerCount() - 1));
    EXPECT_STREQ(restored->GetText().GetString(), "WWWW");
    doc->Redo();
    restored = static_cast<CTextLayer*>(doc->GetLayer(doc->GetLayerCount() - 1));
    EXPECT_STREQ(restored->GetText().GetString(), "Edited");
}

TEST_F(TextTool, AHiddenTextLayerIsPassedOverForANewLayerAbove)
{
    CTextLayer* hidden = AddTextLayer("MMMM", CPoint(5, 5), false);
    const CPoint inside = PointOnAll({hidden});
    Send(QEvent::MouseMove, inside, Qt::NoModifier);
    // PointOnAll found this point with HitTest on the hidden layer itself, so the outline does
    // cover it; only its visibility keeps the tool from reporting text here.
    EXPECT_EQ(tool->GetDragMode(), 0);

    const int count = doc->GetLayerCount();
    Answer("New");
    Click(inside);
    EXPECT_EQ(shownText, "");
    ASSERT_EQ(doc->GetLayerCount(), count + 1);
    EXPECT_STREQ(hidden->GetText().GetString(), "MMMM");
    // The hidden layer was on top at count - 1 and keeps that index, which means the new layer
    // went above it and not beneath.
    EXPECT_EQ(doc->GetLayerIndex(hidden), count - 1);
    ASSERT_NE(TopTextLayer(), nullptr);
    EXPECT_STREQ(TopTextLayer()->GetText().GetString(), "New");
}

TEST_F(TextTool, TextSelectionHasThePointSizeAtThePictureResolution)
{
    tool->SetSelectionMode(true);
    doc->SetResolution(300);
    CTextDlg::Settings().lastPointSize = 10;
    Answer("I");
    Click(CPoint(30, 10));
    EXPECT_FALSE(colourEnabled);
    // 10 points at 300 dpi: -MulDiv(10, 300, 72) = -42.
    const CRect expected = GlyphBox("I", -42, 30, 10);
    ASSERT_FALSE(doc->GetSelection()->IsEmpty());
    const CRect got = doc->GetSelection()->GetBoundsRect();
    EXPECT_NEAR(got.top, expected.top, 1);
    EXPECT_NEAR(got.bottom, expected.bottom, 1);
    EXPECT_NEAR(got.left, expected.left, 1);
    // Rules out a size computed for 96 dpi: 10 points would then be only 13 pixels high, well
    // short of 25.
    EXPECT_GT(got.Height(), 25);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("New Selection"));
    const int layers = doc->GetLayerCount();

    // Lines stack down from the click.
    doc->SetResolution(96);
    Answer("I\nI");
    Click(CPoint(30, 10));
    // At 96 dpi the same 10 points give 10 * 96 / 72 = 13.3, rounded to a height of 13.
    const CRect one = GlyphBox("I", -13, 30, 10);
    const CRect two = doc->GetSelection()->GetBoundsRect();
    EXPECT_NEAR(two.top, one.top, 1);
    EXPECT_GT(two.bottom, one.bottom + 10);
    EXPECT_GE(one.top, 10);
    // Walks down the middle of the stem from just under the first "I" to near the bottom of the
    // second. One unselected pixel on the way proves that the lines do not run together.
    bool gap = false;
    for (int y = one.bottom + 1; y < two.bottom - 1; ++y)
        gap = gap || doc->GetSelection()->GetValueAt((one.left + one.right) / 2, y) == 0;
    EXPECT_TRUE(gap) << "two separate lines";
    EXPECT_EQ(doc->GetLayerCount(), layers);
}

TEST_F(TextTool, CtrlSubtractsAndShiftAddsTheGlyphs)
{
    tool->SetSelectionMode(true);
    // 30 points at 96 dpi are exactly 40 pixels, the height given to GlyphBox below.
    CTextDlg::Settings().lastPointSize = 30;
    doc->GetSelection()->SetRect(CRect(0, 0, 120, 80));
    const std::vector<int> full = Levels();
    Answer("I");
    Click(CPoint(40, 5), Qt::ControlModifier);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Modify Selection"));
    const CRect glyph = GlyphBox("I", -40, 40, 5);
    // The letter "I" is a single stem, so the centre of its box is sure to lie inside the glyph.
    const CPoint middle((glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(middle.x, middle.y), 0);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(5, 5), 255);
    doc->Undo();
    EXPECT_EQ(Levels(), full);

    doc->GetSelection()->SetRect(CRect(0, 0, 10, 10));
    // No new Answer is needed: the hook set for the Ctrl click is still installed and types "I"
    // again.
    Click(CPoint(40, 5), Qt::ShiftModifier);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(middle.x, middle.y), 255);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(5, 5), 255);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(100, 70), 0);

    // Cancel changes nothing and records nothing.
    const int steps = doc->GetUndoStack()->GetUndoCount();
    const std::vector<int> now = Levels();
    Answer(nullptr);
    Click(CPoint(60, 5));
    EXPECT_EQ(Levels(), now);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
}

TEST_F(TextTool, HugeTextIsSelectedOnlyOnTheCanvas)
{
    tool->SetSelectionMode(true);
    // 999 points at 1200 dpi: a block about 16,650 pixels high, whose top
    // lies some thousands of pixels below the click on a tall canvas.
    doc->SetSize(120, 6000);
    doc->SetResolution(1200);
    CTextDlg::Settings().lastPointSize = 999;
    Answer("\xE2\x96\x88");  // a full block
    Click(CPoint(0, 0));
    ASSERT_FALSE(doc->GetSelection()->IsEmpty());
    // The block is far larger than the 120 x 6000 canvas, so bounds inside the canvas show that
    // the selection was clipped to it.
    const CRect bounds = doc->GetSelection()->GetBoundsRect();
    EXPECT_GE(bounds.left, 0);
    EXPECT_GE(bounds.top, 0);
    EXPECT_LE(bounds.right, 120);
    EXPECT_LE(bounds.bottom, 6000);
    // The last row is inside the block while row 10 is still above its top, so the glyph was
    // clipped in its right place and not shifted or shrunk to fit.
    EXPECT_EQ(doc->GetSelection()->GetValueAt(60, 5999), 255);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(60, 10), 0);
}

TEST_F(TextTool, MaskEditingMakesASelectionInTextMode)
{
    // A mask has to exist before mask editing can be switched on. The tool itself stays in its
    // layer mode, so the selection made below is due to mask editing alone.
    ASSERT_TRUE(doc->GetCurrentLayer()->CreateMask(CLayer::kMaskRevealAll, nullptr));
    doc->SetEditingMask(true);
    ASSERT_TRUE(doc->IsEditingMask());
    const int count = doc->GetLayerCount();
    Answer("I");
    Click(CPoint(30, 10));
    EXPECT_EQ(doc->GetLayerCount(), count);
    EXPECT_FALSE(doc->GetSelection()->IsEmpty());
}

TEST_F(TextTool, FlyoutSwitchesTheModeAndSelectsTheTool)
{
    // Another tool is chosen first, so that finding the text tool selected afterwards is the
    // fly-out's doing.
    frame->SendCommand(32837);  // the Move tool
    TUIButtonFlyout* flyout = frame->GetFlyout(ID_TOOL_TEXT);
    ASSERT_NE(flyout, nullptr);
    EXPECT_TRUE(flyout->OnButtonClicked(1));
    EXPECT_TRUE(tool->GetSelectionMode());
    EXPECT_EQ(GetToolManager()->GetSelectedId(), ID_TOOL_TEXT);
    EXPECT_TRUE(flyout->OnButtonClicked(0));
    EXPECT_FALSE(tool->GetSelectionMode());
    // Not from the fly-out: not the controller's.
    frame->SendCommand(352);
    // The click on entry 0 left the mode off, so a command that wrongly turned it on would show
    // here.
    EXPECT_FALSE(tool->GetSelectionMode());
}

TEST_F(TextTool, ANewTextLayerJoinsTheCurrentAnimationFrame)
{
    doc->SetAnimation(true);
    // A frame is added only if switching animation on left the document without one, since frame 0
    // is needed as the current frame.
    if (doc->GetFrameCount() == 0) {
        auto first = std::make_unique<CFrame>();
        doc->AddFrame(std::move(first));
    }
    doc->SetCurrentFrame(doc->GetFrame(0));
    Answer("Frame");
    Click(CPoint(10, 10));
    ASSERT_NE(TopTextLayer(), nullptr);
    EXPECT_TRUE(doc->GetFrame(0)->IncludesLayer(TopTextLayer()->GetId()));
}

TEST_F(TextTool, TextLayersMadeWithTheToolSaveAndReopenUnchanged)
{
    CTextDlg::Settings().lastAlignment = 1;
    // Bold and colour are changed from their starting values, so a field lost in saving cannot
    // pass unnoticed by falling back to a default.
    Answer("Saved\ntext", [](CTextDlg& dialog) {
        dialog.GetButton(CTextDlg::IDC_BOLD)->click();
        dialog.m_crColour = 0x00336699;
    });
    Click(CPoint(12, 14));
    CTextLayer* made = TopTextLayer();
    ASSERT_NE(made, nullptr);
    const std::string path = (m_dir.path() + "/text.vkp").toStdString();
    doc->SetNativeFormat(1);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str())) << (m_messages.empty() ? "" : m_messages.back());

    // A second, separate document reads the file, so nothing can be carried over in memory from
    // the one that was saved.
    CCrestollDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    ASSERT_EQ(loaded.GetLayerCount(), doc->GetLayerCount());
    CLayer* top = loaded.GetLayer(loaded.GetLayerCount() - 1);
    ASSERT_TRUE(top->IsTextLayer());
    auto* text = static_cast<CTextLayer*>(top);
    EXPECT_STREQ(text->GetText().GetString(), "Saved\r\ntext");
    // Compares the whole structure byte for byte, including what follows the terminator in the
    // face name buffer, so those bytes have to survive the file as well.
    EXPECT_EQ(std::memcmp(&text->GetLogFont(), &made->GetLogFont(), sizeof(LOGFONT)), 0);
    EXPECT_EQ(text->GetLogFont().lfWeight, FW_BOLD);
    EXPECT_EQ(text->GetPointSize(), made->GetPointSize());
    EXPECT_EQ(text->GetColour(), 0x00336699u);
    EXPECT_EQ(text->GetAlignment(), 1);
    EXPECT_EQ(text->GetAntiAlias(), made->GetAntiAlias());
    EXPECT_EQ(text->GetPosition(), CPoint(12, 14));
    EXPECT_STREQ(text->GetName().GetString(), made->GetName().GetString());
    ASSERT_TRUE(text->GetImage() && made->GetImage());
    EXPECT_EQ(text->GetWidth(), made->GetWidth());
    EXPECT_EQ(text->GetHeight(), made->GetHeight());
}

}  // namespace
