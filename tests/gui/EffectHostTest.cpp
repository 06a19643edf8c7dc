// The common effect host and its parameter panes worked offscreen through
// real mouse and key events: when previews run, how typed values are held,
// the preview's zoom and pan, and what OK and Cancel leave in the document.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "document/UndoStack.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/EffectDialogs.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "raster/Selection.h"
#include "controls/SliderCtrlEx.h"
#include "controls/GammaGraphWnd.h"
#include "shell/HistogramDialog.h"
#include "controls/TUIHSVBarWnd.h"
#include "document/Frame.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include <QCheckBox>

namespace {

// These control ids have to match the ones the panes use, because the tests find their sliders and
// edits by number. The first two are looked up in the twirl pane, the last in the HSL pane.
constexpr int kAngleSlider = 1146;
constexpr int kAngleEdit = 1034;
constexpr int kHueEdit = 1017;

// Counts the previews the pane asks its host for.
class PreviewCounter : public QObject {
public:
    // Returns false for each event, so the host still handles every message and the counter only
    // watches.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == LumarboMessageEvent::EventType()) {
            const UINT message = static_cast<LumarboMessageEvent*>(event)->message();
            // The comparison adds 1 or 0, so one message raises at most one of the two counts.
            count += message == WM_FILTER_PARAMETERS_CHANGED;
            viewChanges += message == WM_PREVIEW_CHANGED;
        }
        return false;
    }
    int count = 0;
    int viewChanges = 0;  // zooms and pans
};

// Delivers whatever waits in the event queue, so a posted message reaches the counter before a
// test reads it.
void Pump() { QCoreApplication::processEvents(); }

