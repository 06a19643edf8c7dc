// Fix Red Eye, Replace Color and Blur Effects worked through their panes in
// the effect host: seeds and picks on a moved layer, the red-eye status
// tip, committing with the selected regions shown, the shared blur type,
// and undo and redo through the real commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "document/UndoStack.h"
#include "effects/core/ImageRedEyeFilter.h"
#include "effects/core/ImageSpecialBlurFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/RedEyeDlg.h"
#include "effects/ui/ReplaceColourDialog.h"
#include "effects/ui/SpecialBlurDialog.h"
#include "platform/resources/ResourceStringTable.h"
#include "controls/StatusTip.h"
#include "controls/TUIPopupAngleCtrl.h"
#include "controls/TUISelectBarWnd.h"

namespace {

// Drives the retouching panes inside the effect host and compares layer pixels before and after.
// RunCommand puts a scripted dialog in place of the modal one, lets the test work the pane,
// commits with OK and then checks one undo and one redo. Points are given in document coordinates
// and turned into preview points by PreviewPoint, while Fill and Pixel use layer coordinates, so
// tests with a moved layer have to convert between the two. The dialog runner and the blur type
// are static state and are reset in TearDown.
constexpr uint32_t kGrey = 0xFF646464u;
constexpr uint32_t kRed = 0xFFC81428u;
constexpr uint32_t kBlue = 0xFF2828C8u;

void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A mouse event for `target` at a point of the preview window.
void SendFromPreview(QWidget* target, CImagePreviewWnd* preview, QEvent::Type type, QPoint at)
{
    // The point belongs to the preview but the event goes to another widget, so it travels through
    // global coordinates to get the target's local position.
    const QPointF global = preview->mapToGlobal(QPointF(at));
    // Qt leaves the button being released out of the held buttons, so a release reports none while
    // a press or move reports the left one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class RetouchDialogsTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        layer = AddLayer(false, kGrey);
        manager->ActivateView(TRUE, &view, nullptr);
    }
    void TearDown() override
    {
        // The runner holds references to RunCommand's locals, so it must not outlive the test.
        CImageCt::SetDialogRunner(nullptr);
        // The blur type is shared by all filters of this kind. Without the reset a later test
        // would open on the type chosen last, and the blur test expects to start on Radial.
        ImageSpecialBlurFilter::SetBlurType(ImageSpecialBlurFilter::kRadial);
        ToolFixture::TearDown();
    }

    // Moves the layer up and left of the canvas; selecting it stretches it
    // over the rest of the canvas, as the host's selecting it would.
    void MoveLayer(CPoint to)
    {
        doc->MoveLayerTo(doc->GetLayerIndex(layer), to);
        doc->SelectLayer(doc->GetLayerIndex(layer));
        ASSERT_EQ(layer->GetPosition(), to);
    }

    // Takes layer coordinates, with the right and bottom edges left out: (20, 20, 25, 25) fills 5
    // x 5 pixels.
    void Fill(const CRect& r, uint32_t colour)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                Pixel(layer, x, y) = colour;
    }

    // Runs the command; `work` drives the host before it ends. Undo and
    // redo then give back the pixels before and after exactly.
    void RunCommand(UINT id, const std::function<void(CCommonFilterDialog&)>& work)
    {
        const std::vector<uint32_t> before = Pixels(layer);
        CImageCt ct(nullptr);
        // Stands in for the modal loop: the pane is initialised, worked and committed in one go,
        // and the host's own result goes back to the command.
        CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
            dlg.InitDialog();
            auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
            work(host);
            host.OnOK();
            return host.result();
        });
        ct.OnParameterEffect(CImageCt::CreateEffectPane(id), false);
        after = Pixels(layer);
        // If the effect changed nothing, the undo and redo checks below would pass without proving
        // anything, so the test stops here.
        ASSERT_NE(after, before);
        // Exactly one step: what the pane did while it was open must not add steps of its own.
        ASSERT_EQ(doc->GetUndoStack()->GetUndoCount(), 1);
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before);
        doc->Redo();
        EXPECT_EQ(Pixels(layer), after);
    }

    // The preview point showing document point p.
    static QPoint PreviewPoint(CCommonFilterDialog& host, CPoint p)
    {
        // The image origin is in preview pixels and the document point is scaled before it is
        // added. The scaled value is cut to whole pixels: 17 at zoom 0.5 gives 8.
        const CPoint origin = host.GetPreviewWindow()->GetImageOrigin();
        const float zoom = host.GetPreviewZoom();
        return QPoint(origin.x + int(float(p.x) * zoom), origin.y + int(float(p.y) * zoom));
    }

    CLayer* layer = nullptr;
    std::vector<uint32_t> after;
};

