/*
 * Checks how tile models divide a document for display and for printing. Tile ids hold a column, a
 * row and a page, and each model turns them into rectangles, groups and transforms. The tests take
 * the one-tile model first, then the walks inherited from the base class through a small grid,
 * then the printer model, whose pages run through the tiles of a copy before the next copy starts.
 * The printer model gets its settings through a pointer, so the tests alter them after building it
 * and ask again.
 */
#include "document/TileModel.h"

#include "document/CrestollDoc.h"
#include "document/KPrintInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The caller owns the document and must keep it alive as long as a model built on its raw pointer.
std::unique_ptr<CCrestollDoc> Canvas(int width, int height)
{
    auto doc = std::make_unique<CCrestollDoc>();
    doc->SetSize(width, height);
    return doc;
}

// Compares exactly, with no tolerance, so a transform that carries any rounding does not count as
// the identity.
bool IsIdentity(const CLtGeneral& t)
{
    return t.GetM11() == 1.0f && t.GetM12() == 0.0f && t.GetDx() == 0.0 && t.GetM21() == 0.0f &&
           t.GetM22() == 1.0f && t.GetDy() == 0.0;
}

TEST(TileModelTest, SingleTileIsTheCanvas)
{
    auto doc = Canvas(400, 300);
    CTileSingle model(doc.get());
    const TileId tile{0, 0, 3};
    EXPECT_EQ(model.GetPageCount(), 1);
    EXPECT_EQ(model.GetTileRect(tile), CRect(0, 0, 400, 300));
    EXPECT_EQ(model.GetDocumentRect(tile), CRect(0, 0, 400, 300));
    EXPECT_EQ(model.GetExtent(tile), CRect(0, 0, 400, 300));
    EXPECT_EQ(model.GetTileGroup(tile), 3);
    EXPECT_TRUE(IsIdentity(model.GetDocumentToTile(tile)));
    EXPECT_TRUE(IsIdentity(model.GetTileToDocument(tile)));
    EXPECT_EQ(model.GetFirstTile(2), (TileId{0, 0, 2}));
    // The point lies far outside the 400 x 300 canvas, yet the only tile is still returned, with
    // the group passed on as its page.
    EXPECT_EQ(model.TileAtPoint(CPoint(1000, 1000), 2), (TileId{0, 0, 2}));

    std::vector<TileId> tiles = {TileId{4, 4, 4}, TileId{5, 5, 5}};
    // The rectangle misses the canvas altogether and the tile is listed all the same. The two
    // entries already in the list are replaced, whereas the general walk below appends.
    model.TilesInRect(tiles, CRect(-10, -10, -5, -5), 1);
    EXPECT_EQ(tiles, (std::vector<TileId>{TileId{0, 0, 1}}));
}

// A 2 x 2 grid of 10-pixel tiles, to exercise the general walks.
class GridModel : public CDrawTile {
public:
    int GetRowCount() const override { return 2; }
    int GetColumnCount() const override { return 2; }
    CRect GetTileRect(const TileId& t) const override
    {
        return CRect(t.column * 10, t.row * 10, t.column * 10 + 10, t.row * 10 + 10);
    }
    CRect GetDocumentRect(const TileId& t) const override { return GetTileRect(t); }
    int GetTileGroup(const TileId& t) const override { return t.page; }
    // The general point lookup falls back on this tile when no tile contains the point.
    TileId GetFirstTile(int group) const override { return TileId{0, 0, group}; }
};

TEST(TileModelTest, GeneralModelWalksTilesLastFirst)
{
    GridModel model;
    EXPECT_EQ(model.GetExtent(TileId{1, 1, 0}), CRect(0, 0, 20, 20));
    EXPECT_EQ(model.TileAtPoint(CPoint(15, 5), 7), (TileId{1, 0, 7}));
    // x = 25 is past the grid's right edge at 20, so the answer is the first tile of group 7.
    EXPECT_EQ(model.TileAtPoint(CPoint(25, 5), 7), (TileId{0, 0, 7}));

    std::vector<TileId> tiles = {TileId{9, 9, 9}};
    // The rectangle touches all four tiles. They are appended behind the existing entry, bottom
    // row first and right column first within a row.
    model.TilesInRect(tiles, CRect(5, 5, 15, 12), 0);
    const std::vector<TileId> expected = {TileId{9, 9, 9}, TileId{1, 1, 0}, TileId{0, 1, 0}, TileId{1, 0, 0},
                                          TileId{0, 0, 0}};
    EXPECT_EQ(tiles, expected);
}

// The print info points at the settings inside this same object, so the fixture must stay where it
// was built while a model uses it.
struct PrinterFixture {
    std::unique_ptr<CCrestollDoc> doc = Canvas(400, 300);
    CKPrintInfo settings;
    CPrintInfo info;

