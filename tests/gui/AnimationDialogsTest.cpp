// The Animation Effects dialog and the optimizer's Animation page, driven
// offscreen on a small animation.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/TextLayer.h"
#include "document/UndoStack.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageMoveFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/AnimateMoveLayer.h"
#include "interchange/ui/ExportAnimationDialog.h"
#include "interchange/ui/ExportOptionsDialog.h"
#include "platform/framework/MessageBox.h"

namespace {

// Drives the layer animation dialog and the export sheet's animation page by calling their
// handlers directly, then checks the widgets, the filters and the shared document. The fixture
// builds a five-frame animation in which one layer shifts 4 pixels per frame over a still
// background, and the tests rely on those delays and positions. Typed values go in with setText
// followed by the matching handler, and playback advances by explicit tick calls, so results do
// not depend on real time. Message boxes are answered and recorded by a handler that is put back
// after each test.
class AnimationDialogsTest : public ToolFixture {
protected:
    // The order matters: the layers must exist before frames can refer to their ids, and the
    // modified flag is cleared last so that a test can tell its own edits from this setup.
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        background = AddLayer(false, 0xFFFFFFFFu);
        ball = AddLayer(true, 0xFF0000FFu);
        doc->SetAnimation(true);
        // Frame f gets a delay of f * 10 and the ball at x = f * 4, so the delays run 0, 10, 20,
        // 30, 40 and the positions 0, 4, 8, 12, 16.
        for (int f = 0; f < 5; ++f) {
            auto frame = std::make_unique<CFrame>();
            frame->SetDelay(f * 10);
            frame->IncludeLayer(background->GetId(), 0, 0, 100);
            frame->IncludeLayer(ball->GetId(), f * 4, 0, 100);
            doc->AddFrame(std::move(frame));
        }
        // The dialog works on the current frame and the selected layer, so both are fixed here:
        // the first frame, and index 1, the ball.
        doc->SetCurrentFrame(doc->GetFrame(0));
        doc->SelectLayer(1);
        doc->SetModifiedFlag(FALSE);
        // Without this handler a refusal would open a real message box and block the run. The
        // lambda captures this, so it must be removed before the fixture is destroyed.
        previous = SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            messages.push_back(text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previous);
        ToolFixture::TearDown();
    }

    // InitDialog fills the controls without entering a modal loop, so the caller can use the
    // dialog at once. The caller owns it, and it must go before the document it points to.
    std::unique_ptr<CAnimateMoveLayer> Open(int first, int last)
    {
        auto dialog = std::make_unique<CAnimateMoveLayer>(doc.get(), first, last);
        dialog->InitDialog();
        return dialog;
    }

    CLayer* background = nullptr;
    CLayer* ball = nullptr;
    MessageBoxHandler previous;
    std::vector<std::string> messages;
};

TEST_F(AnimationDialogsTest, EffectsOfferedFollowTheLayerKind)
{
    auto dialog = Open(0, 0);
    ASSERT_FALSE(dialog->IsRefused());
    QTreeWidget* tree = dialog->GetEffectTree();
    // Move, fade, four distortions, special blur, lens flare, eight kit effects.
    ASSERT_EQ(tree->topLevelItemCount(), 16);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Move Filter"));
    EXPECT_EQ(dialog->GetSelectedEffect(), 0);

    // A text layer is offered two effects instead of sixteen. It has to be in the current frame or
    // the dialog would refuse it, and since nothing selects it explicitly, the result depends on
    // the added layer becoming the selected one.
    auto text = std::make_unique<CTextLayer>();
    ASSERT_TRUE(text->CreateBitmap(8, 8, true));
    CLayer* textLayer = doc->AddLayer(std::move(text));
    doc->GetCurrentFrame()->IncludeLayer(textLayer->GetId(), 0, 0, 100);
    auto textDialog = Open(0, 0);
    EXPECT_EQ(textDialog->GetEffectTree()->topLevelItemCount(), 2);
}

// Equal first and last values, including -1 for both, propose 10 new frames; the range 1 to 5
// proposes 4 and leaves the create-new box clear. The delay starts at 10 either way.
TEST_F(AnimationDialogsTest, FrameRangeSetsTheProposal)
{
    const struct {
        int first, last;
        const char* frames;
        bool createNew;
    } cases[] = {{0, 0, "10", true}, {-1, -1, "10", true}, {1, 5, "4", false}};
    for (const auto& c : cases) {
        auto dialog = Open(c.first, c.last);
        EXPECT_EQ(dialog->GetFramesEdit()->text(), QString::fromUtf8(c.frames)) << c.first;
        EXPECT_EQ(dialog->GetCreateNewCheck()->isChecked(), c.createNew) << c.first;
        EXPECT_EQ(dialog->GetDelayEdit()->text(), QStringLiteral("10"));
    }
}

