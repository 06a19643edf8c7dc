// Tile models: how the picture is laid out on an output surface. The screen
// shows one tile covering the canvas (CTileSingle); a print job shows a grid
// of pages (CTilePrinter). For each tile the model gives the tile's
// rectangle on the output, the part of the document shown on it and the
// transforms between the two; the view draws the document once per tile.
//
// Tiles are grouped: a group is one copy of the picture (a print copy, or
// the screen's single page), and the view walks the tiles of one group.
#pragma once

#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"

#include <vector>

class CCrestollDoc;
class CKPrintInfo;
struct CPrintInfo;

struct TileId {
    int column = 0;
    int row = 0;
    int page = 0;

    bool operator==(const TileId&) const = default;
};

class CTileModel : public CObject {
    DECLARE_DYNAMIC(CTileModel)
public:
    ~CTileModel() override = default;

protected:
    CTileModel() = default;
};

class CDrawTile : public CTileModel {
    DECLARE_DYNAMIC(CDrawTile)
public:
    virtual int GetPageCount() const { return 1; }
    virtual int GetRowCount() const { return 1; }
    virtual int GetColumnCount() const { return 1; }
    // The output covered by the tile's page: the union of its first and
    // last tiles.
    virtual CRect GetExtent(const TileId& tile) const;
    // Where the tile lies on the output.
    virtual CRect GetTileRect(const TileId& tile) const = 0;
    // The part of the document the tile shows.
    virtual CRect GetDocumentRect(const TileId& tile) const = 0;
    virtual int GetTileGroup(const TileId& tile) const = 0;
    // The document rectangle scaled and moved onto the tile rectangle, and
    // back.
    virtual CLtGeneral GetDocumentToTile(const TileId& tile) const;
    virtual CLtGeneral GetTileToDocument(const TileId& tile) const;
    virtual TileId GetFirstTile(int group) const = 0;
    // The first tile (rows, then columns) whose rectangle holds the point;
    // the group's first corner tile when none does.
    virtual TileId TileAtPoint(const CPoint& point, int group) const;
    // Appends every tile whose rectangle meets rect, last row and column
    // first.
    virtual void TilesInRect(std::vector<TileId>& tiles, const RECT& rect, int group) const;

protected:
    CDrawTile() = default;
};

// The screen: one tile, the canvas at its own size.
class CTileSingle : public CDrawTile {
    DECLARE_DYNAMIC(CTileSingle)
public:
    explicit CTileSingle(CCrestollDoc* pDoc);

    CRect GetExtent(const TileId& tile) const override;
    CRect GetTileRect(const TileId& tile) const override;
    CRect GetDocumentRect(const TileId& tile) const override;
    int GetTileGroup(const TileId& tile) const override { return tile.page; }
    TileId GetFirstTile(int group) const override { return TileId{0, 0, group}; }
    TileId TileAtPoint(const CPoint& point, int group) const override;
    void TilesInRect(std::vector<TileId>& tiles, const RECT& rect, int group) const override;

private:
    CRect CanvasRect() const;

    CCrestollDoc* m_pDoc;  // not owned
};

// A print job: one page per tile of the page layout; a copy of the picture
// is tiles across x tiles down pages.
class CTilePrinter : public CDrawTile {
    DECLARE_DYNAMIC(CTilePrinter)
public:
    // The settings come from the print record's user data, which must hold
    // them for the tile printer's life.
    CTilePrinter(CCrestollDoc* pDoc, CPrintInfo* pInfo);

    int GetPageCount() const override { return m_nPagesPerCopy; }
    CRect GetExtent(const TileId& tile) const override;
    CRect GetTileRect(const TileId& tile) const override;
    CRect GetDocumentRect(const TileId& tile) const override;
    int GetTileGroup(const TileId& tile) const override;
    TileId GetFirstTile(int group) const override { return TileId{0, 0, group * m_nPagesPerCopy}; }
    TileId TileAtPoint(const CPoint& point, int group) const override;
    void TilesInRect(std::vector<TileId>& tiles, const RECT& rect, int group) const override;

    const CKPrintInfo* GetSettings() const { return m_pSettings; }

private:
    CCrestollDoc* m_pDoc;       // not owned
    CPrintInfo* m_pInfo;        // not owned
    CKPrintInfo* m_pSettings;   // not owned; the print record's user data
    int m_nPagesPerCopy;
};
