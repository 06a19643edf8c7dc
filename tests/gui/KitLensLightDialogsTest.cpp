// The kit-effect, lens-flare and lighting dialogs run from the Effects
// commands in the common host: what they open with, how typed values are
// held, the lens centre and the lights placed in the preview, and undo and
// redo of what they apply.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "document/UndoStack.h"
#include "effects/core/ImageLeadToolsFilter.h"
#include "effects/core/ImageLensFlaresFilter.h"
#include "effects/core/ImageLightingFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/LeadToolsDialog.h"
#include "effects/ui/LensFlaresDialog.h"
#include "effects/ui/LightingDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "controls/SliderCtrlEx.h"
#include "controls/TUIDirectionCtrl.h"

namespace {

// Lets queued events such as the paint and layout that follow show() run, so a test looks at a
// dialog that has settled.
void Pump() { QCoreApplication::processEvents(); }

// Sends the event straight to the widget's handler, so its effect is there when this returns. `at`
// is in the widget's own coordinates; the screen position is worked out from it.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    // Qt reports the buttons still held after the event. A release therefore carries none, while a
    // move needs the left button here to count as a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Press and release go to the widget directly, so it needs no keyboard focus. A line edit inserts
// `text`, not the key code; keys such as Delete leave it empty.
void Key(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Takes only digits and the minus sign: '3' becomes Qt::Key_0 + 3, which is Qt::Key_3, and
// whatever is not a digit is sent as the minus key.
void TypeText(QLineEdit* edit, const QString& text)
{
    for (QChar c : text)
        Key(edit, c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_Minus, QString(c));
}

// Gives each test a layer with a colour gradient and drives the real commands on it. RunCommand
// puts a runner in place of the modal loop and calls the test's code while the dialog is up;
// ExpectExactUndoRedo builds on it, closes with OK and compares pixel copies around undo and redo.
class KitLensLightDialogsTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        layer = AddLayer(false, 0);
        // Neighbouring pixels differ, so an effect has something to change. Pixel (10, 20) gets 40
        // and 60 in its two varying channels, 0xFF283C50. The x term fits its byte up to x = 63.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Pixel(layer, x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 3) << 8 | 0x50u;
        manager->ActivateView(TRUE, &view, nullptr);
        // The direction is static and outlives a dialog, so one test's choice would otherwise be
        // the next one's start value.
        ImageLeadToolsFilter::SetEmbossDirection(0);
    }
    void TearDown() override
    {
        // The runner is static and holds references to locals of RunCommand, so it must not
        // outlast the test.
        CImageCt::SetDialogRunner(nullptr);
        ToolFixture::TearDown();
    }

    // Runs the command's dialog with `act` inside; returns the host's result.
    INT_PTR RunCommand(UINT id, const std::function<void(CCommonFilterDialog&)>& act)
    {
        CImageCt ct(nullptr);
        // Stays 0 if the command never opens a dialog, which then fails a comparison with IDOK.
        INT_PTR result = 0;
        CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
            dlg.InitDialog();
            // A cast to a reference throws when the command opens some other dialog, so `act`
            // never works on the wrong type.
            auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
            host.show();
            Pump();
            act(host);
            // `act` has to close the dialog itself with OnOK or OnCancel; the code that leaves is
            // read here, after it has run.
            result = host.result();
            return result;
        });
        ct.OnParameterEffect(CImageCt::CreateEffectPane(id), false);
        return result;
    }

    // Applies through the command and checks one named step whose undo and
    // redo give back the exact pixels.
    void ExpectExactUndoRedo(UINT id, const std::function<void(CCommonFilterDialog&)>& act)
    {
        // A copy by value, so the later change to the layer cannot reach it.
        const std::vector<uint32_t> before = Pixels(layer);
        const int steps = doc->GetUndoStack()->GetUndoCount();
        CString name;
        EXPECT_EQ(RunCommand(id,
                             [&](CCommonFilterDialog& host) {
                                 // The filter is reached through the host, so its name is copied
                                 // while the dialog is still up and compared with the undo step
                                 // afterwards.
                                 name = host.GetFilter()->GetName();
                                 act(host);
                                 host.OnOK();
                             }),
                  IDOK);
        const std::vector<uint32_t> after = Pixels(layer);
        // Without a real change the undo and redo comparisons below would pass without proving
        // anything.
        EXPECT_NE(after, before);
        // Stops here on a wrong count, since Undo would then take back something other than this
        // one effect.
        ASSERT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), name);
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before);
        doc->Redo();
        EXPECT_EQ(Pixels(layer), after);
    }

    CLayer* layer = nullptr;
};

