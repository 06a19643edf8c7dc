/*
 * Works out, for a given tile, its rectangle on the output and the document area shown there; the
 * base class derives both transforms and a grid search from these. CTileSingle answers with the
 * canvas for both rectangles. CTilePrinter uses the paper as output and picks the document area
 * from the page number alone, without the tile's column and row.
 */
#include "document/TileModel.h"

#include "document/CrestollDoc.h"
#include "document/KPrintInfo.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTileModel, CObject)
IMPLEMENT_DYNAMIC(CDrawTile, CTileModel)
IMPLEMENT_DYNAMIC(CTileSingle, CDrawTile)
IMPLEMENT_DYNAMIC(CTilePrinter, CDrawTile)

// --- CDrawTile

CRect CDrawTile::GetExtent(const TileId& tile) const
{
    CRect extent = GetTileRect(TileId{0, 0, tile.page});
    const CRect last = GetTileRect(TileId{GetColumnCount() - 1, GetRowCount() - 1, tile.page});
    extent.UnionRect(extent, last);
    return extent;
}

CLtGeneral CDrawTile::GetDocumentToTile(const TileId& tile) const
{
    CLtGeneral transform;
    // The target rectangle comes first and the source second; GetTileToDocument swaps the two.
    transform.SetRectMapping(GetTileRect(tile), GetDocumentRect(tile));
    return transform;
}

CLtGeneral CDrawTile::GetTileToDocument(const TileId& tile) const
{
    CLtGeneral transform;
    transform.SetRectMapping(GetDocumentRect(tile), GetTileRect(tile));
    return transform;
}

TileId CDrawTile::TileAtPoint(const CPoint& point, int group) const
{
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int column = 0; column < GetColumnCount(); ++column) {
            const TileId tile{column, row, group};
            if (GetTileRect(tile).PtInRect(point))
                return tile;
        }
    }
    return TileId{0, 0, group};
}

void CDrawTile::TilesInRect(std::vector<TileId>& tiles, const RECT& rect, int group) const
{
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        for (int column = GetColumnCount() - 1; column >= 0; --column) {
            const TileId tile{column, row, group};
            CRect overlap;
            const CRect tileRect = GetTileRect(tile);
            // A tile that merely touches the edge of rect has an empty overlap and is left out.
            if (overlap.IntersectRect(tileRect, rect))
                tiles.push_back(tile);
        }
    }
}

// --- CTileSingle

CTileSingle::CTileSingle(CCrestollDoc* pDoc) : m_pDoc(pDoc) {}

CRect CTileSingle::CanvasRect() const
{
    // Without a document the canvas is an empty rectangle.
    return m_pDoc ? CRect(0, 0, m_pDoc->GetWidth(), m_pDoc->GetHeight()) : CRect();
}

// Output and document rectangles are the same, so the picture appears unscaled and unmoved.
CRect CTileSingle::GetExtent(const TileId&) const { return CanvasRect(); }
CRect CTileSingle::GetTileRect(const TileId&) const { return CanvasRect(); }
CRect CTileSingle::GetDocumentRect(const TileId&) const { return CanvasRect(); }

TileId CTileSingle::TileAtPoint(const CPoint&, int group) const { return TileId{0, 0, group}; }

void CTileSingle::TilesInRect(std::vector<TileId>& tiles, const RECT&, int group) const
{
    // The list is replaced rather than extended, and rect plays no part.
    tiles.assign(1, TileId{0, 0, group});
}

// --- CTilePrinter

namespace {

// Default settings take the place of a null pointer, so the layout code needs no separate path for
// it.
const CKPrintInfo& NoSettings()
{
    static const CKPrintInfo settings;
    return settings;
}

}  // namespace

CTilePrinter::CTilePrinter(CCrestollDoc* pDoc, CPrintInfo* pInfo)
    : m_pDoc(pDoc), m_pInfo(pInfo), m_pSettings(pInfo ? pInfo->m_lpUserData : nullptr)
{
    // A layout without tiles still prints one page per copy: every page
    // number divides by this.
    const CKPrintInfo& settings = m_pSettings ? *m_pSettings : NoSettings();
    // A count of zero or less is taken as 1: 3 across and 2 down give 6 pages, 0 across and 2 down
    // give 2.
    m_nPagesPerCopy = std::max(1, std::max(1, settings.m_nTilesAcross) * std::max(1, settings.m_nTilesDown));
}

CRect CTilePrinter::GetExtent(const TileId&) const
{
    return m_pSettings ? m_pSettings->m_rcPaper : CRect();
}

CRect CTilePrinter::GetTileRect(const TileId&) const
{
    return m_pSettings ? m_pSettings->m_rcPaper : CRect();
}

CRect CTilePrinter::GetDocumentRect(const TileId& tile) const
{
    const CKPrintInfo& s = m_pSettings ? *m_pSettings : NoSettings();
    const int across = std::max(1, s.m_nTilesAcross);
    const int down = std::max(1, s.m_nTilesDown);
    // The second modulo brings negative pages into range: with 6 pages per copy, page 8 gives 2
    // and page -1 gives 5. At 3 across, index 4 is column 1, row 1.
    const int index = ((tile.page % m_nPagesPerCopy) + m_nPagesPerCopy) % m_nPagesPerCopy;
    const int column = index % across;
    const int row = index / across;

    // A page shows one sheet of the document at the print scale; the marks
    // of any of the six switches need their band around the picture.
    const int tileWidth = s.m_sizePaper.cx;
    const int tileHeight = s.m_sizePaper.cy;
    CRect r = m_pDoc ? CRect(0, 0, m_pDoc->GetWidth(), m_pDoc->GetHeight()) : CRect();
    // A margin of 20 moves the left and top edges to -20, and the tile positions below start from
    // there.
    if (s.MarksOn())
        r.InflateRect(s.m_nMarkMargin, s.m_nMarkMargin);

    // Neighbouring pages share the overlap: with a tile width of 1000 and an overlap of 50, column
    // 1 starts 950 after column 0.
    int left = column * (tileWidth - s.m_sizeOverlap.cx) + r.left;
    int top = row * (tileHeight - s.m_sizeOverlap.cy) + r.top;
    // A single tile wider than the picture is centred on it.
    if (across == 1 && tileWidth + left - r.right > 0)
        left -= (tileWidth + left - r.right) / 2;
    if (down == 1 && tileHeight + top - r.bottom > 0)
        top -= (tileHeight + top - r.bottom) / 2;
    return CRect(left, top, left + tileWidth, top + tileHeight);
}

int CTilePrinter::GetTileGroup(const TileId& tile) const
{
    // A selection counts as one group whatever the page. Otherwise, at 6 pages per copy, pages 0
    // to 5 are group 0 and page 6 begins group 1.
    if (m_pInfo && (m_pInfo->m_dwFlags & PD_SELECTION))
        return 0;
    return tile.page / m_nPagesPerCopy;
}

TileId CTilePrinter::TileAtPoint(const CPoint&, int group) const { return TileId{0, 0, group}; }

void CTilePrinter::TilesInRect(std::vector<TileId>& tiles, const RECT&, int group) const
{
    tiles.assign(1, TileId{0, 0, group});
}
