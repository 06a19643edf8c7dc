// Saving over files the user already has, through File > Save and Export in
// a running frame: modes and links kept, read-only and changed files asked
// about, and failures that name the file and the reason.
#include <QMdiArea>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "commands/FileCt.h"
#include "document/SaveAsPrompt.h"
#include "support/ScriptedModelHost.h"
#include "interchange/filters/FilterList.h"
#include "interchange/ui/FileDialogs.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

// Runs the real application without a visible main window, saves or exports over files prepared on
// disk, and then reads back their bytes, mode and links. SetUp scripts the answers to message
// boxes and to Save As; Start opens a small picture and returns the active document. Save and
// Export then send the frame's own commands, and each question asked lands in m_messages. Tests
// set m_answer and m_saveAs before the command that will use them, and have to call Start before
// Save or Export.
class SafeSaveTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Export's own "already exists" question is answered Yes and not
        // kept: these tests are about what the save itself asks.
        SetMessageBoxHandler([this](const CString& text, UINT, UINT) -> int {
            if (std::string(text.GetString()).find(" already exists.") != std::string::npos)
                return IDYES;
            // Each other message is recorded before it is answered, so a test can check both its
            // text and how often it was asked.
            m_messages.push_back(text.GetString());
            return m_answer;
        });
        m_host.saveAs = [this](CCrestollDoc&, CString& path) {
            path = m_saveAs.c_str();
            return true;
        };
    }
    void TearDown() override
    {
        // The hooks go first, since they refer to this fixture and its host. The application is
        // then destroyed while the base fixture is still up.
        CKFileDialog::SetModalHook({});
        m_host.Uninstall();
        m_app.reset();
        ShellTest::TearDown();
    }
    CCrestollDoc* Start()
    {
        QImage image(24, 16, QImage::Format_ARGB32);
        image.fill(qRgba(30, 120, 200, 255));
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        EXPECT_TRUE(m_app->InitInstance({WritePicture(image, "start.png")}));
        // Save As answers over the program's own dialogs.
        m_host.Install();
        m_frame = m_app->GetMainFrame();
        QMdiArea* area = m_frame->GetMDIClient();
        // The active document is found through the active sub-window, which is set by hand because
        // the main window is not shown.
        if (!area->subWindowList().isEmpty())
            area->setActiveSubWindow(area->subWindowList().first());
        // Messages from starting up are dropped, so tests count only what their own commands ask.
        m_messages.clear();
        return CBaseCt::GetActiveDocument();
    }
    void Save() { m_frame->SendCommand(ID_FILE_SAVE); }
    // File > Export with the chosen format and name.
    void Export(const char* extension, const std::string& path)
    {
        const int filter = GetFilterList()->FindExportFilter((std::string("x.") + extension).c_str());
        ASSERT_GE(filter, 0) << extension;
        // The hook refers to this call's locals and is meant to run inside the SendCommand below.
        // Each Export installs a new one.
        CKFileDialog::SetModalHook([&](CKFileDialog* dlg) {
            // Filters are numbered from 0 in the list but from 1 in the dialog, hence the + 1.
            dlg->SetFilterIndex(filter + 1);
            dlg->selectFile(QString::fromStdString(path));
            dlg->accept();
        });
        m_frame->SendCommand(ID_FILE_EXPORT);
    }
    std::string Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::string& path, const std::string& text, mode_t mode)
    {
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), mode);
    }
    static mode_t ModeOf(const std::string& path)
    {
        // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
        // type. A file that cannot be read this way gives 0.
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Only tells that the three bytes of "old" were replaced by something longer than 8 bytes. It
    // does not decode the picture.
    static bool IsPicture(const std::string& bytes) { return bytes.size() > 8 && bytes != "old"; }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    ScriptedModelHost m_host;
    std::string m_saveAs;
    int m_answer = IDYES;
};

