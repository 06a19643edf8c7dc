// The start-up wizard: its picture buttons, the new-picture path, the
// stored "Startup Wizard" flag, the samples checks, the online-resources
// dialog, and the scanner source dialog and acquisition with SANE's test
// back end.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <unistd.h>

#include <ctime>
#include <fstream>

#include "ShellFixture.h"
#include "commands/FileCt.h"
#include "commands/NewImageDlg.h"
#include "document/DocParams.h"
#include "document/Layer.h"
#include "platform/resources/ResourcePicture.h"
#include "platform/ui/TUIHelp.h"
#include "raster/LockedLTB.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "shell/StartupWizard.h"
#include "shell/StartupWizardOnlineResources.h"
#include "shell/StartupWizardOpen.h"
#include "shell/TWAINSourceDialog.h"
#include "shell/TWAINSourceManager.h"

namespace {

// Runs act on the next modal dialog once it shows.
void OnNextModal(std::function<void(QDialog*)> act)
{
    // The zero-delay timer fires only once an event loop runs, so this has to be called before the
    // code that opens the dialog, whose own modal loop then delivers it. The lambda holds a copy
    // of act because this function has returned by then. A failed ASSERT leaves only the lambda,
    // not the test.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// The hooks these tests set are static or application-wide and outlive a single test, so TearDown
// puts each of them back before the base fixture cleans up.
class StartupWizardTest : public ShellTest {
protected:
    void TearDown() override
    {
        CStartupWizard::SetStorageTypeProbe({});
        // The openers set below capture locals of the test body by reference, and those are gone
        // when TearDown runs, so no opener may stay installed.
        TUIHelp::SetOpener({});
        SetTWAINSessionForTests(false);
        CTWAINSourceManager::ResetInstance();
        ShellTest::TearDown();
    }
    void SetSamplesDir(const QString& folder)
    {
        // CheckSamples gets its folder from this setting, not from a parameter, so it has to be
        // written before the call.
        GetRegistryKey(2)->WriteString("Directories", "SamplesDir", folder.toUtf8().constData());
    }
    // Opening for writing is enough to create an empty file, and the temporary QFile closes it at
    // the end of the statement.
    void Touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }
};

// Calls the mouse handlers directly and uses the wizard's GetUseWizard flag as the sign that a
// command arrived.
TEST_F(StartupWizardTest, ButtonShowsHoverPressedAndSendsItsCommandOnRelease)
{
    CStartupWizard wizard;
    wizard.InitDialog();
    CStartupWizardBitmapButton* button = wizard.GetButton(CStartupWizard::IDC_USE_WIZARD);
    ASSERT_NE(button, nullptr);
    const QImage picture = LoadResourcePicture(501);
    ASSERT_FALSE(picture.isNull());
    // The resource holds three equal pictures side by side: pressed, normal, hot. If it were 300
    // pixels wide, w would be 100 and third(1) would copy columns 100 to 199, the normal look.
    const int w = picture.width() / 3;
    EXPECT_EQ(button->size(), QSize(w, picture.height()));
    auto third = [&](int n) { return picture.copy(n * w, 0, w, picture.height()); };

    EXPECT_EQ(button->GetState(), CStartupWizardBitmapButton::kNormal);
    EXPECT_EQ(button->GetStateImage(), third(1));
    button->OnMouseMove(QPoint(3, 3));
    EXPECT_EQ(button->GetState(), CStartupWizardBitmapButton::kHot);
    EXPECT_EQ(button->GetStateImage(), third(2));
    button->OnLButtonDown();
    EXPECT_EQ(button->GetState(), CStartupWizardBitmapButton::kPressed);
    EXPECT_EQ(button->GetStateImage(), third(0));
    // The press alone must not send the command, so the flag still has its first value here and
    // changes only after the release.
    EXPECT_TRUE(wizard.GetUseWizard());
    button->OnLButtonUp();
    EXPECT_EQ(button->GetState(), CStartupWizardBitmapButton::kHot);
    EXPECT_FALSE(wizard.GetUseWizard());  // the command reached the wizard

    // Pressed, dragged off and released outside: no command.
    button->OnLButtonDown();
    // x = -5 lies left of the button, so the look falls back to normal although the mouse button
    // is still held.
    button->OnMouseMove(QPoint(-5, 3));
    EXPECT_EQ(button->GetState(), CStartupWizardBitmapButton::kNormal);
    button->OnLButtonUp();
    EXPECT_FALSE(wizard.GetUseWizard());
    // A release without a press sends nothing either.
    button->OnMouseMove(QPoint(3, 3));
    // The pointer is over the button this time, so the missing press is the only thing that can
    // hold the command back.
    button->OnLButtonUp();
    EXPECT_FALSE(wizard.GetUseWizard());
}

TEST_F(StartupWizardTest, NewAnimationStoresItsKindAndTheDialogValues)
{
    CPreferences* prefs = GetPreferences();
    prefs->SetImageWidth(120);
    prefs->SetImageHeight(90);
    CDocParams params;
    // Default parameters go into the shared store first, so the values read back at the end can
    // only come from the wizard.
    CCrestollApp::SetNewDocParams(params);
    CStartupWizard wizard;
    wizard.InitDialog();
    // Queued before OnCommand, which does not come back until the new-image dialog is closed; the
    // OnOK in the handler is what lets it continue.
    OnNextModal([](QDialog* dialog) {
        auto* dlg = dynamic_cast<CNewImageDlg*>(dialog);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_bAnimation, 1);
        dlg->OnOK();
    });
    wizard.OnCommand(CStartupWizard::IDC_NEW_ANIMATION);
    // Accepting the inner dialog also ends the wizard with IDOK; its result is not a cancel with
    // parameters left behind.
    EXPECT_EQ(wizard.result(), IDOK);
    CCrestollApp::GetNewDocParams(params);
    EXPECT_EQ(params.m_nSet, 1);
    EXPECT_EQ(params.m_nAnimation, CDocParams::kAnimation);
    EXPECT_EQ(params.m_nWidth, 120);
    EXPECT_EQ(params.m_nHeight, 90);
    // The parameters live in the application class, not in the wizard, so they are reset for the
    // tests that follow.
    CCrestollApp::SetNewDocParams(CDocParams());
}

