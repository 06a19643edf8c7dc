/*
 * Draws and runs a list whose rows stack upwards: item 0 is the bottom row and the highest index
 * the top one. Mouse, key and menu input ends in WM_NOTIFY records sent to the parent, which may
 * rebuild the list while handling them, so indices are checked again afterwards. A drag only
 * reports the wanted move; the items stay where they are until the parent changes them. Four
 * timers drive drag start, scrolling up, scrolling down and the hover popup, and m_nScroll, in
 * pixels, ties painting to hit testing.
 */
#include "shell/ListCtrlEx.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "Libraries/WindowsObjects/StdObjects.h"
#include "document/Layer.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"

namespace {

constexpr UINT kIconSheet = 367;
constexpr int kIconSize = 16;
constexpr int kDragStartMs = 300;
constexpr int kAutoScrollMs = 10;
constexpr int kHoverMs = 400;
constexpr int kAutoScrollStep = 4;
constexpr int kLineStep = 12;
constexpr int kPageStep = 96;
constexpr int kPopupSize = 120;

// A COLORREF holds red in its low byte, so 0xC8FFFF becomes red 255, green 255, blue 200.
QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Light above and dark below looks raised; DrawItem swaps the two colours for a pressed cell.
void Draw3dFrame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QFont VariablePitchFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

QRect ScreenRect()
{
    // Without a screen a fixed rectangle stands in, so the popup can still be placed.
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

// The layer's 32-bit picture as an image of its own (the popup must not
// keep pixels that the layer frees).
QImage LayerPicture(CLayer* pLayer)
{
    // Each failure returns a null image, which the popup's paintEvent takes as no picture.
    if (!pLayer || !pLayer->GetImage())
        return QImage();
    LockedBitmap* bitmap = pLayer->GetImage();
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t v = bitmap->GetPixel(x, y);  // 0xAABBGGRR
            // Red and blue change places on the way to QRgb: 0x80FF0000 is blue 255 with alpha
            // 128.
            line[x] = qRgba(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
        }
    }
    return image;
}

} // namespace

// Builds the full menu; ShowContextMenu removes what does not apply. The command ids set here are
// what OnMenuCommand later reads back.
QMenu* CreateListCtrlExMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [menu](const char* text, UINT id) { TUISetCommandId(menu->addAction(QString::fromUtf8(text)), id); };
    add("&New...", ID_LISTCTRLEX_NEW);
    add("&Delete", ID_LISTCTRLEX_DELETE);
    add("P&romote to Layer", ID_LISTCTRLEX_PROMOTE);
    add("Render Text Layer", ID_LISTCTRLEX_RENDERTEXT);
    menu->addSeparator();
    add("&Select All", ID_LISTCTRLEX_SELECTALL);
    menu->addSeparator();
    add("&Properties...", ID_LISTCTRLEX_PROPERTIES);
    return menu;
}

// --- The hover popup.

CListCtrlExPreviewWnd::CListCtrlExPreviewWnd() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // The popup must not take the activation, and with it the keyboard, from the window being
    // used.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFont(VariablePitchFont());
    resize(kPopupSize, kPopupSize);
}

void CListCtrlExPreviewWnd::SetCaption(const CString& text)
{
    m_strCaption = text;
    update();
}

void CListCtrlExPreviewWnd::SetPicture(const QImage& picture)
{
    // A deep copy, so the popup shares no pixels with the caller's image.
    m_picture = picture.copy();
    update();
}

// Does not position the window; the list moves it beforehand. globalPos is the cursor position
// that mouseMoveEvent compares against. The grab brings the next move or press here even when the
// cursor is outside the popup.
void CListCtrlExPreviewWnd::ShowAt(QPoint globalPos)
{
    m_ptShown = globalPos;
    show();
    raise();
    grabMouse();
}

void CListCtrlExPreviewWnd::HidePopup()
{
    // Releases the grab only if this window holds it, so a grab by another widget, such as a list
    // that is dragging, is left alone.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    hide();
}

void CListCtrlExPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(client, FromColorRef(0xC8FFFF));
    const QRect band(2, 2, client.width() - 4, 15);
    p.fillRect(band, FromColorRef(0xB4E1E1));
    Draw3dFrame(p, client, FromColorRef(0xE6FFFF), FromColorRef(0x82CDCD));
    p.setPen(Qt::black);
    p.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, QString::fromUtf8(m_strCaption.GetString()));
    const QRect below(1, 18, client.width() - 2, client.height() - 19);
    p.fillRect(below, Qt::white);
    if (!m_picture.isNull()) {
        // Centres the picture in the white part. At 120 by 120 that part's centre is (59, 68) and
        // the box starts at (15, 24); a 90 by 90 picture is drawn at 59 - 45 + 1 = 15 and 68 - 45
        // + 1 = 24, filling the box exactly. A larger one is cut at the white part's edge.
        const QRect box(below.center().x() - 44, below.center().y() - 44, 90, 90);
        const QPoint at(box.center().x() - m_picture.width() / 2 + 1, box.center().y() - m_picture.height() / 2 + 1);
        p.setClipRect(below);
        p.drawImage(at, m_picture);
    }
}

void CListCtrlExPreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    // A move event at the unchanged position, which can follow the window's appearance, does not
    // close it.
    if (event->globalPosition().toPoint() != m_ptShown)
        HidePopup();
}

void CListCtrlExPreviewWnd::mousePressEvent(QMouseEvent* event)
{
    // Hidden first, so that the grab is released before the list handles the press and perhaps
    // starts a drag of its own.
    HidePopup();
    if (!m_pOwner)
        return;
    const QPoint global = event->globalPosition().toPoint();
    // The press was meant for the list under the cursor, so it is passed on in list coordinates.
    // Otherwise the first click after a popup would be lost.
    const QPoint local = m_pOwner->mapFromGlobal(global);
    QMouseEvent forwarded(QEvent::MouseButtonPress, QPointF(local), QPointF(global), event->button(),
                          event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(m_pOwner, &forwarded);
}

// --- The list.

CListCtrlEx::CListCtrlEx(QWidget* parent) : CListCtrlEx(Qt::Vertical, parent) {}

CListCtrlEx::CListCtrlEx(Qt::Orientation scrollOrientation, QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background, so paintEvent has to cover the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setFont(VariablePitchFont());
    m_pScrollBar = new QScrollBar(scrollOrientation, this);
    m_pScrollBar->hide();
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        // m_nScroll is a vertical offset; a horizontal bar leaves it alone.
        if (m_pScrollBar->orientation() == Qt::Vertical && value != m_nScroll) {
            m_nScroll = value;
            update();
        }
    });
    // The index is the timer number OnTimer switches on: 0 drag start, 1 scroll up, 2 scroll down,
    // 3 hover. They repeat, so 0 and 3 stop themselves when they fire.
    const int periods[4] = {kDragStartMs, kAutoScrollMs, kAutoScrollMs, kHoverMs};
    for (int i = 0; i < 4; ++i) {
        m_timers[i].setInterval(periods[i]);
        connect(&m_timers[i], &QTimer::timeout, this, [this, i] { OnTimer(i); });
    }
}

CListCtrlEx::~CListCtrlEx()
{
    StopTimers();
    // Gives back the popup's mouse grab before the list goes away.
    if (m_pPopup)
        m_pPopup->HidePopup();
}