TEST_F(AnimationDialogsTest, LayerOutsideTheCurrentFrameIsRefused)
{
    // The ball stays selected and in the document; taking it out of the current frame alone is
    // enough for a refusal.
    doc->GetCurrentFrame()->ExcludeLayer(ball->GetId());
    auto dialog = Open(0, 0);
    EXPECT_TRUE(dialog->IsRefused());
    // A refused dialog returns from DoModal at once, which is why this call cannot hang the test.
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "The currently selected layer must be visible in the current frame for animation effects to "
                           "be applied.");
}

TEST_F(AnimationDialogsTest, DelayEditKeepsItsRange)
{
    auto dialog = Open(0, 0);
    // Text without a number becomes 0 and 1234567 is cut to 999999, while an empty field stays
    // empty so that the user can clear it before typing a new value.
    for (const auto& [typed, shown] : {std::pair{"abc", "0"}, {"1234567", "999999"}, {"250", "250"}, {"", ""}}) {
        dialog->GetDelayEdit()->setText(QString::fromUtf8(typed));
        dialog->OnDelayChanged();
        EXPECT_EQ(dialog->GetDelayEdit()->text(), QString::fromUtf8(shown)) << typed;
    }
}

TEST_F(AnimationDialogsTest, AnimatedPreviewStepsAndStops)
{
    auto dialog = Open(0, 0);
    // Four frames give a step of 100 / 4 = 25 and five rendered positions, both ends included.
    // Five frames with ping-pong step by 50: down to 0, held there for three ticks, then back up
    // to 100.
    const struct {
        const char* frames;
        bool pingPong;
        int step;
        std::vector<int> percents;
    } cases[] = {{"4", false, 25, {100, 75, 50, 25, 0}}, {"5", true, 50, {100, 50, 0, 0, 0, 50, 100}}};
    for (const auto& c : cases) {
        dialog->GetFramesEdit()->setText(QString::fromUtf8(c.frames));
        dialog->GetPingPongCheck()->setChecked(c.pingPong);
        dialog->OnPlay();
        ASSERT_TRUE(dialog->IsPlaying());
        EXPECT_EQ(dialog->GetPlayStep(), c.step);
        std::vector<int> seen;
        // The limit of 20 ticks turns a preview that does not stop into a failed comparison
        // instead of an endless loop.
        for (int tick = 0; tick < 20 && dialog->IsPlaying(); ++tick) {
            dialog->OnPlayTick();
            seen.push_back(dialog->GetLastRenderedPercent());
        }
        EXPECT_EQ(seen, c.percents) << c.frames;
        EXPECT_FALSE(dialog->IsPlaying());
    }
    // One frame is too few to play. The single message also shows that the two valid runs above
    // raised none.
    dialog->GetFramesEdit()->setText(QStringLiteral("1"));
    dialog->OnPlay();
    EXPECT_FALSE(dialog->IsPlaying());
    EXPECT_EQ(messages.size(), 1u);
}

// Sends the event straight to the widget and handles it before returning, so callers can check the
// result on the next line. On release the held buttons are empty, as the left button is already
// up.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// At 2:1 the 64-pixel layer covers 128 preview pixels from the origin; a
// drag from its border moves it by half the mouse's way and lets go of
// the mouse at the end.
TEST_F(AnimationDialogsTest, MoveDragInTheZoomedPreview)
{
    auto dialog = Open(0, 0);
    dialog->show();
    dialog->OnZoomIn();
    EXPECT_EQ(dialog->GetZoomText(), QStringLiteral("2:1"));
    CImagePreviewWnd* preview = dialog->GetPreview(CAnimateMoveLayer::kStart);
    const CPoint o = preview->GetImageOrigin();
    // The press lands 2 preview pixels inside the layer's corner. The mouse then travels 40 across
    // and 20 down, which at 2:1 is an offset of 20 and 10 in the image.
    Mouse(preview, QEvent::MouseButtonPress, QPoint(o.x + 2, o.y + 2));
    Mouse(preview, QEvent::MouseMove, QPoint(o.x + 42, o.y + 22));
    Mouse(preview, QEvent::MouseButtonRelease, QPoint(o.x + 42, o.y + 22));
    // The cast relies on effect 0 being the move filter, the first row of the effect tree.
    auto* move = static_cast<ImageMoveFilter*>(dialog->GetPane(CAnimateMoveLayer::kStart, 0)->GetFilter());
    EXPECT_EQ(move->m_nOffsetX, 20);
    EXPECT_EQ(move->m_nOffsetY, 10);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The end side is not being edited: its preview pans instead.
    auto* endMove = static_cast<ImageMoveFilter*>(dialog->GetPane(CAnimateMoveLayer::kEnd, 0)->GetFilter());
    CImagePreviewWnd* end = dialog->GetPreview(CAnimateMoveLayer::kEnd);
    // A drag of 28 pixels on this side must leave the end filter's offset at 0.
    Mouse(end, QEvent::MouseButtonPress, QPoint(o.x + 2, o.y + 2));
    Mouse(end, QEvent::MouseButtonRelease, QPoint(o.x + 30, o.y + 2));
    EXPECT_EQ(endMove->m_nOffsetX, 0);
    dialog->hide();
}