TEST_F(KitLensLightDialogsTest, KitDialogsOpenWithTheirTypesLabelRangeAndStartValue)
{
    // `start` is expected in four places at once: slider, edit box, text and filter field.
    // Posterize starts at 2 because its range does not reach 0. The two flags say which extra
    // controls are shown.
    const struct {
        UINT id;
        const char* title;
        const char* label;
        int min, max, start;
        bool direction, channels;
    } cases[] = {
        {ID_EFFECT_BLUR, "Blur Filter", "Intensity", 0, 40, 0, false, false},
        {ID_EFFECT_EMBOSS, "Emboss Filter", "Depth", 0, 100, 0, true, false},
        {ID_EFFECT_NOISE, "Noise Filter", "Percentage", 0, 100, 0, false, true},
        {ID_EFFECT_MEDIAN, "Median Filter", "Intensity", 0, 40, 0, false, false},
        {ID_EFFECT_MOSAIC, "Mosaic Filter", "Tile Size", 0, 40, 0, false, false},
        {ID_EFFECT_POSTERIZE, "Posterize Filter", "Levels", 2, 64, 2, false, false},
        {ID_EFFECT_SHARPEN, "Sharpen Filter", "Intensity", -100, 100, 0, false, false},
        {ID_EFFECT_SOLARIZE, "Solarize Filter", "Threshold Filter", 0, 256, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        RunCommand(c.id, [&](CCommonFilterDialog& host) {
            CFilterDialog* pane = host.GetPane();
            EXPECT_EQ(pane->windowTitle(), QString::fromUtf8(c.title));
            auto* label = qobject_cast<QLabel*>(pane->GetDlgItem(1069));
            // A fatal assertion leaves only this lambda, so the loop still goes on to the next
            // kind.
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
            CSliderCtrlEx* slider = pane->GetSlider(1136);
            EXPECT_EQ(slider->minimum(), c.min);
            EXPECT_EQ(slider->maximum(), c.max);
            EXPECT_EQ(slider->GetPos(), c.start);
            EXPECT_EQ(pane->GetEdit(1137)->text(), QString::number(c.start));
            EXPECT_EQ(static_cast<ImageLeadToolsFilter*>(host.GetFilter())->m_nIntensity, c.start);
            // isVisible is true only if the parents are shown too, which is why RunCommand shows
            // the host before calling in here.
            EXPECT_EQ(pane->GetDlgItem(111)->isVisible(), c.direction);
            EXPECT_EQ(pane->GetDlgItem(1059)->isVisible(), c.channels);
            // This control goes with either extra, the direction picker or the channels, and is
            // hidden when there is neither.
            EXPECT_EQ(pane->GetDlgItem(1063)->isVisible(), c.direction || c.channels);
            host.OnCancel();
        });
    }
    // All the dialogs above were cancelled, so not one of them may have left a step.
    EXPECT_FALSE(doc->GetUndoStack()->CanUndo());
}

TEST_F(KitLensLightDialogsTest, TypedValuesAreClampedAndAnEmptyBoxKeepsTheLast)
{
    RunCommand(ID_EFFECT_SOLARIZE, [&](CCommonFilterDialog& host) {
        CFilterDialog* pane = host.GetPane();
        auto* f = static_cast<ImageLeadToolsFilter*>(host.GetFilter());
        QLineEdit* edit = pane->GetEdit(1137);
        // With the old text selected, the first typed digit replaces it instead of being added to
        // it.
        edit->selectAll();
        // 300 lies above the maximum of 256. Sent keys neither press Enter nor move the focus, so
        // the test emits the signal that ends an edit itself.
        TypeText(edit, QStringLiteral("300"));
        // Put right once typing ends.
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), QStringLiteral("256"));
        EXPECT_EQ(pane->GetSlider(1136)->GetPos(), 256);
        EXPECT_EQ(f->m_nIntensity, 256);
        // The cursor sits behind the last digit of the rewritten "256".
        EXPECT_EQ(edit->cursorPosition(), 3);
        edit->selectAll();
        Key(edit, Qt::Key_Delete);
        EXPECT_TRUE(edit->text().isEmpty());
        // An empty box is not read as 0; the filter holds on to the last value it was given.
        EXPECT_EQ(f->m_nIntensity, 256);
        host.OnCancel();
    });
    // The lens-flare box keeps its selection across the rewrite.
    RunCommand(ID_EFFECT_LENS_FLARE, [&](CCommonFilterDialog& host) {
        QLineEdit* edit = host.GetPane()->GetEdit(1278);
        EXPECT_EQ(edit->text(), QStringLiteral("100"));
        edit->setText(QStringLiteral("150"));
        // Selects "15" of "150", so the typed 9 replaces two digits and leaves "90".
        edit->setSelection(0, 2);
        TypeText(edit, QStringLiteral("9"));  // "90"
        EXPECT_EQ(edit->text(), QStringLiteral("90"));
        // The box holds a percentage and the filter a fraction: 90 becomes 0.9.
        EXPECT_FLOAT_EQ(static_cast<ImageLensFlaresFilter*>(host.GetFilter())->m_fBrightness, 0.9f);
        host.OnCancel();
    });
}

