/*
 * Checks how a print job is laid out: the sheet in document pixels, the number of tiles, the room
 * for marks, the plate for a page and the part of the document on a sheet. A layout test makes a
 * document with Doc(), fills a CKPrintInfo and a PrinterDescription, and calls ComputePageLayout,
 * which leaves its results in the CKPrintInfo. CTilePrinter reads them from there through the
 * print record, so the layout has to be computed first. The fixture catches message boxes and
 * resets the switches that CKPrintInfo objects share.
 */
#include "document/KPrintInfo.h"

#include "DocumentFixture.h"
#include "document/CrestollDoc.h"
#include "document/TileModel.h"
#include "platform/framework/MessageBox.h"
#include "raster/Selection.h"

#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

// A4 at 300 dpi, printable area a little smaller than the sheet.
PrinterDescription A4At300()
{
    PrinterDescription printer;
    printer.dpiX = printer.dpiY = 300;
    printer.printableWidth = 2400;
    printer.printableHeight = 3400;
    printer.paperCode = 9;
    return printer;
}

class PrintLayoutTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        CKPrintInfo::ResetSharedSwitches();
        // Collects each message and answers with the default. The handler captures this, so
        // TearDown has to remove it before the fixture is destroyed.
        SetMessageBoxHandler([this](const CString& message, UINT type, UINT) {
            messages_.push_back(message.GetString());
            return DefaultMessageBoxAnswer(type);
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        CKPrintInfo::ResetSharedSwitches();
        DocumentFixture::TearDown();
    }

    // The fixture owns the document. A second call destroys the first one, so a CKPrintInfo built
    // on that one must not use its m_pDoc afterwards.
    CCrestollDoc* Doc(int width, int height, int dpi = 96)
    {
        doc_ = std::make_unique<CCrestollDoc>();
        doc_->SetSize(width, height);
        doc_->SetResolution(dpi);
        return doc_.get();
    }

    std::unique_ptr<CCrestollDoc> doc_;
    std::vector<std::string> messages_;
};

