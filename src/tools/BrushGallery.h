// The Brush Tip tab's gallery: a scrolling grid of cells, one per brush tip
// of the brush table, each showing a black thumbnail of its tip. A click
// gives the current brush tool the cell's tip, a double click opens the
// tip's options, and a right click is reported to the owning dialog as
// WM_COMMAND from the gallery's control id: 271 over a cell (which it also
// selects), 272 over empty space.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>

#include <memory>
#include <vector>

#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CDC;
class CBrushGallery;
class LockedLTB;
class WinRXBrushTip;

enum : int {
    BGN_RCLICK_CELL = 271,
    BGN_RCLICK_EMPTY = 272,
};

// The tip's mask as black on white at the mask's size; null for a tip
// without pixels.
std::unique_ptr<LockedLTB> MakeTipPicture(WinRXBrushTip* tip);

class CBrushGalleryCell {
public:
    // Renders the thumbnail at once. The tip stays the brush table's.
    CBrushGalleryCell(WinRXBrushTip* tip, int cellWidth, int cellHeight);
    virtual ~CBrushGalleryCell();
    CBrushGalleryCell(const CBrushGalleryCell&) = delete;
    CBrushGalleryCell& operator=(const CBrushGalleryCell&) = delete;

    WinRXBrushTip* GetTip() const { return m_pTip; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    LockedLTB* GetThumbnail() const { return m_pThumbnail.get(); }
    CBrushGallery* GetGallery() const { return m_pGallery; }
    bool IsSelected() const { return m_bSelected; }

    // The tip in black on white, shrunk to leave a 5-pixel border when it
    // is bigger than the cell.
    void RenderThumbnail();
    virtual void Paint(CDC* pDC, const CRect& rect);
    // The cell shows no tool tip.
    virtual CString GetToolTipText() const;
    virtual void OnDoubleClick();
    // A user's choice of the cell: the current brush tool takes its tip.
    virtual void OnSelect(bool bSelected);
    // Marks the cell only (a selection that shows, not one the user made).
    void SetSelected(bool bSelected);
    // Opens the tip's options; on OK the tip takes them and the thumbnail
    // is rendered again. Returns true on OK.
    bool CustomiseTip();
    void Invalidate();

private:
    friend class CBrushGallery;
    WinRXBrushTip* m_pTip;
    int m_nCellWidth;
    int m_nCellHeight;
    std::unique_ptr<LockedLTB> m_pThumbnail;
    CBrushGallery* m_pGallery = nullptr;
    bool m_bSelected = false;
};

class CBrushGallery : public QAbstractScrollArea {
public:
    explicit CBrushGallery(QWidget* parent = nullptr);
    ~CBrushGallery() override;

    // The grid: each cell takes cellWidth x cellHeight plus the gaps, with
    // a margin around the whole; the control id names the notifications.
    void Create(QWidget* parent, int cellWidth, int cellHeight, int gapX, int gapY, int margin, UINT nID);

    // The room each cell takes in the grid (cell size and gap).
    CSize GetCellSize() const { return CSize(m_nCellWidth + m_nGapX, m_nCellHeight + m_nGapY); }
    int GetCount() const { return int(m_cells.size()); }
    CBrushGalleryCell* GetCell(int index) const;
    int FindCell(const CBrushGalleryCell* cell) const;
    // Puts the cell at the index (appended when the index is the count,
    // replacing one there otherwise); returns where it went, -1 if refused.
    int SetCell(int index, std::unique_ptr<CBrushGalleryCell> cell);
    int AddCell(std::unique_ptr<CBrushGalleryCell> cell) { return SetCell(GetCount(), std::move(cell)); }
    void RemoveCell(int index);
    void RemoveAll();

    // -1 when no cell is selected.
    int GetSelection() const { return m_nSelection; }
    // With notify the cell hears it was chosen (the user's choice);
    // without, the selection only shows. -1 clears it.
    void SelectCell(int index, bool notify);

    // The cell under a viewport point, -1 for none.
    int HitTest(QPoint point) const;
    // A cell's rectangle in viewport coordinates.
    CRect GetCellRect(int index) const;
    int GetColumnCount() const;
    // Where the last right click was, in screen coordinates.
    QPoint GetLastClickPos() const { return m_ptLastClick; }

    void InvalidateCell(const CBrushGalleryCell* cell);

    // The same clicks as the mouse gives (viewport coordinates).
    void ClickAt(QPoint point);
    void DoubleClickAt(QPoint point);
    void RightClickAt(QPoint point, QPoint screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBar();
    void Notify(int nCode);

    std::vector<std::unique_ptr<CBrushGalleryCell>> m_cells;
    int m_nCellWidth = 28;
    int m_nCellHeight = 28;
    int m_nGapX = 2;
    int m_nGapY = 2;
    int m_nMargin = 1;
    int m_nSelection = -1;
    QPoint m_ptLastClick;
};
