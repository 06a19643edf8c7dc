// Printing the document view: pages composited in bands onto the printer's
// DC, separations with their screens, the printer's marks, and whole jobs
// to a PDF file and to PostScript, read back with Ghostscript.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ShellFixture.h"
#include "document/KPrintInfo.h"
#include "document/TileModel.h"
#include "interchange/core/PostScriptJob.h"
#include "interchange/ui/ColourSepOptionsPage.h"
#include "interchange/ui/KPrintDialog.h"
#include "interchange/ui/PrintOptionsSheet.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"
#include "raster/SeparationTable.h"
#include "shell/CrestollView.h"
#include "shell/CrestollViewPrint.h"
#include "tools/BrushTable.h"

namespace {

// Opens a picture as a document in a view and holds the print settings the tests work with. Simple
// tests call Begin and OnPrint themselves; others go through OnFilePrint and replace the dialog's
// run and the PostScript output with callbacks.
class ViewPrintTest : public ShellTest {
protected:
    // The picture travels through a file, so the document is filled by its normal loading path.
    // The view is a child of m_parent, which deletes it, and it joins the document before its
    // initial update.
    CCrestollView* OpenView(const QImage& picture)
    {
        m_doc = std::make_unique<CCrestollDoc>();
        EXPECT_TRUE(m_doc->OnOpenDocument(WritePicture(picture).toUtf8().constData()));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(200, 150);
        auto* view = new CCrestollView(m_parent.get());
        view->resize(200, 150);
        m_doc->AddView(view);
        view->OnCreate();
        view->OnInitialUpdate();
        return view;
    }
    void TearDown() override
    {
        // These callbacks outlive a test, while the ones set by tests capture local variables by
        // reference. They are emptied here so that no later test runs into them.
        SetPostScriptSink({});
        SetPostScriptQuery({});
        CKPrintDialog::SetRunner({});
        CKPrintInfo::ResetSharedSwitches();
        // The parent takes the view with it, so the view is gone before its document.
        m_parent.reset();
        m_doc.reset();
        ShellTest::TearDown();
    }
    // A printer of the given dpi with the sheet's whole area printable.
    static PrinterDescription Printer(int dpi, short paper = 9)
    {
        // There are 1440 twips to an inch, and the division rounds down: at 96 dpi an A4 sheet
        // comes out 793 pixels wide.
        PrinterDescription p;
        p.dpiX = p.dpiY = dpi;
        const CSize twips = PaperSizeTwips(paper);
        p.printableWidth = twips.cx * dpi / 1440;
        p.printableHeight = twips.cy * dpi / 1440;
        p.paperCode = paper;
        return p;
    }
    // Lays the document out and starts the job on dc.
    void Begin(CCrestollView* view, CDC* dc, const PrinterDescription& printer)
    {
        // The info borrows m_settings without owning it. The settings need their document before
        // the layout is computed, and the layout fixes the page count before printing begins.
        m_info.m_lpUserData = &m_settings;
        m_settings.m_pDoc = m_doc.get();
        ASSERT_TRUE(m_settings.ComputePageLayout(printer, &m_info));
        view->OnBeginPrinting(dc, &m_info);
    }