TEST_F(StartupWizardTest, UseWizardFlagIsStoredOnEveryWayOut)
{
    // Each entry gets an initialised wizard and must leave it closed. The last two open a second
    // dialog from the wizard, so they queue the handler that accepts it first.
    const std::vector<std::function<void(CStartupWizard&)>> waysOut = {
        [](CStartupWizard& w) { w.OnCommand(CStartupWizard::IDC_CLOSE); },
        [](CStartupWizard& w) { w.reject(); },  // Escape, the window's close box
        [](CStartupWizard& w) {
            OnNextModal([](QDialog* d) { dynamic_cast<CDialog*>(d)->OnOK(); });
            w.OnCommand(CStartupWizard::IDC_NEW_PICTURE);
        },
        [](CStartupWizard& w) {
            OnNextModal([](QDialog* d) { dynamic_cast<CDialog*>(d)->OnOK(); });
            w.OnCommand(CStartupWizard::IDC_ONLINE);
        },
    };
    for (size_t i = 0; i < waysOut.size(); ++i) {
        SCOPED_TRACE(i);
        // Set to true again on each round; otherwise the false stored by the round before would
        // satisfy the check even if this way out stored nothing.
        GetPreferences()->SetStartupWizard(true);
        CStartupWizard wizard;
        wizard.InitDialog();
        // Turns the wizard's own flag off, so that it differs from the stored preference and a
        // missing store shows up below.
        wizard.OnCommand(CStartupWizard::IDC_USE_WIZARD);
        waysOut[i](wizard);
        EXPECT_FALSE(GetPreferences()->GetStartupWizard());
        EXPECT_TRUE(wizard.isHidden());
    }
    // The new-picture round accepts the image dialog, which fills the shared parameters as in the
    // animation test, so they are cleared again.
    CCrestollApp::SetNewDocParams(CDocParams());
}

TEST_F(StartupWizardTest, ScanButtonNeedsTheScannerSession)
{
    for (bool session : {false, true}) {
        // The session state is set before the wizard is built, and each round uses a fresh wizard,
        // so the button's state comes from InitDialog and not from a later update.
        SetTWAINSessionForTests(session);
        CStartupWizard wizard;
        wizard.InitDialog();
        EXPECT_EQ(wizard.GetButton(CStartupWizard::IDC_TWAIN)->isEnabled(), session);
    }
}

