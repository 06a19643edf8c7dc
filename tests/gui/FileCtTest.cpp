// The File commands in a running frame: exports of every writable format
// read back, alpha kept where the format keeps it, the remembered format,
// the animated GIF, slices with their page, Open's folder, Preview in
// Browser, and the Export Optimizer's panes.
#include <QCheckBox>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QLabel>
#include <QSlider>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fstream>
#include <sstream>
#include <vector>

#include "ShellFixture.h"
#include "commands/FileCt.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Slices.h"
#include "interchange/core/ExportRules.h"
#include "interchange/filters/Filter.h"
#include "interchange/filters/FilterList.h"
#include "interchange/filters/PictureWriters.h"
#include "interchange/ui/ExportOptionsDialog.h"
#include "interchange/ui/FileDialogs.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/ui/TUIHelp.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

class FileCtTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The hooks are static and their lambdas refer to a test's locals, so they are cleared
        // before anything else goes. The application is destroyed next, while the base fixture is
        // still whole.
        CKFileDialog::SetModalHook({});
        CFilePreviewDialog::SetModalHook({});
        CExportOptionsDialog::SetModalHook({});
        m_app.reset();
        ShellTest::TearDown();
    }
    // Saves the picture as start.png and starts the application with that path as its argument, as
    // if opened from the command line. EXPECT is used instead of ASSERT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    CCrestollDoc* StartWith(const QImage& image)
    {
        m_app = std::make_unique<CCrestollApp>();
        // Set before InitInstance, which would otherwise decide on its own about showing the
        // window.
        m_app->SetShowMainWindow(false);
        EXPECT_TRUE(m_app->InitInstance({WritePicture(image, "start.png")}));
        m_frame = m_app->GetMainFrame();
        m_frame->show();
        // Makes the picture's window active, since the document returned at the end is the active
        // one.
        QMdiArea* area = m_frame->GetMDIClient();
        if (!area->subWindowList().isEmpty())
            area->setActiveSubWindow(area->subWindowList().first());
        // Keeps the frame's own File controller, so tests can call ExportPicture without a dialog.
        // The pointer stays null if there is none.
        for (const auto& ct : m_frame->GetControllers())
            if (auto* file = dynamic_cast<CFileCt*>(ct.get()))
                m_file = file;
        return CBaseCt::GetActiveDocument();
    }
    // Half of the picture is transparent.
    CCrestollDoc* StartWithPicture()
    {
        // Columns 0 to 19 are opaque with varying green and blue; columns 20 to 39 have alpha 0.
        // Tests pick a pixel from either half to check alpha.
        QImage image(40, 30, QImage::Format_ARGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, x < 20 ? qRgba(200, x * 5, y * 7, 255) : qRgba(0, 0, 0, 0));
        return StartWith(image);
    }
    QString Path(const char* name) const { return m_dir.path() + "/" + name; }
    // Without a stored value the default DWORD(-1) turns back into -1. Stored values are the
    // filter's index plus one, so filter 0 is kept as 1.
    int LastExport() const { return int(GetRegistryKey(0)->ReadDwordDefault("Import/Export", "LastGraphicExport", DWORD(-1))); }

    // Owns the frame and the controller behind the two raw pointers below, which are stale once it
    // is reset.
    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    CFileCt* m_file = nullptr;
};

