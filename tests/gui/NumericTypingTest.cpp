// Numbers typed key by key: the value follows as soon as the text is a
// number, the text is left as typed, and it is put right only when typing
// ends.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageKernelEffects.h"
#include "effects/ui/CustomDialog.h"
#include "effects/ui/EffectDialogs.h"
#include "shell/EditEx.h"
#include "controls/SliderCtrlEx.h"

namespace {

// Keys as the user presses them, over whatever is selected.
void Keys(QLineEdit* edit, const char* keys)
{
    for (const char* k = keys; *k; ++k) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*k)));
        QApplication::sendEvent(edit, &press);
    }
}

void Replace(QLineEdit* edit, const char* keys)
{
    edit->selectAll();
    Keys(edit, keys);
}

class NumericTyping : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
    }
};

TEST_F(NumericTyping, GammaTakesADecimalKeyByKey)
{
    CGammaDialog dlg;
    dlg.InitDialog();
    auto* gamma = static_cast<ImageGammaFilter*>(dlg.GetFilter());
    QLineEdit* red = dlg.GetEdit(1097);
    QLineEdit* green = dlg.GetEdit(1098);
    ASSERT_TRUE(red && green);
    const struct {
        const char* key;
        const char* text;
        int slider;
    } steps[] = {{"2", "2", 200}, {".", "2.", 200}, {"5", "2.5", 250}};
    red->selectAll();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        Keys(red, s.key);
        EXPECT_EQ(red->text().toStdString(), s.text);
        EXPECT_EQ(dlg.GetSlider(1106)->GetPos(), s.slider);
        EXPECT_FLOAT_EQ(gamma->m_fRed, float(s.slider) * 0.01f);
    }
    EXPECT_EQ(green->text(), QStringLiteral("1")) << "the other channels keep theirs";

    // Out of range: held at the limit, shown so once typing ends.
    Replace(red, "9");
    EXPECT_EQ(red->text(), QStringLiteral("9"));
    EXPECT_FLOAT_EQ(gamma->m_fRed, 5.0f);
    emit red->editingFinished();
    EXPECT_EQ(red->text(), QStringLiteral("5"));
    // Left empty: the value stays and comes back.
    Replace(red, "");
    red->clear();
    emit red->editingFinished();
    EXPECT_EQ(red->text(), QStringLiteral("5"));
    EXPECT_FLOAT_EQ(gamma->m_fRed, 5.0f);
}

TEST_F(NumericTyping, SliderRowsKeepALoneSignAndALeadingZero)
{
    // Falloff runs 1..100: a "0" on the way to "05" must not become "1".
    CGaussianDialog gaussian;
    gaussian.InitDialog();
    QLineEdit* falloff = gaussian.GetEdit(1048);
    ASSERT_NE(falloff, nullptr);
    Replace(falloff, "05");
    EXPECT_EQ(falloff->text(), QStringLiteral("05"));
    EXPECT_EQ(gaussian.GetSlider(1040)->GetPos(), 5);
    emit falloff->editingFinished();
    EXPECT_EQ(falloff->text(), QStringLiteral("5%"));

    // Hue runs -180..180: "-" changes nothing, "-45" is minus 45.
    CAdjustHSVDialog hsv;
    hsv.InitDialog();
    QLineEdit* hue = hsv.GetEdit(1017);
    ASSERT_NE(hue, nullptr);
    Replace(hue, "-");
    EXPECT_EQ(hue->text(), QStringLiteral("-"));
    EXPECT_EQ(hsv.GetSlider(1044)->GetPos(), 0);
    Keys(hue, "45");
    EXPECT_EQ(hsv.GetSlider(1044)->GetPos(), -45);
    EXPECT_EQ(static_cast<ImageAdjustHSVFilter*>(hsv.GetFilter())->m_nHue, -45);
    // Abandoned at the sign: the value it had comes back.
    Replace(hue, "-");
    emit hue->editingFinished();
    EXPECT_EQ(hue->text(), QStringLiteral("-45"));
}

TEST_F(NumericTyping, CustomDivisorWaitsForTheNumberAfterTheSign)
{
    CCustomDialog dlg;
    dlg.InitDialog();
    dlg.OnAdd();
    ImageCustomKernel* kernel = dlg.Custom()->GetCurrentKernel();
    ASSERT_NE(kernel, nullptr);
    QLineEdit* divisor = dlg.GetEdit(CCustomDialog::IDC_DIVISOR);
    QLineEdit* bias = dlg.GetEdit(CCustomDialog::IDC_BIAS);
    Replace(divisor, "12");
    EXPECT_EQ(kernel->divisor, 12);
    Replace(divisor, "-");
    EXPECT_EQ(divisor->text(), QStringLiteral("-"));
    EXPECT_EQ(kernel->divisor, 12);
    Keys(divisor, "5");
    EXPECT_EQ(divisor->text(), QStringLiteral("-5"));
    EXPECT_EQ(kernel->divisor, 1) << "a divisor is at least 1";
    emit divisor->editingFinished();
    EXPECT_EQ(divisor->text(), QStringLiteral("1"));

    // The bias may be negative; a lone sign leaves it alone.
    Replace(bias, "-");
    EXPECT_EQ(kernel->bias, 0);
    Keys(bias, "7");
    EXPECT_EQ(kernel->bias, -7);
}

TEST_F(NumericTyping, ValueBoxReportsTheHeldNumberAndRewritesAtTheEnd)
{
    CEditEx box;
    box.SetRange(1, 100);
    box.SetValue(50);
    QLineEdit* edit = box.GetEdit();
    edit->clear();
    EXPECT_EQ(box.GetValue(), 50) << "an empty box holds the last number";
    // Range 1..100: the "0" of "05" is not rewritten to "1".
    Keys(edit, "0");
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_EQ(box.GetValue(), 1);
    Keys(edit, "5");
    EXPECT_EQ(box.GetValue(), 5);
    Replace(edit, "250");
    EXPECT_EQ(edit->text(), QStringLiteral("250"));
    EXPECT_EQ(box.GetValue(), 100);
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

}  // namespace
