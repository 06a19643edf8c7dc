// The print dialog offscreen: its controls, Cancel turning into "Close"
// after a printer or properties change, and the options' OK and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "GuiTestApp.h"
#include "Libraries/General/RegistryKey.h"
#include "platform/settings/SettingsStore.h"
#include "document/Preferences.h"
#include "interchange/ui/KPrintDialog.h"
#include "platform/ui/TUIHelp.h"

namespace {

// The dialog gets info_, whose user data points at settings_, so the tests can read there what the
// dialog wrote. Preferences, registry keys, shared switches and the handlers are process-wide, so
// they are put back around each test.
class KPrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // The options write the preferences: keep them in a private folder.
        ASSERT_TRUE(dir_.isValid());
        // Set before anything opens the settings, and dir_ is a member so that the folder outlives
        // TearDown().
        setenv("LUMARBO_SETTINGS_ROOT", dir_.path().toUtf8().constData(), 1);
        Reset();
        // Comes after Reset(), which would delete these keys again.
        CreateRegistryKeys("Lumarbo", "6.0");
        info_.m_lpUserData = &settings_;
    }
    void TearDown() override
    {
        CKPrintDialog::SetOptionsSheet({});
        Reset();
        // Unset last, so that whatever Reset() still touches lies in the private folder and not in
        // the user's own settings.
        unsetenv("LUMARBO_SETTINGS_ROOT");
    }
    // Called before and after each test, so that a test neither sees nor leaves state, even if an
    // earlier one stopped halfway.
    static void Reset()
    {
        CKPrintInfo::ResetSharedSwitches();
        DeletePreferences();
        DeleteRegistryKeys();
        SettingsStore::ResetForTests();
    }
    QTemporaryDir dir_;
    CKPrintInfo settings_;
    CPrintInfo info_;
};

TEST_F(KPrintDialogTest, ControlsAndPdfOutput)
{
    CKPrintDialog dialog(FALSE, &info_, PD_SELECTION);
    QComboBox* printers = dialog.PrinterBox();
    ASSERT_GE(printers->count(), 1);
    // The PDF entry closes the list, so there is at least one entry on a machine without printers,
    // and the tests can reach it by the last index.
    EXPECT_EQ(printers->itemText(printers->count() - 1), CKPrintDialog::kPdfEntry);
    EXPECT_EQ(dialog.OptionsButton()->text(), "&Options");
    EXPECT_EQ(dialog.HelpButton()->text(), "&Help");
    EXPECT_EQ(dialog.PropertiesButton()->text(), "&Properties");
    EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    EXPECT_TRUE(dialog.AllButton()->isChecked());
    EXPECT_TRUE(dialog.SelectionButton()->isEnabled());

    printers->setCurrentIndex(printers->count() - 1);
    EXPECT_TRUE(dialog.IsPdfOutput());
    EXPECT_FALSE(dialog.IsPostScriptPrinter());
    EXPECT_TRUE(dialog.GetPrinterName().isEmpty());
    dialog.FileEdit()->setText("/tmp/lumarbo-print-test.pdf");
    dialog.CopiesBox()->setValue(3);
    dialog.SelectionButton()->setChecked(true);
    // OK carries the controls over: file name and copies go to the printer object, the selection
    // choice into the flags of info_.
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK and Close both end with Accepted; this flag is what tells them apart.
    EXPECT_FALSE(dialog.ClosedWithClose());
    EXPECT_EQ(dialog.GetPrinter()->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(dialog.GetPrinter()->outputFileName(), "/tmp/lumarbo-print-test.pdf");
    EXPECT_EQ(dialog.GetPrinter()->copyCount(), 3);
    EXPECT_NE(info_.m_dwFlags & PD_SELECTION, 0u);
}

TEST_F(KPrintDialogTest, SelectionOnlyWhenTheDocumentHasOne)
{
    info_.m_dwFlags = PD_SELECTION;  // left from an earlier job
    {
        CKPrintDialog dialog(FALSE, &info_, PD_SELECTION);
        EXPECT_TRUE(dialog.SelectionButton()->isChecked());
    }
    CKPrintDialog dialog(FALSE, &info_);
    EXPECT_FALSE(dialog.SelectionButton()->isEnabled());
    // The first dialog went away without OK, so the old flag is still set in info_. Here OK has to
    // clear it, or the job would ask for a selection that the document does not have.
    dialog.OkButton()->click();
    EXPECT_EQ(info_.m_dwFlags & PD_SELECTION, 0u);
}

TEST_F(KPrintDialogTest, CancelRejectsUntilThePrinterChanges)
{
    {
        CKPrintDialog dialog(FALSE, &info_);
        dialog.CancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.ClosedWithClose());
    }
    // Properties: the page setup runs over the dialog's printer.
    QPrinter* seen = nullptr;
    // The handler is process-wide. The old one is kept and put back below, because the lambda
    // refers to a local variable of this test.
    CKPrintDialog::PropertiesDialog previous =
        CKPrintDialog::SetPropertiesDialog([&](CKPrintDialog&, QPrinter* printer) {
            seen = printer;
            return false;
        });
    {
        CKPrintDialog dialog(FALSE, &info_);
        dialog.PropertiesButton()->click();
        EXPECT_EQ(seen, dialog.GetPrinter());
        // The handler returned false, yet the button changes: once the properties have been open,
        // the text is "Close" whatever they return. A cancelled options sheet, in contrast, leaves
        // "Cancel".
        EXPECT_EQ(dialog.CancelButton()->text(), CKPrintDialog::kCloseText);
        dialog.CancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.ClosedWithClose());
    }
    CKPrintDialog::SetPropertiesDialog(previous);
    {
        CKPrintDialog dialog(FALSE, &info_);
        // The machine may offer nothing but the PDF entry, so a second one is added to make sure
        // that the index really changes.
        dialog.PrinterBox()->addItem("Another", "Another");
        dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
        EXPECT_EQ(dialog.CancelButton()->text(), CKPrintDialog::kCloseText);
    }
}

