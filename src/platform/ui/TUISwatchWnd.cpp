/*
 * Lays out a scrolling grid of cells that paint themselves and turns clicks into a selection and
 * notifications. No cell position is stored: the column count follows the viewport width, and
 * painting, hit testing and EnsureVisible get each place from GetCellRect. Create, resizing and
 * changes to the cells end in UpdateScrollRange, which keeps the scroll bar in step with the cell
 * count and the size. A press goes through HitTest, SetCurSel and then Notify, so the parent
 * already finds the new selection when it is told.
 */
#include "platform/ui/TUISwatchWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"

TUISwatchWnd::TUISwatchWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
}

TUISwatchWnd::~TUISwatchWnd() = default;

BOOL TUISwatchWnd::Create(QWidget* pParent, DWORD dwStyle, const QRect* pRect, BOOL bScroll, BOOL bShowSelection,
                          BOOL bBorder, int cxCell, int cyCell, int nMargin, int nSelFrame, int cxGap, int cyGap,
                          BOOL bNotify, UINT nID)
{
    // Refused before any member changes. A positive cell size, with the clamps below, keeps the
    // divisor in ColumnsFor above zero.
    if (cxCell <= 0 || cyCell <= 0)
        return FALSE;
    if (pParent && parentWidget() != pParent)
        setParent(pParent);
    m_dwStyle = dwStyle;
    m_cxCell = cxCell;
    m_cyCell = cyCell;
    m_nMargin = std::max(0, nMargin);
    m_nSelFrame = std::max(0, nSelFrame);
    m_cxGap = std::max(0, cxGap);
    m_cyGap = std::max(0, cyGap);
    m_bShowSelection = bShowSelection != FALSE;
    m_bNotify = bNotify != FALSE;
    setVerticalScrollBarPolicy(bScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (bBorder) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
    }
    TUISetDlgCtrlID(this, int(nID));
    // Border and geometry come before UpdateScrollRange, which measures contentsRect; show comes
    // last because setParent hides a widget.
    if (pRect)
        setGeometry(*pRect);
    UpdateScrollRange();
    show();
    return TRUE;
}

void TUISwatchWnd::SetCell(int nIndex, std::unique_ptr<TUISwatchCell> cell)
{
    if (nIndex < 0)
        return;
    // Setting index 5 in a grid of two makes six places, with 2 to 4 null. Null places take up
    // room in the layout but are neither painted nor hit.
    if (size_t(nIndex) >= m_cells.size())
        m_cells.resize(size_t(nIndex) + 1);
    m_cells[size_t(nIndex)] = std::move(cell);
    UpdateScrollRange();
    viewport()->update();
}

TUISwatchCell* TUISwatchWnd::GetCell(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_cells.size() ? m_cells[size_t(nIndex)].get() : nullptr;
}

void TUISwatchWnd::RemoveCell(int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_cells.size())
        return;
    m_cells.erase(m_cells.begin() + nIndex);
    // Only a selection past the new end moves, to the last place; removing the sole cell gives 0 -
    // 1 = -1, which means none.
    if (m_nCurSel >= GetCellCount())
        m_nCurSel = GetCellCount() - 1;
    UpdateScrollRange();
    viewport()->update();
}

void TUISwatchWnd::RemoveAll()
{
    m_cells.clear();
    m_nCurSel = -1;
    UpdateScrollRange();
    viewport()->update();
}

// Sends no notification; the mouse handlers call Notify themselves, so a selection made by the
// program is silent.
void TUISwatchWnd::SetCurSel(int nIndex)
{
    const int sel = nIndex >= 0 && nIndex < GetCellCount() ? nIndex : -1;
    if (sel == m_nCurSel)
        return;
    m_nCurSel = sel;
    viewport()->update();
}

int TUISwatchWnd::ColumnsFor(int width) const
{
    // The last column needs no gap after it, so one gap is added to the room. Cell 28, frame 1,
    // gap 2 and margin 4 give a pitch of 32; width 198 gives 192 / 32 = 6 columns, where 190 would
    // give 5. The minimum of 1 keeps later divisions by the column count valid in a very narrow
    // window.
    const int room = width - 2 * m_nMargin + m_cxGap;
    return std::max(1, room / (m_cxCell + 2 * m_nSelFrame + m_cxGap));
}

int TUISwatchWnd::HeightFor(int columns) const
{
    // Rounds up: 13 cells in 6 columns make 18 / 6 = 3 rows. With no cells the clamp below drops
    // the negative gap and leaves just the two margins.
    const int rows = (GetCellCount() + columns - 1) / columns;
    const int pitchY = m_cyCell + 2 * m_nSelFrame + m_cyGap;
    return 2 * m_nMargin + std::max(0, rows * pitchY - m_cyGap);
}

int TUISwatchWnd::GetColumns() const { return ColumnsFor(viewport()->width()); }

