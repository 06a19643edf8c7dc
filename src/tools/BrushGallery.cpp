/*
 * Shows brush tips as a scrolling grid of thumbnails and passes the user's choice on to the
 * current brush tool. The gallery owns the cells and does layout, hit testing and scrolling; a
 * cell points to a tip it does not own and draws or edits it. Mouse events become viewport points,
 * HitTest turns these into an index, and SelectCell tells the old and new cells, whose OnSelect
 * reaches the tool. Cells ask for repaints through their gallery pointer, which SetCell fills in.
 * Layout depends on the viewport width and the cell count, so a change to either has to be
 * followed by UpdateScrollBar.
 */
#include "tools/BrushGallery.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

#include "platform/framework/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/KitPaint.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"
#include "raster/BrushTip.h"
#include "raster/FillKernels.h"
#include "raster/LockedLTB.h"
#include "tools/BrushMt.h"
#include "tools/BrushOptionsDlg.h"
#include "tools/BrushTable.h"
#include "tools/ToolManager.h"

std::unique_ptr<LockedLTB> MakeTipPicture(WinRXBrushTip* tip)
{
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    // Only 8-bit masks are accepted, as the mask is used as one coverage value per pixel.
    if (!mask || !mask->pixels || mask->bitsPerPixel != 8 || mask->width <= 0 || mask->height <= 0)
        return nullptr;
    auto picture = std::make_unique<LockedLTB>(1, 2);
    // Created white: the tip goes on in black.
    if (!picture->Create(mask->width, mask->height, 32, true))
        return nullptr;
    PaintColourThroughMask(&picture->surface, &picture->surface, 0, mask);
    return picture;
}

namespace {

// Prefers the mask's real size, which is also the size of an unshrunk thumbnail, and falls back on
// the tip's own fields when there is no mask.
CSize TipSize(WinRXBrushTip* tip)
{
    if (!tip)
        return CSize(0, 0);
    if (RasterSurface* mask = tip->GetTipMask())
        return CSize(mask->width, mask->height);
    return CSize(tip->width, tip->height);
}

}  // namespace

// ---- cell

CBrushGalleryCell::CBrushGalleryCell(WinRXBrushTip* tip, int cellWidth, int cellHeight)
    : m_pTip(tip), m_nCellWidth(cellWidth), m_nCellHeight(cellHeight)
{
    RenderThumbnail();
}

CBrushGalleryCell::~CBrushGalleryCell() = default;

void CBrushGalleryCell::RenderThumbnail()
{
    // A null result also drops the old thumbnail, and Paint then leaves the cell white.
    m_pThumbnail = MakeTipPicture(m_pTip);
    if (!m_pThumbnail)
        return;
    const int tipWidth = m_pThumbnail->GetWidth(), tipHeight = m_pThumbnail->GetHeight();
    int width = tipWidth, height = tipHeight;
    // Width is fitted first and height second, on the already reduced figures, so the proportions
    // hold through both steps. In a 28 x 28 cell a 100 x 400 tip becomes 18 x 72, then 4 x 18. A
    // tip exactly as large as the cell is not shrunk.
    if (width > m_nCellWidth) {
        const double factor = double(m_nCellWidth - 10) / double(width);
        width = m_nCellWidth - 10;
        height = int(double(height) * factor);
    }
    if (height > m_nCellHeight) {
        const double factor = double(m_nCellHeight - 10) / double(height);
        height = m_nCellHeight - 10;
        width = int(double(width) * factor);
    }
    // A long thin tip would otherwise scale to nothing across.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != tipWidth || height != tipHeight)
        m_pThumbnail->Resize(CSize(width, height));
}