    std::unique_ptr<CCrestollDoc> m_doc;
    std::unique_ptr<QWidget> m_parent;
    CKPrintInfo m_settings;
    CPrintInfo m_info;
};

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST_F(ViewPrintTest, PagePrintsThePictureAtThePrintScale)
{
    // Left half red, right half blue, at 96 dpi onto a 96 dpi A4 page: one
    // document pixel per device pixel, the sheet centred on the picture.
    QImage picture = Solid(100, 60, 0xFFFF0000);
    // Two colours, so that a picture printed mirrored or shifted sideways would fail the pixel
    // checks.
    for (int y = 0; y < 60; ++y)
        for (int x = 50; x < 100; ++x)
            picture.setPixel(x, y, 0xFF0000FF);
    CCrestollView* view = OpenView(picture);
    const PrinterDescription printer = Printer(96);
    QImage page(printer.printableWidth, printer.printableHeight, QImage::Format_RGB32);
    page.fill(0xFFFFFFFF);
    CImageDC dc(&page, 96);
    Begin(view, &dc, printer);
    EXPECT_EQ(m_info.GetMaxPage(), 1u);
    // Pages count from 1.
    m_info.m_nCurPage = 1;
    view->OnPrint(&dc, &m_info);
    view->OnEndPrinting(&dc, &m_info);

    const CRect placed = m_settings.m_rcPaper;
    // On a page 793 pixels wide the picture starts at (793 - 100) / 2 = 346. The samples lie ten
    // pixels inside two opposite corners, and three pixels outside the left and bottom edges,
    // where the paper must have stayed white.
    const int left = (page.width() - 100) / 2, top = (page.height() - 60) / 2;
    EXPECT_EQ(placed.Width(), page.width());
    EXPECT_EQ(page.pixel(left + 10, top + 10), 0xFFFF0000u);
    EXPECT_EQ(page.pixel(left + 90, top + 50), 0xFF0000FFu);
    EXPECT_EQ(page.pixel(left - 3, top + 10), 0xFFFFFFFFu);
    EXPECT_EQ(page.pixel(left + 10, top + 63), 0xFFFFFFFFu);
}


// Records of one name, as "Name(args)" strings.
std::vector<std::string> Calls(const CRecordingDC& dc, const std::string& name)
{
    std::vector<std::string> calls;
    for (const GdiRecord& record : dc.GetRecords())
        if (record.name == name)
            calls.push_back(record.ToString());
    return calls;
}

TEST_F(ViewPrintTest, BandsOf400PixelsCoverTheCanvas)
{
    // One StretchDIBits call stands for one band. The counts are width and height over 400, each
    // rounded up and then multiplied: 401 x 401 needs 2 x 2 = 4, while exactly 400 still fits in
    // one.
    struct Case {
        int width, height;
        size_t bands;
    };
    for (const Case& c : {Case{400, 400, 1}, Case{401, 400, 2}, Case{401, 401, 4}}) {
        SCOPED_TRACE(c.width);
        CCrestollView* view = OpenView(Solid(c.width, c.height, 0xFF336699));
        CRecordingDC dc(CSize(5000, 5000), 96);
        const CRect canvas(0, 0, c.width, c.height);
        CPrintInfo info;
        view->PrintImageBands(&dc, CLtGeneral(), nullptr, &info, canvas);
        EXPECT_EQ(Calls(dc, "StretchDIBits").size(), c.bands);
        // Removes the view before the next OpenView replaces the document it shows.
        m_parent.reset();
    }
    // A device without a size works in 128-pixel bands.
    CCrestollView* view = OpenView(Solid(200, 100, 0xFF336699));
    // 200 pixels need two bands of 128 and 100 pixels need one, hence two calls.
    CRecordingDC dc;
    CPrintInfo info;
    view->PrintImageBands(&dc, CLtGeneral(), nullptr, &info, CRect(0, 0, 200, 100));
    EXPECT_EQ(Calls(dc, "StretchDIBits").size(), 2u);
}

// The marks of a 200 x 100 picture at 96 dpi drawn 100 device pixels in:
// inner distance 13, outer 44 pixels.
class MarksTest : public ViewPrintTest {
protected:
    void SetUp() override
    {
        ViewPrintTest::SetUp();
        OpenView(Solid(200, 100, 0xFFFFFFFF));
        // The frame is derived from the open document's size, so OpenView has to come first.
        m_frame = ComputeMarkFrame(*m_doc, m_transform);
    }
    // Scale 1 and a shift of 100 pixels both ways, so the expected coordinates are picture
    // coordinates plus 100.
    const CLtGeneral m_transform{1, 0, 100, 0, 1, 100};
    MarkFrame m_frame;
    CRecordingDC m_dc{CSize(1000, 1000), 96};
};

TEST_F(MarksTest, FrameAndCropMarks)
{
    // The canvas runs from 100 to 300 across and 100 to 200 down. Going out by 13 gives 87, 87,
    // 313, 213, and by 44 gives 56, 56, 344, 244. The 31 pixels between the two rectangles are the
    // band that holds the marks.
    EXPECT_EQ(m_frame.canvas, CRect(100, 100, 300, 200));
    EXPECT_EQ(m_frame.inner, CRect(87, 87, 313, 213));
    EXPECT_EQ(m_frame.outer, CRect(56, 56, 344, 244));
    DrawCropMarks(&m_dc, m_frame);
    // Two lines at each corner, in line with the canvas edges, each drawn from the outer rectangle
    // to the inner one. They end 13 pixels short of the picture.
    const std::vector<std::string> expected = {
        "MoveTo(100,56)", "LineTo(100,87)",  "MoveTo(100,244)", "LineTo(100,213)", "MoveTo(300,56)",
        "LineTo(300,87)", "MoveTo(300,244)", "LineTo(300,213)", "MoveTo(56,100)",  "LineTo(87,100)",
        "MoveTo(344,100)", "LineTo(313,100)", "MoveTo(56,200)", "LineTo(87,200)",  "MoveTo(344,200)",
        "LineTo(313,200)"};
    std::vector<std::string> lines;
    for (const GdiRecord& record : m_dc.GetRecords())
        if (record.name == "MoveTo" || record.name == "LineTo")
            lines.push_back(record.ToString());
    EXPECT_EQ(lines, expected);
}

TEST_F(MarksTest, GreyAndColourBars)
{
    // 60% of 31 is 18.6, cut to 18. Eleven grey patches are 198 pixels high and the inner
    // rectangle's middle is at 150, so they start at 150 - 99 = 51. Eight colour patches are 144
    // high and start at 150 - 72 = 78.
    DrawGreyBar(&m_dc, m_frame);
    DrawColourBar(&m_dc, m_frame, -1);
    // Patches 18 pixels square (60% of the 31-pixel band), stacked centred
    // on the inner rectangle: grey in the left band, colour in the right.
    std::vector<std::string> expected;
    // The steps go from black to white, cut to whole numbers: k = 1 gives 25 and k = 10 gives 255.
    for (int k = 0; k <= 10; ++k) {
        const int grey = int(k * 25.5);
        expected.push_back("FillSolidRect(56," + std::to_string(51 + 18 * k) + ",74," + std::to_string(69 + 18 * k) +
                           "," + std::to_string(RGB(grey, grey, grey)) + ")");
    }
    const COLORREF colours[8] = {RGB(0, 255, 255), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(255, 0, 0),
                                 RGB(255, 255, 0), RGB(0, 255, 0),   RGB(0, 0, 0),     RGB(0, 0, 0)};
    for (int k = 0; k < 8; ++k)
        expected.push_back("FillSolidRect(313," + std::to_string(78 + 18 * k) + ",331," +
                           std::to_string(96 + 18 * k) + "," + std::to_string(colours[k]) + ")");
    EXPECT_EQ(Calls(m_dc, "FillSolidRect"), expected);
    // A single outline surrounds the whole grey bar, from 51 to 51 + 198 = 249.
    EXPECT_EQ(Calls(m_dc, "Rectangle"), std::vector<std::string>{"Rectangle(56,51,74,249)"});

    // On the yellow plate (1) a patch is the grey of its yellow ink.
    m_dc.ClearLog();
    DrawColourBar(&m_dc, m_frame, 1);
    const std::vector<std::string> plate = Calls(m_dc, "FillSolidRect");
    ASSERT_EQ(plate.size(), 8u);
    // Cyan, patch 0, holds no yellow and comes out white; yellow itself, patch 4, is full ink and
    // comes out black.
    EXPECT_EQ(plate[0], "FillSolidRect(313,78,331,96," + std::to_string(RGB(255, 255, 255)) + ")");
    EXPECT_EQ(plate[4], "FillSolidRect(313,150,331,168," + std::to_string(RGB(0, 0, 0)) + ")");
}

TEST_F(MarksTest, TargetsAndStars)
{
    DrawRegistrationTargets(&m_dc, m_frame);
    // Radius 15; a ring at 3/4 and a disc at 1/2 of it. The bottom targets
    // lie half the band below the inner rectangle, as the top ones above.
    const std::vector<std::string> ellipses = Calls(m_dc, "Ellipse");
    // Each target takes two ellipses, the ring and then the disc about the same centre, as entries
    // 12 and 13 show.
    ASSERT_EQ(ellipses.size(), 16u);
    EXPECT_EQ(ellipses[8], "Ellipse(120,59,144,83)");    // top left: centre (132, 71)
    EXPECT_EQ(ellipses[12], "Ellipse(120,216,144,240)");  // bottom left: centre (132, 228)
    EXPECT_EQ(ellipses[13], "Ellipse(124,220,140,236)");
    EXPECT_EQ(ellipses[0], "Ellipse(59,120,83,144)");     // left band: centre (71, 132)

    m_dc.ClearLog();
    DrawRegistrationStars(&m_dc, m_frame);
    const std::vector<std::string> pies = Calls(m_dc, "Pie");
    ASSERT_EQ(pies.size(), 96u);
    // The first star fills a 30-pixel box at the outer rectangle's top left corner. Entry 48
    // belongs to one whose box begins at the inner rectangle's bottom right corner (313, 213).
    EXPECT_EQ(pies[0], "Pie(56,56,86,86,86,71,85,70)");
    EXPECT_EQ(pies[48], "Pie(313,213,343,243,343,228,342,227)");
}

TEST_F(MarksTest, InformationBlock)
{
    CKPrintInfo settings;
    settings.m_bSeparations = TRUE;
    // The fraction checks that the angle is printed cut, not rounded: 15.7 must read as 15.
    settings.m_dScreenAngle[1] = 15.7;
    settings.m_dScreenFrequency[1] = 60;
    DrawFileInformation(&m_dc, *m_doc, m_transform, settings, 1);
    const std::vector<std::string> texts = Calls(m_dc, "TextOut");
    ASSERT_EQ(texts.size(), 6u);
    // A quarter of the 31-pixel band per line, from 44 pixels above the
    // canvas, the inner distance (13 pixels) in from its left edge.
    EXPECT_EQ(texts[0].substr(0, 18), "TextOut(113,56,\"Lu");
    // The lines above the picture are 7 pixels apart, a quarter of 31 cut down, so the third is at
    // 56 + 14 = 70. The last two lie below the picture, starting at the inner rectangle's bottom
    // edge, 213.
    EXPECT_EQ(texts[2], "TextOut(113,70,\"Name: " + std::string(m_doc->GetPathName().GetString()) + "\")");
    EXPECT_EQ(texts[4], "TextOut(113,213,\"Color: Yellow\")");
    EXPECT_EQ(texts[5], "TextOut(113,220,\"Screen: 60 lpi at 15 degrees\")");
}

TEST(PostScriptScreen, NineLinesInTheCLocale)
{
    CPostScriptDC dc(300, CSize(2480, 3508), CPoint(0, 0), CSize(2480, 3508));
    const double angles[4] = {15, 45, 75, 0};
    const double frequencies[4] = {80, 60, 70, 5000};
    // Plate 1 picks 60 lpi at 45 degrees. The text keeps the real setscreen under another name and
    // replaces setscreen by a procedure that drops its operands, so later setscreen calls leave
    // the plate's screen alone. The dictionary test makes the definition happen once per job. In
    // the last part currentscreen supplies the present spot function, and the roll and two pops
    // discard its old frequency and angle.
    WritePostScriptScreen(&dc, 1, angles, frequencies);
    EXPECT_EQ(dc.GetText(),
              "/TamskDict where not {/TamskDict 200 dict def\nTamskDict begin\n/WxSetScreen /setscreen load def\n"
              "/setscreen {pop pop pop} def\nend\n}{pop}ifelse\nTamskDict begin\n"
              "60.000000 45.000000 currentscreen 3 1 roll pop pop WxSetScreen\nend\n");
    // Frequencies are brought into 1..1000 lpi; angles wrap round the circle.
    EXPECT_EQ(FormatScreenLine(5000, -3), "1000.000000 357.000000 currentscreen 3 1 roll pop pop WxSetScreen\n");
    // The limit for one pass-through string is 256 characters: one more is refused, not cut.
    EXPECT_FALSE(dc.PassThrough(std::string(257, 'x')));
    EXPECT_TRUE(dc.PassThrough(std::string(256, 'x')));
    // Only a PostScript printer takes pass-through lines.
    CRecordingDC other;
    EXPECT_FALSE(SendPassThrough(&other, "end\n"));
}


// Splits a PostScript job into its pages.
std::vector<std::string> PostScriptPages(const std::string& text)
{
    // Text before the first page marker is dropped, and the last page keeps all that follows it. A
    // "%%Pages:" line does not match, because the colon comes after the s. Without a marker the
    // result is empty.
    std::vector<std::string> pages;
    size_t at = text.find("%%Page:");
    while (at != std::string::npos) {
        const size_t next = text.find("%%Page:", at + 1);
        pages.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return pages;
}

TEST_F(ViewPrintTest, SeparationPagesCycleThroughThePlatesOfEachTile)
{
    // 1000 pixels across an A4 sheet of 793: two tiles; plates 0 and 2 on.
    CCrestollView* view = OpenView(Solid(1000, 300, 0xFF808080));
    // The switches must be set before Begin, which computes the tiles and the page count from
    // them.
    m_settings.m_bTile = TRUE;
    m_settings.m_bSeparations = TRUE;
    m_settings.m_bPlate[1] = m_settings.m_bPlate[3] = FALSE;
    m_settings.m_dScreenFrequency[0] = 10;
    m_settings.m_dScreenFrequency[2] = 30;
    m_info.m_bPostScript = TRUE;
    const PrinterDescription printer = Printer(96);
    CPostScriptDC dc(96, CSize(printer.printableWidth, printer.printableHeight), CPoint(0, 0),
                     CSize(printer.printableWidth, printer.printableHeight));
    dc.StartDoc("test");
    Begin(view, &dc, printer);
    ASSERT_EQ(m_settings.GetTileCount(&m_info), 2);
    // Two tiles with two plates each make four pages.
    ASSERT_EQ(m_info.GetMaxPage(), 4u);
    for (UINT page = 1; page <= 4; ++page) {
        dc.StartPage();
        m_info.m_nCurPage = page;
        view->OnPrint(&dc, &m_info);
        dc.EndPage();
    }
    dc.EndDoc();
    view->OnEndPrinting(&dc, &m_info);
    const std::vector<std::string> pages = PostScriptPages(dc.GetText());
    ASSERT_EQ(pages.size(), 4u);
    // Frequency of the plate, and where the first band lands: tile 1 starts
    // 793 pixels into the picture.
    const struct {
        // The plates change fastest: pages 1 and 2 are plates 0 and 2 of the first tile, pages 3
        // and 4 the same plates of the second. With bands of 400 pixels, the band that starts at
        // 400 lands at 400 - 793 = -393 on the second tile.
        const char* screen;
        const char* band;
    } expected[4] = {{"10.000000 ", "gsave 0 "}, {"30.000000 ", "gsave 0 "}, {"10.000000 ", "gsave -393 "},
                     {"30.000000 ", "gsave -393 "}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The plates keep a screen angle of 0, so the frequency is followed directly by "0.000000
        // currentscreen".
        EXPECT_NE(pages[i].find(std::string(expected[i].screen) + "0.000000 currentscreen"), std::string::npos);
        EXPECT_NE(pages[i].find(expected[i].band), std::string::npos);
    }
}

// Whole jobs through the print dialog, read back with Ghostscript.
class PrintJobTest : public ViewPrintTest {
protected:
    void SetUp() override
    {
        ViewPrintTest::SetUp();
        // Empty when Ghostscript is not found; the tests that render check this first and skip
        // themselves.
        m_gs = QStandardPaths::findExecutable("gs");
    }
    // Renders a PDF or PostScript file to one picture per page at dpi.
    std::vector<QImage> Render(const QString& path, int dpi)
    {
        // Ghostscript replaces %d by the page number, starting at 1.
        const QString pattern = m_dir.path() + "/page-%d.png";
        QProcess gs;
        gs.start(m_gs, {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=png16m", QString("-r%1").arg(dpi),
                        "-sOutputFile=" + pattern, path});
        EXPECT_TRUE(gs.waitForFinished(60000));
        EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        // The page count is not known beforehand, so files are read until one fails to load. Each
        // is deleted after reading, so a later call with fewer pages does not pick up old ones.
        for (int i = 1;; ++i) {
            const QString file = QString(pattern).replace("%d", QString::number(i));
            QImage page(file);
            if (page.isNull())
                break;
            pages.push_back(page);
            QFile::remove(file);
        }
        return pages;
    }
    static int Count(const QImage& page, const std::function<bool(QColor)>& wanted)
    {
        // Counting pixels of a kind keeps the tests independent of the exact place of the picture
        // on the page.
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                n += wanted(page.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    QString m_gs;
};

TEST_F(PrintJobTest, TiledPrintToPdf)
{
    if (m_gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    // At 400% an A4 sheet holds 198 x 280 pixels of a 96 dpi picture: with
    // the crop marks' band a 300 x 200 picture takes two pages.
    CPreferences* prefs = GetPreferences();
    // A4 at 96 dpi is 793 pixels wide, and at four times the size that covers 793 / 4 = 198
    // picture pixels. A width of 300 therefore needs two tiles.
    prefs->SetPrintZoom(400);
    prefs->SetPrintToFit(false);
    prefs->SetPrintTile(true);
    prefs->SetPrintCropMarks(true);
    CCrestollView* view = OpenView(Solid(300, 200, 0xFFFF0000));
    const QString pdf = m_dir.path() + "/tiles.pdf";
    // The runner takes the place of the user: it fills in the dialog, presses OK and returns the
    // dialog's result. It has to be set before OnFilePrint.
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        EXPECT_TRUE(dialog.IsPdfOutput());
        dialog.FileEdit()->setText(pdf);
        dialog.GetPrinter()->setResolution(150);
        dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        dialog.GetPrinter()->setPageMargins(QMarginsF(0, 0, 0, 0));
        dialog.OkButton()->click();
        return dialog.result();
    });
    view->OnFilePrint();
    const std::vector<QImage> pages = Render(pdf, 150);
    if (getenv("LUMARBO_KEEP_PRINT"))
        pages[0].save(getenv("LUMARBO_KEEP_PRINT"));
    ASSERT_EQ(pages.size(), 2u);
    // The limits leave room for blended edge pixels and small colour shifts in rendering.
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const auto black = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
    for (const QImage& page : pages) {
        EXPECT_GT(Count(page, red), 10000);
        EXPECT_GT(Count(page, black), 20);  // the crop marks
    }
    // A job that goes through must not have put up any message.
    EXPECT_EQ(m_messages.size(), 0u);
}

TEST_F(PrintJobTest, SeparationJobIsPostScriptWithEachPlate)
{
    if (m_gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    // A separation table giving every colour half of each ink.
    const QString table = m_dir.path() + "/half.tbl";
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each byte of the table is 0x80, so whatever colour is looked up, every ink comes out as
        // 128.
        file.write(QByteArray(SeparationTable::kFileSize, char(0x80)));
    }
    // The setting is written relative to the program folder, so the path of the temporary table is
    // converted first.
    const QString relative = QDir(QString::fromUtf8(GetProgramFolder().GetString())).relativeFilePath(table);
    ASSERT_TRUE(GetRegistryKey(2)->WriteString("Misc", "MappingTable", relative.toUtf8().constData()));
    // Every mark on: Ghostscript reads each kind of drawing the job holds.
    CKPrintInfo shared;
    shared.m_bSeparations = shared.m_bRegTargets = shared.m_bRegStars = TRUE;
    shared.m_bGreyBar = shared.m_bColourBar = TRUE;
    // The print dialog is created inside OnFilePrint and cannot be reached from here beforehand;
    // the stored switches carry the choices into it.
    shared.StoreSharedSwitches();
    GetPreferences()->SetPrintToFit(true);
    GetPreferences()->SetPrintCropMarks(true);
    GetPreferences()->SetPrintFileInfo(true);
    // The query answers yes to whatever it is asked, which lets the job go out as PostScript.
    SetPostScriptQuery([](const std::string&, bool) { return true; });
    std::string job;
    // The finished job ends up in a string instead of at a printer; returning true reports it as
    // sent.
    SetPostScriptSink([&](const std::string&, const std::string&, const std::string& text) {
        job = text;
        return true;
    });
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        dialog.GetPrinter()->setResolution(72);
        dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        dialog.OkButton()->click();
        return dialog.result();
    });
    CCrestollView* view = OpenView(Solid(300, 200, 0xFF4080C0));
    view->OnFilePrint();
    ASSERT_FALSE(job.empty());
    // No screen set chosen: the printer keeps its own screen.
    EXPECT_EQ(job.find("currentscreen"), std::string::npos);
    const QString path = m_dir.path() + "/plates.ps";
    {
        // The inner block closes the file, so its contents are written out before Ghostscript
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job.data(), qint64(job.size()));
    }
    const std::vector<QImage> pages = Render(path, 72);
    if (getenv("LUMARBO_KEEP_PRINT"))
        pages[1].save(getenv("LUMARBO_KEEP_PRINT"));
    ASSERT_EQ(pages.size(), 4u);  // one page per plate
    // Ink 128 leaves a grey of 255 - 128 = 127 on the plate; values less than 20 away are
    // accepted.
    const auto grey = [](QColor c) { return std::abs(c.red() - 127) < 20 && c.red() == c.green(); };
    const auto black = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
    for (const QImage& page : pages) {
        // At 72 dpi the picture takes 225 x 150 = 33750 pixels, and at least half of them, 16875,
        // must be grey. Marks may add to the count, and the screening may take from it.
        EXPECT_GT(Count(page, grey), 300 * 200 * 72 / 96 * 72 / 96 / 2);
        EXPECT_GT(Count(page, black), 8);
    }
}