TEST_F(AnimationDialogsTest, OkGeneratesTheTwirlAsOneUndoStep)
{
    auto dialog = Open(0, 0);
    // The same index picks the tree row and the pane, so the filter cast on the next line holds
    // only for a distortion row; 2 is the first one after move and fade.
    dialog->SelectEffect(2);
    static_cast<ImageDistortFilter*>(dialog->GetPane(CAnimateMoveLayer::kEnd, 2)->GetFilter())->SetAngle(180.0f);
    const int layers = doc->GetLayerCount();
    dialog->GetFramesEdit()->setText(QStringLiteral("1"));
    dialog->OnOK();
    // A refused OK leaves the dialog open with result 0, so the same dialog can be corrected and
    // accepted below.
    EXPECT_EQ(doc->GetFrameCount(), 5);  // refused: nothing made
    EXPECT_EQ(dialog->result(), 0);
    dialog->GetFramesEdit()->setText(QStringLiteral("10"));
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), int(IDOK));
    EXPECT_EQ(doc->GetFrameCount(), 15);
    // Each of the ten generated frames brings a layer of its own, so both counts grow by 10, and a
    // single Undo must take back frames and layers together.
    EXPECT_EQ(doc->GetLayerCount(), layers + 10);
    EXPECT_EQ(doc->GetFrame(1)->GetDelay(), 10);
    doc->Undo();
    EXPECT_EQ(doc->GetFrameCount(), 5);
    EXPECT_EQ(doc->GetLayerCount(), layers);
}

