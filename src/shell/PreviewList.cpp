/*
 * Lays frames out as one row of square cells with selection, drag to reorder and arrow keys.
 * Pictures sit in a vector beside the base class's items, and adding, deleting and moving change
 * both at the same index. The scroll position is the index of the first cell shown; drawing, hit
 * testing and the drop marker convert between pixels and indexes with it and the cell size. A
 * press selects and arms a drag, moves carry the image and marker, and the release passes a gap to
 * MoveItem. The current frame is asked of the parent, not stored.
 */
#include "shell/PreviewList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/WindowMessage.h"

namespace {

constexpr int kCaptionHeight = 28;
constexpr int kCellInset = 5;
constexpr int kDragDistance = 10;

// A COLORREF keeps red in its low byte, so 0x940B04 is red 4, green 11, blue 148, a dark blue.
QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

} // namespace

void PreviewListItem::Draw(QPainter* pDC, const QRect& rect, const QImage* pPicture, bool bCaption,
                           const QPalette& palette) const
{
    QPainter& p = *pDC;
    QRect pictureArea = rect;
    if (bCaption)
        pictureArea.setBottom(rect.bottom() - kCaptionHeight);
    if (pPicture && !pPicture->isNull() && pictureArea.width() > 0 && pictureArea.height() > 0) {
        // The picture scales up or down to the largest size that fits, then is centred. In an
        // 80-pixel cell with a caption the area is 68 by 40, so a 200 by 100 picture becomes 68 by
        // 34 and starts 3 pixels down.
        const QSize fitted = pPicture->size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
        const QRect target(pictureArea.left() + (pictureArea.width() - fitted.width()) / 2,
                           pictureArea.top() + (pictureArea.height() - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, *pPicture);
    }
    if (bCaption) {
        // QRect's bottom is its last row, not one past it, so the 1 makes the band end exactly on
        // the bottom row of the cell's rectangle.
        const QRect band(rect.left(), rect.bottom() + 1 - kCaptionHeight, rect.width(), kCaptionHeight);
        p.fillRect(band, bSelected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        p.setPen(bSelected ? palette.color(QPalette::HighlightedText) : FromColorRef(0x940B04));
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(7);
        p.setFont(font);
        p.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(text.GetString()));
    }
}

CPreviewList::CPreviewList(QWidget* parent) : CListCtrlEx(Qt::Horizontal, parent)
{
    m_bNoPopup = true;
    m_bZeroCommandWParam = true;
    // Cell positions are worked out from the bar's value while painting, so a change of value
    // needs a full repaint.
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this](int) { update(); });
}

CPreviewList::~CPreviewList() = default;

BOOL CPreviewList::Create(DWORD dwStyle, const RECT& rect, QWidget* pParent, UINT nID)
{
    m_bNoPopup = true;
    const BOOL ok = CListCtrlEx::Create(dwStyle, rect, pParent, nID);
    // The cell size depends on the client height, so it is measured once the base class has
    // applied the rectangle.
    UpdateStripRange();
    return ok;
}

int CPreviewList::GetScrollPos() const { return m_pScrollBar->value(); }

void CPreviewList::SetScrollPos(int nPos)
{
    m_pScrollBar->setValue(std::clamp(nPos, m_pScrollBar->minimum(), m_pScrollBar->maximum()));
    update();
}

// Fits the bar and the cell size to the item count and the window's height. Five frames give
// positions 0 to 4, so even the last frame can stand at the left edge; an empty strip gives 0 to 0
// and hides the bar.
void CPreviewList::UpdateStripRange()
{
    // Showing or moving the bar can lead back here, for example through a resize; the flag turns
    // such a nested call into a no-op.
    if (m_bInRangeUpdate)
        return;
    m_bInRangeUpdate = true;
    const int count = GetItemCount();
    // One frame still gets two positions.
    const int maximum = count == 1 ? 1 : std::max(0, count - 1);
    const bool show = maximum > 0;
    m_pScrollBar->setRange(0, maximum);
    m_pScrollBar->setSingleStep(1);
    m_pScrollBar->setPageStep(2);
    if (show != m_pScrollBar->isVisibleTo(this))
        m_pScrollBar->setVisible(show);
    const int bar = m_pScrollBar->sizeHint().height();
    m_pScrollBar->setGeometry(0, height() - bar, width(), bar);
    // At least 1, because hit testing, dragging and EnsureVisible divide by the cell size.
    m_nCell = std::max(1, GetClientRect().height());
    m_bInRangeUpdate = false;
}