TEST_F(FileCtTest, EveryWritableFormatExportsAndReadsBack)
{
    CCrestollDoc* doc = StartWithPicture();
    ASSERT_TRUE(doc && m_file);
    CFilterList* list = GetFilterList();
    for (const char* ext : {"bmp", "gif", "jpg", "png", "tif", "tga", "pcx", "ras", "pct", "psd", "wmf", "emf"}) {
        // Formats without an export filter in the list are skipped, not failed.
        const int filter = list->FindExportFilter((std::string("x.") + ext).c_str());
        if (filter < 0)
            continue;
        CString written;
        const QString path = Path("out.") + ext;
        // An empty rectangle asks for the whole canvas, which is why 40 by 30 is read back below.
        ASSERT_TRUE(m_file->ExportPicture(filter, path.toUtf8().constData(), FALSE, CRect(0, 0, 0, 0), &written)) << ext;
        EXPECT_EQ(written, CString(path.toUtf8().constData())) << ext;
        if (std::string(ext) == "wmf" || std::string(ext) == "emf") {
            // Metafiles are the program's own: their signatures say what they are.
            std::ifstream in(written.GetString(), std::ios::binary);
            // 44 bytes reach just past the EMF signature, which takes up bytes 40 to 43. A file
            // that is too short leaves zeros here and fails the comparison.
            std::vector<unsigned char> head(44);
            in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
            // The four bytes are put together lowest first, so a file that begins D7 CD C6 9A
            // gives 0x9AC6CDD7.
            if (std::string(ext) == "wmf")
                EXPECT_EQ(head[0] | head[1] << 8 | head[2] << 16 | unsigned(head[3]) << 24, 0x9AC6CDD7u);
            else
                EXPECT_EQ(std::string(head.begin() + 40, head.begin() + 44), " EMF");
            continue;
        }
        KitBitmap read;
        // The program reads its own Photoshop files; the kit reads the rest.
        const int result = std::string(ext) == "psd" ? ReadPictureFile(written.GetString(), KIT_FORMAT_PSD, read)
                                                     : KitLoadFile(written.GetString(), read, 32, KIT_ORDER_BGR);
        ASSERT_EQ(result, KIT_SUCCESS) << ext;
        EXPECT_EQ(read.width, 40) << ext;
        EXPECT_EQ(read.height, 30) << ext;
    }
    // Export errors are shown as message boxes, so an empty list means that no format complained.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FileCtTest, PngKeepsAlphaJpegDoesNotAndAreasAreClipped)
{
    StartWithPicture();
    CFilterList* list = GetFilterList();
    const int png = list->FindExportFilter("x.png");
    ASSERT_GE(png, 0);
    ASSERT_TRUE(m_file->ExportPicture(png, Path("a.png").toUtf8().constData(), FALSE, CRect(0, 0, 0, 0)));
    QImage read(Path("a.png"));
    // Column 30 lies in the transparent half, column 5 in the opaque one.
    EXPECT_EQ(qAlpha(read.pixel(30, 5)), 0);
    EXPECT_EQ(qAlpha(read.pixel(5, 5)), 255);
    // An area beyond the canvas is cut to it.
    ASSERT_TRUE(m_file->ExportPicture(png, Path("b.png").toUtf8().constData(), FALSE, CRect(30, 20, 90, 90)));
    // The canvas is 40 by 30, so of the area from (30, 20) to (90, 90) only 10 by 10 pixels
    // remain.
    EXPECT_EQ(QImage(Path("b.png")).size(), QSize(10, 10));
    // Nothing of the area on the canvas: an error, no file.
    EXPECT_FALSE(m_file->ExportPicture(png, Path("c.png").toUtf8().constData(), FALSE, CRect(50, 50, 60, 60)));
    EXPECT_FALSE(QFileInfo::exists(Path("c.png")));
    // Exactly one message in all, so the two exports before raised none.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Error converting file");
}

// The PNG header's bit depth and colour type (2 RGB, 3 palette, 6 RGBA).
std::pair<int, int> PngDepthAndColourType(const QString& path)
{
    // The signature takes 8 bytes, then the header chunk's length, type, width and height take 4
    // each, so the depth is at 8 + 4 * 4 = 24 and the colour type follows it. A file that cannot
    // be read gives {0, 0}, which matches no expected pair.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::vector<unsigned char> head(26);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    return {head[24], head[25]};
}

// A photo exported as PNG keeps every colour: 24-bit, or 32-bit where the
// picture has transparency; so it does after the optimizer has run.
TEST_F(FileCtTest, PngExportOfAPhotoKeepsEveryColour)
{
    // Thousands of colours on top; the bottom rows half transparent.
    QImage image(64, 64, QImage::Format_ARGB32);
    // Red and green alone make all 4096 pixels different, far more than a palette of 256 can hold,
    // so any reduction of colours shows up as wrong pixels.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 4, (x * y) & 0xFF, y < 48 ? 255 : 128));
    StartWith(image);
    const int png = GetFilterList()->FindExportFilter("x.png");
    ASSERT_GE(png, 0);
    // Makes PNG the remembered format, so the optimizer opens on it and its accepted settings
    // concern PNG.
    GetRegistryKey(0)->WriteDword("Import/Export", "LastGraphicExport", DWORD(png + 1));
    // Closes the sheet with OK as soon as it would run, with nothing changed by hand.
    CExportOptionsDialog::SetModalHook([](CExportOptionsDialog* sheet) { sheet->done(IDOK); });

    // The plain round has to come first, because settings left by the optimizer would otherwise be
    // in force for both rounds.
    for (bool afterOptimizer : {false, true}) {
        SCOPED_TRACE(afterOptimizer);
        if (afterOptimizer)
            m_frame->SendCommand(ID_FILE_EXPORT_OPTIMIZER);
        // The first area covers rows 0 to 47, all opaque, so no alpha is needed. The empty
        // rectangle means the whole picture, with its half transparent rows.
        const struct {
            const char* file;
            CRect area;
            int colourType;
        } cases[] = {
            {"opaque.png", CRect(0, 0, 64, 48), 2},
            {"whole.png", CRect(0, 0, 0, 0), 6},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            ASSERT_TRUE(m_file->ExportPicture(png, Path(c.file).toUtf8().constData(), FALSE, c.area));
            // The depth is per channel: three channels of 8 bits make 24-bit, four make 32-bit.
            EXPECT_EQ(PngDepthAndColourType(Path(c.file)), std::make_pair(8, c.colourType));
            const QImage read = QImage(Path(c.file)).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(read.width(), 64);
            int wrong = 0;
            // Both areas start at the top left corner, so a pixel has the same coordinates in the
            // export and in the source. Counting the wrong ones gives one failure instead of
            // thousands.
            for (int y = 0; y < read.height(); ++y)
                for (int x = 0; x < 64; ++x)
                    wrong += read.pixel(x, y) != image.pixel(x, y);
            EXPECT_EQ(wrong, 0);
        }
    }
    EXPECT_TRUE(m_messages.empty());
}

// A phone's Display P3 photo: the exports that can hold its profile keep it.
TEST_F(FileCtTest, ExportsKeepTheOpenedPicturesColourProfile)
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 90));
    // Set before StartWith writes the file, so the opened PNG already carries the profile.
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QByteArray profile = image.colorSpace().iccProfile();
    // An empty profile would equal the empty one of an export that lost it, and the comparison
    // below would pass for nothing.
    ASSERT_FALSE(profile.isEmpty());
    StartWith(image);
    CFilterList* list = GetFilterList();
    for (const char* name : {"p3.jpg", "p3.png", "p3.tif"}) {
        SCOPED_TRACE(name);
        const int filter = list->FindExportFilter(name);
        // A missing filter fails here, unlike in the round trip of all formats, because each of
        // these three must be tested.
        ASSERT_GE(filter, 0);
        ASSERT_TRUE(m_file->ExportPicture(filter, Path(name).toUtf8().constData(), FALSE, CRect(0, 0, 0, 0)));
        KitBitmap read;
        ASSERT_EQ(KitLoadFile(Path(name).toStdString(), read, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.iccProfile.data()), qsizetype(read.iccProfile.size())),
                  profile);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FileCtTest, ExportDialogNamesTheFileAndRemembersTheFormat)
{
    StartWithPicture();
    CFilterList* list = GetFilterList();
    const int gif = list->FindExportFilter("x.gif");
    ASSERT_GE(gif, 0);
    CKFileDialog::SetModalHook([&](CKFileDialog* dlg) {
        // The dialog counts its filters from 1, the filter list from 0.
        dlg->SetFilterIndex(gif + 1);
        // Has no extension, so the chosen format has to supply ".gif".
        dlg->selectFile(Path("pic"));
        dlg->accept();
    });
    m_frame->SendCommand(ID_FILE_EXPORT);
    EXPECT_TRUE(QFileInfo::exists(Path("pic.gif")));
    EXPECT_EQ(LastExport(), gif + 1);
}