// Goes through three situations in order: no folder stored, an empty folder on an ordinary disk,
// and the same empty folder reported as a CD, where the user is asked to retry.
TEST_F(StartupWizardTest, SamplesCheckReportsMissingFolderEmptyDiskAndWaitsForTheCD)
{
    QString folder;
    EXPECT_FALSE(CStartupWizard::CheckSamples(folder));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Cannot locate samples.");

    const QString samples = m_dir.path() + "/samples";
    QDir().mkpath(samples);
    SetSamplesDir(samples);
    // The probe stands in for the file system type of the folder. An ordinary type such as ext4
    // leads to one plain message and no Retry, since waiting would not make files appear.
    CStartupWizard::SetStorageTypeProbe([](const QString&) { return QByteArray("ext4"); });
    m_messages.clear();
    EXPECT_FALSE(CStartupWizard::CheckSamples(folder));
    EXPECT_EQ(m_messages, std::vector<std::string>{"No sample files present"});

    // On a CD: Retry until the files appear, or Cancel.
    CStartupWizard::SetStorageTypeProbe([](const QString&) { return QByteArray("iso9660"); });
    std::vector<std::string> prompts;
    // From here the handler collects the prompts itself, and its return value plays the user's
    // answer.
    SetMessageBoxHandler([&](const CString& text, UINT type, UINT) {
        prompts.push_back(text.GetString());
        // The mask strips the icon and default-button bits, so only the set of buttons is
        // compared.
        EXPECT_EQ(type & MB_TYPEMASK, UINT(MB_RETRYCANCEL));
        // The prompt is counted before this line: the first sees size 1 and retries, the second
        // sees size 2 and cancels, which gives the two prompts expected below.
        return prompts.size() < 2 ? IDRETRY : IDCANCEL;
    });
    EXPECT_FALSE(CStartupWizard::CheckSamples(folder));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "CD-ROM drive is not ready or contains the wrong CD.\nPlease insert the Lumarbo 6.0 CD and press Retry.");

    prompts.clear();
    SetMessageBoxHandler([&](const CString& text, UINT, UINT) {
        prompts.push_back(text.GetString());
        // The file appears during the third prompt, so the Retry that follows finds it and the
        // count stops at 3. This handler never cancels, so the loop ends only because CheckSamples
        // looks at the folder again after each Retry.
        if (prompts.size() == 3)
            Touch(samples + "/Flower.VKP");  // the disc goes in
        return IDRETRY;
    });
    EXPECT_TRUE(CStartupWizard::CheckSamples(folder));
    EXPECT_EQ(prompts.size(), 3u);
    // On success the out parameter carries the folder in which the samples were found.
    EXPECT_EQ(folder, samples);
}

TEST_F(StartupWizardTest, CDIsRecognisedByTheNearestExistingFolder)
{
    std::vector<QString> asked;
    CStartupWizard::SetStorageTypeProbe([&](const QString& path) {
        asked.push_back(path);
        // UDF, written in capitals, has to count as a disc just as iso9660 does in the samples
        // test.
        return QByteArray("UDF");
    });
    EXPECT_TRUE(CStartupWizard::IsOnCD("/media/cdrom/Samples"));
    CStartupWizard::SetStorageTypeProbe({});
    // With the real storage answer, a folder that is not there is judged by
    // its parent (the test folder is on no disc).
    EXPECT_FALSE(CStartupWizard::IsOnCD(m_dir.path() + "/no/such/folder"));
}

TEST_F(StartupWizardTest, SampleNamesMatchAnyCaseAndSortByBytes)
{
    // The names cover each case of the filter: c.txt has the wrong extension, and vkp has no dot
    // and so no extension at all. b.vkp and B.VKP are two files only where the file system tells
    // case apart.
    for (const char* name : {"b.vkp", "B.VKP", "a.Vkp", "_x.vkp", "c.txt", "vkp"})
        Touch(m_dir.path() + "/" + name);
    QDir().mkpath(m_dir.path() + "/d.vkp");  // a folder is no sample
    // In byte order B (0x42) comes before _ (0x5F), a (0x61) and b (0x62). A sort that ignores
    // case would put a.Vkp ahead of B.VKP.
    EXPECT_EQ(CStartupWizard::SampleNames(m_dir.path()), (QStringList{"B.VKP", "_x.vkp", "a.Vkp", "b.vkp"}));
}