// The common system colours come from the widget's palette, so the list follows the Qt theme;
// other indices fall back to GetSysColor.
QColor CListCtrlEx::SysColour(int nIndex) const
{
    const QPalette& pal = palette();
    switch (nIndex) {
    case COLOR_BTNFACE: return pal.color(QPalette::Button);
    case COLOR_BTNSHADOW: return pal.color(QPalette::Dark);
    case COLOR_BTNHIGHLIGHT: return pal.color(QPalette::Light);
    case COLOR_WINDOW: return pal.color(QPalette::Base);
    case COLOR_WINDOWTEXT: return pal.color(QPalette::Text);
    case COLOR_HIGHLIGHT: return pal.color(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return pal.color(QPalette::HighlightedText);
    default: return FromColorRef(GetSysColor(nIndex));
    }
}

// The style argument is ignored. RECT's right and bottom are exclusive, so plain differences give
// the size.
BOOL CListCtrlEx::Create(DWORD, const RECT& rect, QWidget* pParent, UINT nID)
{
    setParent(pParent);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    TUISetDlgCtrlID(this, int(nID));
    if (!m_bNoPopup && !m_pPopup) {
        m_pPopup = std::make_unique<CListCtrlExPreviewWnd>();
        m_pPopup->SetOwnerList(this);
    }
    UpdateScrollRange();
    // Qt hides a widget when setParent changes its parent, so it has to be shown again.
    show();
    return TRUE;
}

void CListCtrlEx::SetIconColumns(int n)
{
    m_nIconColumns = std::max(0, n);
    // The one place where the icon sheet is loaded. The right-hand icons come from the same sheet,
    // so SetStateIcons alone does not provide pictures.
    m_icons.Create(kIconSheet, kIconSize, kIconSize, RGB(255, 0, 255));
    update();
}

void CListCtrlEx::SetStateIcons(int n)
{
    m_nRightIcons = std::max(0, n);
    update();
}

QRect CListCtrlEx::GetClientRect() const
{
    QRect r = rect();
    // isVisibleTo ignores whether the list itself is on screen yet, so the layout comes out the
    // same before the window is first shown.
    if (m_pScrollBar->isVisibleTo(this)) {
        if (m_pScrollBar->orientation() == Qt::Vertical)
            r.setRight(r.right() - m_pScrollBar->sizeHint().width());
        else
            r.setBottom(r.bottom() - m_pScrollBar->sizeHint().height());
    }
    return r;
}

void CListCtrlEx::UpdateScrollRange()
{
    const QRect client = GetClientRect();
    const int visibleRows = client.height() / m_cyRow;
    // With 10 items and room for 8 this is 3 rows, and the last position below becomes 2 rows and
    // 1 pixel.
    const int rangeMax = (GetItemCount() - visibleRows + 1) * m_cyRow;
    // The bar is there while the range exceeds one page; positions end one
    // row short of the range's end.
    const bool show = rangeMax >= m_cyRow;
    // Without the blocker, setRange and setValue would run the valueChanged handler while range
    // and offset do not yet agree.
    const QSignalBlocker block(m_pScrollBar);
    m_pScrollBar->setRange(0, std::max(0, rangeMax - (m_cyRow - 1)));
    m_pScrollBar->setSingleStep(kLineStep);
    m_pScrollBar->setPageStep(kPageStep);
    m_pScrollBar->setValue(m_nScroll);
    // Reads the value back because the bar clamps it: after a deletion the old offset may lie past
    // the new end.
    m_nScroll = m_pScrollBar->value();
    if (show != m_pScrollBar->isVisibleTo(this))
        m_pScrollBar->setVisible(show);
    const int bar = m_pScrollBar->sizeHint().width();
    m_pScrollBar->setGeometry(width() - bar, 0, bar, height());
}

void CListCtrlEx::InsertItem(int nPos, std::unique_ptr<ListItem> pItem)
{
    // Positions outside the list go to the nearer end; 0 inserts at the bottom row.
    nPos = std::clamp(nPos, 0, GetItemCount());
    m_items.insert(m_items.begin() + nPos, std::move(pItem));
}

void CListCtrlEx::RemoveItemAt(int nIndex)
{
    m_items.erase(m_items.begin() + nIndex);
    // Steps the walk of GetFirstSelected and GetNextSelected back with the items. With the walk at
    // 2 and item 2 removed it goes to 1, so the next step returns the new item 2, formerly item 3.
    if (m_nIteration >= nIndex && m_nIteration > 0)
        --m_nIteration;
}

// The list owns the item; the returned pointer is good until the item is removed. The view jumps
// back to the top.
ListItem* CListCtrlEx::AddItem(int nPos, const CString& text, DWORD dwOn, DWORD dwRight, DWORD dwDim,
                               DWORD dwDisabled)
{
    auto item = std::make_unique<ListItem>();
    item->text = text;
    item->dwOn = dwOn;
    item->dwRight = dwRight;
    item->dwDim = dwDim;
    item->dwDisabled = dwDisabled;
    ListItem* p = item.get();
    InsertItem(nPos, std::move(item));
    m_nScroll = 0;
    UpdateScrollRange();
    update();
    return p;
}

// Also drops the item's selection. Nothing is repainted here, so the caller has to see to that.
void CListCtrlEx::SetItem(int nIndex, const CString& text, DWORD dwOn, DWORD dwRight, DWORD dwDim,
                          DWORD dwDisabled)
{
    ListItem* item = GetItem(nIndex);
    if (!item)
        return;
    item->text = text;
    item->dwOn = dwOn;
    item->dwRight = dwRight;
    item->dwDim = dwDim;
    item->dwDisabled = dwDisabled;
    item->bSelected = 0;
}

void CListCtrlEx::DeleteItem(int nIndex)
{
    if (!GetItem(nIndex))
        return;
    // The popup may be showing the row that is about to go.
    if (nIndex == m_nHoverItem)
        HidePopup();
    RemoveItemAt(nIndex);
    UpdateScrollRange();
    update();
}

ListItem* CListCtrlEx::GetItem(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return nullptr;
    return m_items[size_t(nIndex)].get();
}

// Sends a copy of the item, so the receiver may delete the original. The record lives on this
// stack frame and must not be kept after the call. Without an item, nm.item stays as constructed.
LRESULT CListCtrlEx::Notify(UINT nCode, const ListItem* pItem, int nItemIndex, int nTarget, QMenu* pMenu,
                            bool bZeroId)
{
    NMLISTCTRLEX nm;
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = UINT_PTR(TUIGetDlgCtrlID(this));
    nm.hdr.code = nCode;
    if (pItem) {
        static_cast<ListItem&>(nm.item) = *pItem;
        nm.item.nIndex = nItemIndex;
    }
    nm.target.nIndex = nTarget;
    nm.pMenu = pMenu;
    const WPARAM id = bZeroId ? 0 : WPARAM(TUIGetDlgCtrlID(this));
    return SendMessageTo(parentWidget(), WM_NOTIFY, id, LPARAM(&nm));
}

void CListCtrlEx::RedrawRow(int nIndex)
{
    if (m_bNoRedraw || !GetItem(nIndex))
        return;
    const QRect client = GetClientRect();
    // Row tops count down from the highest index: of 5 items, item 4 is at 0 and item 0 at 4 rows,
    // less the scroll offset.
    update(QRect(0, (GetItemCount() - nIndex - 1) * m_cyRow - m_nScroll, client.width(), m_cyRow));
}

// Clears the whole selection, then selects nIndex. An index outside the list therefore just
// deselects, without a notification. The second argument is not used.
void CListCtrlEx::Select(int nIndex, BOOL, BOOL bSilent)
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[size_t(i)]->bSelected) {
            m_items[size_t(i)]->bSelected = 0;
            RedrawRow(i);
        }
    ListItem* item = GetItem(nIndex);
    if (!item)
        return;
    item->bSelected = !item->bSelected;
    RedrawRow(nIndex);
    if (!bSilent) {
        // The record shows the item as it was before the selection. After Notify the item is not
        // touched again, since the receiver may have deleted it.
        ListItem copy = *item;
        copy.bSelected = !item->bSelected;
        Notify(LCXN_SELECT, &copy, nIndex, nIndex);
    }
}