// Lets the typing delay run out.
void WaitForTimer(CFilterDialog* pane)
{
    // Polls instead of waiting for a signal, since processEvents returns once the queue is empty.
    // The 3000 ms limit keeps a timer that never stops from hanging the run; the wait then ends
    // silently and the caller's next expectation has to catch it.
    QElapsedTimer clock;
    clock.start();
    while (pane->IsPreviewTimerActive() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    // Qt reports the buttons still down after the event: a release no longer includes the left
    // button, while a press or a move does. Widgets tell a drag from a plain move by this.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so the event can live on the stack and its
    // direct effects can be checked at once.
    QCoreApplication::sendEvent(widget, &event);
}

// A line edit inserts the event's text, not its key code, so typed characters need both. Keys such
// as Escape, Return and Delete work by code alone and leave the text empty.
void Key(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Meant for digits and minus signs only: '5' becomes Qt::Key_0 + 5, which is Qt::Key_5, and every
// character that is not a digit is sent with the minus key's code.
void TypeText(QLineEdit* edit, const QString& text)
{
    for (QChar c : text)
        Key(edit, c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_Minus, QString(c));
}

class EffectHostTest : public ToolFixture {
protected:
    void SetUp() override
    {
        // The application object has to exist before any widget is made, so this comes first.
        TestApp();
        ToolFixture::SetUp();
        // With kSize at 64 the largest channel value is 63 * 4 = 252, so no channel spills into
        // its neighbour. Pixel (10, 3), for example, gets red 40, green 12 and blue (10 ^ 3) * 4 =
        // 36.
        layer = AddLayer(false, 0);
        // A picture every warp and adjustment changes visibly.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Pixel(layer, x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t(x ^ y) * 4;
        // The commands are handed no document by the tests, so this view has to be the active one.
        manager->ActivateView(TRUE, &view, nullptr);
    }
    void TearDown() override
    {
        // The runner is static and holds lambdas that refer to a test's local variables, so it
        // must not outlast the test.
        CImageCt::SetDialogRunner(nullptr);
        ToolFixture::TearDown();
    }

    // A shown host around the pane, counting the pane's preview requests.
    std::unique_ptr<CCommonFilterDialog> Open(std::unique_ptr<CFilterDialog> pane)
    {
        // The document and the pane are set before InitDialog, which builds on both. The host
        // takes over the pane, so tests reach it through GetPane. The returned host is a local of
        // the test and so dies before the fixture's counter that watches it.
        auto host = std::make_unique<CCommonFilterDialog>();
        host->SetDocument(doc.get());
        host->SetPane(std::move(pane));
        host->InitDialog();
        // Installed only after InitDialog, so messages sent while the dialog is being built are
        // not counted.
        host->installEventFilter(&counter);
        host->show();
        Pump();
        return host;
    }

    CLayer* layer = nullptr;
    // gtest makes a new fixture object for each test, so the counts start at zero without a reset.
    PreviewCounter counter;
};

TEST_F(EffectHostTest, DraggedThumbPreviewsOnlyWhenReleased)
{
    auto host = Open(std::make_unique<CTwirlDialog>());
    CSliderCtrlEx* slider = host->GetPane()->GetSlider(kAngleSlider);
    ASSERT_NE(slider, nullptr);
    const int y = slider->height() / 2;
    // The press lands near the left end, and the moves below go right in steps of 10 but stop
    // short of the middle.
    Mouse(slider, QEvent::MouseButtonPress, QPoint(2, y));
    for (int x = 10; x < slider->width() / 2; x += 10)
        Mouse(slider, QEvent::MouseMove, QPoint(x, y));
    // A request posted by a move would arrive here; without this the zero below would prove
    // nothing.
    Pump();
    EXPECT_EQ(counter.count, 0);
    // Shows that the drag really moved the thumb, so the missing previews are not due to a press
    // that missed.
    EXPECT_GT(slider->GetPos(), 0);
    // The edit follows the thumb while it moves.
    EXPECT_EQ(host->GetPane()->GetEdit(kAngleEdit)->text(), QString::number(slider->GetPos()));
    Mouse(slider, QEvent::MouseButtonRelease, QPoint(slider->width() / 2, y));
    Pump();
    EXPECT_EQ(counter.count, 1);
}

TEST_F(EffectHostTest, TypedValuesAreHeldToTheRangeAndPreviewOnceAfterTheDelay)
{
    auto host = Open(std::make_unique<CTwirlDialog>());
    CFilterDialog* pane = host->GetPane();
    QLineEdit* edit = pane->GetEdit(kAngleEdit);
    // With the old text selected, the first typed digit replaces it instead of being added to it.
    edit->selectAll();
    TypeText(edit, QStringLiteral("500"));
    // Put right once typing ends.
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), QStringLiteral("360"));
    EXPECT_EQ(pane->GetSlider(kAngleSlider)->GetPos(), 360);
    // The corrected value is already in the edit and the slider, but the preview still waits for
    // the typing delay.
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(pane->IsPreviewTimerActive());
    WaitForTimer(pane);
    // Three digits and the correction to 360 together lead to one preview, because they share one
    // delay.
    EXPECT_EQ(counter.count, 1);

    // An emptied edit changes nothing and asks for no preview.
    edit->selectAll();
    Key(edit, Qt::Key_Delete);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(pane->GetSlider(kAngleSlider)->GetPos(), 360);
    // No timer was started, so the count below can be checked without waiting.
    EXPECT_FALSE(pane->IsPreviewTimerActive());
    EXPECT_EQ(counter.count, 1);
}

TEST_F(EffectHostTest, TypedNumbersSaturateInsteadOfOverflowing)
{
    // Reading stops at the first character that is not a digit, so "12ab" gives 12, and text
    // without digits gives 0. The twenty-digit numbers are too large even for 64 bits, so a wider
    // type alone would not hold them; they must stop at the int limits.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"-", 0}, {"12ab", 12}, {" +7", 7}, {"-42", -42},
                 {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterAtoi(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(EffectHostTest, EnterInThePaneCommitsAndEscapeCancels)
{
    const std::vector<uint32_t> before = Pixels(layer);
    {
        // The inner block destroys this host before the second one opens on the same document.
        auto host = Open(std::make_unique<CTwirlDialog>());
        QLineEdit* edit = host->GetPane()->GetEdit(kAngleEdit);
        edit->selectAll();
        TypeText(edit, QStringLiteral("90"));
        // The key goes to the edit, which has the focus in real use, so it has to find its way
        // from there to the host.
        Key(edit, Qt::Key_Escape);
        EXPECT_EQ(host->result(), IDCANCEL);
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(Pixels(layer), before);
        EXPECT_FALSE(doc->GetUndoStack()->CanUndo());
    }
    auto host = Open(std::make_unique<CTwirlDialog>());
    QLineEdit* edit = host->GetPane()->GetEdit(kAngleEdit);
    edit->selectAll();
    TypeText(edit, QStringLiteral("90"));
    // Sent without waiting for the typing delay, so OK must use the typed 90 even though no
    // preview has run with it.
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(host->result(), IDOK);
    EXPECT_NE(Pixels(layer), before);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), 1);
}

TEST_F(EffectHostTest, ZoomStopsAtEightToOneBothWays)
{
    auto host = Open(std::make_unique<CTwirlDialog>());
    CCommonPreviewDialog* preview = host->GetPreviewDialog();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetZoomText(), QStringLiteral("1:1"));
    // Each step doubles the zoom, so three steps reach 8:1 and the last two must change nothing.
    for (int i = 0; i < 5; ++i)
        preview->OnZoomIn();
    EXPECT_EQ(preview->GetZoomText(), QStringLiteral("8:1"));
    EXPECT_FALSE(preview->IsZoomInEnabled());
    EXPECT_TRUE(preview->IsZoomOutEnabled());
    EXPECT_FLOAT_EQ(host->GetPreviewWindow()->GetZoom(), 8.0f);
    // Six steps lead from 8:1 through 1:1 down to 1:8; the other two are there to hit the limit.
    for (int i = 0; i < 8; ++i)
        preview->OnZoomOut();
    EXPECT_EQ(preview->GetZoomText(), QStringLiteral("1:8"));
    EXPECT_FALSE(preview->IsZoomOutEnabled());
    EXPECT_TRUE(preview->IsZoomInEnabled());
}