void CBrushGalleryCell::Paint(CDC* pDC, const CRect& rect)
{
    if (!pDC)
        return;
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    if (m_pThumbnail) {
        const CSize tip = TipSize(m_pTip);
        // Judged by the tip's size, not the thumbnail's, which has already been made to fit.
        const bool large = tip.cx > rect.Width() || tip.cy > rect.Height();
        const int w = m_pThumbnail->GetWidth(), h = m_pThumbnail->GetHeight();
        // A shrunk tip leaves the bottom of the cell to its size in figures.
        const int room = large ? rect.Height() - 9 : rect.Height();
        // For the 4 x 18 thumbnail in a 28 x 28 cell, room is 19, so it is drawn 12 pixels in from
        // the left and at the very top, clear of the figures below.
        const int x = rect.left + (rect.Width() - w) / 2;
        const int y = rect.top + (room - h) / 2;
        const RECT dst{x, y, x + w, y + h};
        GdiPaintKitBitmap(pDC, m_pThumbnail->kitBitmap, nullptr, &dst);
        if (large) {
            char text[16];
            // The longer side stands for the tip: 100 x 400 is labelled 400.
            std::snprintf(text, sizeof text, "%d", int(std::max(tip.cx, tip.cy)));
            CFont font;
            font.CreatePointFont(50, "Sans Serif", pDC);
            CFont* oldFont = pDC->SelectObject(&font);
            const int oldMode = pDC->SetBkMode(TRANSPARENT);
            const COLORREF oldColour = pDC->SetTextColor(RGB(0, 0, 0));
            CRect band(rect.left, rect.bottom - 10, rect.right, rect.bottom);
            pDC->DrawText(CString(text), &band, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            pDC->SetTextColor(oldColour);
            pDC->SetBkMode(oldMode);
            // The font is a local object, so it has to be out of the DC before it is destroyed at
            // the end of this block.
            pDC->SelectObject(oldFont);
        }
    }
    if (m_bSelected) {
        CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
        // Without the null brush, Rectangle would fill its inside and cover the thumbnail.
        CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(&rect);
        // The stock call returns the general base type; the cast finds the pen or brush that
        // SelectObject needs and passes over null.
        if (auto* pen = dynamic_cast<CPen*>(oldPen))
            pDC->SelectObject(pen);
        if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
            pDC->SelectObject(brush);
    }
}

CString CBrushGalleryCell::GetToolTipText() const
{
    return CString();
}

void CBrushGalleryCell::OnDoubleClick()
{
    CustomiseTip();
}

// Changes the mark and nothing else; the brush tool is not told. An unchanged state returns early
// and saves a repaint.
void CBrushGalleryCell::SetSelected(bool bSelected)
{
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    Invalidate();
}

void CBrushGalleryCell::OnSelect(bool bSelected)
{
    SetSelected(bSelected);
    // Losing the selection does not take the tip away from the tool, which keeps it until another
    // is set.
    if (!bSelected)
        return;
    // With a tool that is not a brush the cell is still marked, but no tip is handed over.
    if (auto* brush = dynamic_cast<CBrushMt*>(GetToolManager()->GetCurrentTool()))
        brush->SetTip(m_pTip);
    Invalidate();
}

// Tips are edited in place, so whoever shares the pointer sees the new values. They are written
// only after OK; a cancelled dialog, or a tip of neither kind, returns false with nothing changed.
bool CBrushGalleryCell::CustomiseTip()
{
    QWidget* parent = m_pGallery ? m_pGallery->window() : nullptr;
    if (auto* round = dynamic_cast<WinRXRoundBrushTip*>(m_pTip)) {
        CBrushOptionsDlg dialog(parent);
        dialog.SetFromTip(round);
        if (RunBrushDialog(dialog) != IDOK)
            return false;
        round->SetSize(dialog.m_nSize);
        round->SetHardness(dialog.m_nHardness);
        round->spacing = dialog.m_nSpacing;
        round->SetRoundness(dialog.m_nRoundness);
        round->SetAngle(dialog.m_nAngle);
    } else if (auto* bitmap = dynamic_cast<WinRXBitmapBrushTip*>(m_pTip)) {
        CBitmapBrushOptionsDlg dialog(parent);
        // Brings the stored value into 1 to 100 before the dialog shows it: a spacing of 250 opens
        // as 100.
        dialog.m_nSpacing = std::clamp(int(bitmap->spacing), 1, 100);
        if (RunBrushDialog(dialog) != IDOK)
            return false;
        bitmap->spacing = dialog.m_nSpacing;
    } else {
        return false;
    }
    // The tip changed in place: the next save writes the brush-tip file.
    GetBrushTable()->SetModifiedFlag();
    RenderThumbnail();
    Invalidate();
    return true;
}

void CBrushGalleryCell::Invalidate()
{
    // A cell not yet placed in a gallery has nothing to repaint.
    if (m_pGallery)
        m_pGallery->InvalidateCell(this);
}

// ---- gallery

CBrushGallery::CBrushGallery(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Qt no longer clears the background with this set, so paintEvent must fill the whole exposed
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(GetCellSize().cy);
}

CBrushGallery::~CBrushGallery() = default;

void CBrushGallery::Create(QWidget* parent, int cellWidth, int cellHeight, int gapX, int gapY, int margin, UINT nID)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    // Sizes of at least 1 and gaps of at least 0 keep the cell pitch positive for the layout
    // divisions.
    m_nCellWidth = std::max(1, cellWidth);
    m_nCellHeight = std::max(1, cellHeight);
    m_nGapX = std::max(0, gapX);
    m_nGapY = std::max(0, gapY);
    m_nMargin = std::max(0, margin);
    verticalScrollBar()->setSingleStep(GetCellSize().cy);
    TUISetDlgCtrlID(this, int(nID));
    UpdateScrollBar();
    // Needed after setParent, which leaves a widget hidden.
    show();
}

