// The Preferences pages and sheet: the undo page's enable rule, the ranges
// the pages refuse, the grid sizes and ruler units as shown and stored, the
// colour swatches and folder browser, and the command filling the sheet
// from the preferences and storing it back.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QDir>
#include <QTabWidget>

#include "Libraries/General/Units.h"
#include "ShellFixture.h"
#include "commands/FileCt.h"
#include "controls/RegColourTable.h"
#include "document/SnapGrid.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/TUIHelp.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "shell/MainFrame.h"
#include "shell/PreferencesPages.h"
#include "controls/SliderCtrlEx.h"

namespace {

// Tests the preferences pages at three levels: single pages, the tabbed sheet, and the menu
// command in a running program. A page takes its members into its controls at InitDialog and gives
// them back, after range checks, at UpdateData(TRUE), so the tests set members first, open the
// page, change controls and then read the members. Modal dialogs are replaced by static runners,
// which let a test act while the dialog would be up and choose its answer. TearDown removes these
// runners because they are shared by all tests.
class PreferencesPagesTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The runners installed by tests may hold references to their local variables, so none may
        // stay for the next test.
        CPreferencesSheet::SetRunner({});
        CPluginsPage::SetFolderChooser({});
        TUIColourDialog::SetRunner({});
        DeleteRegColourTable();
        m_app.reset();
        ShellTest::TearDown();
    }

    // Sets the text of a control that must be of the given edit class; a missing or different
    // control fails the test by its id. The page's members stay as they were until
    // UpdateData(TRUE).
    template <class Edit>
    static void Type(CDialog& page, int id, const char* text)
    {
        auto* edit = dynamic_cast<Edit*>(page.GetDlgItem(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromUtf8(text));
    }
    // A missing control is reported as a failure as well as returned as false, so a check that
    // expects a disabled control cannot pass by its absence.
    static bool Enabled(CDialog& page, int id)
    {
        QWidget* w = page.GetDlgItem(id);
        EXPECT_NE(w, nullptr) << id;
        return w && w->isEnabled();
    }
    // Reads what the user would see, whichever of the three kinds of control it is. A missing
    // control or another kind gives "(none)", which matches none of the expected texts.
    static QString Text(CDialog& page, int id)
    {
        QWidget* w = page.GetDlgItem(id);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->currentText();
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text();
        return "(none)";
    }

    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(PreferencesPagesTest, UndoOffGreysEveryOtherControlAndDiskOffOnlyTheSizeControls)
{
    const std::vector<int> undoControls = {1328, 1329, 1330, 1331, 1332, CUndoPage::IDC_COMPRESSION,
                                           CUndoPage::IDC_PERCENTAGE, CUndoPage::IDC_USE_DISK};
    // These depend on two check boxes: they are enabled only while both undo and the disk are on.
    const std::vector<int> sizeControls = {CUndoPage::IDC_DISK_SIZE, 1333, 1334};

    CUndoPage page;
    // Set before InitDialog, which is when the check box and the enabled states take it up.
    page.m_bUseDisk = 0;
    page.InitDialog();
    // The rule holds from the start: the disk is off.
    for (int id : undoControls)
        EXPECT_TRUE(Enabled(page, id)) << id;
    for (int id : sizeControls)
        EXPECT_FALSE(Enabled(page, id)) << id;

    auto* disk = static_cast<QCheckBox*>(page.GetDlgItem(CUndoPage::IDC_USE_DISK));
    auto* undo = static_cast<QCheckBox*>(page.GetDlgItem(CUndoPage::IDC_ENABLE));
    // click() sends the clicked signal as a user's click does; setChecked() would not.
    disk->click();
    for (int id : sizeControls)
        EXPECT_TRUE(Enabled(page, id)) << id;

    // The disk box is still checked here, so the size controls go grey because of undo alone.
    undo->click();
    EXPECT_TRUE(Enabled(page, CUndoPage::IDC_ENABLE));
    for (int id : undoControls)
        EXPECT_FALSE(Enabled(page, id)) << id;
    for (int id : sizeControls)
        EXPECT_FALSE(Enabled(page, id)) << id;

    undo->click();
    disk->click();
    for (int id : undoControls)
        EXPECT_TRUE(Enabled(page, id)) << id;
    for (int id : sizeControls)
        EXPECT_FALSE(Enabled(page, id)) << id;
}

TEST_F(PreferencesPagesTest, OutOfRangeNumbersAreRefusedWithTheRangeMessage)
{
    struct Case {
        int page;  // 0 undo, 1 startup
        int id;
        const char* text;
        bool accepted;
    };
    // Values on both sides of the limits: 2047 passes and 2048 does not for the disk size, 100 and
    // 101 for the percentage, 1 to 999 for the days.
    const Case cases[] = {
        {0, CUndoPage::IDC_DISK_SIZE, "0", false},    {0, CUndoPage::IDC_DISK_SIZE, "4096", false},
        {0, CUndoPage::IDC_DISK_SIZE, "2048", false}, {0, CUndoPage::IDC_DISK_SIZE, "2047", true},
        {0, CUndoPage::IDC_DISK_SIZE, "1", true},     {0, CUndoPage::IDC_PERCENTAGE, "0", false},
        {0, CUndoPage::IDC_PERCENTAGE, "101", false}, {0, CUndoPage::IDC_PERCENTAGE, "100", true},
        {1, CStartupPage::IDC_DAYS, "0", false},      {1, CStartupPage::IDC_DAYS, "1000", false},
        {1, CStartupPage::IDC_DAYS, "1", true},       {1, CStartupPage::IDC_DAYS, "999", true},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        // New pages for each case, so a refused text cannot affect the next one.
        CUndoPage undo;
        CStartupPage startup;
        // A valid start value, so that a refusal can only come from the text typed below.
        startup.m_nDays = 30;
        CDialog& page = c.page == 0 ? static_cast<CDialog&>(undo) : startup;
        page.InitDialog();
        if (c.page == 0)
            Type<CEditUnit>(page, c.id, c.text);
        else
            Type<QLineEdit>(page, c.id, c.text);
        EXPECT_EQ(bool(page.UpdateData(TRUE)), c.accepted) << c.id << " " << c.text;
        // A message must appear exactly when the value is refused: accepted values pass silently,
        // refused ones are explained.
        EXPECT_EQ(m_messages.empty(), c.accepted) << c.id << " " << c.text;
        if (!c.accepted && !m_messages.empty()) {
            EXPECT_NE(m_messages.front().find("between"), std::string::npos) << m_messages.front();
        }
        if (c.accepted && c.id == CUndoPage::IDC_DISK_SIZE) {
            EXPECT_EQ(undo.m_nMaxDiskSize, atoi(c.text));
        }
    }
}

TEST_F(PreferencesPagesTest, GridSizesShowAsTheirNamesAndOthersAsSmall)
{
    const struct {
        int stored;
        const char* shown;
        // The size stored on saving. A stored 12 or 0 matches no name, is shown as Small and is
        // saved as 8, so saving replaces the odd value.
        int saved;
    } cases[] = {{8, "Small", 8}, {16, "Medium", 16}, {32, "Large", 32}, {12, "Small", 8}, {0, "Small", 8}};
    for (const auto& c : cases) {
        CTransparencyPage page;
        page.m_nGridSize = c.stored;
        page.InitDialog();
        EXPECT_EQ(Text(page, CTransparencyPage::IDC_GRID_SIZE), c.shown) << c.stored;
        ASSERT_TRUE(page.UpdateData(TRUE));
        EXPECT_EQ(page.m_nGridSize, c.saved) << c.stored;
    }
}

TEST_F(PreferencesPagesTest, ThePreviewIsACheckerboardOfTheChosenSizeAndColours)
{
    CTransparencyPage page;
    page.m_crColour1 = 0x0000FF;  // red
    page.m_crColour2 = 0xFF0000;  // blue
    page.m_nGridSize = 8;
    page.InitDialog();
    auto* combo = static_cast<QComboBox*>(page.GetDlgItem(CTransparencyPage::IDC_GRID_SIZE));
    // Changing the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test sends it itself.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(page.m_nGridSize, 16);
    const QImage preview = page.RenderPreview();
    ASSERT_FALSE(preview.isNull());
    // With 16 pixel cells x 16 starts the second cell. Had the size stayed 8, it would start the
    // third, which has the first colour again, and the next check would fail.
    const QRgb first = preview.pixel(0, 0), second = preview.pixel(16, 0);
    EXPECT_NE(first, second);
    // The last pixel of the first cell, then the first pixel of its diagonal neighbour: both share
    // the first colour.
    EXPECT_EQ(preview.pixel(15, 15), first);
    EXPECT_EQ(preview.pixel(16, 16), first);
    EXPECT_EQ(preview.pixel(0, 16), second);
    // Which of the two colours comes first is left open; each must be one of the pair chosen
    // above.
    for (QRgb c : {first, second})
        EXPECT_TRUE(c == qRgb(255, 0, 0) || c == qRgb(0, 0, 255)) << std::hex << c;
}

TEST_F(PreferencesPagesTest, RulerChoicesMapToUnitCodesAndBack)
{
    const struct {
        int choice;
        int code;
    } choices[] = {{0, 7}, {1, 1}, {2, 0}, {3, 3}, {-1, 7}, {4, 7}};
    // The choice is a row in the list, the code is the unit's number, and they differ: row 0 is
    // code 7. Rows outside 0 to 3 fall back to pixels.
    for (const auto& c : choices) {
        CLayoutPage page;
        page.m_nRulerUnit = c.choice;
        EXPECT_EQ(page.GetRulerUnit(), c.code) << c.choice;
    }
    const struct {
        int code;
        const char* shown;
    } codes[] = {{7, "Pixels"}, {1, "Inches"}, {0, "Centimeters"}, {3, "Points"}, {2, "Pixels"}, {-1, "Pixels"}};
    // Codes without a row, such as 2 and -1, are shown as pixels. The label beside the spacing
    // repeats the unit in lower case.
    for (const auto& c : codes) {
        CLayoutPage page;
        page.SetRulerUnit(c.code);
        page.InitDialog();
        EXPECT_EQ(Text(page, CLayoutPage::IDC_RULER_UNIT), c.shown) << c.code;
        EXPECT_EQ(Text(page, CLayoutPage::IDC_UNIT_X), QString(c.shown).toLower()) << c.code;
    }
}

TEST_F(PreferencesPagesTest, ChangingTheUnitSwitchesTheSpacingEditsAndKeepsTheirValues)
{
    CLayoutPage page;
    page.SetRulerUnit(kUnitPixels);
    page.SetGridSpacingX(10);
    page.SetGridSpacingY(20);
    page.InitDialog();
    auto* x = static_cast<CEditUnit*>(page.GetDlgItem(CLayoutPage::IDC_SPACING_X));
    auto* y = static_cast<CEditUnit*>(page.GetDlgItem(CLayoutPage::IDC_SPACING_Y));
    EXPECT_EQ(x->GetUnit(), kUnitInteger);
    // Typed but not yet stored when the unit changes, so the switch has to keep the edit's text
    // and not reload the old 10.
    x->setText("12");
    auto* combo = static_cast<QComboBox*>(page.GetDlgItem(CLayoutPage::IDC_RULER_UNIT));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(page.GetRulerUnit(), kUnitInches);
    EXPECT_EQ(x->GetUnit(), kUnitReal);
    EXPECT_EQ(y->GetUnit(), kUnitReal);
    EXPECT_EQ(Text(page, CLayoutPage::IDC_UNIT_Y), "inches");
    ASSERT_TRUE(page.UpdateData(TRUE));
    // The number is kept, not converted: 12 pixels become 12 inches.
    EXPECT_FLOAT_EQ(page.GetGridSpacingX(), 12.0f);
    EXPECT_FLOAT_EQ(page.GetGridSpacingY(), 20.0f);

    x->setText("1000.5");
    EXPECT_FALSE(page.UpdateData(TRUE));
}

TEST_F(PreferencesPagesTest, SwatchesOpenTheColourDialogWithTheCustomColours)
{
    GetRegColourTable()->Add(0x123456);
    COLORREF started = 0, custom = 0;
    // Stands in for the modal loop: notes what the dialog was opened with, picks a colour and
    // answers OK.
    TUIColourDialog::SetRunner([&](TUIColourDialog& dialog) -> INT_PTR {
        started = dialog.GetColor();
        custom = dialog.GetCustomColour(0);
        dialog.setCurrentColor(QColor(1, 2, 3));
        return IDOK;
    });
    CTransparencyPage transparency;
    transparency.m_crColour2 = 0x00FF00;
    // The index counts from 0, so 1 is the second colour.
    transparency.EditColour(1);
    EXPECT_EQ(started, 0x00FF00u);
    EXPECT_EQ(custom, 0x123456u);
    // A COLORREF has red in its lowest byte, so red 1, green 2, blue 3 reads 0x030201.
    EXPECT_EQ(transparency.m_crColour2, 0x030201u);
    // The other colour still has the value the page was created with.
    EXPECT_EQ(transparency.m_crColour1, 0x00FFFFu);

    // This runner changes the colour and then cancels, so the grid colour must keep its initial
    // value.
    TUIColourDialog::SetRunner([](TUIColourDialog& dialog) -> INT_PTR {
        dialog.setCurrentColor(QColor(9, 9, 9));
        return IDCANCEL;
    });
    CLayoutPage layout;
    layout.EditColour();
    EXPECT_EQ(layout.GetGridColour(), 0xFF0000u);
}

TEST_F(PreferencesPagesTest, BrowsePutsTheChosenFolderInTheEdit)
{
    QString title, initial, answer = "/opt/plugins";
    // The answer is captured by reference, so clearing it later changes what the same chooser
    // returns.
    CPluginsPage::SetFolderChooser([&](QWidget*, const QString& t, const QString& i) {
        title = t;
        initial = i;
        return answer;
    });
    CPluginsPage page;
    page.m_strFolder = "/usr/lib/plugins";
    page.InitDialog();
    page.OnBrowse();
    EXPECT_EQ(title, "Select Plugins Folder");
    EXPECT_EQ(initial, "/usr/lib/plugins");
    EXPECT_EQ(Text(page, CPluginsPage::IDC_FOLDER), "/opt/plugins");
    // An empty path means the user cancelled, and the edit keeps the folder chosen before.
    answer.clear();  // cancelled
    page.OnBrowse();
    EXPECT_EQ(Text(page, CPluginsPage::IDC_FOLDER), "/opt/plugins");
}

TEST_F(PreferencesPagesTest, TheSheetKeepsAPageThatRefusesItsValues)
{
    CPreferencesSheet sheet;
    ASSERT_EQ(sheet.GetTabs()->count(), 5);
    QStringList captions;
    for (int i = 0; i < 5; ++i)
        captions << sheet.GetTabs()->tabText(i);
    // The order matters below, where tabs are chosen by index: Undo is 0 and Startup is 4.
    EXPECT_EQ(captions.join(","), "Undo,Transparency,Plugins,Layout,Startup");

    sheet.m_undoPage.InitDialog();
    sheet.m_startupPage.m_nDays = 10;
    sheet.m_startupPage.InitDialog();
    Type<CEditUnit>(sheet.m_undoPage, CUndoPage::IDC_DISK_SIZE, "4096");
    // Leaving a tab checks its page first. 4096 is refused, so the sheet goes back to tab 0; with
    // 64 the same move succeeds.
    sheet.GetTabs()->setCurrentIndex(4);
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 0);
    Type<CEditUnit>(sheet.m_undoPage, CUndoPage::IDC_DISK_SIZE, "64");
    sheet.GetTabs()->setCurrentIndex(4);
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 4);

    // OK brings a refusing page forward; pages never opened are not asked.
    Type<QLineEdit>(sheet.m_startupPage, CStartupPage::IDC_DAYS, "0");
    sheet.GetTabs()->setCurrentIndex(0);
    ASSERT_EQ(sheet.GetTabs()->currentIndex(), 4);
    Type<QLineEdit>(sheet.m_startupPage, CStartupPage::IDC_DAYS, "7");
    sheet.GetTabs()->setCurrentIndex(0);
    // Typed into the Startup page while the Undo tab is in front, so a current index of 4
    // afterwards shows that saving brought the page forward.
    Type<QLineEdit>(sheet.m_startupPage, CStartupPage::IDC_DAYS, "1000");
    EXPECT_FALSE(sheet.SaveOpenedPages());
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 4);
    // Saving must not open the Layout page just to check it.
    EXPECT_FALSE(sheet.m_layoutPage.IsInitialized());

    std::vector<UINT> contexts;
    // Records which help page is asked for instead of opening it: 47 when the file name is that of
    // context 47, otherwise 0. The previous opener is put back after the clicks.
    auto previous = TUIHelp::SetOpener([&](const QUrl& url) {
        contexts.push_back(url.fileName() == TUIHelp::ContextUrl(47).fileName() ? 47 : 0);
        return true;
    });
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        if (button->text().contains("Help"))
            button->click();
    TUIHelp::SetOpener(previous);
    // One entry only: a single help request, for the sheet's own context.
    EXPECT_EQ(contexts, std::vector<UINT>{47});
}