TEST_F(KPrintDialogTest, OptionsOkStoresSettingsAndCancelRestoresThem)
{
    settings_.m_nScale = 100;
    // The sheet writes into the settings before it returns false, as a user might edit and then
    // cancel. None of the edits may be left in settings_, including the one in the array m_bPlate.
    CKPrintDialog::SetOptionsSheet([](CKPrintDialog&, CPrintInfo* pInfo) {
        CKPrintInfo& s = *pInfo->m_lpUserData;
        s.m_nScale = 250;
        s.m_bTile = TRUE;
        s.m_bRegStars = TRUE;
        s.m_bPlate[2] = FALSE;
        return false;
    });
    {
        CKPrintDialog dialog(FALSE, &info_);
        dialog.OptionsButton()->click();
        EXPECT_EQ(settings_.m_nScale, 100);
        EXPECT_FALSE(settings_.m_bTile);
        EXPECT_FALSE(settings_.m_bRegStars);
        EXPECT_TRUE(settings_.m_bPlate[2]);
        EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    }
    CKPrintDialog::SetOptionsSheet([](CKPrintDialog&, CPrintInfo* pInfo) {
        CKPrintInfo& s = *pInfo->m_lpUserData;
        s.m_nScale = 250;
        s.m_nOverlapX = s.m_nOverlapY = 30;
        s.m_bRegStars = TRUE;
        s.m_strScreenName = "Custom";
        return true;
    });
    CKPrintDialog dialog(FALSE, &info_);
    dialog.OptionsButton()->click();
    EXPECT_EQ(dialog.CancelButton()->text(), CKPrintDialog::kCloseText);
    // The print dialog's own OK is never pressed here: accepting the options is enough to store
    // them in the preferences.
    EXPECT_EQ(GetPreferences()->GetPrintZoom(), 250);
    int x = 0, y = 0;
    GetPreferences()->GetPrintTileOverlap(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(GetPreferences()->GetScreen(), CString("Custom"));
    // A new job takes the process-wide mark switches.
    EXPECT_TRUE(CKPrintInfo(nullptr).m_bRegStars);
}

TEST_F(KPrintDialogTest, HelpOpensItsContext)
{
    QUrl opened;
    // The replacement records the address instead of opening a browser. It captures a local
    // variable, so the previous opener has to be restored before the test ends.
    TUIHelp::Opener previous = TUIHelp::SetOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    CKPrintDialog dialog(FALSE, &info_);
    dialog.HelpButton()->click();
    EXPECT_EQ(opened, TUIHelp::ContextUrl(CKPrintDialog::kHelpContext));
    TUIHelp::SetOpener(previous);
}

}  // namespace