TEST_F(KitLensLightDialogsTest, TwoEmbossesShareTheDirectionChosenLast)
{
    RunCommand(ID_EFFECT_EMBOSS, [&](CCommonFilterDialog& host) {
        auto* picker = static_cast<TUIDirectionCtrl*>(host.GetPane()->GetDlgItem(111));
        picker->SetDirection(5);
        // Setting the direction in code is followed by the notice a control sends its parent: the
        // id in the low word, code 0 in the high word, and the control in LPARAM.
        SendMessageTo(host.GetPane(), WM_COMMAND, MAKEWPARAM(111, 0), LPARAM(picker));
        host.OnCancel();
    });
    // The choice is stored as soon as it is made, so cancelling the dialog does not take it back.
    EXPECT_EQ(ImageLeadToolsFilter::GetEmbossDirection(), 5);
    RunCommand(ID_EFFECT_EMBOSS, [&](CCommonFilterDialog& host) {
        EXPECT_EQ(static_cast<TUIDirectionCtrl*>(host.GetPane()->GetDlgItem(111))->GetDirection(), 5);
        host.OnCancel();
    });
}

// The four effects pile up on one layer: each ends redone, and the next takes its own "before"
// copy from that result.
TEST_F(KitLensLightDialogsTest, AppliedEffectsUndoAndRedoExactly)
{
    const auto typeInto = [](int edit, const char* text) {
        // Captures by value, because the returned lambda runs after typeInto's parameters are
        // gone.
        return [edit, text](CCommonFilterDialog& host) {
            QLineEdit* e = host.GetPane()->GetEdit(edit);
            e->selectAll();
            TypeText(e, QString::fromUtf8(text));
        };
    };
    {
        SCOPED_TRACE("posterize");
        ExpectExactUndoRedo(ID_EFFECT_POSTERIZE, typeInto(1137, "3"));
    }
    {
        SCOPED_TRACE("mosaic");
        ExpectExactUndoRedo(ID_EFFECT_MOSAIC, typeInto(1137, "4"));
    }
    {
        SCOPED_TRACE("lens flare");
        ExpectExactUndoRedo(ID_EFFECT_LENS_FLARE, [](CCommonFilterDialog& host) {
            auto* f = static_cast<ImageLensFlaresFilter*>(host.GetFilter());
            f->m_nCentreX = f->m_nCentreY = 30;
            static_cast<CLensFlaresDialog*>(host.GetPane())->GetLensButton(2)->click();
            EXPECT_EQ(f->m_nLensType, 2);
        });
    }
    {
        SCOPED_TRACE("lighting");
        ExpectExactUndoRedo(ID_EFFECT_LIGHTING, [](CCommonFilterDialog& host) {
            auto* pane = static_cast<CLightingDialog*>(host.GetPane());
            CImagePreviewWnd* wnd = host.GetPreviewWindow();
            // This only arms the adding; the light comes with the click passed to OnAddClick.
            pane->OnAddLight();
            EXPECT_TRUE(pane->IsAddingLight());
            const CPoint origin = wnd->GetImageOrigin();
            // OnAddClick takes a screen position. An offset of (20, 10) from the image origin must
            // give a light at (20, 10), so one preview pixel stands for one picture pixel here.
            pane->OnAddClick(wnd->mapToGlobal(QPoint(origin.x + 20, origin.y + 10)));
            ASSERT_EQ(pane->GetLightingFilter()->GetLightCount(), 1);
            EXPECT_EQ(pane->GetLightingFilter()->GetLight(0)->x, 20);
            EXPECT_EQ(pane->GetLightingFilter()->GetLight(0)->y, 10);
        });
    }
}

