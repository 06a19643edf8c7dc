// Bevel and Drop Shadow run through their commands on a real document:
// what the layer keeps on OK, Cancel and "Apply" off, the undo steps, the
// angle dial and the colour buttons with the custom colour table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "controls/RegColourTable.h"
#include "document/UndoStack.h"
#include "effects/core/ImageBevelFilter.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/LayerEffectDialogs.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/WindowMessage.h"
#include "controls/SliderCtrlEx.h"
#include "controls/TUIPopupAngleCtrl.h"

namespace {

// The effect commands are driven as a user would drive them: Run installs a dialog runner, the
// command opens its dialog through that runner, and a callback types into the pane and chooses OK
// or Cancel. The checks then read the layer's effects and the undo stack. Two tests skip the
// command and work a pane directly, one for the angle controls and one for the colour buttons.
// Dialog runners and the colour table outlive a test body, so TearDown resets them.
const CString kBevel("Bevel Filter");
const CString kShadow("Drop Shadow Filter");

class LayerEffectTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        layer = AddLayer(true, 0);
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x)
                Pixel(layer, x, y) = 0xFF4080C0;
        manager->ActivateView(TRUE, &view, nullptr);
    }
    void TearDown() override
    {
        // The runners hold lambdas that refer to locals of a finished test, so they are dropped
        // before another test can open a dialog.
        CImageCt::SetDialogRunner(nullptr);
        TUIColourDialog::SetRunner(nullptr);
        DeleteRegColourTable();
        ToolFixture::TearDown();
    }

    // Runs the command; `act` works the pane and says whether to press OK.
    void Run(bool bevel, const std::function<bool(CBevelDialog&)>& act)
    {
        // Takes the place of the modal loop: it initialises the host, lets act work the pane, ends
        // by OK or Cancel and hands the result back to the command. The casts to references throw
        // if the dialog or its pane has another type, so the wrong dialog fails the test.
        CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
            dlg.InitDialog();
            auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
            if (act(dynamic_cast<CBevelDialog&>(*host.GetPane())))
                host.OnOK();
            else
                host.OnCancel();
            return host.result();
        });
        CImageCt ct(nullptr);
        ct.OnLayerEffect(bevel);
    }

    static void Type(CBevelDialog& pane, int id, const char* text)
    {
        QLineEdit* edit = pane.GetEdit(id);
        // setText does not emit textEdited, which Qt keeps for input by the user, so the signal is
        // sent by hand to make the text count as typed.
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
    }

    CLayer* layer = nullptr;
};

TEST_F(LayerEffectTest, DropShadowAtThreeFifteenAndFiveLiesThreeRightAndThreeDownInOneStep)
{
    Run(false, [](CBevelDialog& pane) {
        EXPECT_EQ(pane.GetEdit(1034)->text(), QStringLiteral("315"));
        // The dial runs the opposite way to the edit: 360 - 315 = 45.
        EXPECT_FLOAT_EQ(pane.GetAngleCtrl()->GetAngle(), 45.0f);
        EXPECT_EQ(pane.GetEdit(1030)->text(), QStringLiteral("5"));
        return true;
    });
    auto* shadow = dynamic_cast<ImageDropShadowFilter*>(layer->FindEffect(kShadow));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(layer->GetEffectCount(), 1);
    // Distance 5 at 315 degrees gives 5 * 0.707 = 3.5 on each axis, cut to 3. The stored offset is
    // lower by twice the blur, so that is added back before comparing.
    EXPECT_EQ(shadow->GetOffsetX() + 2 * shadow->GetBlur(), 3);
    EXPECT_EQ(shadow->GetOffsetY() + 2 * shadow->GetBlur(), 3);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), 1);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Drop Shadow"));
    doc->Undo();
    EXPECT_EQ(layer->GetEffectCount(), 0);
    doc->Redo();
    EXPECT_NE(layer->FindEffect(kShadow), nullptr);
}

