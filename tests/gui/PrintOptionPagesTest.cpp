// The print option pages offscreen: the Layout page's edits and sketch, the
// Output page's marks, the Separations page's plates and screen sets, and
// the sheet over them.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "ShellFixture.h"
#include "document/KPrintInfo.h"
#include "interchange/ui/ColourSepOptionsPage.h"
#include "interchange/ui/PrintLayoutPage.h"
#include "interchange/ui/PrintOptionsSheet.h"
#include "interchange/ui/PrintOutputPage.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

namespace {

// Shared fixture that ties one set of job settings to the print info the pages receive. Tests fill
// m_settings first, build a page, call InitDialog to load the controls, change controls, then call
// UpdateData(TRUE) to check the values and write them back.
class PrintPagesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // m_info holds a bare pointer into the fixture, so both members must live equally long.
        // The sheet test passes m_info alone, so this link has to exist before a sheet is built.
        m_info.m_lpUserData = &m_settings;
    }
    void TearDown() override
    {
        // The runner is static and outlives a single test. Clearing it keeps a lambda from one
        // test from answering the screen dialog in the next.
        CColourSepOptionsPage::SetScreenDialogRunner({});
        ShellTest::TearDown();
    }
    CKPrintInfo m_settings;
    CPrintInfo m_info;
};

TEST_F(PrintPagesTest, LayoutPageEnablesItsEditsAndRefusesOutOfRangeValues)
{
    // A stored scale without reduce-to-fit selects the scale radio, and the tile switch left off
    // keeps the overlap edit disabled.
    m_settings.m_nScale = 150;
    m_settings.m_nOverlapX = m_settings.m_nOverlapY = 30;
    CPrintLayoutPage page(&m_settings, &m_info);
    page.InitDialog();
    EXPECT_TRUE(page.GetScaleRadio()->isChecked());
    EXPECT_TRUE(page.GetScaleEdit()->isEnabled());
    EXPECT_FALSE(page.GetOverlapEdit()->isEnabled());
    page.GetFitRadio()->setChecked(true);
    EXPECT_FALSE(page.GetScaleEdit()->isEnabled());
    page.GetTileBox()->setChecked(true);
    EXPECT_TRUE(page.GetOverlapEdit()->isEnabled());

    // Each edit refuses what is outside its range with its message; the
    // stored values stay.
    page.GetScaleRadio()->setChecked(true);
    // The overlap case depends on the tile box checked above, which leaves that edit enabled.
    for (const auto& [edit, text] : {std::pair<CEditUnit*, const char*>{page.GetScaleEdit(), "0"},
                                     {page.GetScaleEdit(), "10001"},
                                     {page.GetOverlapEdit(), "14401"}}) {
        SCOPED_TRACE(text);
        // Both edits go back to accepted values before one is spoiled. Otherwise the "0" from the
        // first round would still be in the scale edit when the overlap is tried, and the refusal
        // could come from the wrong edit.
        page.GetScaleEdit()->SetValue(150);
        page.GetOverlapEdit()->SetValue(30);
        edit->setText(text);
        m_messages.clear();
        EXPECT_FALSE(page.UpdateData(TRUE));
        EXPECT_EQ(m_messages.size(), 1u);
    }
    page.GetScaleEdit()->SetValue(250);
    // 14400 is the largest overlap accepted, one below the refused 14401. The single edit fills
    // both the X and the Y overlap.
    page.GetOverlapEdit()->SetValue(14400);
    ASSERT_TRUE(page.UpdateData(TRUE));
    EXPECT_EQ(m_settings.m_nScale, 250);
    EXPECT_EQ(m_settings.m_nOverlapX, 14400);
    EXPECT_EQ(m_settings.m_nOverlapY, 14400);
    EXPECT_TRUE(m_settings.m_bTile);
    EXPECT_FALSE(m_settings.m_bReduceToFit);
}