TEST_F(StartupWizardTest, OnlineResourcesListSitesShowHintsOpenAndRestartTheReminder)
{
    CRegistryKey* user = GetRegistryKey(0);
    // A stored site is split at the # signs: the address, the hint the dialog shows, and a menu
    // hint the dialog does not show. The last part may be left out, as in the next entry.
    user->WriteString("Help\\Websites", "Tamsk Home", "https://www.tamsk.example/#Our home page#menu hint");
    user->WriteString("Help\\Websites", "Write to Us", "mailto:help@tamsk.example#Send us a note");
    user->WriteString("Help\\Websites", "Broken", "not a site#Goes nowhere#");
    CPreferences* prefs = GetPreferences();
    prefs->SetViewWebPages(false);
    // Day 5 lies long in the past, so the check at the end can tell a restarted reminder from an
    // untouched one.
    prefs->SetViewWebPagesLast(5);
    std::vector<QUrl> opened;
    TUIHelp::SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    {
        // With false as the second argument the buttons read OK and Cancel; the test without sites
        // passes true and finds Finish instead.
        CStartupWizardOnlineResourcesDialog dlg(nullptr, false);
        dlg.InitDialog();
        EXPECT_EQ(dlg.GetOKButton()->text(), "&OK");
        EXPECT_EQ(dlg.GetCancelButton()->text(), "&Cancel");
        const auto& buttons = dlg.GetSiteButtons();
        // The buttons keep the order in which the sites were written, not the alphabetical one.
        // The entry with the bad address gets a button too, because the address is judged only on
        // OK.
        ASSERT_EQ(buttons.size(), 3u);
        EXPECT_EQ(buttons[0]->text(), "Tamsk Home");
        EXPECT_EQ(buttons[2]->text(), "Broken");
        EXPECT_GT(buttons[1]->y(), buttons[0]->y());
        EXPECT_TRUE(buttons[0]->isChecked());
        EXPECT_EQ(dlg.GetHintPane()->text(), "Hint\nOur home page");
        EXPECT_TRUE(dlg.GetDontViewBox()->isChecked());

        buttons[1]->click();
        EXPECT_EQ(dlg.GetHintPane()->text(), "Hint\nSend us a note");
        // OnOK opens the checked site, so the first one is chosen again after the second was used
        // to try the hint.
        buttons[0]->click();
        dlg.OnOK();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl("https://www.tamsk.example/"));
        EXPECT_TRUE(m_messages.empty());

        // A bad address never reaches the opener: the count stays at 1 and the user gets a message
        // instead.
        buttons[2]->click();
        dlg.OnOK();
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_EQ(m_messages, std::vector<std::string>{"Unable to Preview in Browser"});
        // The box is cleared after the last OnOK, so the preferences checked after this block must
        // be written by the box itself or when the dialog is destroyed, not by OnOK.
        dlg.GetDontViewBox()->setChecked(false);
    }
    // The day is stored as whole days since 1970, seconds divided by 86400: 172900 seconds, for
    // example, would give 2.
    EXPECT_EQ(prefs->GetViewWebPagesLast(), int(std::time(nullptr) / 86400));
    EXPECT_TRUE(prefs->GetViewWebPages());
}

TEST_F(StartupWizardTest, OnlineResourcesWithoutSitesOpenNothingAndKeepTheReminderOff)
{
    GetPreferences()->SetViewWebPages(false);
    bool opened = false;
    // The assignment sets the flag and at the same time yields the true that reports success to
    // the caller.
    TUIHelp::SetOpener([&](const QUrl&) { return opened = true; });
    {
        CStartupWizardOnlineResourcesDialog dlg(nullptr, true);
        dlg.InitDialog();
        EXPECT_EQ(dlg.GetOKButton()->text(), "Finish");
        EXPECT_TRUE(dlg.GetSiteButtons().empty());
        EXPECT_TRUE(dlg.GetDontViewBox()->isChecked());
        dlg.OnOK();
    }
    EXPECT_FALSE(opened);
    EXPECT_TRUE(m_messages.empty());
    // The box was left ticked, so finishing the dialog must not switch the reminder back on.
    EXPECT_FALSE(GetPreferences()->GetViewWebPages());
}