// The information block of a picture much narrower than the paper: every
// glyph on the sheet, all of each line there (Ghostscript's text listing
// gives each glyph's box in points).
TEST_F(PrintJobTest, InformationBlockLiesOnThePage)
{
    if (m_gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    GetPreferences()->SetPrintFileInfo(true);
    CCrestollView* view = OpenView(Solid(400, 300, 0xFF808080));
    const QString pdf = m_dir.path() + "/info.pdf";
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        dialog.FileEdit()->setText(pdf);
        // No page margins are set here, unlike in the tiled job, so the printer's own ones apply.
        dialog.GetPrinter()->setResolution(300);
        dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        dialog.OkButton()->click();
        return dialog.result();
    });
    view->OnFilePrint();
    QProcess gs;
    gs.start(m_gs, {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dTextFormat=0",
                    "-sOutputFile=-", pdf});
    ASSERT_TRUE(gs.waitForFinished(60000));
    const QString listing = QString::fromUtf8(gs.readAllStandardOutput());
    // Captures the four box numbers and the character of each listed glyph.
    const QRegularExpression glyph(R"re(<char bbox="(-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)" c="([^"]*)")re");
    QString text;
    int glyphs = 0;
    for (auto it = glyph.globalMatch(listing); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++glyphs;
        text += m.captured(5);
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        // An A4 page is about 595 x 842 points; half a point is allowed for rounding. The two y
        // values are sorted because their order in the listing is not relied on.
        EXPECT_TRUE(x0 >= 0 && x1 <= 595.5 && std::min(y0, y1) >= 0 && std::max(y0, y1) <= 842.5)
            << "\"" << m.captured(5).toStdString() << "\" at " << x0 << " " << y0 << " " << x1 << " " << y1;
    }
    // Without this, an empty listing would pass the box checks, as the loop would not run at all.
    ASSERT_GT(glyphs, 0) << listing.toStdString();
    // Spaces and tab entities are removed from the listing before the search, so the expected
    // words are written without gaps.
    for (const QString& line : {QString("Lumarbo"), QString("Layeredpictureeditor"), QString("Name:")})
        EXPECT_TRUE(QString(text).remove("&#x9;").remove(QChar(' ')).contains(line)) << text.toStdString();
}

// Ticking Print Separations and OK, with no screen set chosen before (or
// one chosen that is gone): the job sets the first set's screen on every
// plate, each at its own angle.
TEST_F(PrintJobTest, SeparationsWithoutAChosenScreenUseTheFirstSet)
{
    // A set lists the four plate angles and then their four frequencies. The two sets share their
    // angles and differ in frequency, so finding 85 shows that the first one was used.
    ASSERT_TRUE(GetRegistryKey(2)->WriteString("Screens", "Standard", "15,0,75,45,85,85,85,85"));
    ASSERT_TRUE(GetRegistryKey(2)->WriteString("Screens", "Fine", "15,0,75,45,150,150,150,150"));
    SetPostScriptQuery([](const std::string&, bool) { return true; });
    std::string job;
    SetPostScriptSink([&](const std::string&, const std::string&, const std::string& text) {
        job = text;
        return true;
    });
    QString shownScreen;
    // Takes the place of the options sheet's run: it builds the real sheet, notes the screen set
    // it offers, ticks separations and confirms. The changes reach the print info through OnOK.
    CKPrintDialog::SetOptionsSheet([&](CKPrintDialog& dialog, CPrintInfo* pInfo) {
        const PrinterDescription printer = dialog.DescribePrinter();
        CPrintOptionsSheet sheet(pInfo, &printer, true, &dialog);
        CColourSepOptionsPage* page = sheet.GetSeparationsPage();
        shownScreen = page->GetScreensBox()->currentText();
        page->GetSeparationsBox()->setChecked(true);
        sheet.OnOK();
        return sheet.result() == IDOK;
    });
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        dialog.GetPrinter()->setResolution(72);
        dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        // Options comes before OK, since the sheet's choices have to be in place when the job
        // starts.
        dialog.OptionsButton()->click();
        dialog.OkButton()->click();
        return dialog.result();
    });
    CCrestollView* view = OpenView(Solid(200, 150, 0xFF808080));
    for (const char* preference : {"", "Gone"}) {
        SCOPED_TRACE(preference);
        // The first round leaves separations ticked in the shared switches, so each round starts
        // from the defaults again.
        CKPrintInfo::ResetSharedSwitches();
        GetPreferences()->SetScreen(preference);
        // Emptied so that a round that sends nothing fails on its page count instead of passing
        // with the previous job.
        job.clear();
        view->OnFilePrint();
        EXPECT_EQ(shownScreen, "Standard");
        const std::vector<std::string> pages = PostScriptPages(job);
        ASSERT_EQ(pages.size(), 4u);
        // One angle per plate, in page order; each page must hold the screen line for 85 lpi at
        // its own angle.
        const double angles[4] = {15, 0, 75, 45};
        for (size_t plate = 0; plate < 4; ++plate)
            EXPECT_NE(pages[plate].find(FormatScreenLine(85, angles[plate])), std::string::npos) << "plate " << plate;
    }
    // The fixture's TearDown does not restore this hook, so the normal sheet is put back here.
    CKPrintDialog::SetOptionsSheet(RunPrintOptionsSheet);
}