TEST_F(PrintPagesTest, LayoutSketch)
{
    // A sheet of 793 x 1122 pixels and a picture a tenth of it: one sheet
    // scaled into the 180 x 180 area, the picture centred on it.
    m_settings.m_sizePaper = CSize(793, 1122);
    m_settings.m_sizeImage = CSize(79, 112);
    // The area is the pane less 10 pixels on each side. Height decides the fit: 793 * 180 / 1122
    // gives 127 across, and (180 - 127) / 2 + 10 puts the left edge at 36. The picture shrinks to
    // 12 x 17, fractions dropped, and centring gives 36 + 57 = 93 and 10 + 81 = 91.
    LayoutSketch sketch = ComputeLayoutSketch(m_settings, QRect(0, 0, 200, 200));
    ASSERT_FALSE(sketch.blank);
    EXPECT_EQ(sketch.grid, QRect(36, 10, 127, 180));
    EXPECT_EQ(sketch.image, QRect(93, 91, 12, 17));

    // Two by two tiles: square-ish tiles fill the height, the grid centred
    // across; the picture starts at the grid's corner.
    m_settings.m_bTile = TRUE;
    m_settings.m_nTilesAcross = m_settings.m_nTilesDown = 2;
    m_settings.m_sizeImage = CSize(1500, 2000);
    // Each tile is 180 / 2 = 90 high and 793 * 90 / 1122 = 63 wide, so the grid is 126 across and
    // starts at 10 + (180 - 126) / 2 = 37. The picture is scaled by the rounded tile size, giving
    // 119 x 160.
    sketch = ComputeLayoutSketch(m_settings, QRect(0, 0, 200, 200));
    EXPECT_EQ(sketch.columns, 2);
    EXPECT_EQ(sketch.rows, 2);
    EXPECT_EQ(sketch.grid, QRect(37, 10, 126, 180));
    EXPECT_EQ(sketch.image.topLeft(), QPoint(37, 10));
    EXPECT_EQ(sketch.image.size(), QSize(1500 * 63 / 793, 2000 * 90 / 1122));

    // A pane under 20 pixels, or nothing laid out, draws white only.
    EXPECT_TRUE(ComputeLayoutSketch(m_settings, QRect(0, 0, 19, 200)).blank);
    m_settings.m_sizePaper = CSize(0, 0);
    EXPECT_TRUE(ComputeLayoutSketch(m_settings, QRect(0, 0, 200, 200)).blank);
}

TEST_F(PrintPagesTest, OutputPageListsTheSixMarks)
{
    m_settings.m_bCropMarks = TRUE;
    m_settings.m_bColourBar = TRUE;
    COutputPage page(&m_settings);
    page.InitDialog();
    CPrepressLb* list = page.GetList();
    // Stops the test on a wrong count, because item(i) returns null past the end of the list.
    ASSERT_EQ(list->count(), 6);
    const char* names[6] = {"File Information",   "Crop marks",    "Registration targets",
                            "Registration stars", "Grayscale bar", "Color bar"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list->item(i)->text(), names[i]);
    EXPECT_FALSE(list->GetSwitch(0));
    EXPECT_TRUE(list->GetSwitch(1));
    EXPECT_TRUE(list->GetSwitch(5));
    // One mark is switched off, one on, and the colour bar is left alone, so the write-back is
    // checked for a cleared, a set and an unchanged switch.
    list->SetSwitch(1, FALSE);
    list->SetSwitch(3, TRUE);
    ASSERT_TRUE(page.UpdateData(TRUE));
    EXPECT_FALSE(m_settings.m_bCropMarks);
    EXPECT_TRUE(m_settings.m_bRegStars);
    EXPECT_TRUE(m_settings.m_bColourBar);
}

class SeparationsPageTest : public PrintPagesTest {
protected:
    void SetUp() override
    {
        PrintPagesTest::SetUp();
        CRegistryKey* machine = GetRegistryKey(2);
        // A set is eight numbers: four plate angles, then four frequencies in the same plate
        // order. Plate 1 of this set therefore has angle 75 and frequency 85. "Broken" has only
        // three numbers.
        machine->WriteString("Screens", "Newsprint", "15,75,0,45,85,85,85,85");
        machine->WriteString("Screens", "Custom", "105,75,90,45,60,60,60,60");
        machine->WriteString("Screens", "Broken", "1,2,3");
    }
};

TEST_F(SeparationsPageTest, NonPostScriptPrinterTurnsSeparationsOff)
{
    m_settings.m_bSeparations = TRUE;
    CColourSepOptionsPage page(&m_settings, false);
    page.InitDialog();
    EXPECT_FALSE(page.GetSeparationsBox()->isChecked());
    EXPECT_FALSE(page.GetSeparationsBox()->isEnabled());
    EXPECT_FALSE(page.GetScreensBox()->isEnabled());
    // The setting itself is already cleared once the page is initialised, without any UpdateData
    // call.
    EXPECT_FALSE(m_settings.m_bSeparations);
}