TEST_F(EffectHostTest, SmallPictureStaysCentredAndLargeOnePansWithFifteenPixelsSlack)
{
    auto host = Open(std::make_unique<CTwirlDialog>());
    CImagePreviewWnd* wnd = host->GetPreviewWindow();
    ASSERT_NE(wnd, nullptr);
    // Half of the space left over on each axis: a window 300 pixels wide would put the 64-pixel
    // picture at (300 - 64) / 2 = 118.
    const CPoint centred((wnd->width() - kSize) / 2, (wnd->height() - kSize) / 2);
    EXPECT_EQ(wnd->GetImageOrigin(), centred);
    Mouse(wnd, QEvent::MouseButtonPress, QPoint(100, 100));
    Mouse(wnd, QEvent::MouseMove, QPoint(250, 200));
    Mouse(wnd, QEvent::MouseButtonRelease, QPoint(250, 200));
    EXPECT_EQ(wnd->GetImageOrigin(), centred);

    for (int i = 0; i < 3; ++i)
        host->GetPreviewDialog()->OnZoomIn();  // 512 x 512 on screen
    // Taken after the zoom steps, because they count as view changes too and only the two pans are
    // to be measured.
    const int before = counter.viewChanges;
    Mouse(wnd, QEvent::MouseButtonPress, QPoint(10, 10));
    // The drag asks for 280 by 230 pixels, far beyond the slack, so the offset has to stop at 15
    // on both axes. The repeated move must not push it further.
    Mouse(wnd, QEvent::MouseMove, QPoint(290, 240));
    Mouse(wnd, QEvent::MouseMove, QPoint(290, 240));
    Mouse(wnd, QEvent::MouseButtonRelease, QPoint(290, 240));
    EXPECT_EQ(wnd->GetScrollOffset(), CPoint(15, 15));
    Mouse(wnd, QEvent::MouseButtonPress, QPoint(290, 240));
    // The pointer ends at (-550, -450), outside the window, a total of 840 by 690 pixels to the
    // left and up. That is more than the picture can scroll, so the opposite limit is reached.
    for (int i = 0; i < 3; ++i)
        Mouse(wnd, QEvent::MouseMove, QPoint(290 - 280 * (i + 1), 240 - 230 * (i + 1)));
    Mouse(wnd, QEvent::MouseButtonRelease, QPoint(0, 0));
    // In a window 300 pixels wide the limit would be -(512 - 300 + 15) = -227, which puts the
    // picture's right edge at 285, 15 pixels inside the window.
    EXPECT_EQ(wnd->GetScrollOffset(), CPoint(-(8 * kSize - wnd->width() + 15), -(8 * kSize - wnd->height() + 15)));
    // Each released pan previews the newly visible part, once.
    EXPECT_EQ(counter.viewChanges, before + 2);
}

// ---- through the Effects commands on the document