TEST_F(RetouchDialogsTest, RedEyeSeedOnAMovedLayerFixesTheEyeUnderTheClick)
{
    MoveLayer(CPoint(-6, -4));
    Fill(CRect(20, 20, 25, 25), kRed);  // document (14, 16) .. (19, 21)
    RunCommand(ID_EFFECT_RED_EYE, [&](CCommonFilterDialog& host) {
        auto* pane = dynamic_cast<CRedEyeDlg*>(host.GetPane());
        ASSERT_NE(pane, nullptr);
        // Button 490 is disabled until the click on 489 puts the first mask in place.
        EXPECT_FALSE(pane->GetButton(490)->isEnabled());
        pane->GetButton(489)->click();
        EXPECT_TRUE(pane->GetButton(490)->isEnabled());
        Press(host.GetPreviewWindow(), PreviewPoint(host, CPoint(16, 18)));
        const EyeMask* mask = pane->Effect()->GetSelectedMask();
        ASSERT_NE(mask, nullptr);
        // The mask keeps layer coordinates: document (16, 18) less the layer position (-6, -4) is
        // (22, 22).
        EXPECT_EQ(CPoint(mask->x, mask->y), CPoint(22, 22));
        EXPECT_EQ(mask->status, EyeMask::kDone);
        EXPECT_EQ(mask->rect, CRect(20, 20, 25, 25));
        EXPECT_FALSE(pane->GetStatusTip()->isVisible());
        EXPECT_FALSE(pane->Effect()->IsAdding());
    });
    // The repaired pixel is an even grey of 30 (0x1E), which is the mean of kRed's green 20 and
    // blue 40.
    EXPECT_EQ(Pixel(layer, 22, 22), 0xFF1E1E1Eu);
    EXPECT_EQ(Pixel(layer, 10, 10), kGrey);
}

TEST_F(RetouchDialogsTest, FailedSeedShowsItsStatusTipByTheSeed)
{
    Fill(CRect(0, 0, 40, 40), kRed);  // 1600 red pixels
    const struct {
        // The layer is not moved here, so seed and layer coordinates agree: (50, 50) falls on grey
        // and (10, 10) inside the big red square. Each failure has its own text.
        CPoint seed;
        unsigned text;
    } cases[] = {{CPoint(50, 50), 195}, {CPoint(10, 10), 194}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint32_t> before = Pixels(layer);
        auto host = std::make_unique<CCommonFilterDialog>();
        host->SetDocument(doc.get());
        host->SetPane(std::make_unique<CRedEyeDlg>());
        host->InitDialog();
        host->show();
        auto* pane = dynamic_cast<CRedEyeDlg*>(host->GetPane());
        pane->OnAdd();
        const QPoint at = PreviewPoint(*host, c.seed);
        Press(host->GetPreviewWindow(), at);
        CStatusTip* tip = pane->GetStatusTip();
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->GetWindowText(), QString::fromStdString(LoadResourceString(c.text)));
        // The tip is placed in screen coordinates, so the preview point is mapped before
        // comparing.
        EXPECT_EQ(tip->pos(), host->GetPreviewWindow()->mapToGlobal(at));
        // Adding again hides it until the next seed.
        pane->OnAdd();
        EXPECT_FALSE(tip->isVisible());
        pane->OnDelete();  // cancels adding only
        // The mask with the failed seed is still there, and its tip comes back now that adding is
        // over.
        EXPECT_EQ(pane->Effect()->GetMaskCount(), 1);
        EXPECT_TRUE(tip->isVisible());
        host->OnOK();
        // A mask whose seed failed changes no pixels, even when the dialog is accepted.
        EXPECT_EQ(Pixels(layer), before);
    }
}