TEST_F(LayerEffectTest, CancelRestoresTheBevelAndApplyOffRemovesItInOneStep)
{
    Run(true, [](CBevelDialog& pane) {
        Type(pane, 1027, "40");
        Type(pane, 1358, "0");  // a blur of 0 is 1
        EXPECT_EQ(pane.GetSlider(1026)->GetPos(), 1);
        return true;
    });
    auto* bevel = dynamic_cast<ImageBevelFilter*>(layer->FindEffect(kBevel));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->GetOpacity(), 40);
    EXPECT_EQ(bevel->GetOffsetX(), -1);
    EXPECT_EQ(bevel->GetOffsetY(), -1);

    // Cancel after changes brings the same bevel back, with no new step.
    Run(true, [](CBevelDialog& pane) {
        // The pane opens with the values of the bevel already on the layer.
        EXPECT_EQ(pane.GetEdit(1027)->text(), QStringLiteral("40"));
        Type(pane, 1027, "90");
        pane.RequestPreview();
        return false;
    });
    // Looked up again, because the layer need not hold the same object as before the dialog.
    bevel = dynamic_cast<ImageBevelFilter*>(layer->FindEffect(kBevel));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->GetOpacity(), 40);
    EXPECT_EQ(bevel->GetBlur(), 1);
    EXPECT_EQ(layer->GetEffectCount(), 1);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), 1);

    // A changed bevel is one step that undo turns back.
    Run(true, [](CBevelDialog& pane) {
        Type(pane, 1027, "60");
        return true;
    });
    EXPECT_EQ(layer->FindEffect(kBevel)->GetOpacity(), 60);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), 2);
    doc->Undo();
    ASSERT_NE(layer->FindEffect(kBevel), nullptr);
    EXPECT_EQ(layer->FindEffect(kBevel)->GetOpacity(), 40);
    // Brings opacity 60 back, the value the last undo of this test must return to.
    doc->Redo();

    Run(true, [](CBevelDialog& pane) {
        // click() toggles the box and emits clicked, which setting the state in code would not.
        qobject_cast<QCheckBox*>(pane.GetDlgItem(1359))->click();
        return true;
    });
    EXPECT_EQ(layer->FindEffect(kBevel), nullptr);
    EXPECT_EQ(layer->GetEffectCount(), 0);
    // Adding the bevel, changing it to 60 and removing it make three steps; the cancelled run
    // added none.
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), 3);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Bevel"));
    doc->Undo();
    ASSERT_NE(layer->FindEffect(kBevel), nullptr);
    EXPECT_EQ(layer->FindEffect(kBevel)->GetOpacity(), 60);
}

TEST_F(LayerEffectTest, TheDialAndTheAngleEditFollowEachOther)
{
    CDropShadowDialog pane;
    pane.InitDialog();
    Type(pane, 1034, "90");
    EXPECT_FLOAT_EQ(pane.GetAngleCtrl()->GetAngle(), 270.0f);
    EXPECT_EQ(static_cast<ImageInsertFilter*>(pane.GetFilter())->GetAngle(), 90);
    const struct {
        // The edit shows 360 less the dial without its fraction: 360 - 45.5 = 314.5 shows as 314.
        // A dial at 0 shows 0, not 360.
        float dial;
        const char* shown;
    } cases[] = {{0.0f, "0"}, {45.5f, "314"}, {359.0f, "1"}};
    for (const auto& c : cases) {
        pane.GetAngleCtrl()->m_fAngle = c.dial;
        SendMessageTo(&pane, WM_ANGLE_DRAGGING, 0, LPARAM(pane.GetAngleCtrl()));
        EXPECT_EQ(pane.GetEdit(1034)->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(static_cast<ImageInsertFilter*>(pane.GetFilter())->GetAngle(), atoi(c.shown));
    }
}

TEST_F(LayerEffectTest, ColourButtonsLendTheColourTableAndKeepItsLaterColours)
{
    CRegColourTable* table = GetRegColourTable();
    // Twenty colours are more than the sixteen custom slots, so the last four never reach the
    // dialog.
    for (COLORREF c = 1; c <= 20; ++c)
        table->Add(c);
    CBevelDialog pane;
    pane.InitDialog();
    std::vector<COLORREF> lent;
    TUIColourDialog::SetRunner([&](TUIColourDialog& dialog) -> INT_PTR {
        for (int i = 0; i < TUIColourDialog::kCustomColours; ++i)
            lent.push_back(dialog.GetCustomColour(i));
        dialog.setCurrentColor(QColor(255, 0, 0));
        dialog.setCustomColor(0, QColor(0, 0, 255));
        return IDOK;
    });
    pane.OnColourButton(1000);
    ASSERT_EQ(lent.size(), 16u);
    // Slot i receives table entry i, which holds colour i + 1, so slot 15 has 16.
    EXPECT_EQ(lent[15], 16u);
    EXPECT_EQ(static_cast<ImageBevelFilter*>(pane.GetFilter())->GetHighlightColour(), 0x0000FFu);
    ASSERT_EQ(table->GetSize(), 20);
    // COLORREF keeps blue in its high byte, so Qt's (0, 0, 255) comes back as 0xFF0000, just as
    // the red above became 0x0000FF.
    EXPECT_EQ(table->GetAt(0), 0xFF0000u);
    EXPECT_EQ(table->GetAt(15), 16u);
    // Writing the slots back must not cut the table down to sixteen entries.
    EXPECT_EQ(table->GetAt(19), 20u);

    // Cancel keeps the colour.
    TUIColourDialog::SetRunner([](TUIColourDialog& dialog) -> INT_PTR {
        dialog.setCurrentColor(QColor(0, 255, 0));
        return IDCANCEL;
    });
    pane.OnColourButton(1001);
    EXPECT_EQ(static_cast<ImageBevelFilter*>(pane.GetFilter())->GetShadowColour(), 0u);
}

}  // namespace
