// The custom kernel pane worked through its list, buttons and edits.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "effects/core/ImageKernelEffects.h"
#include "effects/ui/CustomDialog.h"

namespace {

class CustomDialogTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
    }
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
    }
    static QStringList Names(CCustomDialog& dlg)
    {
        QStringList names;
        for (int i = 0; i < dlg.GetList()->count(); ++i)
            names << dlg.GetList()->item(i)->text();
        return names;
    }
};

TEST_F(CustomDialogTest, AddNamesUntitledKernelsAndATakenNameGetsANumber)
{
    CCustomDialog dlg;
    dlg.InitDialog();
    EXPECT_FALSE(dlg.GetDlgItem(CCustomDialog::IDC_NAME)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(CCustomDialog::IDC_DELETE)->isEnabled());
    EXPECT_FALSE(dlg.GetWeightEdit(3, 3)->isEnabled());
    for (int i = 0; i < 3; ++i)
        dlg.OnAdd();
    EXPECT_EQ(Names(dlg), (QStringList{"Untitled 1", "Untitled 2", "Untitled 3"}));
    EXPECT_EQ(dlg.GetList()->currentItem()->text(), QStringLiteral("Untitled 3"));
    EXPECT_TRUE(dlg.GetWeightEdit(3, 3)->isEnabled());
    auto* name = dlg.GetEdit(CCustomDialog::IDC_NAME);
    Type(name, "Untitled 1");
    EXPECT_EQ(name->text(), QStringLiteral("Untitled 1 1"));
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->name, CString("Untitled 1 1"));
    // A "~" would split the stored record.
    Type(name, "a~b");
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->name, CString("a-b"));
    EXPECT_TRUE(Names(dlg).contains(QStringLiteral("a-b")));

    // Delete keeps the selection's place, or the one before at the end.
    dlg.GetList()->setCurrentRow(2);
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetList()->count(), 2);
    EXPECT_EQ(dlg.GetList()->currentRow(), 1);
    dlg.OnDelete();
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetList()->count(), 0);
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel(), nullptr);
    EXPECT_FALSE(dlg.GetDlgItem(CCustomDialog::IDC_DELETE)->isEnabled());
}

TEST_F(CustomDialogTest, DivisorBiasAndWeightsGoIntoTheSelectedKernel)
{
    CCustomDialog dlg;
    dlg.InitDialog();
    dlg.OnAdd();
    auto* divisor = dlg.GetEdit(CCustomDialog::IDC_DIVISOR);
    auto* bias = dlg.GetEdit(CCustomDialog::IDC_BIAS);
    Type(divisor, "0");
    // Put right once typing ends, not under the typist.
    emit divisor->editingFinished();
    EXPECT_EQ(divisor->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->divisor, 1);
    EXPECT_TRUE(dlg.IsPreviewTimerActive());
    Type(bias, "50");
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->bias, 50);
    // An empty divisor changes nothing.
    Type(divisor, "");
    Type(bias, "7");
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->bias, 50);

    // The second kernel takes the same pair although the first holds it.
    dlg.OnAdd();
    Type(divisor, "1");
    Type(bias, "50");
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->name, CString("Untitled 2"));
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->divisor, 1);
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->bias, 50);

    // Column 4, row 2 is the weight at dx 1, dy -1; a weight has at most
    // three characters.
    dlg.GetWeightEdit(4, 2)->setText(QStringLiteral("-500"));
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->Weight(1, -1), -50);
    dlg.GetWeightEdit(3, 3)->setText(QStringLiteral("9"));
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->Weight(0, 0), 9);

    // Selecting the first kernel shows its values without changing either.
    dlg.GetList()->setCurrentRow(0);
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->name, CString("Untitled 1"));
    EXPECT_EQ(dlg.GetWeightEdit(3, 3)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.Custom()->FindKernel(CString("Untitled 2"))->Weight(0, 0), 9);
    EXPECT_EQ(dlg.Custom()->GetCurrentKernel()->Weight(0, 0), 0);
}

}  // namespace