class PreferencesCommandTest : public PreferencesPagesTest {
protected:
    void Start()
    {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(0xFFFFFFFF);
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        m_frame = m_app->GetMainFrame();
        QMdiArea* area = m_frame->GetMDIClient();
        ASSERT_FALSE(area->subWindowList().isEmpty());
        // The view is looked up through the active window, so the picture's window is made active
        // first.
        area->setActiveSubWindow(area->subWindowList().first());
        m_view = GetActiveView();
        ASSERT_NE(m_view, nullptr);
    }
    // Runs the command; the runner opens every page first.
    void Run(std::function<INT_PTR(CPreferencesSheet&)> answer)
    {
        // The answer is copied into the runner, because the runner stays installed after Run
        // returns.
        CPreferencesSheet::SetRunner([answer](CPreferencesSheet& sheet) -> INT_PTR {
            // Every page needs its controls before the answer reads or types into them, and saving
            // skips pages that were never opened. GetPage returns null after the last page, which
            // ends the loop.
            for (int i = 0; CPreferencesPage* page = sheet.GetPage(i); ++i)
                page->InitDialog();
            return answer(sheet);
        });
        m_frame->SendCommand(ID_FILE_PREFERENCES);
    }
    // Reads the folder from the machine settings themselves, so the tests see what was really
    // written.
    static CString MachineFolder()
    {
        CString folder;
        GetRegistryKey(2)->ReadString("Directories", "PluginRootDir", folder);
        return folder;
    }