TEST_F(SeparationsPageTest, PropertiesOnlyForCustom)
{
    m_settings.m_bSeparations = TRUE;
    m_settings.m_strScreenName = "Newsprint";
    CColourSepOptionsPage page(&m_settings, true);
    page.InitDialog();
    QComboBox* screens = page.GetScreensBox();
    ASSERT_EQ(screens->count(), 2);  // the broken set is left out
    EXPECT_EQ(screens->currentText(), "Newsprint");
    EXPECT_FALSE(page.GetPropertiesButton()->isEnabled());
    EXPECT_EQ(page.GetPlateList()->topLevelItem(1)->text(2), "75.0000");
    EXPECT_EQ(page.GetPlateList()->topLevelItem(1)->text(3), "85.0000");
    screens->setCurrentIndex(screens->findText("Custom"));
    EXPECT_TRUE(page.GetPropertiesButton()->isEnabled());
    // Choosing another set refills the plate list at once, here with the first angle of "Custom".
    EXPECT_EQ(page.GetPlateList()->topLevelItem(0)->text(2), "105.0000");
    screens->setCurrentIndex(screens->findText("Newsprint"));
    EXPECT_FALSE(page.GetPropertiesButton()->isEnabled());
    // Turning separations off makes the plates and screens unusable.
    page.GetSeparationsBox()->setChecked(false);
    EXPECT_FALSE(page.GetPlateList()->isEnabled());
    EXPECT_FALSE(screens->isEnabled());
}

TEST_F(SeparationsPageTest, CustomYellowAngleIsStoredAsTheSecondNumber)
{
    m_settings.m_bSeparations = TRUE;
    m_settings.m_strScreenName = "Custom";
    CColourSepOptionsPage page(&m_settings, true);
    page.InitDialog();
    CColourSeparationLb* plates = page.GetPlateList();
    ASSERT_EQ(plates->topLevelItem(1)->text(1), "Yellow");
    // Properties works on the current plate, so the row must be selected before OnProperties runs.
    plates->setCurrentItem(plates->topLevelItem(1));
    // Stands in for the modal dialog, which would otherwise wait for a user. It checks that the
    // dialog opens with the plate's present angle, then changes it and answers OK.
    CColourSepOptionsPage::SetScreenDialogRunner([](CScreenPropertiesDlg& dialog) -> INT_PTR {
        EXPECT_EQ(dialog.m_dAngle, 75.0);
        dialog.m_dAngle = 15;
        return IDOK;
    });
    page.OnProperties();
    EXPECT_EQ(plates->topLevelItem(1)->text(2), "15.0000");
    plates->SetPlate(3, FALSE);
    ASSERT_TRUE(page.UpdateData(TRUE));

    CString stored;
    ASSERT_TRUE(GetRegistryKey(2)->ReadString("Screens", "Custom", stored));
    // The whole set is rewritten with six decimals, although only the second number changed.
    EXPECT_EQ(std::string(stored.GetString()),
              "105.000000,15.000000,90.000000,45.000000,60.000000,60.000000,60.000000,60.000000");
    EXPECT_EQ(m_settings.m_dScreenAngle[1], 15.0);
    EXPECT_FALSE(m_settings.m_bPlate[3]);
    EXPECT_TRUE(m_settings.m_bSeparations);
    // The job's settings read it back the same way, plate for plate.
    GetPreferences()->SetScreen("Custom");
    // Settings built without a document take the screen set named in the preferences, so SetScreen
    // must come first.
    EXPECT_EQ(CKPrintInfo(nullptr).m_dScreenAngle[1], 15.0);
}

TEST_F(SeparationsPageTest, ScreenDialogRefusesValuesBelowOne)
{
    CScreenPropertiesDlg dialog;
    dialog.InitDialog();
    dialog.GetAngleEdit()->setText("0");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    // A valid angle goes in first, so that the next refusal can only come from the frequency.
    dialog.GetAngleEdit()->setText("30");
    dialog.GetFrequencyEdit()->setText("0.5");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    dialog.GetFrequencyEdit()->setText("120");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_dAngle, 30.0);
    EXPECT_EQ(dialog.m_dFrequency, 120.0);
}

TEST_F(PrintPagesTest, SheetShowsThePageThatRefusesItsValues)
{
    CPrintOptionsSheet sheet(&m_info, nullptr, false);
    ASSERT_EQ(sheet.GetTabs()->count(), 3);
    EXPECT_EQ(sheet.GetTabs()->tabText(0), "Layout");
    EXPECT_EQ(sheet.GetTabs()->tabText(1), "Output");
    EXPECT_EQ(sheet.GetTabs()->tabText(2), "Separations");
    // Starting on the last tab makes the jump to Layout visible when OK is refused.
    sheet.GetTabs()->setCurrentIndex(2);
    sheet.GetLayoutPage()->GetScaleEdit()->setText("0");
    sheet.OnOK();
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 0);
    // Zero is QDialog::Rejected, also the value before a dialog finishes, so this shows that OK
    // did not accept the sheet.
    EXPECT_EQ(sheet.result(), 0);
}

}  // namespace