// Changes the selection without notifying the parent, and unlike Select can keep the other items
// selected.
void CListCtrlEx::MarkItem(int nIndex, BOOL bClearOthers)
{
    if (bClearOthers)
        for (int i = 0; i < GetItemCount(); ++i)
            if (m_items[size_t(i)]->bSelected) {
                m_items[size_t(i)]->bSelected = 0;
                RedrawRow(i);
            }
    if (ListItem* item = GetItem(nIndex)) {
        item->bSelected = 1;
        RedrawRow(nIndex);
    }
}

int CListCtrlEx::GetFirstSelectedIndex() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[size_t(i)]->bSelected)
            return i;
    return -1;
}

int CListCtrlEx::GetSelectedCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const auto& p) { return p->bSelected != 0; }));
}

// nTo is an insertion position between rows, from 0 to the item count. The items are not moved
// here; the parent gets the wanted index and has to do it.
void CListCtrlEx::MoveItem(int nFrom, int nTo)
{
    if (!GetItem(nFrom) || nFrom == nTo)
        return;
    // Taking the item out shifts the ones above it down by one: moving item 1 to position 3 gives
    // index 2.
    if (nFrom < nTo)
        --nTo;
    nTo = std::clamp(nTo, 0, GetItemCount());
    Notify(LCXN_MOVE, GetItem(nFrom), nFrom, nTo);
}

void CListCtrlEx::StartTimer(int nIDEvent) { m_timers[nIDEvent].start(); }
void CListCtrlEx::StopTimer(int nIDEvent) { m_timers[nIDEvent].stop(); }
bool CListCtrlEx::IsTimerRunning(int nIDEvent) const
{
    return nIDEvent >= 0 && nIDEvent < 4 && m_timers[nIDEvent].isActive();
}

void CListCtrlEx::StopTimers()
{
    for (QTimer& t : m_timers)
        t.stop();
}

// Clears the drag completely but leaves the timers alone; callers stop those themselves.
void CListCtrlEx::EndDragState()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_bDragging = false;
    m_bDragArmed = false;
    m_bAutoScrolling = false;
    m_bDragImageShown = false;
    m_nDropTarget = -1;
    m_nDragSource = -1;
    m_dragImage = QImage();
}

void CListCtrlEx::HidePopup()
{
    StopTimer(3);
    if (m_pPopup)
        m_pPopup->HidePopup();
    // The flag outlives a popup that closes itself on a mouse move. Until it is cleared here the
    // popup does not come back, so it shows once per visit to a row.
    m_bPopupShown = false;
}

void CListCtrlEx::DeleteAll()
{
    // The document changed: nothing in flight may refer to the old items.
    StopTimers();
    EndDragState();
    HidePopup();
    m_nHoverItem = -1;
    // The popup keeps its own copy of the picture, which would otherwise show again for the next
    // document.
    if (m_pPopup)
        m_pPopup->SetPicture(QImage());
    m_items.clear();
    m_nIteration = 0;
    m_nScroll = 0;
    UpdateScrollRange();
    update();
}

// While set, RedrawRow does nothing and paintEvent reuses the last backing image if its size still
// fits. Clearing it does not repaint.
void CListCtrlEx::SetNoRedraw(BOOL bNoRedraw)
{
    m_bNoRedraw = bNoRedraw;
}

BOOL CListCtrlEx::IsSelected(int nIndex) const
{
    const ListItem* item = GetItem(nIndex);
    return item && item->bSelected;
}

// Starts a walk over all items, selected or not, so callers have to test bSelected themselves.
ListItem* CListCtrlEx::GetFirstSelected()
{
    m_nIteration = 0;
    return GetItem(0);
}

ListItem* CListCtrlEx::GetNextSelected()
{
    // The walk stops at the item count, where GetItem returns null; further calls keep returning
    // null.
    if (m_nIteration < GetItemCount())
        ++m_nIteration;
    return GetItem(m_nIteration);
}

// Selects every item, without notifying the parent.
void CListCtrlEx::RefreshSelected()
{
    for (auto& item : m_items)
        item->bSelected = 1;
    update();
}