TEST(PaperTableTest, CodesGiveTheirSheetsAndUnknownCodesLetter)
{
    struct Case {
        int code;
        CSize twips;
    };
    // 1440 twips make an inch, so Letter is 8.5 * 1440 = 12240 wide. Codes 10 and 55 share the
    // sheet of code 9; 0 and 69 lie just outside the codes 1 to 68.
    const Case cases[] = {
        {1, CSize(12240, 15840)},  {5, CSize(12240, 20160)},  {8, CSize(16837, 23811)},
        {9, CSize(11905, 16837)},  {10, CSize(11905, 16837)}, {55, CSize(11905, 16837)},
        {11, CSize(8390, 11905)},  {13, CSize(9977, 14173)},  {66, CSize(23811, 33675)},
        {68, CSize(18255, 25228)}, {0, CSize(12240, 15840)},  {69, CSize(12240, 15840)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperSizeTwips(c.code), c.twips) << "code " << c.code;
}

TEST_F(PrintLayoutTest, LayoutTable)
{
    struct Case {
        const char* name;
        CSize doc;
        short paperCode;
        short orientation;
        // 0 leaves the sheet alone. The scale is applied before the size is cut to whole pixels:
        // 50 gives 11905 * 2 / 15 = 1587, while a document scale of 50 doubles the finished 793 to
        // 1586.
        short deviceScale;
        short paperWidth;  // tenths of a millimetre
        // Brought into 1..10000. The sheet holds more document pixels as the scale falls: size *
        // 100 / scale, rounded, so 10000 gives 793 / 100 = 8 and 1 gives 79300.
        int scale;
        // Fitting replaces the given scale: for 1586 pixels on a sheet of 793 the 30 becomes 49,
        // and 793 * 100 / 49 = 1618 takes the picture on one sheet.
        bool fit;
        bool tile;
        // Counts only when tiling, where it shortens the step from tile to tile: 793 - 200 = 593.
        int overlap;
        CSize paper;  // expected, document pixels
        // The counts agree with (document - 10) / step + 1 in whole numbers, so a few pixels too
        // many cost no extra sheet: 798 gives 788 / 793 + 1 = 1, 808 gives 798 / 793 + 1 = 2, and
        // 2000 with a step of 593 gives 1990 / 593 + 1 = 4.
        int across;
        int down;
        int scaleAfter;
    };
    const Case cases[] = {
        {"A4 at 300 dpi", {400, 300}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, false, 0, {793, 1122}, 1, 1, 100},
        {"Letter", {400, 300}, 1, DMORIENT_PORTRAIT, 0, 0, 100, false, false, 0, {816, 1056}, 1, 1, 100},
        {"B5", {400, 300}, 13, DMORIENT_PORTRAIT, 0, 0, 100, false, false, 0, {665, 944}, 1, 1, 100},
        {"landscape", {400, 300}, 9, DMORIENT_LANDSCAPE, 0, 0, 100, false, false, 0, {1122, 793}, 1, 1, 100},
        {"paper width set", {400, 300}, 1, DMORIENT_PORTRAIT, 0, 2100, 100, false, false, 0, {793, 1056}, 1, 1, 100},
        {"5 pixels wider", {798, 300}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, true, 0, {793, 1122}, 1, 1, 100},
        {"15 pixels wider", {808, 300}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, true, 0, {793, 1122}, 2, 1, 100},
        {"twice the width, fit", {1586, 300}, 9, DMORIENT_PORTRAIT, 0, 0, 30, true, false, 0, {1618, 2290}, 1, 1, 49},
        {"tiles without overlap", {2000, 1500}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, true, 0, {793, 1122}, 3, 2, 100},
        {"tiles with overlap", {2000, 1500}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, true, 200, {793, 1122}, 4, 2, 100},
        {"overlap ignored untiled", {2000, 1500}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, false, 200, {793, 1122}, 3, 2, 100},
        {"overlap beyond the paper", {2000, 1500}, 9, DMORIENT_PORTRAIT, 0, 0, 100, false, true, 14400, {793, 1122}, 1991, 1491, 100},
        {"scale 50", {2000, 1500}, 9, DMORIENT_PORTRAIT, 0, 0, 50, false, true, 0, {1586, 2244}, 2, 1, 50},
        {"scale 0", {400, 300}, 9, DMORIENT_PORTRAIT, 0, 0, 0, false, false, 0, {79300, 112200}, 1, 1, 1},
        {"scale 20000", {400, 300}, 9, DMORIENT_PORTRAIT, 0, 0, 20000, false, false, 0, {8, 11}, 49, 27, 10000},
        // The device scale shrinks the sheet in the device's eyes: 150 % is
        // two thirds of it, not the whole (150 / 100 taken in integers).
        {"device scale 150", {400, 300}, 9, DMORIENT_PORTRAIT, 150, 0, 100, false, false, 0, {529, 748}, 1, 1, 100},
        {"device scale 50", {400, 300}, 9, DMORIENT_PORTRAIT, 50, 0, 100, false, false, 0, {1587, 2244}, 1, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKPrintInfo info;
        info.m_pDoc = Doc(c.doc.cx, c.doc.cy);
        info.m_nScale = c.scale;
        info.m_bReduceToFit = c.fit;
        info.m_bTile = c.tile;
        info.m_nOverlapX = info.m_nOverlapY = c.overlap;
        PrinterDescription printer = A4At300();
        printer.paperCode = c.paperCode;
        printer.orientation = c.orientation;
        printer.scale = c.deviceScale;
        printer.paperWidth = c.paperWidth;
        ASSERT_TRUE(info.ComputePageLayout(printer, nullptr));
        EXPECT_EQ(info.m_sizePaper, c.paper);
        EXPECT_EQ(info.m_nTilesAcross, c.across);
        EXPECT_EQ(info.m_nTilesDown, c.down);
        EXPECT_EQ(info.GetTileCount(), c.across * c.down);
        EXPECT_EQ(info.m_nScale, c.scaleAfter);
        // The stored overlap is never changed by the layout.
        EXPECT_EQ(info.m_nOverlapX, c.overlap);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PrintLayoutTest, PaperRectangleAndMarkMargin)
{
    CKPrintInfo info;
    info.m_pDoc = Doc(400, 300);
    PrinterDescription printer = A4At300();
    printer.offsetX = 50;
    printer.offsetY = 60;
    ASSERT_TRUE(info.ComputePageLayout(printer, nullptr));
    // In printer dots, measured from the corner of the printable area: 793 * 300 / 96 = 2478, less
    // the offset of 50, is 2428, and 1122 gives 3506 - 60 = 3446.
    EXPECT_EQ(info.m_rcPaper, CRect(-50, -60, 2428, 3446));
    EXPECT_EQ(info.m_ptPrintableOffset, CPoint(16, 19));
    EXPECT_EQ(info.m_sizeImage, CSize(400, 300));  // no marks: the picture alone
    EXPECT_EQ(info.m_nMarkMargin, 44);

    // Every one of the six marks needs the band; separations alone do not.
    info.m_bSeparations = TRUE;
    ASSERT_TRUE(info.ComputePageLayout(printer, nullptr));
    EXPECT_EQ(info.m_sizeImage, CSize(400, 300));
    info.m_bRegStars = TRUE;
    ASSERT_TRUE(info.ComputePageLayout(printer, nullptr));
    // 793 - 768 and 1122 - 1088 of unprintable paper, 2 x 44 for the marks.
    EXPECT_EQ(info.m_sizeImage, CSize(400 + 25 + 88, 300 + 34 + 88));

    // The selection only: its bounds, always with the unprintable paper.
    auto selection = std::make_unique<CSelection>();
    selection->SetExtent(CRect(0, 0, 400, 300));
    selection->SetRect(CRect(10, 20, 110, 70));
    doc_->SetSelection(std::move(selection));
    CPrintInfo record;
    record.m_dwFlags = PD_SELECTION;
    ASSERT_TRUE(info.ComputePageLayout(printer, &record));
    EXPECT_EQ(info.m_sizeImage, CSize(100 + 25 + 88, 50 + 34 + 88));
    info.m_bRegStars = FALSE;
    info.m_bSeparations = FALSE;
    // Without marks the 88 goes but the 25 and 34 stay, unlike for the whole picture, which was
    // measured without them.
    ASSERT_TRUE(info.ComputePageLayout(printer, &record));
    EXPECT_EQ(info.m_sizeImage, CSize(100 + 25, 50 + 34));
}

TEST_F(PrintLayoutTest, PrinterWithoutResolutionOrAreaEndsWithAMessage)
{
    CKPrintInfo info;
    info.m_pDoc = Doc(400, 300);
    // A good layout comes first, so that the failing calls below have something they could spoil.
    ASSERT_TRUE(info.ComputePageLayout(A4At300(), nullptr));

    PrinterDescription noDpi = A4At300();
    noDpi.dpiY = 0;
    PrinterDescription noArea = A4At300();
    noArea.printableWidth = 0;
    for (const PrinterDescription& printer : {noDpi, noArea}) {
        messages_.clear();
        EXPECT_FALSE(info.ComputePageLayout(printer, nullptr));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], kNoPrintableAreaMessage);
        // The layout that was there stays.
        EXPECT_EQ(info.m_sizePaper, CSize(793, 1122));
        EXPECT_EQ(info.GetTileCount(), 1);
    }
}

TEST_F(PrintLayoutTest, SeparationsCycleThroughThePlatesThatAreOn)
{
    CKPrintInfo info;
    // All four plates are on at first, so page 6 takes plate (6 - 1) % 4 = 1.
    EXPECT_EQ(info.CountSeparations(), 4);
    EXPECT_EQ(info.SeparationForPage(6), 1);

    info.m_bSeparations = TRUE;
    info.m_bPlate[0] = FALSE;
    info.m_bPlate[2] = FALSE;
    ASSERT_EQ(info.CountSeparations(), 2);
    // Two plates over two tiles: pages 1 and 2 print tile 0 with the
    // first and second plate, pages 3 and 4 tile 1 with them again.
    const int plates[] = {1, 3, 1, 3};
    for (int page = 1; page <= 4; ++page)
        EXPECT_EQ(info.SeparationForPage(page), plates[page - 1]) << page;
    EXPECT_TRUE(info.PrintsSeparations());

    // No plate on: nothing to cycle through, so the job prints composite.
    info.m_bPlate[1] = info.m_bPlate[3] = FALSE;
    EXPECT_EQ(info.CountSeparations(), 0);
    // -1 stands for no plate. m_bSeparations is still TRUE here, so PrintsSeparations has to look
    // at the plates as well.
    EXPECT_EQ(info.SeparationForPage(3), -1);
    EXPECT_FALSE(info.PrintsSeparations());
}

TEST(ScreenSetTest, ReadsEightDecimalsOrNothing)
{
    struct Case {
        const char* text;
        bool used;
    };
    // The first four numbers are angles, the last four frequencies. An angle may be 0 but a
    // frequency must be above it. Blanks around a number are allowed, and an empty place does not
    // count as 0.
    const Case cases[] = {
        {"45.5,15,0,75,60,60,60,60", true},
        {" 45.5 , 15.000000,0,75, 60,60,60,60.25", true},
        {"45,15,0,75,60,60,60", false},        // 7 numbers
        {"45,15,0,75,60,60,60,0", false},      // a frequency of 0
        {"45,15,0,75,60,-60,60,60", false},    // below 0
        {"45,15,0,75,60,60,60,x", false},
        {"45,,0,75,60,60,60,60", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The -1 is in none of the accepted texts, so it shows whether a refused one wrote to the
        // arrays.
        double angles[4] = {-1, -1, -1, -1};
        double frequencies[4] = {-1, -1, -1, -1};
        EXPECT_EQ(ParseScreenSet(c.text, angles, frequencies), c.used) << c.text;
        if (c.used) {
            EXPECT_DOUBLE_EQ(angles[0], 45.5);
            EXPECT_DOUBLE_EQ(angles[1], 15.0);
            EXPECT_DOUBLE_EQ(frequencies[0], 60.0);
        } else {
            EXPECT_DOUBLE_EQ(angles[0], -1.0);
            EXPECT_DOUBLE_EQ(frequencies[3], -1.0);
        }
    }

    // A decimal comma locale changes nothing.
    const std::string old = setlocale(LC_NUMERIC, nullptr);
    // The old name is copied because a later setlocale may overwrite the string it returned. A
    // machine without this locale gives null here and skips the check.
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        double angles[4];
        double frequencies[4];
        EXPECT_TRUE(ParseScreenSet("45.5,15,0,75,60,60,60,60", angles, frequencies));
        EXPECT_DOUBLE_EQ(angles[0], 45.5);
        setlocale(LC_NUMERIC, old.c_str());
    }
}

TEST_F(PrintLayoutTest, SettingsComeFromThePreferencesAndTheScreenSet)
{
    CPreferences* prefs = GetPreferences();
    prefs->SetPrintZoom(0);
    prefs->SetPrintTileOverlap(30, 30);
    prefs->SetPrintToFit(false);
    prefs->SetPrintTile(true);
    prefs->SetPrintCropMarks(true);
    prefs->SetScreen("Mine");
    ASSERT_TRUE(GetRegistryKey(2)->WriteString("Screens", "Mine", "45.5,15,0,75,60,65,70,85"));
    ASSERT_TRUE(GetRegistryKey(2)->WriteString("Screens", "Short", "45,15,0,75,60,65,70"));

    CKPrintInfo shared;
    shared.m_bSeparations = TRUE;
    shared.m_bColourBar = TRUE;
    shared.StoreSharedSwitches();

    // This constructor gathers the preferences, the named screen set and the shared switches, so
    // all of them have to be in place before it runs.
    CKPrintInfo info(Doc(400, 300));
    EXPECT_EQ(info.m_nScale, 1);  // "Print Zoom" brought into 1..10000
    EXPECT_EQ(info.m_nOverlapX, 30);
    EXPECT_EQ(info.m_nOverlapY, 30);
    EXPECT_TRUE(info.m_bTile);
    EXPECT_FALSE(info.m_bReduceToFit);
    EXPECT_TRUE(info.m_bCropMarks);
    EXPECT_FALSE(info.m_bFileInfo);
    EXPECT_TRUE(info.m_bSeparations);
    EXPECT_TRUE(info.m_bColourBar);
    EXPECT_FALSE(info.m_bRegStars);
    EXPECT_EQ(info.m_strScreenName, CString("Mine"));
    EXPECT_DOUBLE_EQ(info.m_dScreenAngle[0], 45.5);
    EXPECT_DOUBLE_EQ(info.m_dScreenFrequency[3], 85.0);
    EXPECT_EQ(info.CountSeparations(), 4);

    CKPrintInfo copy;
    copy.Copy(info);
    EXPECT_EQ(copy.m_nScale, 1);
    EXPECT_TRUE(copy.m_bColourBar);
    EXPECT_DOUBLE_EQ(copy.m_dScreenFrequency[1], 65.0);
    EXPECT_EQ(copy.m_pDoc, nullptr);

    // A set with too few numbers is not used.
    prefs->SetScreen("Short");
    prefs->SetPrintZoom(30000);
    CKPrintInfo shortSet(Doc(400, 300));
    EXPECT_EQ(shortSet.m_nScale, 10000);
    EXPECT_EQ(shortSet.m_strScreenName, CString("Short"));
    // The refused set keeps its name in m_strScreenName, but its angles and frequencies are 0.
    EXPECT_DOUBLE_EQ(shortSet.m_dScreenAngle[0], 0.0);
    EXPECT_DOUBLE_EQ(shortSet.m_dScreenFrequency[0], 0.0);
}

TEST_F(PrintLayoutTest, TilePrinterPrintsTheLayoutsSheets)
{
    CKPrintInfo settings;
    settings.m_pDoc = Doc(2000, 1500);
    settings.m_bTile = TRUE;
    settings.m_nOverlapX = settings.m_nOverlapY = 200;
    PrinterDescription printer = A4At300();
    printer.offsetX = 50;
    ASSERT_TRUE(settings.ComputePageLayout(printer, nullptr));
    CPrintInfo record;
    // The model reaches the settings through this pointer, so settings and record have to live as
    // long as it is used. A new layout in settings shows in the model without building another.
    record.m_lpUserData = &settings;

    CTilePrinter model(settings.m_pDoc, &record);
    // Four across and two down. The last number of TileId counts tiles row by row from 0: tile 5
    // is the second tile of the second row and starts at 793 - 200 = 593 and 1122 - 200 = 922.
    EXPECT_EQ(model.GetPageCount(), 8);
    EXPECT_EQ(model.GetTileRect(TileId{0, 0, 1}), settings.m_rcPaper);
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 1}), CRect(593, 0, 1386, 1122));
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 5}), CRect(593, 922, 1386, 2044));

    // An overlap beyond the paper still moves one pixel per tile.
    settings.m_nOverlapX = 14400;
    ASSERT_TRUE(settings.ComputePageLayout(printer, nullptr));
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 1}), CRect(1, 0, 794, 1122));

    // The registration targets alone put the mark band around the picture.
    settings.m_bRegTargets = TRUE;
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 0}), CRect(-44, -44, 749, 1078));
}

}  // namespace