// The first export opens beside the picture, named after it; later ones
// open where the last export went. Never in the program's working folder.
TEST_F(FileCtTest, ExportOpensInThePictureFolderThenTheLastExportFolder)
{
    StartWithPicture();
    // If both folders were the same, a dialog opened in the working folder would pass unnoticed.
    ASSERT_NE(QDir::currentPath(), QFileInfo(m_dir.path()).absoluteFilePath());
    const QString elsewhere = Path("exports");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QString folder, name;
    CKFileDialog::SetModalHook([&](CKFileDialog* dlg) {
        // The folder and the name are read before selectFile changes them, so they are what the
        // dialog offered.
        folder = dlg->directory().absolutePath();
        name = QFileInfo(dlg->GetPathNames().value(0)).fileName();
        dlg->selectFile(elsewhere + "/first");
        dlg->accept();
    });
    m_frame->SendCommand(ID_FILE_EXPORT);
    EXPECT_EQ(folder.toStdString(), QFileInfo(m_dir.path()).absoluteFilePath().toStdString());
    EXPECT_EQ(name.toStdString(), "start");
    // No filter was chosen and nothing was remembered, so the file comes out as JPEG.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/first.jpg"));

    m_frame->SendCommand(ID_FILE_EXPORT);
    EXPECT_EQ(folder.toStdString(), QFileInfo(elsewhere).absoluteFilePath().toStdString());
    // The offered name still comes from the picture, not from the last export, which was called
    // "first".
    EXPECT_EQ(name.toStdString(), "start");
}