// Hands pLayer to m_pPreviewLayer. The popup gets a copy of the pixels, and a null layer clears
// its picture.
void CListCtrlEx::SetPreviewLayer(CLayer* pLayer)
{
    m_pPreviewLayer.reset(pLayer);
    if (!m_bNoPopup && m_pPopup)
        m_pPopup->SetPicture(LayerPicture(pLayer));
}

void CListCtrlEx::DrawItemAt(QPainter* pDC, int nIndex)
{
    const QRect client = GetClientRect();
    DrawItem(pDC, nIndex, QRect(0, (GetItemCount() - nIndex - 1) * m_cyRow - m_nScroll, client.width(), m_cyRow));
}

void CListCtrlEx::DrawItem(QPainter* pDC, int nIndex, const QRect& rect)
{
    const ListItem* item = GetItem(nIndex);
    if (!item)
        return;
    QPainter& p = *pDC;
    const QColor face = SysColour(COLOR_BTNFACE);
    const int iconsRight = rect.left() + m_nIconColumns * m_cxColumn;
    p.fillRect(QRect(QPoint(rect.left(), rect.top()), QPoint(iconsRight - 1, rect.bottom())), face);
    // The sheet's first half holds the off pictures and the second half the on pictures, in the
    // same order. With 10 pictures, column 1 uses 1 or 6; with 3 icon columns, the first
    // right-hand icon uses 3 or 8.
    const int half = m_icons.GetImageCount() / 2;
    for (int k = 0; k < m_nIconColumns; ++k) {
        const QRect cell =
            QRect(rect.left() + k * m_cxColumn, rect.top(), m_cxColumn, rect.height()).adjusted(2, 2, -2, -2);
        QPoint at(cell.left() + (cell.width() - kIconSize) / 2, cell.top() + (cell.height() - kIconSize) / 2);
        // The mask keeps the shift below 32, which would be undefined for a DWORD; column 32
        // shares its bit with column 0.
        const DWORD bit = DWORD(1) << (k & 31);
        QPixmap image;
        double opacity = 1.0;
        // Disabled wins over on: the off picture at half strength, without a frame.
        if (item->dwDisabled & bit) {
            image = m_icons.GetPixmap(k);
            opacity = 0.5;
        } else {
            if (item->dwOn & bit) {
                Draw3dFrame(p, cell, SysColour(COLOR_BTNSHADOW), SysColour(COLOR_BTNHIGHLIGHT));
                image = m_icons.GetPixmap(k + half);
                // The picture moves with the pressed frame.
                at += QPoint(1, 1);
            } else {
                Draw3dFrame(p, cell, SysColour(COLOR_BTNHIGHLIGHT), SysColour(COLOR_BTNSHADOW));
                image = m_icons.GetPixmap(k);
            }
            if (item->dwDim & bit)
                opacity = 0.5;
        }
        if (!image.isNull()) {
            p.setOpacity(opacity);
            p.drawPixmap(at, image);
            p.setOpacity(1.0);
        }
    }
    const bool selected = item->bSelected;
    const QRect name(QPoint(iconsRight, rect.top()), rect.bottomRight());
    p.fillRect(name, selected ? SysColour(COLOR_HIGHLIGHT) : SysColour(COLOR_WINDOW));
    // Laid out from the right edge inwards: with rect.right() at 199, icon 0 starts at 184 and
    // icon 1 at 168.
    for (int k = 0; k < m_nRightIcons; ++k) {
        const int img = m_nIconColumns + k + ((item->dwRight >> (k & 31)) & 1 ? half : 0);
        const QPixmap image = m_icons.GetPixmap(img);
        if (!image.isNull())
            p.drawPixmap(rect.right() + 1 - kIconSize * (k + 1), rect.top() + (rect.height() - kIconSize) / 2, image);
    }
    QRect text = name.adjusted(2, 2, -2, -2);
    text.setLeft(text.left() + 2);
    // Keeps the elided name clear of the right-hand icons.
    text.setRight(text.right() - (m_nRightIcons * kIconSize + 5));
    QColor colour = selected ? SysColour(COLOR_HIGHLIGHTTEXT) : SysColour(COLOR_WINDOWTEXT);
    if (item->bInactive)
        colour = face;
    p.setPen(colour);
    p.setFont(font());
    const QString label = QString::fromUtf8(item->text.GetString());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(label, Qt::ElideRight, std::max(0, text.width())));
}