void CPreviewList::SetShowCaptions(bool bShow)
{
    m_bShowCaptions = bShow;
    update();
}

QRect CPreviewList::GetItemsRect() const
{
    QRect r = QRect(0, 0, m_nCell, m_nCell).adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
    if (m_bShowCaptions)
        r.setBottom(r.bottom() - kCaptionHeight);
    return r;
}

// Adds a frame with no picture yet; SetPicture supplies it later. A position outside 0 to the
// count is pulled to the nearer end. The list owns the item, and the returned pointer is valid
// until that item is removed.
PreviewListItem* CPreviewList::AddItem(int nPos, const CString& caption, int nPictureRef)
{
    auto item = std::make_unique<PreviewListItem>();
    item->text = caption;
    item->nRef = nPictureRef;
    item->nReference = nPictureRef;
    PreviewListItem* p = item.get();
    nPos = std::clamp(nPos, 0, GetItemCount());
    InsertItem(nPos, std::move(item));
    // The empty picture goes in at the item's own index; otherwise the later frames would show
    // their neighbours' pictures.
    m_pictures.insert(m_pictures.begin() + nPos, QImage());
    UpdateStripRange();
    update();
    return p;
}

void CPreviewList::DeleteItem(int nIndex)
{
    if (!GetItem(nIndex))
        return;
    RemoveItemAt(nIndex);
    m_pictures.erase(m_pictures.begin() + nIndex);
    UpdateStripRange();
    update();
}

void CPreviewList::DeleteAll()
{
    CListCtrlEx::DeleteAll();
    m_pictures.clear();
    UpdateStripRange();
}

void CPreviewList::SetPicture(int nIndex, const QImage& picture)
{
    if (!GetItem(nIndex))
        return;
    // A deep copy, so the caller may go on drawing into its image or free the buffer behind it.
    m_pictures[size_t(nIndex)] = picture.copy();
    InvalidateItem(nIndex);
}

const QImage* CPreviewList::GetPicture(int nIndex) const
{
    if (!GetItem(nIndex) || m_pictures[size_t(nIndex)].isNull())
        return nullptr;
    // The pointer leads into the vector, so adding, deleting or moving a frame can invalidate it.
    // Use it at once rather than keeping it.
    return &m_pictures[size_t(nIndex)];
}

void CPreviewList::InvalidateItem(int nIndex)
{
    if (m_bNoRedraw || !GetItem(nIndex))
        return;
    update(QRect((nIndex - GetScrollPos()) * m_nCell, 0, m_nCell, m_nCell));
}

int CPreviewList::CurrentFrame() const
{
    // The parent's answer is not checked here, so callers that use it as an index clamp it first.
    return int(SendMessageTo(parentWidget(), WM_PREVIEWLIST_GETCURRENT, 0, 0));
}

// An exclusive call clears the other frames before the index is checked, so an index out of range
// with bExclusive set empties the selection, and does so without a notification.
void CPreviewList::Select(int nIndex, BOOL bExclusive, BOOL bSilent)
{
    ListItem* item = GetItem(nIndex);
    if (bExclusive)
        for (auto& other : m_items)
            if (other.get() != item)
                other->bSelected = 0;
    if (!item) {
        update();
        return;
    }
    const BYTE before = item->bSelected;
    item->bSelected = bExclusive ? 1 : !item->bSelected;
    update();
    if (!bSilent && !m_bNoRedraw) {
        // The notification carries a copy with the selection state from before the click, so a
        // receiver can compare it with the item's new state.
        ListItem copy = *item;
        copy.bSelected = before;
        Notify(LCXN_SELECT, &copy, nIndex, nIndex);
    }
}