TEST_F(AnimationDialogsTest, ExportPageListsStepsAndEditsTheFrames)
{
    CExportOptionsDialog sheet("Export Optimizer", nullptr, nullptr, 0, doc.get(), FALSE);
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Animation"));
    CExportAnimationDialog* page = sheet.m_pAnimationPage;
    ASSERT_TRUE(page);
    // Activating the page renders the frames, so the bitmap count is checked only after this call.
    page->OnSetActive();
    EXPECT_EQ(page->GetBitmapCount(), 5);
    EXPECT_EQ(ball->GetPosition(), CPoint(0, 0));  // frames render from their entries
    EXPECT_EQ(sheet.m_paneOptions[0].nLoopCount, 5);
    QTreeWidget* tree = page->GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 5);

    // The steps build on each other: next from the last frame wraps to 0, previous from 0 wraps to
    // 4, and one more previous gives 3.
    const struct {
        UINT command;
        int frame;
    } steps[] = {{CExportAnimationDialog::ID_LAST, 4},     {CExportAnimationDialog::ID_NEXT, 0},
                 {CExportAnimationDialog::ID_PREVIOUS, 4}, {CExportAnimationDialog::ID_PREVIOUS, 3},
                 {CExportAnimationDialog::ID_FIRST, 0}};
    for (const auto& s : steps) {
        page->OnCommand(s.command);
        EXPECT_EQ(page->GetCurrentFrame(), s.frame) << s.command;
    }
    page->OnCommand(CExportAnimationDialog::ID_LAST);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Frame 5 of 5"));
    EXPECT_EQ(page->GetDelayEdit()->text(), QStringLiteral("40"));
    // Index 9 is beyond the five frames, and the page stays on the last one, index 4.
    page->ShowFrame(9);
    EXPECT_EQ(page->GetCurrentFrame(), 4);

    // Browsing and rendering so far must not have marked the document as changed; the edits below
    // must.
    EXPECT_FALSE(doc->IsModified());
    // The cases run in order on frame 4. The empty text keeps the 999999 stored by the case before
    // it, so moving the rows would change what is expected.
    const struct {
        const char* typed;
        int delay;
    } delays[] = {{"abc", 0}, {"1234567", 999999}, {"", 999999}, {"75", 75}};
    for (const auto& d : delays) {
        page->GetDelayEdit()->setText(QString::fromUtf8(d.typed));
        page->OnDelayEdited();
        EXPECT_EQ(doc->GetFrame(4)->GetDelay(), d.delay) << d.typed;
    }
    EXPECT_TRUE(doc->IsModified());
    page->SetFixedLoop(true);
    EXPECT_TRUE(doc->IsFixedLoop());
    // The count is held between 1 and 999: 2000 becomes 999 and 0 becomes 1. Empty text keeps the
    // previous 1, so this order matters too.
    const struct {
        const char* typed;
        int loop;
    } loops[] = {{"2000", 999}, {"0", 1}, {"", 1}, {"7", 7}};
    for (const auto& l : loops) {
        page->GetLoopEdit()->setText(QString::fromUtf8(l.typed));
        page->OnLoopEdited();
        EXPECT_EQ(doc->GetLoopCount(), l.loop) << l.typed;
    }
    // The disposal goes to the frame being shown, still index 4 from the step to the last frame.
    page->OnDisposalChosen(2);
    EXPECT_EQ(doc->GetFrame(4)->GetDisposal(), 2);
    page->SetFixedLoop(false);
    EXPECT_FALSE(doc->IsFixedLoop());
    EXPECT_FALSE(page->GetLoopEdit()->isEnabled());
    // An endless file has no count: looping a number of times starts at one.
    doc->SetLoopCount(-1);
    page->SetFixedLoop(true);
    EXPECT_EQ(doc->GetLoopCount(), 1);
}

TEST_F(AnimationDialogsTest, ExportPagePlaysByDelayAndStopsAfterTheLoops)
{
    CExportOptionsDialog sheet("Export Optimizer", nullptr, nullptr, 0, doc.get(), FALSE);
    CExportAnimationDialog* page = sheet.m_pAnimationPage;
    page->OnSetActive();
    page->SetFixedLoop(true);
    // One loop makes the playback finite, so the test can see it end by itself.
    page->GetLoopEdit()->setText(QStringLiteral("1"));
    page->OnLoopEdited();
    page->OnPlay();
    ASSERT_TRUE(page->IsPlaying());
    EXPECT_FALSE(page->GetButton(CExportAnimationDialog::ID_NEXT)->isEnabled());
    // Delays 0, 10, 20, 30, 40 ms last 1, 2, 3, 4 and 5 ticks.
    std::vector<int> shown;
    for (int tick = 0; tick < 40 && page->IsPlaying(); ++tick) {
        page->OnPlayTick();
        shown.push_back(page->GetCurrentFrame());
    }
    // The frame is read after each tick, so frame 0, which lasts one tick, has already given way
    // to 1 in the first entry. The 1 + 2 + 3 + 4 + 5 = 15 ticks end back on frame 0, where
    // playback stops.
    const std::vector<int> expected = {1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 0};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_TRUE(page->GetButton(CExportAnimationDialog::ID_NEXT)->isEnabled());
}

TEST_F(AnimationDialogsTest, ExportPageWithoutFramesShowsNothing)
{
    // The first frame is removed repeatedly, the current one included, leaving a document that is
    // still an animation but has no frames.
    while (doc->GetFrameCount() > 0)
        doc->RemoveFrame(doc->GetFrame(0));
    CExportOptionsDialog sheet("Export Optimizer", nullptr, nullptr, 0, doc.get(), FALSE);
    CExportAnimationDialog* page = sheet.m_pAnimationPage;
    ASSERT_TRUE(page);
    page->OnSetActive();
    page->ShowFrame(0);
    page->OnPlay();
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_EQ(page->GetBitmapCount(), 0);

    // The page depends on the animation flag, not on the frame count: it existed above with no
    // frames, and is null once the flag is off.
    doc->SetAnimation(false);
    CExportOptionsDialog still("Export Optimizer", nullptr, nullptr, 0, doc.get(), FALSE);
    EXPECT_EQ(still.m_pAnimationPage, nullptr);
}

}  // namespace