void CListCtrlEx::paintEvent(QPaintEvent*)
{
    const QRect client = GetClientRect();
    // A change of size forces a new image even while redrawing is off, since the old one would not
    // cover the client area.
    if (!m_bNoRedraw || m_backing.size() != client.size()) {
        // A painter cannot work on an empty image, so the size is at least 1 by 1.
        QImage backing(client.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        backing.fill(SysColour(COLOR_WINDOW));
        QPainter p(&backing);
        const int count = GetItemCount();
        for (int i = 0; i < count; ++i) {
            const int top = (count - i - 1) * m_cyRow - m_nScroll;
            if (top + m_cyRow <= 0 || top >= client.height())
                continue;
            // One row at a time through a row-high bitmap.
            QImage row(client.width() > 0 ? client.width() : 1, m_cyRow, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter rp(&row);
                DrawItem(&rp, i, QRect(0, 0, row.width(), m_cyRow));
            }
            p.drawImage(0, top, row);
        }
        m_backing = backing;
    }
    // The overlays go on the widget and not into m_backing, so the next paint removes them without
    // redrawing rows.
    QPainter p(this);
    p.drawImage(client.topLeft(), m_backing);
    // Overlays: the insertion marker and the dragged row.
    if (m_bDragging && m_nDropTarget >= 0) {
        // The line lies on the border between two rows: with 5 items, target 5 is the top edge and
        // target 4 is one row down, between items 4 and 3.
        const int y = (GetItemCount() - m_nDropTarget) * m_cyRow - m_nScroll;
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(0, y, client.right(), y);
        p.drawLine(-1, y - 3, -1, y + 3);
        p.drawLine(client.right(), y - 3, client.right(), y + 3);
    }
    if (m_bDragging && m_bDragImageShown && !m_dragImage.isNull()) {
        p.setOpacity(0.6);
        p.drawImage(m_ptDragImage - m_ptHotspot, m_dragImage);
    }
}

void CListCtrlEx::resizeEvent(QResizeEvent*)
{
    // A resize takes the view back to the top.
    m_nScroll = 0;
    UpdateScrollRange();
}

// Does not limit the offset; callers clamp to the bar's range first. The blocker keeps the handler
// from answering a change made here.
void CListCtrlEx::ScrollBy(int dy)
{
    m_nScroll += dy;
    const QSignalBlocker block(m_pScrollBar);
    m_pScrollBar->setValue(m_nScroll);
    update();
}

int CListCtrlEx::ItemFromPoint(int, int y) const
{
    const int count = GetItemCount();
    const int yy = y + m_nScroll;
    // Needed because integer division rounds towards zero: a point just above the list would
    // otherwise hit the top row.
    if (yy < 0)
        return -1;
    // Of 5 items, the first row down gives 5 - 0 - 1 = 4 and the fifth gives 0. Below the last row
    // the result is negative and becomes -1.
    const int i = count - yy / m_cyRow - 1;
    return i >= 0 && i < count ? i : -1;
}

// -1 stands for the name part as well as for points left of the list.
int CListCtrlEx::ColumnFromPoint(int x, int) const
{
    if (x < 0)
        return -1;
    const int c = x / m_cxColumn;
    return c < m_nIconColumns ? c : -1;
}

void CListCtrlEx::MakeDragImage(int nIndex)
{
    const QRect client = GetClientRect();
    m_dragImage = QImage(std::max(1, client.width()), m_cyRow, QImage::Format_ARGB32_Premultiplied);
    m_dragImage.fill(Qt::white);
    QPainter p(&m_dragImage);
    DrawItem(&p, nIndex, QRect(0, 0, m_dragImage.width(), m_cyRow));
}

void CListCtrlEx::DrawDropMarker(int, int y, BOOL bShow)
{
    int target = -1;
    if (bShow) {
        const int count = GetItemCount();
        // Rounds to the nearest row border: with 5 items, 1.4 rows down gives target 4 and 1.6
        // rows down gives 3.
        target = count - int(std::lround(double(m_nScroll + y) / m_cyRow));
        target = std::clamp(target, 0, count);
    }
    if (target != m_nDropTarget) {
        m_nDropTarget = target;
        update();
    }
}

void CListCtrlEx::EnsureVisible(int nIndex)
{
    if (!GetItem(nIndex))
        return;
    // Scrolls as little as possible: a row above the view is aligned to its top, one below to its
    // bottom, and a row already in view is just redrawn.
    const QRect client = GetClientRect();
    const int rowTop = (GetItemCount() - nIndex - 1) * m_cyRow;
    int scroll = m_nScroll;
    if (rowTop < m_nScroll)
        scroll = rowTop;
    else if (rowTop + m_cyRow > m_nScroll + client.height())
        scroll = rowTop + m_cyRow - client.height();
    if (scroll != m_nScroll) {
        scroll = std::clamp(scroll, m_pScrollBar->minimum(), std::max(m_pScrollBar->minimum(), m_pScrollBar->maximum()));
        ScrollBy(scroll - m_nScroll);
    } else {
        RedrawRow(nIndex);
    }
}

void CListCtrlEx::OnTimer(int nIDEvent)
{
    switch (nIDEvent) {
    case 0:
        StopTimer(0);
        StopTimer(3);
        // The press sent a notification, so the list may have been rebuilt and the source index
        // may no longer exist.
        if (!m_bDragArmed || !GetItem(m_nDragSource))
            return;
        m_bDragging = true;
        MakeDragImage(m_nDragSource);
        m_bDragImageShown = true;
        grabMouse();
        // No position yet: a release without a further move changes nothing.
        m_nDropTarget = -1;
        update();
        break;
    case 1:
    case 2: {
        const int top = m_pScrollBar->minimum();
        // std::clamp needs its bounds in order.
        const int bottom = std::max(top, m_pScrollBar->maximum());
        const int next = std::clamp(m_nScroll + (nIDEvent == 1 ? -kAutoScrollStep : kAutoScrollStep), top, bottom);
        if (next != m_nScroll)
            ScrollBy(next - m_nScroll);
        break;
    }
    case 3: {
        StopTimer(3);
        const int item = ItemFromPoint(m_ptMouse.x(), m_ptMouse.y());
        // The cursor may have left the row, or a drag may have begun, since the timer was started.
        if (item < 0 || item != m_nHoverItem || !rect().contains(m_ptMouse) || m_bDragging)
            return;
        {
            // The hover record carries the item's copy in its target.
            NMLISTCTRLEX nm;
            nm.hdr.hwndFrom = this;
            nm.hdr.idFrom = UINT_PTR(TUIGetDlgCtrlID(this));
            nm.hdr.code = LCXN_HOVER;
            static_cast<ListItem&>(nm.target) = *GetItem(item);
            nm.target.nIndex = item;
            // Sent before the popup appears, so the parent can supply a picture through
            // SetPreviewLayer in time.
            SendMessageTo(parentWidget(), WM_NOTIFY, WPARAM(TUIGetDlgCtrlID(this)), LPARAM(&nm));
        }
        if (!GetItem(item))
            return;  // the controller rebuilt the list
        if (m_bNoPopup || !m_pPopup)
            return;
        const QRect screen = ScreenRect();
        QPoint at = mapToGlobal(m_ptMouse) + QPoint(10, 10);
        // Keeps the popup on the primary screen: at a width of 1024 a 120-pixel popup goes no
        // further right than 904. The inner max covers a screen smaller than the popup.
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - m_pPopup->width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - m_pPopup->height())));
        m_pPopup->move(at);
        m_pPopup->SetCaption(GetItem(item)->text);
        // Over the icon columns the parent is still notified, but no popup appears.
        if (ColumnFromPoint(m_ptMouse.x(), m_ptMouse.y()) < 0) {
            m_pPopup->ShowAt(mapToGlobal(m_ptMouse));
            m_bPopupShown = true;
        }
        break;
    }
    default:
        break;
    }
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    m_ptMouse = pt;
    const int index = ItemFromPoint(pt.x(), pt.y());
    if (event->button() == Qt::RightButton) {
        // A right click on an active item's name selects it first, so the menu applies to it.
        // Elsewhere the selection stays, and the menu opens even below the last row.
        if (index >= 0 && ColumnFromPoint(pt.x(), pt.y()) < 0 && !GetItem(index)->bInactive)
            Select(index, TRUE, FALSE);
        StopTimer(3);
        ShowContextMenu(event->globalPosition().toPoint(), false);
        return;
    }
    if (event->button() != Qt::LeftButton || index < 0)
        return;
    ListItem* item = GetItem(index);
    const int column = ColumnFromPoint(pt.x(), pt.y());
    if (column >= 0) {
        // Copied before the toggle: the parent receives the old state and the column to work from
        // the item it knew.
        ListItem copy = *item;
        item->dwOn ^= DWORD(1) << (column & 31);
        RedrawRow(index);
        Notify(LCXN_TOGGLEICON, &copy, index, index);
        return;
    }
    if (item->bInactive)
        return;
    Select(index, TRUE, FALSE);
    m_nDragSource = index;
    // The drag starts after the button has been held for kDragStartMs; a release before that stops
    // the timer and leaves a plain click.
    StartTimer(0);
    m_bDragArmed = true;
    // Where the row was gripped. With the row's top at 20 and a press at 30 this is (-2, 8), so
    // the drag image starts at (2, 22), slightly off the row.
    m_ptHotspot = QPoint(-2, pt.y() - ((GetItemCount() - index - 1) * m_cyRow - m_nScroll) - 2);
    m_ptDragImage = QPoint(0, pt.y());
}

void CListCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    m_ptMouse = pt;
    if (m_bDragging) {
        const QRect client = GetClientRect();
        // Inside the client height the marker follows the cursor; above or below it the list
        // scrolls by timer.
        if (pt.y() >= 0 && pt.y() < client.height()) {
            if (m_bAutoScrolling) {
                StopTimer(1);
                StopTimer(2);
                m_bAutoScrolling = false;
            }
            m_bDragImageShown = true;
            DrawDropMarker(pt.x(), pt.y(), TRUE);
            m_ptDragImage = QPoint(0, pt.y());
            update();
        } else {
            m_bDragImageShown = false;
            DrawDropMarker(pt.x(), pt.y(), FALSE);
            m_bAutoScrolling = true;
            if (pt.y() < 0) {
                // Set after DrawDropMarker has cleared the target, so the marker stays at the end
                // being scrolled to. A release out here still moves nothing, as mouseReleaseEvent
                // requires the cursor to be inside.
                m_nDropTarget = GetItemCount();
                StopTimer(2);
                if (!IsTimerRunning(1))
                    StartTimer(1);
            } else {
                m_nDropTarget = 0;
                StopTimer(1);
                if (!IsTimerRunning(2))
                    StartTimer(2);
            }
            update();
        }
        return;
    }
    const int index = ItemFromPoint(pt.x(), pt.y());
    if (index != m_nHoverItem) {
        HidePopup();
        m_nHoverItem = index;
    }
    if (index >= 0 && !m_bPopupShown)
        StartTimer(3);
}