    CMainFrame* m_frame = nullptr;
    CCrestollView* m_view = nullptr;
};

TEST_F(PreferencesCommandTest, ThePagesStartFromThePreferencesAndOKStoresThemBack)
{
    Start();
    CPreferences* prefs = GetPreferences();
    // The preference is in bytes and the page in megabytes: 256 << 20 is shown as 256.
    prefs->SetUndoDiskSize(256 << 20);
    prefs->SetCheckerSize(0);
    prefs->SetUnits(kUnitPoints);
    prefs->SetSnapgridSpacingX(5);
    prefs->SetViewWebPagesDays(14);
    const CString folder = MachineFolder();

    // Filled while the sheet is up and its controls exist, then compared after the command has
    // returned.
    std::map<std::string, QString> shown;
    Run([&](CPreferencesSheet& sheet) -> INT_PTR {
        shown["disk"] = Text(sheet.m_undoPage, CUndoPage::IDC_DISK_SIZE);
        shown["grid"] = Text(sheet.m_transparencyPage, CTransparencyPage::IDC_GRID_SIZE);
        shown["unit"] = Text(sheet.m_layoutPage, CLayoutPage::IDC_RULER_UNIT);
        shown["days"] = Text(sheet.m_startupPage, CStartupPage::IDC_DAYS);
        shown["folder"] = Text(sheet.m_pluginsPage, CPluginsPage::IDC_FOLDER);
        Type<CEditUnit>(sheet.m_undoPage, CUndoPage::IDC_DISK_SIZE, "2047");
        static_cast<QCheckBox*>(sheet.m_undoPage.GetDlgItem(CUndoPage::IDC_ENABLE))->click();
        // No activated signal is sent here, so saving has to read the row itself: row 2 is Large,
        // stored as 32.
        static_cast<QComboBox*>(sheet.m_transparencyPage.GetDlgItem(CTransparencyPage::IDC_GRID_SIZE))
            ->setCurrentIndex(2);
        static_cast<QComboBox*>(sheet.m_layoutPage.GetDlgItem(CLayoutPage::IDC_RULER_UNIT))->setCurrentIndex(2);
        sheet.m_layoutPage.SetGridColour(0x00FF00);
        Type<QLineEdit>(sheet.m_startupPage, CStartupPage::IDC_DAYS, "3");
        static_cast<QCheckBox*>(sheet.m_startupPage.GetDlgItem(CStartupPage::IDC_USE_WIZARD))->setChecked(false);
        return sheet.SaveOpenedPages() ? IDOK : IDCANCEL;
    });
    EXPECT_EQ(shown["disk"], "256");
    EXPECT_EQ(shown["grid"], "Small");
    EXPECT_EQ(shown["unit"], "Points");
    EXPECT_EQ(shown["days"], "14");
    EXPECT_EQ(shown["folder"], QString::fromUtf8(folder.GetString()));

    // The page's upper limit is the largest that fits: 2047 << 20 is 2146435072, while 2048 << 20
    // would be 2 to the power 31, one more than a 32-bit int holds.
    EXPECT_EQ(prefs->GetUndoDiskSize(), 2047 << 20);
    EXPECT_GT(prefs->GetUndoDiskSize(), 0);
    EXPECT_FALSE(prefs->GetUndoEnabled());
    EXPECT_EQ(prefs->GetCheckerSize(), 32);
    EXPECT_EQ(prefs->GetUnits(), int(kUnitCentimeters));
    // The unit went from points to centimetres, but the spacing stays 5, unconverted.
    EXPECT_FLOAT_EQ(prefs->GetSnapgridSpacingX(), 5.0f);
    EXPECT_EQ(prefs->GetSnapgridColour(), 0x00FF00u);
    EXPECT_EQ(prefs->GetViewWebPagesDays(), 3);
    EXPECT_FALSE(prefs->GetStartupWizard());
    // The open view takes the new grid colour at once, without being opened again.
    EXPECT_EQ(m_view->GetSnapGrid()->GetColour(), 0x00FF00u);
    // An unchanged folder is not written, so nothing is said about it.
    EXPECT_TRUE(m_messages.empty());

    // Cancel stores nothing.
    Run([](CPreferencesSheet& sheet) -> INT_PTR {
        Type<QLineEdit>(sheet.m_startupPage, CStartupPage::IDC_DAYS, "9");
        return IDCANCEL;
    });
    // The 9 was typed but never saved, so the 3 stored by the first run remains.
    EXPECT_EQ(prefs->GetViewWebPagesDays(), 3);
}