TEST_F(PrintJobTest, FreshInstallSeparatesWithTheTableBuiltFromThePressProfile)
{
    if (m_gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    // No "MappingTable" setting: the table built with the program is used.
    SeparationTable table;
    // The test loads the same table itself to know which inks to expect; a table that does not
    // load ends the test with its error text.
    ASSERT_TRUE(table.Load(SeparationTable::ResolvePath(CString(), GetProgramFolder())))
        << table.GetErrorMessage().GetString();
    struct Patch {
        const char* name;
        int r, g, b;
    };
    const Patch patches[6] = {{"cyan", 0, 255, 255},  {"magenta", 255, 0, 255},  {"yellow", 255, 255, 0},
                              {"black", 0, 0, 0},     {"white", 255, 255, 255},  {"skin", 225, 180, 150}};
    constexpr int kPatch = 50;
    // Six squares of 50 pixels in one row make a picture of 300 x 50.
    QImage picture(6 * kPatch, kPatch, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < kPatch; ++y)
            for (int x = 0; x < kPatch; ++x)
                picture.setPixel(i * kPatch + x, y, qRgb(patches[i].r, patches[i].g, patches[i].b));

    CKPrintInfo shared;
    shared.m_bSeparations = TRUE;
    shared.StoreSharedSwitches();
    GetPreferences()->SetPrintToFit(true);
    SetPostScriptQuery([](const std::string&, bool) { return true; });
    std::string job;
    SetPostScriptSink([&](const std::string&, const std::string&, const std::string& text) {
        job = text;
        return true;
    });
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        dialog.GetPrinter()->setResolution(72);
        dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        dialog.OkButton()->click();
        return dialog.result();
    });
    CCrestollView* view = OpenView(picture);
    view->OnFilePrint();
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    ASSERT_FALSE(job.empty());
    const QString path = m_dir.path() + "/plates.ps";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job.data(), qint64(job.size()));
    }
    const std::vector<QImage> pages = Render(path, 72);
    ASSERT_EQ(pages.size(), 4u);

    // The picture's place: every plate's inked pixels together. The outer
    // patches (cyan, skin) carry ink, so they span the whole strip.
    QRect placed;
    // Uniting with the empty rectangle gives the pixel's own, so the first inked pixel starts the
    // area and the others widen it. Levels of 250 and more count as bare paper.
    for (const QImage& page : pages)
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qRed(page.pixel(x, y)) < 250)
                    placed |= QRect(x, y, 1, 1);
    ASSERT_GT(placed.width(), 200);  // 300 pixels at 96 dpi are 225 points

    // Pages come in plate order: cyan, yellow, magenta, black.
    const int shifts[4] = {24, 8, 16, 0};
    const char* const plates[4] = {"cyan", "yellow", "magenta", "black"};
    int ink[6][4];   // [patch][page]
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 6; ++i) {
            // The middle of patch i is (2i + 1) twelfths along the strip: with a width of 225,
            // patch 2 is read 5 * 225 / 12 = 93 pixels in. Sampling the middle keeps clear of the
            // borders, where neighbouring colours may mix.
            const int x = placed.left() + (2 * i + 1) * placed.width() / 12;
            const int y = placed.center().y();
            // A plate is printed in grey, so ink is the distance from white: 255 on paper means 0
            // ink.
            ink[i][p] = 255 - qRed(pages[size_t(p)].pixel(x, y));
            // White is expected to carry no ink at all and is not looked up in the table.
            const DWORD inks = i == 4 ? 0 : table.Lookup(RGB(patches[i].r, patches[i].g, patches[i].b));
            EXPECT_NEAR(ink[i][p], int((inks >> shifts[p]) & 0xFF), 3) << patches[i].name << " on " << plates[p];
            if (getenv("LUMARBO_SEPARATION_FIGURES"))
                std::printf("%-8s %-8s plate ink %3d table %3d\n", patches[i].name, plates[p], ink[i][p],
                            int((inks >> shifts[p]) & 0xFF));
        }
    // Where a press puts the primaries: each on its own plate, black on all.
    enum { C, Y, M, K };
    // These limits check the table itself, since comparing the print with the same table would
    // accept wrong inks on both sides. They are loose because real inks are not pure.
    EXPECT_GT(ink[0][C], 100);
    EXPECT_GT(ink[1][M], 150);
    EXPECT_GT(ink[2][Y], 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ink[i][K], 0) << patches[i].name;
    EXPECT_LT(ink[0][M], 30);
    EXPECT_LT(ink[1][Y], 30);
    EXPECT_LT(ink[2][M], 30);
    EXPECT_GT(ink[3][K], 200);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(ink[4][p], 0) << "white on " << plates[p];
    // A skin tone: mostly magenta and yellow.
    EXPECT_GT(ink[5][M], ink[5][C]);
    EXPECT_GT(ink[5][Y], ink[5][C]);
}