TEST_F(EffectHostTest, CancelLeavesTheLayerBytesUnchanged)
{
    const std::vector<uint32_t> before = Pixels(layer);
    CImageCt ct(nullptr);
    // HSL is run as a live adjustment and the twirl is not, so Cancel is tried on both ways of
    // previewing.
    for (UINT id : {ID_EFFECT_HSL, ID_EFFECT_TWIRL}) {
        SCOPED_TRACE(id);
        bool previewed = false;
        // The runner stands in for the modal loop: it initialises the dialog, works it and returns
        // its result to the command.
        CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
            dlg.InitDialog();
            auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
            QLineEdit* edit = host.GetPane()->GetEdit(id == ID_EFFECT_HSL ? kHueEdit : kAngleEdit);
            edit->selectAll();
            TypeText(edit, QStringLiteral("90"));
            // The preview has to run before Cancel; otherwise a live adjustment would have left
            // nothing in the layer to take back.
            WaitForTimer(host.GetPane());
            // The live adjustment previews in the layer itself.
            previewed = id != ID_EFFECT_HSL || Pixels(layer) != before;
            host.OnCancel();
            return host.result();
        });
        ct.OnParameterEffect(CImageCt::CreateEffectPane(id), id == ID_EFFECT_HSL);
        // Also fails if the runner was not called, since the flag starts as false.
        EXPECT_TRUE(previewed);
        EXPECT_EQ(Pixels(layer), before);
        EXPECT_FALSE(doc->GetUndoStack()->CanUndo());
    }
}

TEST_F(EffectHostTest, OkWithASelectionChangesOnlySelectedPixelsInOneNamedStep)
{
    const std::vector<uint32_t> before = Pixels(layer);
    // PtInRect leaves out the right and bottom edges, so columns and rows 16 to 47 count as
    // selected.
    const CRect selected(16, 16, 48, 48);
    doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
    doc->GetSelection()->SetRect(selected);
    CImageCt ct(nullptr);
    for (UINT id : {ID_EFFECT_TWIRL, ID_EFFECT_HSL}) {
        SCOPED_TRACE(id);
        CString name;
        CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
            dlg.InitDialog();
            auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
            // Read here because the dialog is only at hand inside the runner, while the undo step
            // exists only after the command ends.
            name = host.GetFilter()->GetName();
            QLineEdit* edit = host.GetPane()->GetEdit(id == ID_EFFECT_HSL ? kHueEdit : kAngleEdit);
            edit->selectAll();
            TypeText(edit, QStringLiteral("90"));
            Key(edit, Qt::Key_Return);
            return host.result();
        });
        const int steps = doc->GetUndoStack()->GetUndoCount();
        ct.OnParameterEffect(CImageCt::CreateEffectPane(id), id == ID_EFFECT_HSL);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), name);
        const std::vector<uint32_t> after = Pixels(layer);
        int changedInside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixels are stored row by row: (20, 3) is at 3 * 64 + 20 = 212.
                const size_t i = size_t(y * kSize + x);
                if (selected.PtInRect(CPoint(x, y)))
                    changedInside += after[i] != before[i];
                else
                    ASSERT_EQ(after[i], before[i]) << x << "," << y;
            }
        // Only some change is asked for, since an effect may leave single selected pixels as they
        // were.
        EXPECT_GT(changedInside, 0);
        // Restores the layer, so the second effect is compared with the same starting bytes.
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before);
    }
}

}  // namespace

