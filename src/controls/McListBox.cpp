/*
 * Draws a grid of framed cells with a thumbnail and an optional caption, and keeps the box sized
 * to whole cells. Qt asks the delegate to paint a cell; it calls DrawItem, which splits the cell
 * between DrawImage and DrawCaption. DrawImage caches what the virtual DrawThumbnail paints, as
 * long as that returns TRUE. The gallery's DrawThumbnail takes its pictures from a provider,
 * loading each when it is first needed. Bitmaps, captions and pictures are held in separate
 * vectors indexed by item row.
 */
#include "controls/McListBox.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "Libraries/General/RectHelpers.h"
#include "Libraries/WindowsObjects/DIBitmap.h"
#include "platform/gdi/ImageDC.h"

namespace {

// Hands every cell to the box's owner drawing.
class McDelegate : public QStyledItemDelegate {
public:
    explicit McDelegate(CMcListBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_box->DrawItem(painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(std::max(1, m_box->GetItemWidth()), std::max(1, m_box->GetItemHeight()));
    }

private:
    CMcListBox* m_box;
};

// Draws a border two pixels thick and shrinks r to the space inside it, so a 100 x 80 cell leaves
// 96 x 76.
void Edge(QPainter& p, QRect& r, const QPalette& pal, bool sunken)
{
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    const QColor topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
    for (int i = 0; i < 2; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        p.setPen(topLeft);
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    }
    r.adjust(2, 2, -2, -2);
}

} // namespace

CMcListBox::CMcListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new McDelegate(this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    // Items fill a column and then wrap into the next, so the box scrolls sideways. That is why
    // the size calculations reserve the height of a horizontal scroll bar.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    setPalette(pal);
    SetClientEdge(true);
}

CMcListBox::~CMcListBox() = default;

void CMcListBox::SetClientEdge(bool bEdge)
{
    m_bClientEdge = bEdge;
    setFrameStyle(bEdge ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    setLineWidth(bEdge ? 2 : 0);
}

int CMcListBox::GetScrollBarHeight() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

QSize CMcListBox::CachedWindowSize()
{
    // Remembers the size from the first call. FitWindow shrinks the window to whole cells, and a
    // later SetGrid working from that smaller size would lose more space each time.
    if (m_cxWindow < 0 || m_cyWindow < 0) {
        m_cxWindow = width();
        m_cyWindow = height();
    }
    return QSize(m_cxWindow, m_cyWindow);
}

void CMcListBox::SetGrid(int nRows, int nColumns)
{
    const QSize size = CachedWindowSize();
    const int w = size.width() - Border();
    const int h = size.height() - Border();
    const int bar = GetScrollBarHeight();
    nRows = std::max(1, nRows);
    const int itemHeight = std::max(1, (h - bar) / nRows);
    // Without a column count, the cells are made about square. With w 400, h 316, a bar of 16,
    // three rows and no captions, a cell is 100 high, which gives four columns 100 wide.
    if (nColumns <= 0) {
        const int cell = m_bShowCaptions ? (h - bar - 15) / nRows : itemHeight;
        nColumns = std::max(1, w / std::max(1, cell));
    }
    SetItemSize(std::max(1, w / nColumns), itemHeight);
}

void CMcListBox::SetItemSize(int cx, int cy)
{
    m_nItemWidth = std::max(1, cx);
    m_nItemHeight = std::max(1, cy);
    setGridSize(QSize(m_nItemWidth, m_nItemHeight));
    FitWindow();
}

// Resizes the box to whole cells plus border and scroll bar, with at least one row and column.
// With border 4, bar 17 and cells of 100 x 100, a 350 x 280 box holds 3 columns and 2 rows and
// becomes 304 x 221. Running it again changes nothing.
void CMcListBox::FitWindow()
{
    if (m_nItemWidth <= 0 || m_nItemHeight <= 0)
        return;
    const int border = Border();
    const int bar = GetScrollBarHeight();
    const int columns = std::max(1, (width() - border) / m_nItemWidth);
    const int rows = std::max(1, (height() - border - bar) / m_nItemHeight);
    resize(border + m_nItemWidth * columns, border + m_nItemHeight * rows + bar);
}

void CMcListBox::ResetContent()
{
    clear();
    m_bitmaps.clear();
    m_captions.clear();
    FitWindow();
}

int CMcListBox::AddItem()
{
    addItem(QString());
    // Keeps the bitmap vector in step with the rows; the captions grow later, in SetCaption.
    m_bitmaps.emplace_back();
    FitWindow();
    return count() - 1;
}

CString CMcListBox::GetCaption(int nIndex) const
{
    // -1 means the current row. With no current row it stays -1, and the result is an empty
    // caption.
    if (nIndex == -1)
        nIndex = currentRow();
    if (nIndex < 0 || nIndex >= int(m_captions.size()))
        return CString();
    return m_captions[size_t(nIndex)];
}

void CMcListBox::SetCaption(int nIndex, const CString& text)
{
    if (nIndex < 0 || nIndex >= count())
        return;
    // Rows skipped by the growth get empty captions.
    if (nIndex >= int(m_captions.size()))
        m_captions.resize(size_t(nIndex) + 1);
    m_captions[size_t(nIndex)] = text;
    viewport()->update();
}

// The pointer leads into m_bitmaps, so adding items or clearing the list can invalidate it.
const QImage* CMcListBox::GetCachedBitmap(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_bitmaps.size()) || m_bitmaps[size_t(nIndex)].isNull())
        return nullptr;
    return &m_bitmaps[size_t(nIndex)];
}