TEST_F(KitLensLightDialogsTest, LensCentreDraggedInThePreviewIsWhereTheFlareIsApplied)
{
    const std::vector<uint32_t> before = Pixels(layer);
    RunCommand(ID_EFFECT_LENS_FLARE, [&](CCommonFilterDialog& host) {
        auto* f = static_cast<ImageLensFlaresFilter*>(host.GetFilter());
        f->m_fBrightness = 0.5f;
        // Start from a centre on the picture so the handle can be grabbed.
        f->m_nCentreX = f->m_nCentreY = 60;
        CImagePreviewWnd* wnd = host.GetPreviewWindow();
        const CPoint o = wnd->GetImageOrigin();
        // Grabs the handle 2 pixels off its centre in both directions, so an exact hit is not
        // needed.
        Mouse(wnd, QEvent::MouseButtonPress, QPoint(o.x + 62, o.y + 58));
        EXPECT_TRUE(f->m_bDragging);
        Mouse(wnd, QEvent::MouseMove, QPoint(o.x + 30, o.y + 30));
        Mouse(wnd, QEvent::MouseButtonRelease, QPoint(o.x + 8, o.y + 12));
        EXPECT_FALSE(f->m_bDragging);
        // The centre follows the pointer itself. Had the grab offset been kept, the release at (8,
        // 12) would have given (6, 14).
        EXPECT_EQ(f->m_nCentreX, 8);
        EXPECT_EQ(f->m_nCentreY, 12);
        host.OnOK();
    });
    // The glow is brightest at the centre and fades outward.
    const auto red = [&](int x, int y) { return int(Pixel(layer, x, y) >> 16 & 0xFF) - int(before[size_t(y * kSize + x)] >> 16 & 0xFF); };
    // `red` is the gain over the old pixel, since the gradient alone already gives 32 at x = 8 and
    // 160 at x = 40.
    EXPECT_GT(red(8, 12), red(40, 12));
    EXPECT_GT(red(8, 12), 0);
}

TEST_F(KitLensLightDialogsTest, LightingControlsFollowTheLights)
{
    RunCommand(ID_EFFECT_LIGHTING, [&](CCommonFilterDialog& host) {
        auto* pane = static_cast<CLightingDialog*>(host.GetPane());
        ImageLightingFilter* f = pane->GetLightingFilter();
        CImagePreviewWnd* wnd = host.GetPreviewWindow();
        // With no light there is nothing to edit, so the controls start disabled.
        EXPECT_FALSE(pane->GetSlider(1136)->isEnabled());
        EXPECT_FALSE(pane->GetDlgItem(1006)->isEnabled());
        const CPoint o = wnd->GetImageOrigin();
        // A click off the preview ends adding without a light.
        pane->OnAddLight();
        pane->OnAddClick(wnd->mapToGlobal(QPoint(-50, -50)));
        EXPECT_FALSE(pane->IsAddingLight());
        EXPECT_EQ(f->GetLightCount(), 0);

        pane->OnAddLight();
        pane->OnAddClick(wnd->mapToGlobal(QPoint(o.x + 32, o.y + 32)));
        EXPECT_TRUE(pane->GetSlider(1136)->isEnabled());
        EXPECT_TRUE(pane->GetDlgItem(1006)->isEnabled());
        // A first light starts with these values, which the controls take over as soon as it is
        // placed.
        EXPECT_EQ(pane->GetSlider(1136)->GetPos(), 50);
        EXPECT_EQ(pane->GetEdit(1097)->text(), QStringLiteral("100"));
        // Typed values change only their own field of the selected light.
        QLineEdit* intensity = pane->GetEdit(1137);
        intensity->selectAll();
        TypeText(intensity, QStringLiteral("-100"));
        // The light's intensity is five times the number in the box: -100 gives -500.
        EXPECT_FLOAT_EQ(f->GetSelectedLight()->intensity, -500.0f);
        static_cast<QRadioButton*>(pane->GetDlgItem(1132))->click();
        EXPECT_EQ(f->GetSelectedLight()->type, LightSource::Candle);

        // The second light copies the first; the controls show it.
        pane->OnAddLight();
        pane->OnAddClick(wnd->mapToGlobal(QPoint(o.x + 10, o.y + 10)));
        ASSERT_EQ(f->GetLightCount(), 2);
        EXPECT_FLOAT_EQ(f->GetLight(1)->intensity, -500.0f);
        // The way back divides by five again, so the copied -500 shows as -100.
        EXPECT_EQ(pane->GetSlider(1136)->GetPos(), -100);
        EXPECT_TRUE(static_cast<QRadioButton*>(pane->GetDlgItem(1132))->isChecked());

        // Dragging the first light's handle selects and moves it.
        Mouse(wnd, QEvent::MouseButtonPress, QPoint(o.x + 32, o.y + 32));
        // The light added last was the selected one; the press at the first light's place moves
        // the selection to index 0.
        EXPECT_EQ(f->m_nSelected, 0);
        Mouse(wnd, QEvent::MouseMove, QPoint(o.x + 40, o.y + 44));
        Mouse(wnd, QEvent::MouseButtonRelease, QPoint(o.x + 40, o.y + 44));
        EXPECT_EQ(f->GetLight(0)->x, 40);
        EXPECT_EQ(f->GetLight(0)->y, 44);

        // Nothing is selected by hand between the two calls, so after the first one the remaining
        // light must be selected for the second to remove it.
        pane->OnDeleteLight();
        pane->OnDeleteLight();
        EXPECT_EQ(f->GetLightCount(), 0);
        EXPECT_FALSE(pane->GetSlider(1136)->isEnabled());
        EXPECT_FALSE(pane->GetDlgItem(1006)->isEnabled());
        host.OnCancel();
    });
}

}  // namespace