// Every metafile filter writes its own extension, whatever number its
// descriptor carries.
TEST_F(FileCtTest, MetafileFiltersKeepTheirOwnExtension)
{
    StartWithPicture();
    CFilterList* list = GetFilterList();
    int metafiles = 0;
    for (int i = 0; i < list->GetExportFilterCount(); ++i) {
        CFilter* filter = list->GetExportFilter(i);
        // The type letter and a format number up to 2 pick out the metafile filters; the others
        // are covered by the round trip above.
        if (filter->GetTypeLetter() != '-' || filter->GetFormatNumber() > 2)
            continue;
        ++metafiles;
        CString written;
        // Asks for a .gif name on purpose: the filter must put its own extension in its place and
        // report the name it really used.
        ASSERT_TRUE(m_file->ExportPicture(i, Path("meta.gif").toUtf8().constData(), FALSE, CRect(0, 0, 0, 0), &written));
        const std::string expected = "." + QString(filter->GetExtension().GetString()).toLower().toStdString();
        EXPECT_EQ(QFileInfo(written.GetString()).suffix().prepend('.').toStdString(), expected) << filter->GetName().GetString();
        EXPECT_TRUE(QFileInfo::exists(written.GetString()));
    }
    // Without this count a loop that matched no filter would pass.
    EXPECT_EQ(metafiles, 3);
}