// Adds a running application with one open picture, for the tests where the wizard has to act on a
// real main frame.
class WizardInFrameTest : public StartupWizardTest {
protected:
    void TearDown() override
    {
        // The application goes first, while the hooks and the base fixture's settings it runs on
        // are still in place.
        m_app.reset();
        StartupWizardTest::TearDown();
    }
    // Call this before Windows or LastDocument, which use m_app without a check. Returns the
    // frame's file controller, or null if there is none.
    CFileCt* Start()
    {
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(m_app->InitInstance({WritePicture(QImage(8, 8, QImage::Format_ARGB32), "start.png")}));
        m_app->GetMainFrame()->show();
        for (const auto& ct : m_app->GetMainFrame()->GetControllers())
            if (auto* file = dynamic_cast<CFileCt*>(ct.get()))
                return file;
        return nullptr;
    }
    int Windows() const { return int(m_app->GetMainFrame()->GetMDIClient()->subWindowList().size()); }
    CCrestollDoc* LastDocument() const
    {
        // subWindowList gives the windows in order of creation, so the last is the newest. At
        // least one window must be open, since last() may not be called on an empty list.
        auto* child = dynamic_cast<CChildFrame*>(m_app->GetMainFrame()->GetMDIClient()->subWindowList().last());
        return child ? child->GetDocument() : nullptr;
    }
    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(WizardInFrameTest, FileNewGoesThroughTheWizardWhileItIsOn)
{
    CFileCt* file = Start();
    ASSERT_NE(file, nullptr);
    GetPreferences()->SetStartupWizard(true);
    GetPreferences()->SetImageWidth(64);
    GetPreferences()->SetImageHeight(48);
    const int before = Windows();

    OnNextModal([](QDialog* d) {
        auto* wizard = dynamic_cast<CStartupWizard*>(d);
        ASSERT_NE(wizard, nullptr);
        wizard->OnCommand(CStartupWizard::IDC_CLOSE);
    });
    file->OnFileNew();
    EXPECT_EQ(Windows(), before);

    OnNextModal([](QDialog* d) {
        // The inner handler is queued from inside the wizard's loop, so it fires when the image
        // dialog is the active one. Had both been queued at the start, both would have been given
        // the wizard.
        OnNextModal([](QDialog* image) { dynamic_cast<CDialog*>(image)->OnOK(); });
        dynamic_cast<CStartupWizard*>(d)->OnCommand(CStartupWizard::IDC_NEW_PICTURE);
    });
    file->OnFileNew();
    ASSERT_EQ(Windows(), before + 1);
    // Nobody typed a size: the image dialog starts from the preferences set above, and OK takes
    // them over.
    EXPECT_EQ(LastDocument()->GetWidth(), 64);
    EXPECT_EQ(LastDocument()->GetHeight(), 48);

    // Off: the new-image dialog comes at once.
    GetPreferences()->SetStartupWizard(false);
    OnNextModal([](QDialog* d) {
        ASSERT_NE(dynamic_cast<CNewImageDlg*>(d), nullptr);
        dynamic_cast<CDialog*>(d)->OnOK();
    });
    file->OnFileNew();
    EXPECT_EQ(Windows(), before + 2);
}

TEST_F(WizardInFrameTest, OpenSavedWorkListsRecentFilesAndOpensTheChosenOne)
{
    ASSERT_NE(Start(), nullptr);
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 200, 30));
    const QString recent = WritePicture(picture, "recent.png");
    GetRegistryKey(0)->WriteString("Recent File List", "File1", recent.toUtf8().constData());
    // This file does not exist, yet it must stay in the list; its absence shows only as an empty
    // preview once it is selected.
    GetRegistryKey(0)->WriteString("Recent File List", "File2", "/no/such/older.png");
    const int before = Windows();
    CStartupWizardOpen dlg(nullptr);
    dlg.InitDialog();
    ASSERT_EQ(dlg.GetFileList()->count(), 2);
    EXPECT_EQ(dlg.GetFileList()->item(1)->text(), "/no/such/older.png");
    // The first row is already chosen after InitDialog, without any click.
    EXPECT_EQ(dlg.GetChosenFile(), recent);
    // Reduced to fit 100 x 100 only when larger: this one keeps its size.
    EXPECT_EQ(dlg.GetPreview()->GetImage().size(), QSize(30, 20));
    dlg.GetFileList()->setCurrentRow(1);
    EXPECT_TRUE(dlg.GetPreview()->GetImage().isNull());
    dlg.GetFileList()->setCurrentRow(0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    // OnOK itself opens the chosen file in the frame; the test makes no other call that could.
    ASSERT_EQ(Windows(), before + 1);
    EXPECT_EQ(LastDocument()->GetWidth(), 30);
}