    PrinterFixture()
    {
        settings.m_rcPaper = CRect(0, 0, 600, 400);
        info.m_lpUserData = &settings;
    }
};

TEST(TileModelTest, PrinterPagesCoverTheCanvasInOverlappingTiles)
{
    PrinterFixture f;
    f.settings.m_nTilesAcross = 2;
    f.settings.m_nTilesDown = 2;
    f.settings.m_sizePaper = CSize(300, 200);
    f.settings.m_sizeOverlap = CSize(20, 10);
    CTilePrinter model(f.doc.get(), &f.info);

    EXPECT_EQ(f.settings.GetPageCount(), 4);
    EXPECT_EQ(model.GetPageCount(), 4);
    // Page 5 is the second page of the second copy: column 1, row 0.
    const TileId page5{0, 0, 5};
    // With 2 x 2 = 4 pages a copy, 5 / 4 = 1 gives the group and 5 % 4 = 1 the tile within it.
    EXPECT_EQ(model.GetTileGroup(page5), 1);
    // Neighbouring tiles share the overlap, so column 1 starts at 300 - 20 = 280.
    EXPECT_EQ(model.GetDocumentRect(page5), CRect(280, 0, 580, 200));
    // 7 % 4 = 3 is column 1, row 1, and that row starts at 200 - 10 = 190.
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 7}), CRect(280, 190, 580, 390));
    EXPECT_EQ(model.GetTileRect(page5), CRect(0, 0, 600, 400));
    EXPECT_EQ(model.GetExtent(page5), CRect(0, 0, 600, 400));
    EXPECT_EQ(model.GetFirstTile(2), (TileId{0, 0, 8}));

    const CLtGeneral toPage = model.GetDocumentToTile(page5);
    EXPECT_EQ(toPage.MapPoint(280, 0), CPoint(0, 0));
    // 300 x 200 document pixels fill 600 x 400 of paper, a scale of 2: (580 - 280) * 2 = 600 and
    // 200 * 2 = 400.
    EXPECT_EQ(toPage.MapPoint(580, 200), CPoint(600, 400));
    EXPECT_EQ(model.GetTileToDocument(page5).MapPoint(600, 400), CPoint(580, 200));

    // Any of the six printer's marks pushes the picture inside its margins.
    f.settings.m_nMarkMargin = 30;
    f.settings.m_bColourBar = TRUE;
    // The rectangle moves by -30 both ways and keeps its size, so the picture starts 30 document
    // pixels inside the page.
    EXPECT_EQ(model.GetDocumentRect(page5), CRect(250, -30, 550, 170));

    // Printing the selection puts every page in the first group.
    f.info.m_dwFlags = PD_SELECTION;
    // Without the selection flag, page 9 would be in group 9 / 4 = 2.
    EXPECT_EQ(model.GetTileGroup(TileId{0, 0, 9}), 0);
}

TEST(TileModelTest, SingleOversizedTileIsCentredOnThePicture)
{
    PrinterFixture f;
    f.settings.m_sizePaper = CSize(500, 300);
    CTilePrinter model(f.doc.get(), &f.info);
    // The tile is 100 wider than the 400-pixel picture, and half of that lies on each side: (400 -
    // 500) / 2 = -50.
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 0}), CRect(-50, 0, 450, 300));

    f.settings.m_sizePaper.cy = 351;
    // The odd excess of 51 halves towards zero: (300 - 351) / 2 gives -25, leaving 25 above the
    // picture and 26 below.
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 0}), CRect(-50, -25, 450, 326));
}

TEST(TileModelTest, PrinterWithoutTilesStillCountsOnePagePerCopy)
{
    PrinterFixture f;
    f.settings.m_nTilesAcross = 0;
    f.settings.m_nTilesDown = 0;
    CTilePrinter model(f.doc.get(), &f.info);
    // A product of 0 x 0 tiles counts as one page, which also keeps the division of page by page
    // count defined: page 3 falls in group 3.
    EXPECT_EQ(model.GetPageCount(), 1);
    EXPECT_EQ(model.GetTileGroup(TileId{0, 0, 3}), 3);
    EXPECT_EQ(model.GetDocumentRect(TileId{0, 0, 3}).TopLeft(), CPoint(0, 0));

    CTilePrinter noSettings(f.doc.get(), nullptr);
    // With no print info there is no paper, so the rectangle is empty and the page number serves
    // as the group.
    EXPECT_EQ(noSettings.GetTileRect(TileId{}), CRect());
    EXPECT_EQ(noSettings.GetTileGroup(TileId{0, 0, 2}), 2);
}

}  // namespace