// An index out of range gives null, and SelectCell relies on this for -1.
CBrushGalleryCell* CBrushGallery::GetCell(int index) const
{
    return index >= 0 && index < GetCount() ? m_cells[size_t(index)].get() : nullptr;
}

int CBrushGallery::FindCell(const CBrushGalleryCell* cell) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_cells[size_t(i)].get() == cell)
            return i;
    return -1;
}

int CBrushGallery::SetCell(int index, std::unique_ptr<CBrushGalleryCell> cell)
{
    // The cell was taken by value, so a refused one is destroyed on return. An index equal to the
    // count is allowed and appends.
    if (!cell || index < 0 || index > GetCount())
        return -1;
    cell->m_pGallery = this;
    if (index == GetCount()) {
        m_cells.push_back(std::move(cell));
    } else {
        // m_nSelection stays as it is on a replacement, so the new cell takes over the mark. The
        // replaced cell is destroyed, and pointers to it die with it.
        cell->m_bSelected = index == m_nSelection;
        m_cells[size_t(index)] = std::move(cell);
    }
    UpdateScrollBar();
    viewport()->update();
    return index;
}

void CBrushGallery::RemoveCell(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_cells.erase(m_cells.begin() + index);
    // Keeps m_nSelection on the same cell as the later ones move down. With cell 5 selected,
    // removing cell 2 makes it 4, while removing cell 5 leaves -1.
    if (m_nSelection == index)
        m_nSelection = -1;
    else if (m_nSelection > index)
        --m_nSelection;
    UpdateScrollBar();
    viewport()->update();
}

void CBrushGallery::RemoveAll()
{
    m_cells.clear();
    m_nSelection = -1;
    UpdateScrollBar();
    viewport()->update();
}

void CBrushGallery::SelectCell(int index, bool notify)
{
    if (index < 0 || index >= GetCount())
        index = -1;
    // Only a real change deselects the old cell, but the chosen cell is told below even when it
    // was already selected. Clicking it again therefore gives its tip to a brush tool picked
    // since.
    if (index != m_nSelection) {
        if (CBrushGalleryCell* old = GetCell(m_nSelection)) {
            if (notify)
                old->OnSelect(false);
            else
                old->SetSelected(false);
        }
    }
    m_nSelection = index;
    if (CBrushGalleryCell* cell = GetCell(index)) {
        if (notify)
            cell->OnSelect(true);
        else
            cell->SetSelected(true);
    }
}

int CBrushGallery::GetColumnCount() const
{
    const int pitch = GetCellSize().cx;
    // With the default pitch of 30 and margin of 1, a viewport 200 wide holds 199 / 30 = 6
    // columns. The result is at least 1, because callers divide by it.
    return std::max(1, (viewport()->width() - m_nMargin) / std::max(1, pitch));
}