// ---- with SANE's test back end

// SANE's back ends keep memory past sane_exit; each check runs in a child
// process that leaves with _exit, and returns the number of the first check
// that failed (0 when all held).
void UseTestBackend(const QString& dir, int devices)
{
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(QString(dir + "/" + name).toStdString()) << text;
    };
    // With no devices dll.conf stays empty, so SANE loads no back end at all and finds nothing to
    // list.
    write("dll.conf", devices > 0 ? "test\n" : "");
    // Keeps the scan small: 40 by 20 mm at 25 dots per inch is about 39 by 20 pixels.
    write("test.conf", "number_of_devices " + std::to_string(devices) +
                           "\nmode Color\ndepth 8\nresolution 25\nbr_x 40.0\nbr_y 20.0\n");
    // SANE looks this variable up when it starts, so it has to be set before the source manager is
    // first used. The 1 replaces a value already in the environment.
    setenv("SANE_CONFIG_DIR", dir.toUtf8().constData(), 1);
}

int WizardTakesTheOneSource(const QString& dir, std::vector<std::string>& messages)
{
    UseTestBackend(dir, 1);
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    if (manager->GetSourceCount() != 1)
        return 1;
    CSelectTWAINSourceDialog dlg(nullptr, true);
    // Nothing is queued to close the dialog, so DoModal can return only if it takes the single
    // source without showing a list. The next check confirms that no window was built.
    if (dlg.DoModal() != IDOK)
        return 2;
    if (dlg.isVisible() || dlg.IsInitialized())
        return 3;
    if (manager->GetCurrentSource() != manager->GetSourceName(0).toStdString())
        return 4;
    return messages.empty() ? 0 : 5;
}

int WizardWithoutSourcesSays567(const QString& dir, std::vector<std::string>& messages)
{
    UseTestBackend(dir, 0);
    CSelectTWAINSourceDialog dlg(nullptr, true);
    // Opened from the wizard with no devices, the dialog reports that and cancels; from the menu,
    // as in the next check, it shows an empty list.
    if (dlg.DoModal() != IDCANCEL)
        return 1;
    if (messages != std::vector<std::string>{"There are no TWAIN devices available."})
        return 2;
    return CTWAINSourceManager::Instance()->GetCurrentSource().empty() ? 0 : 3;
}

// From the menu with no devices the list is empty, and OK chooses nothing;
// Acquire says that nothing answered.
int MenuOKWithNothingSelectedIsCancel(const QString& dir, std::vector<std::string>& messages)
{
    UseTestBackend(dir, 0);
    CSelectTWAINSourceDialog dlg(nullptr);
    // InitDialog fills the list without a modal loop, so the controls can be read and OnOK called
    // directly.
    dlg.InitDialog();
    if (dlg.GetSourceList()->count() != 0 || dlg.GetOKButton()->text() != "&OK")
        return 1;
    dlg.OnOK();
    if (dlg.result() != IDCANCEL)
        return 2;
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    if (!manager->GetCurrentSource().empty())
        return 3;
    // The count is read only after Acquire has returned false, and must then show that no picture
    // was kept.
    if (manager->Acquire(nullptr) || manager->GetAcquiredCount() != 0)
        return 4;
    return messages == std::vector<std::string>{"No scanner or camera answered."} ? 0 : 5;
}

int MenuListsEveryDevice(const QString& dir)
{
    UseTestBackend(dir, 2);
    CSelectTWAINSourceDialog dlg(nullptr);
    dlg.InitDialog();
    if (dlg.GetSourceList()->count() != 2 || dlg.GetSourceList()->currentRow() != 0)
        return 1;
    // The second row is picked because the first is preselected; a dialog that ignored the
    // selection would otherwise pass.
    dlg.GetSourceList()->setCurrentRow(1);
    dlg.OnOK();
    if (dlg.result() != IDOK)
        return 2;
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    if (manager->GetCurrentSource() != manager->GetSourceName(1).toStdString())
        return 3;
    manager->RefreshProperties();
    return manager->GetProperties().vendor.isEmpty() ? 4 : 0;
}

