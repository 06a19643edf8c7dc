// A swatch window: a scrolling grid of equal, owner-painted cells (brush
// tips, colours). A click selects a cell; a double click, a selection change
// and right clicks are reported to the parent as control notifications of
// the window's id (through TUIDialog's command route when the parent is
// one): right on a cell SWN_RCLICKCELL, right on empty space SWN_RCLICKEMPTY.
#pragma once

#include <QAbstractScrollArea>

#include <memory>
#include <vector>

#include "platform/framework/WinTypes.h"

class QPainter;

// One cell: it paints itself into the rectangle the window gives it.
class TUISwatchCell {
public:
    virtual ~TUISwatchCell() = default;
    // rect is the cell's own area inside the selection frame.
    virtual void Draw(QPainter& painter, const QRect& rect, bool selected) = 0;
};

class TUISwatchWnd : public QAbstractScrollArea {
public:
    enum : int {
        SWN_SELCHANGE = 1,
        SWN_DBLCLK = 2,
        SWN_RCLICKCELL = 271,
        SWN_RCLICKEMPTY = 272,
    };

    explicit TUISwatchWnd(QWidget* parent = nullptr);
    ~TUISwatchWnd() override;

    // Creates the window in pParent (at *pRect when given): dwStyle and the
    // three flags are kept (vertical scrolling, selection shown, sunken
    // border); cxCell by cyCell is the cell size; nMargin the room around
    // the grid; nSelFrame the selection frame's width; cxGap and cyGap the
    // space between cells; bNotify whether the parent hears of clicks.
    BOOL Create(QWidget* pParent, DWORD dwStyle, const QRect* pRect, BOOL bScroll, BOOL bShowSelection,
                BOOL bBorder, int cxCell, int cyCell, int nMargin, int nSelFrame, int cxGap, int cyGap,
                BOOL bNotify, UINT nID);

    // Puts the cell at the index, growing the grid with empty places; the
    // window owns it. A null cell empties the place.
    void SetCell(int nIndex, std::unique_ptr<TUISwatchCell> cell);
    TUISwatchCell* GetCell(int nIndex) const;
    int GetCellCount() const { return int(m_cells.size()); }
    void RemoveCell(int nIndex);
    void RemoveAll();

    // -1 for none; an index out of range selects none.
    int GetCurSel() const { return m_nCurSel; }
    void SetCurSel(int nIndex);
    void EnsureVisible(int nIndex);

    QSize GetCellSize() const { return QSize(m_cxCell, m_cyCell); }
    int GetColumns() const;
    // The cell's rectangle in viewport coordinates (scrolled).
    QRect GetCellRect(int nIndex) const;
    // The cell under the viewport point, -1 for empty space.
    int HitTest(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Notify(int nCode);
    void UpdateScrollRange();
    int ColumnsFor(int width) const;
    int HeightFor(int columns) const;

    std::vector<std::unique_ptr<TUISwatchCell>> m_cells;
    DWORD m_dwStyle = 0;
    int m_cxCell = 28;
    int m_cyCell = 28;
    int m_nMargin = 0;
    int m_nSelFrame = 1;
    int m_cxGap = 0;
    int m_cyGap = 0;
    bool m_bShowSelection = true;
    bool m_bNotify = true;
    int m_nCurSel = -1;
};