TEST_F(ViewPrintTest, UnreadableSeparationTableStopsTheJob)
{
    ASSERT_TRUE(GetRegistryKey(2)->WriteString("Misc", "MappingTable", "no-such-table.bin"));
    CKPrintInfo shared;
    shared.m_bSeparations = TRUE;
    shared.StoreSharedSwitches();
    SetPostScriptQuery([](const std::string&, bool) { return true; });
    bool sent = false;
    // The assignment notes the call and also yields the true that reports success.
    SetPostScriptSink([&](const std::string&, const std::string&, const std::string&) { return sent = true; });
    CKPrintDialog::SetRunner([](CKPrintDialog& dialog) {
        dialog.OkButton()->click();
        return dialog.result();
    });
    CCrestollView* view = OpenView(Solid(50, 50, 0xFF000000));
    view->OnFilePrint();
    EXPECT_FALSE(sent);
    // One message, not one per plate, and it names the file that failed.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("no-such-table.bin\ncould not be read"), std::string::npos);
}

TEST_F(ViewPrintTest, WithoutPostScriptSeparationsPrintComposite)
{
    CKPrintInfo shared;
    shared.m_bSeparations = TRUE;
    shared.StoreSharedSwitches();
    CKPrintDialog::SetRunner([](CKPrintDialog& dialog) {
        dialog.OkButton()->click();
        return dialog.result();
    });
    CCrestollView* view = OpenView(Solid(50, 50, 0xFF000000));
    CPrintInfo info;
    // The PostScript query is not set in this test. Separations are asked for in the shared
    // switches, yet the job's own settings come back with them off.
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_FALSE(info.m_bPostScript);
    EXPECT_FALSE(info.m_lpUserData->m_bSeparations);
    // Ends the first job before the same info is used for another one.
    view->OnEndPrinting(nullptr, &info);

    // Closing the dialog with Close keeps the settings and prints nothing.
    CKPrintDialog::SetRunner([](CKPrintDialog& dialog) {
        dialog.RelabelCancelAsClose();
        dialog.CancelButton()->click();
        return dialog.result();
    });
    // Closing counts as not printing, and the info must not be left pointing at settings from a
    // job that will not run.
    EXPECT_FALSE(view->OnPreparePrinting(&info));
    EXPECT_EQ(info.m_lpUserData, nullptr);
}

}  // namespace