TEST_F(RetouchDialogsTest, PickedRangeOnAMovedLayerIsReplacedEvenWithSelectedRegionsShown)
{
    MoveLayer(CPoint(-8, 0));
    Fill(CRect(0, 0, 32, 64), kRed);
    // Moved 8 to the left, the layer is stretched to 72 pixels wide so that it still reaches the
    // canvas edge. The blue part starts at layer x 32, which is document x 24.
    Fill(CRect(32, 0, 72, 64), kBlue);
    RunCommand(ID_EFFECT_REPLACE_COLOUR, [&](CCommonFilterDialog& host) {
        auto* pane = dynamic_cast<CReplaceColourDialog*>(host.GetPane());
        ASSERT_NE(pane, nullptr);
        CImagePreviewWnd* preview = host.GetPreviewWindow();
        qobject_cast<QPushButton*>(pane->GetDlgItem(1114))->click();
        EXPECT_TRUE(pane->IsPicking());
        // Document x 26..30 is layer x 34..38: blue (layer x 26..30 is red).
        SendFromPreview(pane, preview, QEvent::MouseButtonPress, PreviewPoint(host, CPoint(26, 10)));
        SendFromPreview(pane, preview, QEvent::MouseMove, PreviewPoint(host, CPoint(28, 12)));
        SendFromPreview(pane, preview, QEvent::MouseButtonRelease, PreviewPoint(host, CPoint(30, 14)));
        EXPECT_FALSE(pane->IsPicking());
        TUISelectBarWnd* bar = pane->GetRangeBar();
        ASSERT_EQ(bar->GetRanges().size(), 1u);
        // kBlue has equal red and green, which puts its hue at 240. Hue 1 lies outside the picked
        // range.
        EXPECT_TRUE(bar->HitTestRange(240.0f, 0.0f));
        EXPECT_FALSE(bar->HitTestRange(1.0f, 0.0f));
        QLineEdit* hue = pane->GetEdit(1017);
        hue->setText(QStringLiteral("85"));
        // QLineEdit sends textEdited only for typing, not for setText, so the test sends it by
        // hand.
        Q_EMIT hue->textEdited(hue->text());
        qobject_cast<QAbstractButton*>(pane->GetDlgItem(1351))->click();
    });
    EXPECT_EQ(Pixel(layer, 40, 5), 0xFFC82727u);  // blue turned a third: red, truncated back
    EXPECT_EQ(Pixel(layer, 5, 5), kRed);
}

TEST_F(RetouchDialogsTest, BlurTypeIsSharedAndPreselectedNextTime)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            Pixel(layer, x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8;
    RunCommand(ID_EFFECT_SPECIAL_BLUR, [&](CCommonFilterDialog& host) {
        auto* pane = dynamic_cast<CSpecialBlurDialog*>(host.GetPane());
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->GetTypeButton(ImageSpecialBlurFilter::kRadial)->isChecked());
        pane->GetTypeButton(ImageSpecialBlurFilter::kMotion)->click();
        // The angle dial is for Motion: choosing it shows the dial, and going on to Zoom hides it
        // again.
        EXPECT_FALSE(pane->GetDial()->isHidden());
        pane->GetTypeButton(ImageSpecialBlurFilter::kZoom)->click();
        EXPECT_TRUE(pane->GetDial()->isHidden());
        QLineEdit* intensity = pane->GetEdit(1137);
        intensity->setText(QStringLiteral("99"));
        Q_EMIT intensity->textEdited(intensity->text());
        // Put right once typing ends.
        Q_EMIT intensity->editingFinished();
        // The typed 99 is above the range and becomes 40 only when editingFinished arrives, not
        // during typing.
        EXPECT_EQ(intensity->text(), QStringLiteral("40"));
    });
    // The centre stays; the next pane opens on Zoom.
    EXPECT_EQ(after[size_t(32 * kSize + 32)], 0xFF808000u);
    // A new pane made outside the command shows that the type is kept by the filter class and not
    // by the closed pane.
    CSpecialBlurDialog next;
    next.InitDialog();
    EXPECT_TRUE(next.GetTypeButton(ImageSpecialBlurFilter::kZoom)->isChecked());
    EXPECT_TRUE(next.GetDial()->isHidden());
}

TEST_F(RetouchDialogsTest, ReleasedDialSetsTheMotionAngleWithZeroAsAFullTurn)
{
    // The type has to be set before the pane is initialised, because InitDialog preselects from it
    // and shows or hides the dial to match.
    ImageSpecialBlurFilter::SetBlurType(ImageSpecialBlurFilter::kMotion);
    CSpecialBlurDialog pane;
    pane.InitDialog();
    EXPECT_FALSE(pane.GetDial()->isHidden());
    auto* effect = static_cast<ImageSpecialBlurFilter*>(pane.GetFilter());
    // Dial angles lose their fraction, so 90.7 becomes 90. A dial at 0 is stored as 360.
    for (auto [dial, angle] : {std::pair{0.0f, 360}, std::pair{90.7f, 90}}) {
        pane.GetDial()->m_fAngle = dial;
        pane.OnDialReleased();
        EXPECT_EQ(effect->m_nAngle, angle) << dial;
    }
}

}  // namespace