// Replaces the whole selection with the frames from a to b, given in either order and clamped to
// the list. With ten frames, SelectRange(5, 2) selects 2 to 5 and sends one notification, for
// frame 2.
void CPreviewList::SelectRange(int a, int b)
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    a = std::clamp(a, 0, count - 1);
    b = std::clamp(b, 0, count - 1);
    for (int i = 0; i < count; ++i)
        m_items[size_t(i)]->bSelected = i >= std::min(a, b) && i <= std::max(a, b);
    update();
    if (!m_bNoRedraw) {
        ListItem copy = *GetItem(b);
        copy.bSelected = 0;
        Notify(LCXN_SELECT, &copy, b, b);
    }
}

int CPreviewList::GetFirstSelectedIndex() const { return CListCtrlEx::GetFirstSelectedIndex(); }

BOOL CPreviewList::HasSingleRun() const
{
    int first, end;
    GetSelectedRun(first, end);
    return first >= 0;
}

// Frames 2, 3 and 4 selected give 2 and 5; frames 2 and 4 alone give -1 and -1, since the last
// loop finds a selected frame after the first run. The outputs are set before any return.
void CPreviewList::GetSelectedRun(int& nFirst, int& nEnd) const
{
    nFirst = nEnd = -1;
    const int count = GetItemCount();
    int i = 0;
    while (i < count && !m_items[size_t(i)]->bSelected)
        ++i;
    if (i == count)
        return;
    int j = i;
    while (j < count && m_items[size_t(j)]->bSelected)
        ++j;
    for (int k = j; k < count; ++k)
        if (m_items[size_t(k)]->bSelected)
            return;
    nFirst = i;
    nEnd = j;
}

// Takes nTo as a gap counted before the frame is lifted out, as a drop gives it. With A B C D E,
// moving 1 to gap 4 lowers nTo to 3 and gives A C D B E, so B lands in front of E as the marker
// showed. Unlike Select, it notifies even while redrawing is off.
void CPreviewList::MoveItem(int nFrom, int nTo)
{
    if (!GetItem(nFrom) || nFrom == nTo)
        return;
    if (nFrom < nTo)
        --nTo;
    const int count = GetItemCount();
    nTo = std::clamp(nTo, 0, count);
    const ListItem copy = *GetItem(nFrom);
    // With the frame lifted out, count - 1 items remain, so that is the last valid place to
    // insert.
    const int at = std::min(nTo, count - 1);
    std::unique_ptr<ListItem> item = std::move(m_items[size_t(nFrom)]);
    QImage picture = std::move(m_pictures[size_t(nFrom)]);
    m_items.erase(m_items.begin() + nFrom);
    m_pictures.erase(m_pictures.begin() + nFrom);
    m_items.insert(m_items.begin() + at, std::move(item));
    m_pictures.insert(m_pictures.begin() + at, std::move(picture));
    update();
    Notify(LCXN_MOVE, &copy, nFrom, nTo);
}

// While redrawing is off, paintEvent shows its kept image, InvalidateItem does nothing and
// selection changes are not notified. Turning it back on repaints once for everything that
// changed.
void CPreviewList::SetNoRedraw(BOOL bNoRedraw)
{
    m_bNoRedraw = bNoRedraw;
    if (!bNoRedraw)
        update();
}

void CPreviewList::ScrollBy(int dCells) { SetScrollPos(GetScrollPos() + dCells); }

int CPreviewList::ItemFromPoint(int x, int y) const
{
    const QRect client = GetClientRect();
    if (x < 0 || y < 0 || x >= client.width() || y >= client.height())
        return -1;
    // With 80-pixel cells and scroll position 3, x 170 falls in the third visible cell, frame 5.
    const int i = GetScrollPos() + x / m_nCell;
    return i < GetItemCount() ? i : -1;
}