TEST_F(SafeSaveTest, NativeSaveKeepsModeAndLinkAndAsksAboutChanges)
{
    CCrestollDoc* doc = Start();
    ASSERT_TRUE(doc);
    Put(Path("real.vkp"), "old", 0600);
    // The target is relative, so it is looked up in the link's own directory.
    ASSERT_EQ(symlink("real.vkp", Path("link.vkp").c_str()), 0);
    m_saveAs = Path("link.vkp");
    Save();   // a picture from a PNG file is saved as a native document
    ASSERT_TRUE(m_messages.empty()) << m_messages[0];
    struct stat st {};
    // lstat looks at the link itself. stat would follow it and could not tell whether saving had
    // replaced the link by a plain file.
    ASSERT_EQ(lstat(Path("link.vkp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::string saved = Get(Path("real.vkp"));
    // These four bytes open an OLE compound file, the container of the native document.
    EXPECT_EQ(saved.substr(0, 4), "\xD0\xCF\x11\xE0");
    EXPECT_EQ(ModeOf(Path("real.vkp")), mode_t(0600));

    // Saving again asks nothing: the file is as this document left it.
    doc->SetModifiedFlag(TRUE);
    Save();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(doc->IsModified());

    // Another program writes the file: the user decides.
    Put(Path("real.vkp"), "theirs", 0600);
    doc->SetModifiedFlag(TRUE);
    m_answer = IDNO;
    Save();
    ASSERT_EQ(m_messages.size(), 1u);
    // The question names the path the document was saved under, the link, although the bytes that
    // changed are in real.vkp.
    EXPECT_EQ(m_messages[0], "link.vkp has been changed by another program since it was opened or saved.\n"
                             "Replace it?");
    EXPECT_EQ(Get(Path("real.vkp")), "theirs");
    // After No the other program's bytes stay and the document is still modified, so the user can
    // try again.
    EXPECT_TRUE(doc->IsModified());
    m_answer = IDYES;
    Save();
    // The same change is asked about a second time: answering No did not make the file on disk
    // count as known.
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(Get(Path("real.vkp")).substr(0, 4), "\xD0\xCF\x11\xE0");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SafeSaveTest, ReadOnlyFilesAreAskedAboutBeforeSaveAndExport)
{
    CCrestollDoc* doc = Start();
    ASSERT_TRUE(doc);
    // As root too: the file's mode decides, not what root may do.
    for (const char* name : {"locked.vkp", "locked.png"}) {
        const std::string path = Path(name);
        Put(path, "old", 0444);
        m_messages.clear();
        m_answer = IDNO;
        if (std::string(name).ends_with(".vkp")) {
            m_saveAs = path;
            Save();
        } else {
            Export("png", path);
        }
        ASSERT_EQ(m_messages.size(), 1u) << name;
        // The question carries the bare file name, without its directory.
        EXPECT_EQ(m_messages[0], std::string(name) + " is read-only. Replace it?");
        EXPECT_EQ(Get(path), "old") << name;

        m_answer = IDYES;
        if (std::string(name).ends_with(".vkp"))
            Save();
        else
            Export("png", path);
        // The messages were not cleared since the No, so 2 means exactly one more question.
        EXPECT_EQ(m_messages.size(), 2u) << name;
        EXPECT_TRUE(IsPicture(Get(path))) << name;
        // The file was rewritten but is read-only again afterwards.
        EXPECT_EQ(ModeOf(path), mode_t(0444)) << name;
    }
}

TEST_F(SafeSaveTest, ExportKeepsModeAndHardLinksAndTakesLongNames)
{
    ASSERT_TRUE(Start());
    for (const char* extension : {"png", "psd", "bmp", "jpg"}) {
        const std::string path = Path(std::string("private.") + extension);
        Put(path, "old", 0600);
        Export(extension, path);
        EXPECT_TRUE(m_messages.empty()) << extension;
        EXPECT_TRUE(IsPicture(Get(path))) << extension;
        // A file only its owner could read must not become readable to others by being exported
        // over.
        EXPECT_EQ(ModeOf(path), mode_t(0600)) << extension;
    }
    Put(Path("shared.png"), "old", 0644);
    ASSERT_EQ(link(Path("shared.png").c_str(), Path("other-name.png").c_str()), 0);
    Export("png", Path("shared.png"));
    // Both names must show the new bytes. Putting a new file in place of shared.png would leave
    // the old one, with "old" in it, under other-name.png.
    EXPECT_EQ(Get(Path("other-name.png")), Get(Path("shared.png")));
    EXPECT_TRUE(IsPicture(Get(Path("other-name.png"))));

    // 251 letters and ".png" make 255 bytes, the usual limit for one name. A temporary name made
    // by adding to it would be too long.
    const std::string longest = Path(std::string(251, 'n') + ".png");
    Export("png", longest);
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    EXPECT_TRUE(IsPicture(Get(longest)));
}

TEST_F(SafeSaveTest, ExportFailuresNameTheFileAndTheReason)
{
    ASSERT_TRUE(Start());
    // An ordinary file used as a directory makes opening anything below it fail, whoever runs the
    // test.
    Put(Path("plain"), "file", 0644);
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {"plain/pic.png", "Not a directory"},
        {"plain/pic.bmp", "Not a directory"},
        {"plain/pic.gif", "Not a directory"},
        {std::string(252, 'n') + ".png", "File name too long"},
    };
    for (const auto& c : cases) {
        const std::string path = Path(c.name);
        m_messages.clear();
        // The last three letters of the name are the extension, which picks the export filter.
        Export(c.name.substr(c.name.size() - 3).c_str(), path);
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        // The message is the full path, a fixed line and the system's reason, each on its own
        // line.
        EXPECT_EQ(m_messages[0], path + "\nError saving file\n" + c.reason) << c.name;
    }
}

}  // namespace