int SecondAcquireFreesTheFirst(const QString& dir)
{
    UseTestBackend(dir, 1);
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    if (!manager->Acquire(nullptr) || manager->GetAcquiredCount() != 1)
        return 1;
    LockedLTB* first = manager->GetFirstAcquired();
    // The test back end is set to 8-bit colour, but the picture must arrive with 32 bits per
    // pixel. A null from GetNextAcquired means the scan gave exactly one.
    if (!first || first->kitBitmap.bitsPerPixel != 32 || manager->GetNextAcquired())
        return 2;
    // A count of 1 and not 2 shows that the second scan replaces the first. The pointer in first
    // must not be used after this call.
    if (!manager->Acquire(nullptr) || manager->GetAcquiredCount() != 1)
        return 3;
    return 0;
}

int AcquireOpensABackgroundDocument(const QString& dir, const QString& start)
{
    // Set up before InitInstance, so that the application already finds the test device when it
    // starts.
    UseTestBackend(dir, 1);
    CCrestollApp app;
    app.SetShowMainWindow(false);
    if (!app.InitInstance({start}))
        return 1;
    CMainFrame* frame = app.GetMainFrame();
    frame->show();
    CFileCt* file = nullptr;
    for (const auto& ct : frame->GetControllers())
        if (auto* f = dynamic_cast<CFileCt*>(ct.get()))
            file = f;
    if (!file || !HasTWAINSession())
        return 2;
    const int before = int(frame->GetMDIClient()->subWindowList().size());
    file->OnAcquire();
    const auto windows = frame->GetMDIClient()->subWindowList();
    if (int(windows.size()) != before + 1)
        return 3;
    auto* child = dynamic_cast<CChildFrame*>(windows.last());
    CCrestollDoc* doc = child ? child->GetDocument() : nullptr;
    if (!doc || doc->GetLayerCount() != 1)
        return 4;
    // The manager still holds the scan after the document was made, so the two sizes can be
    // compared.
    LockedLTB* scanned = CTWAINSourceManager::Instance()->GetFirstAcquired();
    CLayer* layer = doc->GetLayer(0);
    if (!scanned || !layer || layer->GetName() != CString("Background"))
        return 5;
    if (doc->GetWidth() != scanned->GetWidth() || doc->GetHeight() != scanned->GetHeight())
        return 6;
    if (!doc->IsModified())
        return 7;
    // The wizard's scan button takes the one source and leaves the scan to
    // the frame's Acquire.
    CStartupWizard wizard(frame);
    wizard.InitDialog();
    wizard.OnCommand(CStartupWizard::IDC_TWAIN);
    // The wizard only closes, with IDCANCEL, and leaves the scan for later, so there must be no
    // new window yet.
    if (wizard.result() != IDCANCEL || int(frame->GetMDIClient()->subWindowList().size()) != before + 1)
        return 8;
    // Runs the command the wizard left in the event queue; the second scan and its window come
    // from here.
    QCoreApplication::processEvents();
    return int(frame->GetMDIClient()->subWindowList().size()) == before + 2 ? 0 : 9;
}

TEST_F(StartupWizardTest, SourcesAndAcquisitionWithTheTestBackend)
{
    // In this style gtest starts the test program afresh for each EXPECT_EXIT and runs the body
    // again up to that statement, so no child inherits threads or SANE state from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString dir = m_dir.path();
    // Expectations that fail in the child do not reach the parent, so the result travels as the
    // exit code: a status of 4 names the check that returned 4.
    EXPECT_EXIT(_exit(WizardTakesTheOneSource(dir, m_messages)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(_exit(WizardWithoutSourcesSays567(dir, m_messages)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(_exit(MenuOKWithNothingSelectedIsCancel(dir, m_messages)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(_exit(MenuListsEveryDevice(dir)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(_exit(SecondAcquireFreesTheFirst(dir)), ::testing::ExitedWithCode(0), "");
    const QString start = WritePicture(QImage(8, 8, QImage::Format_ARGB32), "start.png");
    EXPECT_EXIT(_exit(AcquireOpensABackgroundDocument(dir, start)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