void CMcListBox::DrawItem(QPainter* pDC, int nIndex, const QRect& rect, bool bSelected)
{
    if (nIndex < 0 || nIndex >= count())
        return;
    QRect r = rect;
    Edge(*pDC, r, palette(), bSelected);
    MCDRAWITEM dis;
    dis.itemID = nIndex;
    dis.bSelected = bSelected;
    dis.rcItem = rect;
    QRect caption;
    if (m_bShowCaptions) {
        // Cuts the caption strip from the bottom of the framed area. For a 100 x 100 cell at the
        // origin and a caption height of 14, the strip takes rows 82 to 97 and the image ends at
        // row 81.
        const int ch = GetCaptionHeight(pDC, &dis) + 2;
        caption = QRect(r.left(), r.bottom() + 1 - ch, r.width(), ch);
        r.setBottom(r.bottom() - ch);
    }
    DrawImage(pDC, r, nIndex);
    if (m_bShowCaptions)
        DrawCaption(pDC, caption, nIndex, &dis);
}

void CMcListBox::DrawImage(QPainter* pDC, const QRect& rect, int nIndex)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (nIndex >= int(m_bitmaps.size()))
        m_bitmaps.resize(size_t(nIndex) + 1);
    // This reference stays in use across DrawThumbnail, so an override must not add or remove
    // items.
    QImage& cached = m_bitmaps[size_t(nIndex)];
    if (cached.size() != rect.size()) {  // first use, or the cells changed size
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            // No memory for the cache: draw straight into the list box.
            pDC->save();
            // Moves the origin so that DrawThumbnail gets a rectangle starting at (0, 0), just as
            // it does when painting into the cache image.
            pDC->translate(rect.topLeft());
            DrawThumbnail(pDC, QRect(QPoint(0, 0), rect.size()), nIndex);
            pDC->restore();
            return;
        }
        image.fill(palette().color(QPalette::Button));
        BOOL keep;
        {
            QPainter p(&image);
            keep = DrawThumbnail(&p, image.rect(), nIndex);
        }
        pDC->drawImage(rect.topLeft(), image);
        // A FALSE result is shown this once but not stored, so the next paint calls DrawThumbnail
        // again.
        if (keep)
            cached = image;
        return;
    }
    pDC->drawImage(rect.topLeft(), cached);
}