TEST_F(PreferencesCommandTest, APluginFolderThatCannotBeWrittenIsSaid)
{
    Start();
    Run([](CPreferencesSheet& sheet) -> INT_PTR {
        Type<QLineEdit>(sheet.m_pluginsPage, CPluginsPage::IDC_FOLDER, "/srv/plugins");
        return sheet.SaveOpenedPages() ? IDOK : IDCANCEL;
    });
    // The first write succeeds and is silent, so the message expected later comes from the blocked
    // write alone.
    EXPECT_EQ(MachineFolder(), CString("/srv/plugins"));
    EXPECT_TRUE(m_messages.empty());

    // The machine settings' folder taken away and a file put in its place:
    // no write can succeed there, whatever the user's rights.
    const QString machine = m_dir.path() + "/machine";
    ASSERT_TRUE(QDir(machine).removeRecursively());
    QFile blocker(machine);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Run([](CPreferencesSheet& sheet) -> INT_PTR {
        // It has to differ from the folder stored above, since an unchanged one is not written and
        // could not fail.
        Type<QLineEdit>(sheet.m_pluginsPage, CPluginsPage::IDC_FOLDER, "/srv/other");
        return sheet.SaveOpenedPages() ? IDOK : IDCANCEL;
    });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages.front().find("plug-in folder could not be saved"), std::string::npos);
    QFile::remove(machine);
}

}  // namespace
