/*
 * Checks an edit box that shows a stored number in a chosen unit, steps it with a spin button,
 * validates it when focus leaves and exchanges it with a dialog variable. UnitDialog supplies the
 * surroundings: its members must be set before InitDialog, which passes them to the edit through
 * DoDataExchange. Stored values are hundredths of a degree or 1440ths of an inch, and the tests
 * compare both the text and the number behind it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <functional>

#include "support/ControlTestSupport.h"
#include "Libraries/General/Units.h"
#include "platform/ui/CmdUI.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"

namespace {

// A dialog holding one unit edit (id 1000) with its spin, a Cancel button
// and another edit.
class UnitDialog : public RecordingDialog {
public:
    // The spin is placed at the edit's right side (10 + 80 = 90) but is not handed to it; after
    // InitDialog the edit has found it. Qt deletes the children with the dialog.
    UnitDialog()
    {
        edit = new CEditUnit(this);
        spin = new CKSpinButton(this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        other = new QLineEdit(this);
        edit->setGeometry(10, 10, 80, 22);
        spin->move(90, 10);
        cancel->move(10, 40);
        other->move(10, 80);
        RegisterControl(edit, 1000);
        RegisterControl(cancel, IDCANCEL);
        RegisterControl(other, 1001);
    }
    CEditUnit* edit;
    CKSpinButton* spin;
    QPushButton* cancel;
    QLineEdit* other;
    // Hundredths of a degree, so the maximum of 36000 is a full turn. Tests that choose a length
    // unit keep 1440ths of an inch here.
    int degrees = 0;
    int unit = kUnitDegrees;
    int decimals = 0;
    double maximum = 36000;

protected:
    // The order matters when saving: DDX_Int stores the number first and DDV_Range then judges it.
    // That is why an entry of 361 is refused and still leaves 36100 in the variable.
    void DoDataExchange(CDataExchange* pDX) override
    {
        edit->DDX_Int(pDX, 1000, degrees, unit, decimals);
        edit->DDV_Range(pDX, degrees, 0, maximum);
    }
};

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

// Builds the expected text with the library's formatter, so a test depends on the quantity and not
// on how it is spelled.
std::string Formatted(double value, int unit, int decimals)
{
    char buffer[64];
    FormatUnitValue(buffer, sizeof buffer, value, unit, decimals, -1);
    return buffer;
}

class EditUnitTest : public ::testing::Test {
protected:
    // The unit settings are global, so they are reset before and after each test. With a base
    // resolution of 1440 an inch is 1440 and a millimetre 1440 / 25.4 = 56.693.
    void SetUp() override
    {
        TestApp();
        ResetUnitsForTests();
        SetBaseResolution(1440);
    }
    void TearDown() override { ResetUnitsForTests(); }
};

}  // namespace

TEST_F(EditUnitTest, OneSpinStepIsOneDisplayUnitOrATenth)
{
    struct Case {
        int unit;
        int decimals;
        double step;
    } const cases[] = {
        {kUnitMillimeters, 0, 56.693},  {kUnitMillimeters, 1, 56.693}, {kUnitMillimeters, 2, 5.6693},
        {kUnitCentimeters, 0, 56.693},  {kUnitCentimeters, -1, 56.693}, {kUnitInches, 1, 144.0},
        {kUnitDegrees, 0, 100.0},       {kUnitPercent, 0, 1.0},         {kUnitBase, 0, 0.0},
        {99, 0, 0.0},  // unknown unit: no step rather than an infinite one
    };
    // Millimetres step by a whole one up to one decimal and by a tenth at two. Centimetres and
    // inches step by a tenth: 566.93 / 10 and 1440 / 10. Degrees step by a whole one, stored as
    // 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " decimals " << c.decimals);
        CEditUnit edit;
        edit.Init(c.unit, c.decimals, -1);
        EXPECT_NEAR(edit.GetStep(), c.step, 1e-3);
        EXPECT_TRUE(std::isfinite(edit.GetDisplayFactor()));
    }
}

TEST_F(EditUnitTest, DegreesWrapRoundAFullTurn)
{
    UnitDialog dlg;
    dlg.InitDialog();
    ASSERT_EQ(dlg.edit->GetSpin(), dlg.spin);
    // Nobody asks for wrapping: the range from 0 to 36000, a full turn in degrees, switches it on.
    ASSERT_TRUE(dlg.edit->IsWrapping());
    struct Case {
        double from;
        int delta;  // spin delta: -1 up, +1 down
        double to;
    } const cases[] = {{36000, -1, 100}, {0, 1, 35900}, {500, -1, 600}, {500, 1, 400}};
    // 36000 and 0 are the same direction, so a step up from 36000 skips 0 and gives 100, and a
    // step down from 0 gives 35900.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        dlg.edit->SetValue(c.from);
        dlg.seen.clear();
        dlg.spin->OnChildNotify(UDN_DELTAPOS, c.delta, 0);
        EXPECT_EQ(Text(dlg.edit), Formatted(c.to, kUnitDegrees, 0));
        EXPECT_TRUE(dlg.edit->IsSpinning());
        // Ends the spin. The whole gesture is committed once, after its value changes.
        dlg.edit->OnSpin(8, 0, nullptr);
        EXPECT_FALSE(dlg.edit->IsSpinning());
        using P = std::pair<int, int>;
        EXPECT_EQ(dlg.Commands(), (std::vector<P>{{1000, EUN_VALUECHANGE}, {1000, EUN_VALUECHANGE},
                                                  {1000, EUN_VALUECOMMIT}}));
    }
}

TEST_F(EditUnitTest, RangeSetWhileSavingKeepsWrap)
{
    UnitDialog dlg;
    dlg.InitDialog();
    ASSERT_TRUE(dlg.edit->IsWrapping());
    CDataExchange save(&dlg, TRUE);
    // The range 0 to 1000 is no full turn, but it drops the wrap only when the exchange is
    // loading.
    dlg.edit->SetRange(&save, 0, 1000);
    EXPECT_TRUE(dlg.edit->IsWrapping());
    CDataExchange load(&dlg, FALSE);
    dlg.edit->SetRange(&load, 0, 1000);
    EXPECT_FALSE(dlg.edit->IsWrapping());
}

TEST_F(EditUnitTest, SpinOnTextThatIsNotANumberStartsFromTheLastGoodValue)
{
    UnitDialog dlg;
    dlg.degrees = 4500;
    dlg.InitDialog();
    EXPECT_EQ(dlg.edit->GetLastValue(), 4500);
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("400"), QString(70, QLatin1Char('1'))}) {
        SCOPED_TRACE(bad.toStdString());
        dlg.edit->setText(bad);  // 400 degrees is outside the range; 70 digits too long
        // Starts at -1 to show that a GetValue that fails still fills in the last good value.
        double value = -1;
        EXPECT_FALSE(dlg.edit->GetValue(value));
        EXPECT_EQ(value, 4500);
        // The step writes 4600 into the text but leaves the last good value at 4500, where the
        // next round starts again.
        dlg.edit->OnSpin(0, 0, nullptr);
        EXPECT_EQ(Text(dlg.edit), Formatted(4600, kUnitDegrees, 0));
    }
}

TEST_F(EditUnitTest, FocusToCancelDoesNotValidate)
{
    UnitDialog dlg;
    dlg.InitDialog();
    dlg.show();
    // Qt gives focus events to widgets of the active window, so the dialog is activated and events
    // are run before any focus is moved.
    QApplication::setActiveWindow(&dlg);
    ProcessEventsFor(20);
    struct Case {
        QWidget* next;
        bool notifies;
    } const cases[] = {{dlg.cancel, false}, {dlg.other, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notifies);
        dlg.edit->setFocus();
        ProcessEventsFor(5);
        ASSERT_TRUE(dlg.edit->hasFocus());
        dlg.edit->setText(QStringLiteral("12.4"));
        // Cleared after setText, so that only what the focus change sends is counted.
        dlg.seen.clear();
        c.next->setFocus();
        ProcessEventsFor(5);
        using P = std::pair<int, int>;
        // Moving to another edit validates: 12.4 degrees becomes 1240 and is rewritten in the
        // unit's format. Moving to Cancel leaves the typed text alone and sends nothing.
        if (c.notifies) {
            EXPECT_EQ(dlg.Commands(), (std::vector<P>{{1000, EUN_VALUECHANGE}, {1000, EUN_VALUECOMMIT}}));
            EXPECT_EQ(Text(dlg.edit), Formatted(1240, kUnitDegrees, 0));
        } else {
            EXPECT_TRUE(dlg.Commands().empty());
            EXPECT_EQ(Text(dlg.edit), "12.4");
        }
    }
    GrabToTmp(&dlg, "unit-edit");
}

TEST_F(EditUnitTest, ExchangeRejectsWhatIsNotANumber)
{
    CollectedPrompts prompts;
    struct Case {
        const char* typed;
        const char* prompt;  // "" when the exchange succeeds
        int stored;
    } const cases[] = {
        {"abc", "Please enter a number.", 0},
        {"99999999999", "Please enter a number.", 0},  // beyond an int
        {"25", "", 2500},
        {"25\xC2\xB0", "", 2500},
        {"361", "Please enter a number between 0.00\xC2\xB0 and 360.00\xC2\xB0", 36100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UnitDialog dlg;
        dlg.InitDialog();
        prompts.texts.clear();
        dlg.edit->setText(QString::fromUtf8(c.typed));
        // 25 is stored as 25 * 100 = 2500, with or without the degree sign. Text that does not
        // convert leaves the variable at 0.
        const bool ok = dlg.UpdateData(TRUE);
        EXPECT_EQ(ok, *c.prompt == 0);
        if (*c.prompt) {
            ASSERT_EQ(prompts.texts.size(), 1u);
            EXPECT_EQ(prompts.texts[0], c.prompt);
            EXPECT_EQ(dlg.focusWidget(), dlg.edit);
        }
        EXPECT_EQ(dlg.degrees, c.stored);
    }
}

TEST_F(EditUnitTest, NewUnitShowsTheSameQuantity)
{
    UnitDialog dlg;
    dlg.unit = kUnitMillimeters;
    dlg.decimals = 1;
    dlg.degrees = 1440;  // one inch
    dlg.maximum = 64000;
    dlg.InitDialog();
    EXPECT_EQ(Text(dlg.edit), "25.4mm");
    const double step = dlg.edit->GetStep();
    // The text changes from 25.4mm to one inch for the same 1440. The step stays at one
    // millimetre, 56.693, though an edit initialised in inches would step by 144.
    dlg.edit->SetUnit(kUnitInches);
    EXPECT_EQ(Text(dlg.edit), Formatted(1440, kUnitInches, 1));
    EXPECT_EQ(dlg.edit->GetStep(), step);
}

TEST_F(EditUnitTest, SpinFollowsTheEdit)
{
    UnitDialog dlg;
    dlg.InitDialog();
    dlg.show();
    const QPoint offset = dlg.spin->pos() - dlg.edit->pos();
    // The spin is a sibling of the edit, not its child, so Qt does not move, disable or hide it
    // along; the edit has to pass each change on.
    dlg.edit->move(30, 50);
    EXPECT_EQ(dlg.spin->pos() - dlg.edit->pos(), offset);
    dlg.edit->setEnabled(false);
    EXPECT_FALSE(dlg.spin->isEnabled());
    dlg.edit->hide();
    EXPECT_TRUE(dlg.spin->isHidden());
    dlg.edit->show();
    EXPECT_FALSE(dlg.spin->isHidden());
}

// The text rounds a length to the unit's decimals (30 twips show as
// "0.05cm", which reads back as 28): a value the edit wrote reads back
// exactly until the user changes the text, whatever wrote it.
TEST_F(EditUnitTest, AValueTheUserDidNotEditReadsBackExactly)
{
    SetDefaultUnit(kUnitCentimeters);
    struct Case {
        const char* what;
        std::function<void(UnitDialog&)> step;
        int stored;
    } const cases[] = {
        {"loaded", [](UnitDialog&) {}, 30},
        {"set", [](UnitDialog& d) { d.edit->SetValue(30); }, 30},
        {"shown in inches and back", [](UnitDialog& d) {
             // In inches the 30 shows as 0.02, which would read back as 28.8, so going by the text
             // at each change of unit would drift.
             d.edit->SetUnit(kUnitInches);
             d.edit->SetUnit(kUnitCentimeters);
         }, 30},
        {"entered without a change", [](UnitDialog& d) { d.edit->Validate(); }, 30},
        {"typed", [](UnitDialog& d) { d.edit->setText(QStringLiteral("0.05 cm")); }, 28},
    };
    // 30 / 1440 * 2.54 = 0.0529, shown as 0.05; typed in, 0.05 / 2.54 * 1440 = 28.35, cut to 28.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitDialog dlg;
        dlg.unit = kUnitDefault;
        dlg.decimals = 2;
        dlg.degrees = 0;
        dlg.maximum = 14400;
        dlg.InitDialog();
        // The loaded row brings in its 30 through the dialog variable, the others directly through
        // the edit.
        if (std::string(c.what) != "loaded")
            dlg.edit->SetValue(30);
        else {
            dlg.degrees = 30;
            dlg.UpdateData(FALSE);
        }
        EXPECT_EQ(Text(dlg.edit), "0.05cm");
        c.step(dlg);
        double value = 0;
        EXPECT_TRUE(dlg.edit->GetValue(value));
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.degrees, c.stored);
        EXPECT_EQ(int(value), c.stored);
    }
}