QRect TUISwatchWnd::GetCellRect(int nIndex) const
{
    if (nIndex < 0)
        return QRect();
    const int columns = GetColumns();
    const int pitchX = m_cxCell + 2 * m_nSelFrame + m_cxGap;
    const int pitchY = m_cyCell + 2 * m_nSelFrame + m_cyGap;
    // Places fill row by row. With six columns, pitch 32, margin 4 and frame 1, index 7 is column
    // 1 of row 1, at x = 4 + 32 + 1 = 37. The index is not checked against the cell count.
    const int x = m_nMargin + (nIndex % columns) * pitchX + m_nSelFrame;
    const int y = m_nMargin + (nIndex / columns) * pitchY + m_nSelFrame - verticalScrollBar()->value();
    return QRect(x, y, m_cxCell, m_cyCell);
}

int TUISwatchWnd::HitTest(const QPoint& point) const
{
    // The selection frame counts as part of its cell; the gaps and the margin do not.
    for (int i = 0; i < GetCellCount(); ++i)
        if (m_cells[size_t(i)] && GetCellRect(i).adjusted(-m_nSelFrame, -m_nSelFrame, m_nSelFrame, m_nSelFrame).contains(point))
            return i;
    return -1;
}

void TUISwatchWnd::EnsureVisible(int nIndex)
{
    const QRect r = GetCellRect(nIndex);
    if (r.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    // The rectangle is already scrolled, so its offset is added to the bar's value. In a viewport
    // 100 high, a bottom of 110 with frame 1 and margin 4 scrolls by 16, which puts the margin's
    // last pixel at 99.
    if (r.top() - m_nSelFrame < 0)
        bar->setValue(bar->value() + r.top() - m_nSelFrame - m_nMargin);
    else if (r.bottom() + m_nSelFrame >= viewport()->height())
        bar->setValue(bar->value() + r.bottom() + m_nSelFrame + m_nMargin - viewport()->height() + 1);
}

void TUISwatchWnd::UpdateScrollRange()
{
    // Whether a scroll bar is needed is judged at the full width: judged at
    // the width it leaves, fewer columns would keep it needed for ever.
    const QRect room = contentsRect();
    QScrollBar* bar = verticalScrollBar();
    int total = HeightFor(ColumnsFor(room.width()));
    // The bar takes width, which may cost a column and add rows, so the height is worked out
    // again. With the policy off the range is still set, and EnsureVisible can still scroll.
    if (total > room.height() && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        total = HeightFor(ColumnsFor(room.width() - bar->sizeHint().width()));
    bar->setRange(0, std::max(0, total - room.height()));
    bar->setPageStep(std::max(1, room.height()));
    bar->setSingleStep(m_cyCell + 2 * m_nSelFrame + m_cyGap);
}

void TUISwatchWnd::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect visible = viewport()->rect();
    for (int i = 0; i < GetCellCount(); ++i) {
        TUISwatchCell* cell = m_cells[size_t(i)].get();
        const QRect r = GetCellRect(i);
        const QRect outer = r.adjusted(-m_nSelFrame, -m_nSelFrame, m_nSelFrame, m_nSelFrame);
        if (!cell || !outer.intersects(visible))
            continue;
        const bool selected = i == m_nCurSel;
        // The highlight is laid under the whole outer rectangle before the cell draws; the clip
        // below leaves the frame around it untouched.
        if (selected && m_bShowSelection && m_nSelFrame > 0)
            p.fillRect(outer, palette().color(QPalette::Highlight));
        // Save and restore keep a cell's clip, pen or transform from reaching the next cell.
        p.save();
        p.setClipRect(r);
        cell->Draw(p, r, selected);
        p.restore();
    }
}

void TUISwatchWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// GetCellRect subtracts the bar's value, so a repaint is enough to move the cells.
void TUISwatchWnd::scrollContentsBy(int, int) { viewport()->update(); }

void TUISwatchWnd::mousePressEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A press on empty space keeps the selection, and a press on the selected cell reports
        // nothing.
        if (hit >= 0 && hit != m_nCurSel) {
            SetCurSel(hit);
            Notify(SWN_SELCHANGE);
        }
    } else if (event->button() == Qt::RightButton) {
        // Selects before reporting the right click, so a parent opening a menu finds the clicked
        // cell current.
        if (hit >= 0 && hit != m_nCurSel) {
            SetCurSel(hit);
            Notify(SWN_SELCHANGE);
        }
        Notify(hit >= 0 ? SWN_RCLICKCELL : SWN_RCLICKEMPTY);
    }
    event->accept();
}

void TUISwatchWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the first press of a double click as an ordinary press, so the selection change is
    // reported before this.
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) >= 0)
        Notify(SWN_DBLCLK);
    event->accept();
}

void TUISwatchWnd::Notify(int nCode)
{
    if (!m_bNotify)
        return;
    // Only a direct parent that is a TUIDialog is told; with another parent the code is dropped.
    if (auto* dialog = dynamic_cast<TUIDialog*>(parentWidget()))
        dialog->ReflectControlNotify(TUIGetDlgCtrlID(this), nCode);
}