void CPreviewList::MakeDragImage(int nIndex)
{
    // 12 is the 5-pixel inset and the extra pixel on both sides, so the drag image has the size of
    // the cell's drawn contents.
    const int side = std::max(1, m_nCell - 12);
    m_dragImage = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_dragImage.fill(Qt::white);
    const auto* item = static_cast<const PreviewListItem*>(GetItem(nIndex));
    if (!item)
        return;
    QPainter p(&m_dragImage);
    item->Draw(&p, m_dragImage.rect(), GetPicture(nIndex), m_bShowCaptions, palette());
}

// Records the gap and leaves the drawing to paintEvent. The gap runs from 0 to the count, where
// the count means behind the last frame, and a repaint is asked for just when it changes.
void CPreviewList::DrawDropMarker(int x, int, BOOL bShow)
{
    int target = -1;
    if (bShow)
        target = std::clamp(GetScrollPos() + std::max(0, x) / m_nCell, 0, GetItemCount());
    if (target != m_nDropTarget) {
        m_nDropTarget = target;
        update();
    }
}

void CPreviewList::EnsureVisible(int nIndex)
{
    if (!GetItem(nIndex))
        return;
    // Counts whole cells, at least one. A 240-pixel client with 80-pixel cells shows three, so
    // from position 0 frame 4 scrolls to 2 and becomes the rightmost cell.
    const int visible = std::max(1, GetClientRect().width() / m_nCell);
    const int pos = GetScrollPos();
    if (nIndex < pos)
        SetScrollPos(nIndex);
    else if (nIndex >= pos + visible)
        SetScrollPos(nIndex - visible + 1);
    else
        InvalidateItem(nIndex);
}

// mouseMoveEvent runs timer 1 while a drag is left of the strip and timer 2 while it is right of
// it, so scrolling goes on with the mouse held still.
void CPreviewList::OnTimer(int nIDEvent)
{
    if (nIDEvent == 1)
        ScrollBy(-1);
    else if (nIDEvent == 2)
        ScrollBy(1);
}

void CPreviewList::resizeEvent(QResizeEvent*)
{
    UpdateStripRange();
}

void CPreviewList::paintEvent(QPaintEvent*)
{
    const QRect client = GetClientRect();
    // With redrawing off the old image is reused, unless the size changed and it no longer fits.
    // The minimum of 1 by 1 avoids a null image, which could not be painted on.
    if (!m_bNoRedraw || m_backing.size() != client.size().expandedTo(QSize(1, 1))) {
        QImage backing(client.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        backing.fill(palette().color(QPalette::Base));
        QPainter p(&backing);
        const int current = GetItemCount() > 0 ? CurrentFrame() : -1;
        const int pos = GetScrollPos();
        for (int i = pos; i < GetItemCount(); ++i) {
            const int x = (i - pos) * m_nCell;
            if (x >= client.width())
                break;
            // Each cell is painted into an image of its own, which clips a long caption at the
            // cell's edge.
            QImage cell(m_nCell, m_nCell, QImage::Format_ARGB32_Premultiplied);
            cell.fill(Qt::white);
            {
                QPainter cp(&cell);
                QRect r = cell.rect();
                const auto* item = static_cast<const PreviewListItem*>(GetItem(i));
                if (i == current || item->bSelected) {
                    // A dark red line, one pixel wide, around a light red band; the inner fill
                    // then leaves the band visible just within the inset.
                    cp.fillRect(r, FromColorRef(150));
                    cp.fillRect(r.adjusted(1, 1, -1, -1), FromColorRef(9869055));
                    r.adjust(kCellInset, kCellInset, -kCellInset, -kCellInset);
                    cp.fillRect(r, palette().color(QPalette::Base));
                } else {
                    r.adjust(kCellInset, kCellInset, -kCellInset, -kCellInset);
                }
                item->Draw(&cp, r.adjusted(1, 1, -1, -1), GetPicture(i), m_bShowCaptions, palette());
            }
            p.drawImage(x, 0, cell);
        }
        m_backing = backing;
    }
    QPainter p(this);
    p.drawImage(client.topLeft(), m_backing);
    // The marker and the drag image go over the kept image and are not part of it, so they follow
    // the mouse even with redrawing off.
    if (m_bDragging && m_nDropTarget >= 0) {
        const int x = m_nCell * (m_nDropTarget - GetScrollPos());
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(x, 0, x, m_nCell);
        p.drawLine(x - 3, -1, x + 3, -1);
        p.drawLine(x - 3, m_nCell, x + 3, m_nCell);
    }
    if (m_bDragging && m_bDragImageShown && !m_dragImage.isNull()) {
        p.setOpacity(0.6);
        p.drawImage(m_ptDragImage - m_ptHotspot, m_dragImage);
    }
}

void CPreviewList::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    const int index = ItemFromPoint(pt.x(), pt.y());
    if (event->button() == Qt::RightButton) {
        if (index >= 0)
            Select(index, TRUE, FALSE);
        ShowContextMenu(event->globalPosition().toPoint(), true);
        return;
    }
    if (event->button() != Qt::LeftButton || index < 0)
        return;
    // Shift is tested before Ctrl, so both together select a range, which starts at the parent's
    // current frame rather than at the last click.
    if (event->modifiers() & Qt::ShiftModifier)
        SelectRange(CurrentFrame(), index);
    else
        Select(index, !(event->modifiers() & Qt::ControlModifier), FALSE);
    m_bDragArmed = true;
    m_nDragSource = index;
    m_ptPress = pt;
}