namespace {

TEST_F(EffectHostTest, TheHueBarsFollowTheAdjustmentAndColorizeHidesTheFirst)
{
    auto host = Open(std::make_unique<CAdjustHSVDialog>());
    CFilterDialog* pane = host->GetPane();
    auto* hues = dynamic_cast<TUIHSVBarWnd*>(pane->GetDlgItem(CAdjustHSVDialog::IDC_HUE_BAR));
    auto* adjusted = dynamic_cast<TUIHSVBarWnd*>(pane->GetDlgItem(CAdjustHSVDialog::IDC_ADJUSTED_BAR));
    ASSERT_TRUE(hues && adjusted);
    // A column away from the ends, where the hue bar has a real colour to compare.
    const int x = adjusted->width() / 4;
    EXPECT_EQ(adjusted->ColumnColour(x), hues->ColumnColour(x));
    QLineEdit* hue = pane->GetEdit(1017);
    hue->selectAll();
    TypeText(hue, QStringLiteral("90"));
    // Checked without waiting for the typing delay: the bar follows the edit at once, apart from
    // the preview.
    EXPECT_NE(adjusted->ColumnColour(x), hues->ColumnColour(x));
    auto* colorize = dynamic_cast<QCheckBox*>(pane->GetDlgItem(1067));
    ASSERT_NE(colorize, nullptr);
    colorize->click();
    // isVisible is true only when the parents are shown as well, which is why Open shows the host.
    EXPECT_FALSE(hues->isVisible());
    EXPECT_TRUE(adjusted->isVisible());
    // One hue, from black to white, across the whole bar.
    EXPECT_EQ(adjusted->ColumnColour(0), RGB(0, 0, 0));
    EXPECT_NE(adjusted->ColumnColour(x), hues->ColumnColour(x));
    colorize->click();
    EXPECT_TRUE(hues->isVisible());
}

TEST_F(EffectHostTest, TheThresholdHistogramCountsTheLayersGreyLevels)
{
    // The picture is replaced before the pane opens, so its histogram counts these pixels. 0x30 is
    // 48 in all three channels.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            Pixel(layer, x, y) = 0xFF303030;  // mean 48
    // Ten pure red pixels: (255 + 0 + 0) / 3 = 85, so they fall into a level of their own.
    for (int x = 0; x < 10; ++x)
        Pixel(layer, x, 7) = 0xFFFF0000;  // mean 85
    auto host = Open(std::make_unique<CThresholdDialog>());
    auto* pane = dynamic_cast<CThresholdDialog*>(host->GetPane());
    auto* graph = dynamic_cast<TUIHistogramGraphWnd*>(pane->GetDlgItem(CThresholdDialog::IDC_HISTOGRAM));
    ASSERT_TRUE(pane && graph);
    ASSERT_EQ(graph->GetCount(), 256);
    EXPECT_EQ(graph->GetValues()[48], kSize * kSize - 10);
    EXPECT_EQ(graph->GetValues()[85], 10);
    // The maximum is the tallest count, 64 * 64 - 10 = 4086, not the brightest grey level found.
    EXPECT_EQ(graph->GetMaximum(), kSize * kSize - 10);
    EXPECT_EQ(graph->GetPen(), RGB(0x78, 0x78, 0x78));
}

TEST_F(EffectHostTest, TheGammaGraphShowsTheChannelsCurves)
{
    auto host = Open(std::make_unique<CGammaDialog>());
    CFilterDialog* pane = host->GetPane();
    auto* graph = dynamic_cast<CGammaGraphWnd*>(pane->GetDlgItem(CGammaDialog::IDC_GRAPH));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->GetCurve(0), nullptr);
    EXPECT_EQ(*graph->GetCurve(0), CGammaGraphWnd::MakeCurve(1.0f));
    QLineEdit* red = pane->GetEdit(1097);
    red->selectAll();
    // The curve is compared straight after typing, so it must follow the edit without the preview
    // delay.
    TypeText(red, QStringLiteral("2"));
    EXPECT_EQ(*graph->GetCurve(0), CGammaGraphWnd::MakeCurve(2.0f));
    // Only the edited channel's curve may move.
    EXPECT_EQ(*graph->GetCurve(1), CGammaGraphWnd::MakeCurve(1.0f));
}

TEST_F(EffectHostTest, TheFadePaneStartsFromTheFramesOpacityForTheLayer)
{
    doc->SetAnimation(true);
    CFrame* frame = doc->AddFrame(std::make_unique<CFrame>());
    // The last argument is the layer's opacity in this frame, the 40 expected below.
    frame->IncludeLayer(layer->GetId(), 0, 0, 40);
    // Done before the pane opens, since the pane takes its starting value from the current frame.
    doc->SetCurrentFrame(frame);
    auto host = Open(std::make_unique<CFadeDialog>());
    CFilterDialog* pane = host->GetPane();
    EXPECT_EQ(pane->GetSlider(1136)->GetPos(), 40);
    EXPECT_EQ(pane->GetEdit(1137)->text(), QStringLiteral("40"));
    // The slider, the edit and the filter each hold the value. If the filter differed, OK would
    // apply an opacity that the pane does not show.
    EXPECT_EQ(static_cast<ImageFadeFilter*>(pane->GetFilter())->m_fOpacity, 40.0f);
}

}  // namespace