CRect CBrushGallery::GetCellRect(int index) const
{
    const CBrushGalleryCell* cell = GetCell(index);
    if (!cell)
        return CRect();
    const int columns = GetColumnCount();
    const CSize pitch = GetCellSize();
    const int x = m_nMargin + (index % columns) * pitch.cx;
    // Cells run row by row, less the scroll offset. With 6 columns, pitch 30, margin 1 and a
    // scroll of 30, cell 8 is at x = 1 + 2 * 30 = 61 and y = 1 + 30 - 30 = 1.
    const int y = m_nMargin + (index / columns) * pitch.cy - verticalScrollBar()->value();
    return CRect(x, y, x + cell->GetCellWidth(), y + cell->GetCellHeight());
}

// The rectangles leave out the gaps, so a point between two cells hits nothing.
int CBrushGallery::HitTest(QPoint point) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetCellRect(i).PtInRect(CPoint(point.x(), point.y())))
            return i;
    return -1;
}

void CBrushGallery::InvalidateCell(const CBrushGalleryCell* cell)
{
    const int index = FindCell(cell);
    if (index < 0)
        return;
    const CRect r = GetCellRect(index);
    viewport()->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void CBrushGallery::UpdateScrollBar()
{
    const int columns = GetColumnCount();
    // Rounds up so that a part-filled row counts. 20 cells in 6 columns make 25 / 6 = 4 rows; at
    // pitch 30 and margin 1 that is 122 pixels, and a viewport 100 high scrolls from 0 to 22.
    const int rows = (GetCount() + columns - 1) / columns;
    const int content = 2 * m_nMargin + rows * GetCellSize().cy;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void CBrushGallery::Notify(int nCode)
{
    // The control id goes in the low word and the code in the high word, with the gallery's own
    // pointer in LPARAM. Without a parent the notice is dropped.
    if (QWidget* parent = parentWidget())
        SendMessageTo(parent, WM_COMMAND, MAKEWPARAM(TUIGetDlgCtrlID(this), nCode), LPARAM(this));
}

void CBrushGallery::ClickAt(QPoint point)
{
    const int index = HitTest(point);
    // A click on empty space keeps the present selection.
    if (index >= 0)
        SelectCell(index, true);
}

void CBrushGallery::DoubleClickAt(QPoint point)
{
    const int index = HitTest(point);
    if (index < 0)
        return;
    // With the mouse, the first press has already selected the cell; this repeat covers direct
    // calls.
    SelectCell(index, true);
    m_cells[size_t(index)]->OnDoubleClick();
}

void CBrushGallery::RightClickAt(QPoint point, QPoint screen)
{
    // Stored before Notify, so that the handler can already read it through GetLastClickPos.
    m_ptLastClick = screen;
    const int index = HitTest(point);
    // The menu's Brush Options acts on the selected cell: the one clicked.
    if (index >= 0)
        SelectCell(index, true);
    Notify(index >= 0 ? BGN_RCLICK_CELL : BGN_RCLICK_EMPTY);
}

void CBrushGallery::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    CPainterDC dc(&painter);
    for (int i = 0; i < GetCount(); ++i) {
        const CRect r = GetCellRect(i);
        // Cells outside the exposed area, including those scrolled out of view, are skipped.
        if (event->rect().intersects(QRect(r.left, r.top, r.Width(), r.Height())))
            m_cells[size_t(i)]->Paint(&dc, r);
    }
}

void CBrushGallery::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the column count and so the number of rows.
    UpdateScrollBar();
}

void CBrushGallery::mousePressEvent(QMouseEvent* event)
{
    // A scroll area hands its viewport's mouse events to these handlers, so the position is
    // already in the coordinates HitTest expects.
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        ClickAt(point);
    else if (event->button() == Qt::RightButton)
        RightClickAt(point, event->globalPosition().toPoint());
    event->accept();
}

void CBrushGallery::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DoubleClickAt(event->position().toPoint());
    event->accept();
}

bool CBrushGallery::viewportEvent(QEvent* event)
{
    // The cells have no tool tips.
    if (event->type() == QEvent::ToolTip)
        return true;
    // The base class passes paint, resize and mouse events on to the handlers above, so the rest
    // must go through it.
    return QAbstractScrollArea::viewportEvent(event);
}