void CPreviewList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (m_bDragArmed && !m_bDragging &&
        (std::abs(pt.x() - m_ptPress.x()) > kDragDistance || std::abs(pt.y() - m_ptPress.y()) > kDragDistance)) {
        m_bDragging = true;
        MakeDragImage(m_nDragSource);
        // The image is drawn at the pointer minus this spot. As the pointer's y is taken as 0, the
        // -2 holds the image 2 pixels below the top edge, and it moves sideways alone.
        m_ptHotspot = QPoint(m_ptPress.x() % m_nCell, -2);
        m_bDragImageShown = true;
        m_nDropTarget = -1;
        // The grab keeps mouse moves coming outside the widget, which scrolling past the edges
        // depends on.
        grabMouse();
    }
    if (!m_bDragging)
        return;
    const QRect client = GetClientRect();
    m_ptDragImage = QPoint(pt.x(), 0);
    if (pt.x() >= 0 && pt.x() < client.width()) {
        StopTimer(1);
        StopTimer(2);
        m_bAutoScrolling = false;
        m_bDragImageShown = true;
        DrawDropMarker(pt.x(), pt.y(), TRUE);
    } else {
        m_bAutoScrolling = true;
        m_bDragImageShown = false;
        DrawDropMarker(pt.x(), pt.y(), FALSE);
        const int timer = pt.x() < 0 ? 1 : 2;
        // 3 - timer is the other timer of the pair, so the strip cannot be pulled both ways. The
        // check below keeps a stream of moves from restarting a timer that already runs.
        StopTimer(3 - timer);
        if (!IsTimerRunning(timer))
            StartTimer(timer);
    }
    update();
}

void CPreviewList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragArmed = false;
    if (!m_bDragging)
        return;
    // Source and target are read before EndDragState clears up the drag. MoveItem clamps a target
    // beyond either end.
    const int source = m_nDragSource;
    const int target = GetScrollPos() + event->position().toPoint().x() / m_nCell;
    StopTimer(1);
    StopTimer(2);
    EndDragState();
    update();
    MoveItem(source, target);
}

void CPreviewList::keyPressEvent(QKeyEvent* event)
{
    // Accepts every key, so that none travels on to the parent widget, even those the strip does
    // not use.
    event->accept();
    const int key = event->key();
    const int count = GetItemCount();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || count == 0)
        return;
    const int current = std::clamp(CurrentFrame(), 0, count - 1);
    // Wraps at both ends: with five frames, Left from 0 gives (0 + 5 - 1) % 5 = 4 and Right from 4
    // gives 0.
    const int next = key == Qt::Key_Left ? (current + count - 1) % count : (current + 1) % count;
    Select(next, TRUE, FALSE);
    EnsureVisible(next);
}