void CListCtrlEx::leaveEvent(QEvent*)
{
    // During a drag the grab keeps the moves coming, and the cursor may leave the list to scroll
    // it.
    if (m_bDragging)
        return;
    StopTimer(3);
    m_nHoverItem = -1;
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    StopTimer(0);
    m_bDragArmed = false;
    if (m_bDragging) {
        // Saved first, because EndDragState resets both, and it has to run before MoveItem lets
        // the parent rebuild the list.
        const int source = m_nDragSource;
        const int target = m_nDropTarget;
        const bool inside = GetClientRect().contains(pt);
        StopTimer(1);
        StopTimer(2);
        EndDragState();
        update();
        // A drag that never reached a position moves nothing.
        if (inside && target >= 0)
            MoveItem(source, target);
    }
    setFocus(Qt::MouseFocusReason);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    const int index = ItemFromPoint(pt.x(), pt.y());
    ListItem* item = GetItem(index);
    if (!item)
        return;
    const int column = ColumnFromPoint(pt.x(), pt.y());
    // Qt sends the second press of a fast pair as a double click and not as a press, so the icon
    // has to toggle here too, or quick clicking would lose every other click.
    if (column >= 0) {
        ListItem copy = *item;
        item->dwOn ^= DWORD(1) << (column & 31);
        RedrawRow(index);
        Notify(LCXN_TOGGLEICON, &copy, index, index);
        return;
    }
    ListItem copy = *item;
    // Reports the selection reversed, as Select does.
    copy.bSelected = !item->bSelected;
    Notify(LCXN_DBLCLK, &copy, index, index);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event)
{
    // Accepts every key, so none goes on to the parent widget.
    event->accept();
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    const int count = GetItemCount();
    if (count == 0)
        return;
    const int first = GetFirstSelectedIndex();
    // Up means a higher index, since rows stack upwards. With nothing selected, first is -1 and
    // both keys choose item 0.
    const int next = key == Qt::Key_Up ? std::min(first + 1, count - 1) : std::max(first - 1, 0);
    // Holds back the redraw of single rows; the update at the end paints the new selection once.
    m_bNoRedraw = true;
    EnsureVisible(next);
    Select(next, TRUE, FALSE);
    m_bNoRedraw = false;
    update();
}

void CListCtrlEx::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

void CListCtrlEx::ShowContextMenu(QPoint globalPos, bool bFramesStrip)
{
    QMenu* menu = CreateListCtrlExMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        const UINT id = TUIGetCommandId(a);
        if (bFramesStrip ? (id == ID_LISTCTRLEX_PROMOTE || id == ID_LISTCTRLEX_RENDERTEXT)
                         : (id == ID_LISTCTRLEX_SELECTALL))
            menu->removeAction(a);
    }
    // Select All stood between two separators; with it gone, one of the pair has to go as well.
    if (!bFramesStrip)
        for (QAction* a : menu->actions())
            if (a->isSeparator()) {
                menu->removeAction(a);
                break;
            }
    connect(menu, &QMenu::triggered, this, [this](QAction* a) { OnMenuCommand(TUIGetCommandId(a)); });
    // Sent before the menu opens, so the parent can still change its entries.
    Notify(LCXN_CONTEXTMENU, nullptr, 0, 0, menu);
    menu->popup(globalPos);
}

void CListCtrlEx::OnMenuCommand(UINT nID)
{
    UINT code;
    switch (nID) {
    case ID_LISTCTRLEX_DELETE: code = LCXN_DELETE; break;
    case ID_LISTCTRLEX_NEW: code = LCXN_NEW; break;
    case ID_LISTCTRLEX_SELECTALL: code = LCXN_SELECTALL; break;
    case ID_LISTCTRLEX_PROPERTIES: code = LCXN_PROPERTIES; break;
    case ID_LISTCTRLEX_PROMOTE: code = LCXN_PROMOTE; break;
    case ID_LISTCTRLEX_RENDERTEXT: code = LCXN_RENDERTEXT; break;
    default: return;
    }
    // The record names no item, so the parent has to work out from the list what the command
    // applies to.
    NMLISTCTRLEX nm;
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = UINT_PTR(TUIGetDlgCtrlID(this));
    nm.hdr.code = code;
    SendMessageTo(parentWidget(), WM_NOTIFY, m_bZeroCommandWParam ? 0 : WPARAM(TUIGetDlgCtrlID(this)), LPARAM(&nm));
}