// Paints nothing and returns TRUE, so a plain button-coloured cell is cached.
BOOL CMcListBox::DrawThumbnail(QPainter*, const QRect&, int) { return TRUE; }

int CMcListBox::GetCaptionHeight(QPainter*, const MCDRAWITEM*) const { return fontMetrics().height(); }

void CMcListBox::DrawCaption(QPainter* pDC, const QRect& rect, int nIndex, const MCDRAWITEM* pDIS)
{
    const QPalette& pal = palette();
    pDC->save();
    pDC->setClipRect(rect);
    pDC->fillRect(rect, pal.color(QPalette::Button));
    pDC->setPen(pal.color(QPalette::ButtonText));
    pDC->setFont(font());
    QRect text = rect.adjusted(0, 1, 0, 0);
    // A selected caption moves one pixel right; pDIS may be null, which counts as not selected.
    if (pDIS && pDIS->bSelected)
        text.translate(1, 0);
    pDC->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                  QString::fromUtf8(GetCaption(nIndex).GetString()));
    pDC->restore();
}

// --- The gallery.

CMcGalleryLb::CMcGalleryLb(CMcPictureProvider* pProvider, void* pContext, QWidget* parent)
    : CMcListBox(parent), m_pProvider(pProvider), m_pContext(pContext)
{
}

CMcGalleryLb::~CMcGalleryLb() = default;

// Appends n items to those already present; zero or a negative n adds none.
void CMcGalleryLb::SetItemCount(int n)
{
    for (int i = 0; i < n; ++i)
        AddItem();
}

// Returns the picture from m_pictures or loads it on first use. The box keeps ownership, and since
// the vector holds unique_ptrs, a returned pointer survives its growth. Failures are not stored,
// so a later call tries again.
CDIBitmap* CMcGalleryLb::GetPicture(int nIndex)
{
    if (nIndex < 0 || nIndex >= count())
        return nullptr;
    if (nIndex >= int(m_pictures.size()))
        m_pictures.resize(size_t(nIndex) + 1);
    if (m_pictures[size_t(nIndex)])
        return m_pictures[size_t(nIndex)].get();
    if (!m_pProvider || nIndex >= m_pProvider->GetItemCount(m_pContext))
        return nullptr;
    // The provider counts from 1, so row 0 selects item 1. The selection has to come first, as
    // GetSelectedImage takes no index.
    m_pProvider->SelectItem(m_pContext, nIndex + 1);
    HANDLE image = m_pProvider->GetSelectedImage(m_pContext);
    auto picture = std::make_unique<CDIBitmap>();
    const BOOL ok = image && picture->AttachHandle(image, TRUE);
    // The handle goes back to the provider whether or not attaching it succeeded.
    if (image)
        m_pProvider->ReleaseImage(m_pContext, image);
    if (!ok)
        return nullptr;
    m_pictures[size_t(nIndex)] = std::move(picture);
    return m_pictures[size_t(nIndex)].get();
}

BOOL CMcGalleryLb::DrawThumbnail(QPainter* pDC, const QRect& rect, int nIndex)
{
    pDC->fillRect(rect, palette().color(QPalette::Button));
    CDIBitmap* picture = GetPicture(nIndex);
    // FALSE keeps the blank cell out of the cache, so a picture that becomes available later still
    // appears.
    if (!picture || !picture->IsValid())
        return FALSE;
    const CRect bounds = picture->GetBounds();
    const QRect inner = rect.adjusted(5, 5, -5, -5);
    // QRect's right and bottom are the last pixels inside, while a RECT's lie one past them. A
    // rect 96 wide gives an inner 5 to 90 and a box from 5 to 91, 86 wide.
    RECT box{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
    RECT fitted;
    FitRectToAspect(fitted, box, bounds.Width(), bounds.Height());
    CPainterDC dc(pDC);
    picture->Draw(&dc, CRect(fitted));
    return TRUE;
}