// A typed extension of an export format chooses that format; any other
// extension is part of the name and the listed format's is added.
TEST_F(FileCtTest, TypedExtensionChoosesTheFormat)
{
    StartWithPicture();
    CFilterList* list = GetFilterList();
    const int jpeg = list->FindExportFilter("x.jpg");
    const int png = list->FindExportFilter("x.png");
    ASSERT_GE(jpeg, 0);
    ASSERT_GE(png, 0);
    // Always lists JPEG, so any other format must come from the typed name. The inner hook refers
    // to the name parameter, which is valid because the command runs the dialog before this lambda
    // returns; another export needs a hook of its own.
    auto exportAs = [&](const QString& name) {
        CKFileDialog::SetModalHook([&](CKFileDialog* dlg) {
            dlg->SetFilterIndex(jpeg + 1);
            dlg->selectFile(name);
            dlg->accept();
        });
        m_frame->SendCommand(ID_FILE_EXPORT);
    };
    // Reads the first four bytes, so the format is judged by the content and not by the extension.
    // A missing file gives four zero bytes.
    auto magic = [](const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        return head;
    };
    exportAs(Path("typed.png"));
    EXPECT_EQ(magic(Path("typed.png")), "\x89PNG");
    EXPECT_FALSE(QFileInfo::exists(Path("typed.jpg")));
    // The remembered format follows the typed extension, not the entry chosen in the list.
    EXPECT_EQ(LastExport(), png + 1);

    // No export format is called "v2", so the whole name stays and ".jpg" is added after it.
    exportAs(Path("holiday.v2"));
    EXPECT_EQ(magic(Path("holiday.v2.jpg")).substr(0, 2), "\xFF\xD8");
    EXPECT_FALSE(QFileInfo::exists(Path("holiday.jpg")));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FileCtTest, SlicesAskBeforeReplacingAndWriteTheirPage)
{
    CCrestollDoc* doc = StartWithPicture();
    // A cut at column 10 divides the 40-pixel picture into slices 10 and 30 wide, the sizes
    // checked below.
    doc->GetVerticalSlices()->Add(10);
    doc->AddSliceRowOrColumn(true);
    const int gif = GetFilterList()->FindExportFilter("x.gif");
    // Puts a file in the way of the first slice, so the question about replacing it has to come.
    std::ofstream(Path("picH0V0.gif").toStdString()) << "old";
    // Answers yes and keeps the text. Any other answer would not let the export replace the old
    // file.
    SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
        m_messages.push_back(text.GetString());
        return IDYES;
    });
    CKFileDialog::SetModalHook([&](CKFileDialog* dlg) {
        dlg->SetFilterIndex(gif + 1);
        dlg->selectFile(Path("pic.gif"));
        dlg->accept();
    });
    m_frame->SendCommand(ID_FILE_EXPORT);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(m_messages[0].find("picH0V0.gif already exists."), std::string::npos);
    // The old file held only text, so a readable picture shows that it was replaced.
    EXPECT_EQ(QImage(Path("picH0V0.gif")).size(), QSize(10, 30));
    EXPECT_EQ(QImage(Path("picH0V1.gif")).size(), QSize(30, 30));
    std::ifstream page(Path("pic.htm").toStdString());
    std::stringstream text;
    text << page.rdbuf();
    // The page takes its name from the typed one and must mention the slices' files.
    EXPECT_NE(text.str().find("picH0V1.gif"), std::string::npos);
}

TEST_F(FileCtTest, AnimationBecomesOneGifAndKeepsTheRememberedFormat)
{
    CCrestollDoc* doc = StartWithPicture();
    doc->SetAnimation(true);
    const int layerId = doc->GetLayer(0)->GetId();
    for (int i = 0; i < 3; ++i) {
        auto frame = std::make_unique<CFrame>();
        // The frames show the same layer at x 0, 5 and 10, with delays of 100, 200 and 300.
        frame->IncludeLayer(layerId, i * 5, 0, 100);
        frame->SetDelay(100 * (i + 1));
        doc->AddFrame(std::move(frame));
    }
    // Each frame has its own offset for the layer, so the layer's position is noted to show that
    // the export leaves none of them behind.
    const CPoint before = doc->GetLayer(0)->GetPosition();
    // Any remembered value would do; it has to be the same after the export, as an animation is
    // written as GIF whatever the format.
    GetRegistryKey(0)->WriteDword("Import/Export", "LastGraphicExport", 2);
    CKFileDialog::SetModalHook([&](CKFileDialog* dlg) {
        dlg->selectFile(Path("anim"));
        dlg->accept();
    });
    m_frame->SendCommand(ID_FILE_EXPORT);
    KitBitmapList list;
    ASSERT_EQ(KitLoadFileList(Path("anim.gif").toStdString(), list, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    EXPECT_EQ(list.items.size(), 3u);
    KitListItem item;
    // Items count from 0, so this is the third frame, whose delay was set to 100 * 3.
    ASSERT_EQ(KitListGetItem(list, 2, item), KIT_SUCCESS);
    EXPECT_EQ(item.delay, 300);
    KitListDestroy(list);
    EXPECT_EQ(LastExport(), 2);
    EXPECT_EQ(doc->GetLayer(0)->GetPosition(), before);
}

TEST_F(FileCtTest, OpenRemembersTheFolder)
{
    StartWithPicture();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    WritePicture(image, "one.png");
    WritePicture(image, "two.png");
    CFilePreviewDialog::SetModalHook([&](CFilePreviewDialog* dlg) {
        dlg->setDirectory(m_dir.path());
        // Two quoted names in one string select both files, as a user would type them.
        dlg->selectFile("\"one.png\" \"two.png\"");
        // Calls QDialog's accept directly, so the overrides in the classes derived from it do not
        // run and the typed names are taken as they stand.
        dlg->QDialog::accept();
    });
    m_frame->SendCommand(ID_FILE_OPEN);
    CString folder;
    GetRegistryKey(0)->ReadStringDefault(folder, "Directories", "OpenDir", "");
    EXPECT_EQ(QString::fromUtf8(folder.GetString()), QFileInfo(m_dir.path()).absoluteFilePath());
    // The picture from the start and the two opened now, each in its own window.
    EXPECT_EQ(m_frame->GetMDIClient()->subWindowList().size(), 3);
}

TEST_F(FileCtTest, PreviewInBrowserOpensItsPage)
{
    StartWithPicture();
    QUrl opened;
    // Catches the address instead of starting a browser. Returning true reports that the page was
    // opened.
    TUIHelp::Opener previous = TUIHelp::SetOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    m_frame->SendCommand(ID_FILE_PREVIEW_IN_BROWSER);
    // Put back before the assertions, because a failed ASSERT leaves the test at once and the
    // lambda refers to a local variable.
    TUIHelp::SetOpener(previous);
    ASSERT_TRUE(opened.isLocalFile());
    const QString page = opened.toLocalFile();
    EXPECT_TRUE(page.endsWith(".htm"));
    EXPECT_TRUE(QFileInfo::exists(page));
    // The folder holding the page must not be readable by the group or by others, since it shows
    // the user's picture.
    EXPECT_EQ(QFileInfo(QFileInfo(page).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(FileCtTest, OptimizerPanesCopyAndRestoreFormatSettings)
{
    StartWithPicture();
    const int jpg = GetFilterList()->FindExportFilter("x.jpg");
    GetRegistryKey(0)->WriteDword("Import/Export", "LastGraphicExport", DWORD(jpg + 1));
    // The checks in the hook prove nothing if the sheet never opens; this flag shows that it did.
    bool ran = false;
    CExportOptionsDialog::SetModalHook([&](CExportOptionsDialog* sheet) {
        ran = true;
        EXPECT_EQ(sheet->m_paneOptions[0].nFormat, EXPORT_JPG);
        EXPECT_TRUE(sheet->m_pSizeLabel[0]->text().startsWith("JPG File size:"));
        // The slider moves in steps of ten, so position 3 stands for quality 30.
        sheet->m_pOptionsPage->m_pQuality->setValue(3);
        EXPECT_EQ(sheet->m_paneOptions[0].nQuality, 30);
        sheet->ShowPanes(4);
        // The added panes start from the first pane's current settings, not from the defaults.
        EXPECT_EQ(sheet->m_paneOptions[1].nQuality, 30);
        EXPECT_EQ(sheet->m_paneOptions[3].nFormat, EXPORT_JPG);
        // JPG to GIF and back gives the JPG settings again.
        int gifEntry = 0;
        // The list shows only the available formats, so GIF's entry is the number of available
        // formats before it. With two of them it would be entry 2, whatever the value of
        // EXPORT_GIF.
        for (int k = 0; k < EXPORT_GIF; ++k)
            gifEntry += sheet->m_bAvailable[size_t(k)] ? 1 : 0;
        sheet->OnFormatChanged(gifEntry);
        EXPECT_EQ(sheet->m_paneOptions[0].nFormat, EXPORT_GIF);
        // A GIF's palette has at most 256 colours, so the depth must have dropped to 8 bits or
        // fewer.
        EXPECT_LE(sheet->m_paneOptions[0].nBitDepth, 8);
        EXPECT_TRUE(sheet->m_pSizeLabel[0]->text().startsWith("GIF File size:"));
        // JPG is the entry right after GIF in the list.
        sheet->OnFormatChanged(gifEntry + 1);
        EXPECT_EQ(sheet->m_paneOptions[0].nFormat, EXPORT_JPG);
        EXPECT_EQ(sheet->m_paneOptions[0].nQuality, 30);
        sheet->done(IDCANCEL);
    });
    m_frame->SendCommand(ID_FILE_EXPORT_OPTIMIZER);
    EXPECT_TRUE(ran);
    // The sheet was cancelled after changing formats, so the remembered one must still be the one
    // set at the start.
    EXPECT_EQ(LastExport(), jpg + 1);
}

// TIFF transparency counts only at 32 bits: ticked there and left ticked
// when the depth goes down, it asks for nothing.
TEST_F(FileCtTest, DisabledTiffTransparencyIsNotStored)
{
    StartWithPicture();
    const int tif = GetFilterList()->FindExportFilter("x.tif");
    ASSERT_GE(tif, 0);
    GetRegistryKey(0)->WriteDword("Import/Export", "LastGraphicExport", DWORD(tif + 1));
    bool ran = false;
    CExportOptionsDialog::SetModalHook([&](CExportOptionsDialog* sheet) {
        ran = true;
        // A failed ASSERT in here leaves only the hook, not the test, so the rest of the test
        // still runs.
        ASSERT_EQ(sheet->m_paneOptions[0].nFormat, EXPORT_TIF);
        sheet->show();  // the depth radios count only while shown
        CExportOptionsPage* page = sheet->m_pOptionsPage;
        page->m_pBits[0]->setChecked(true);  // 32 bits
        ASSERT_TRUE(page->m_pTifTransparency->isEnabled());
        page->m_pTifTransparency->setChecked(true);
        EXPECT_EQ(sheet->m_paneOptions[0].bTransparent, 1);
        page->m_pBits[2]->setChecked(true);  // 8 bits
        EXPECT_FALSE(page->m_pTifTransparency->isEnabled());
        EXPECT_EQ(sheet->m_paneOptions[0].nBitDepth, 8);
        // The box stays ticked while it is disabled, so the stored option has to depend on the
        // depth as well as on the tick.
        EXPECT_EQ(sheet->m_paneOptions[0].bTransparent, 0);
        page->m_pBits[0]->setChecked(true);  // back at 32 bits the tick counts again
        EXPECT_EQ(sheet->m_paneOptions[0].bTransparent, 1);
        sheet->done(IDCANCEL);
    });
    m_frame->SendCommand(ID_FILE_EXPORT_OPTIMIZER);
    EXPECT_TRUE(ran);
}

}  // namespace
