/*
 * Lets the user compare up to four versions of one picture under different export settings, each
 * with its preview and estimated file size. One option record and one bitmap per pane live in the
 * sheet, and the pages edit the record of the selected pane: a control change is stored there, the
 * preview is rendered again from the unchanged source picture, and the pane's window repaints.
 * Changing the pane or format first stores the pages' state and then loads the other record. The
 * source bitmap has to be set before the dialog runs. Separate records per format are written to
 * the settings when the dialog closes with a result other than cancel.
 */
#include "interchange/ui/ExportOptionsDialog.h"
#include "interchange/ui/ExportAnimationDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Progress.h"
#include "interchange/core/ExportPreview.h"
#include "interchange/core/ExportRules.h"
#include "interchange/filters/FilterList.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIHelp.h"
#include <cstring>
#include "raster/LockedLTB.h"

namespace {
// A TIFF keeps transparency only as 32-bit RGBA.
bool TifTransparencyAllowed(int depth, bool cmyk) { return depth == 32 && !cmyk; }

// A static inside the function is created on first use, so the hook does not depend on the order
// in which other static objects are initialised.
CExportOptionsDialog::ModalHook& Hook()
{
    static CExportOptionsDialog::ModalHook hook;
    return hook;
}

constexpr int kLabelHeight = 17;
// Both tables follow the order of the depth buttons. kBitMaskBits gives the bit of the
// GetBitDepthMask result for each: a mask of 01001 in binary allows 24 and 1 bits.
const int kBitValues[5] = {32, 24, 8, 4, 1};
const int kBitMaskBits[5] = {4, 3, 2, 1, 0};

// Bitmaps of 24 and 32 bits are read directly as blue, green, red; other depths go through the
// converter and the palette, one row at a time. Alpha is kept just for 32-bit pixels when asked
// for; otherwise each pixel is opaque. An empty bitmap gives a null image.
QImage ToImage(const KitBitmap& bitmap, bool keepAlpha)
{
    if (bitmap.IsEmpty())
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    std::vector<uint8_t> row(size_t(bitmap.width) * 4);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bitmap.bitsPerPixel == 32 || bitmap.bitsPerPixel == 24) {
            const uint8_t* s = bitmap.Row(y);
            const int step = bitmap.bitsPerPixel / 8;
            for (int x = 0; x < bitmap.width; ++x, s += step)
                dst[x] = qRgba(s[2], s[1], s[0], step == 4 && keepAlpha ? s[3] : 255);
        } else {
            KitConvertBuffer(row.data(), 32, KIT_ORDER_BGR, {}, bitmap.Row(y), bitmap.bitsPerPixel, bitmap.colourOrder,
                             bitmap.palette, bitmap.width);
            for (int x = 0; x < bitmap.width; ++x)
                dst[x] = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], 255);
        }
    }
    return image;
}

}  // namespace

// --- CExportPreviewWnd --------------------------------------------------------

CExportPreviewWnd::CExportPreviewWnd(CExportOptionsDialog* sheet, int nPane)
    : QWidget(sheet->m_pPreviewArea), m_pSheet(sheet), m_nPane(nPane)
{
    setObjectName(QString("pane%1").arg(nPane));
    setMouseTracking(true);
}

// Keeps the pointer, not a copy, so the bitmap must outlive its use here. The size is cached, so
// this must be called again when the bitmap's contents are replaced by a picture of another size.
void CExportPreviewWnd::SetBitmap(const KitBitmap* bitmap, bool transparent)
{
    m_pBitmap = bitmap;
    m_bTransparent = transparent;
    m_imageSize = bitmap ? QSize(bitmap->width, bitmap->height) : QSize();
    // The view is centred for the first bitmap only. Later previews keep the position, so the user
    // goes on looking at the same detail after changing an option.
    if (!m_bCentred && bitmap) {
        m_centre = QPoint(bitmap->width / 2, bitmap->height / 2);
        m_bCentred = true;
    }
    update();
}

void CExportPreviewWnd::SetZoom(int nZoom)
{
    m_nZoom = nZoom;
    update();
}

void CExportPreviewWnd::Select(bool selected)
{
    m_bSelected = selected;
    setCursor(selected ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
}

// Returns the part of the picture that the window shows, in picture pixels. Zoom is in
// thousandths: a window 400 wide at zoom 2000 shows 200 pixels. The corrected centre is written
// back, so calling this also limits how far the view can be dragged.
QRect CExportPreviewWnd::GetViewRect()
{
    const int w = int(int64_t(width()) * 1000 / std::max(m_nZoom, 1));
    const int h = int(int64_t(height()) * 1000 / std::max(m_nZoom, 1));
    QRect r(m_centre.x() - w / 2, m_centre.y() - h / 2, w, h);
    // With a view of 200 on a picture of 1000, the position is held within 0 to 800. A view of 600
    // on a picture of 400 gives -100: the negative start is the margin that centres a small
    // picture.
    auto fit = [](int pos, int size, int limit) {
        if (size >= limit)
            return (limit - size) / 2;
        return std::clamp(pos, 0, limit - size);
    };
    r.moveLeft(fit(r.left(), w, m_imageSize.width()));
    r.moveTop(fit(r.top(), h, m_imageSize.height()));
    m_centre = QPoint(r.left() + w / 2, r.top() + h / 2);
    return r;
}

// Remembers the starting centre as well as the point. Drag measures from this start each time, so
// rounding does not add up over many small moves.
void CExportPreviewWnd::StartDrag(QPoint point)
{
    m_dragCentre = m_centre;
    m_dragPoint = point;
    m_bDragging = true;
}

void CExportPreviewWnd::Drag(QPoint point)
{
    if (!m_bDragging)
        return;
    const QPoint offset = point - m_dragPoint;
    // The picture follows the mouse, so the centre moves the other way: 30 screen pixels to the
    // right at zoom 2000 move it 15 picture pixels to the left.
    m_centre = m_dragCentre - QPoint(int(int64_t(offset.x()) * 1000 / m_nZoom), int(int64_t(offset.y()) * 1000 / m_nZoom));
    // Called for its side effect: it pulls the new centre back inside the picture.
    GetViewRect();
    update();
}

void CExportPreviewWnd::EndDrag() { m_bDragging = false; }

void CExportPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool transparent = m_bTransparent;
    // The chequered ground shows through wherever the drawn image has alpha; an opaque preview
    // gets the plain button colour.
    if (transparent) {
        for (int y = 0; y < height(); y += 8)
            for (int x = 0; x < width(); x += 8)
                painter.fillRect(x, y, 8, 8, ((x / 8 + y / 8) & 1) ? QColor(204, 204, 204) : Qt::white);
    } else {
        painter.fillRect(rect(), palette().button());
    }
    if (m_pBitmap && !m_pBitmap->IsEmpty()) {
        // The view may reach beyond the picture. Its negative start becomes the margin in the
        // window: a left of -100 at zoom 2000 places the picture 200 screen pixels in. The source
        // is then cut to the part that exists.
        const QRect source = GetViewRect();
        const QImage image = ToImage(*m_pBitmap, transparent);
        const QRect target(QPoint(int(int64_t(std::max(0, -source.left())) * m_nZoom / 1000),
                                  int(int64_t(std::max(0, -source.top())) * m_nZoom / 1000)),
                           QSize(int(int64_t(std::min(source.width(), m_imageSize.width())) * m_nZoom / 1000),
                                 int(int64_t(std::min(source.height(), m_imageSize.height())) * m_nZoom / 1000)));
        painter.drawImage(target, image, source.intersected(image.rect()));
    }
}

void CExportPreviewWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The first click on another pane only selects it; dragging needs a second press on the pane
    // that is now selected.
    if (!m_bSelected) {
        m_pSheet->SelectPane(m_nPane);
        return;
    }
    // With the mouse grabbed, the release arrives here even outside the window, so the drag is
    // sure to end.
    grabMouse();
    setCursor(Qt::ClosedHandCursor);
    m_pSheet->DragAll(event->position().toPoint(), true, false);
}

void CExportPreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    // DragAll sets the dragging flag in all the panes, so the selected test restricts moves to the
    // pane that the mouse was pressed in.
    if (m_bDragging && m_bSelected)
        m_pSheet->DragAll(event->position().toPoint(), false, false);
}

void CExportPreviewWnd::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_bDragging)
        return;
    releaseMouse();
    setCursor(Qt::OpenHandCursor);
    m_pSheet->DragAll(QPoint(), false, true);
}

// --- CExportOptionsPage -----------------------------------------------------

CExportOptionsPage::CExportOptionsPage(CExportOptionsDialog* sheet) : QWidget(sheet), m_pSheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    m_pFormat = new QComboBox(this);
    m_pFormat->setObjectName("1005");
    layout->addWidget(m_pFormat);

    auto group = [this, layout](const char* title) {
        auto* box = new QGroupBox(title, this);
        layout->addWidget(box);
        return box;
    };
    m_pQualityGroup = group("Quality");
    auto* q = new QHBoxLayout(m_pQualityGroup);
    q->addWidget(new QLabel("0%"));
    m_pQuality = new QSlider(Qt::Horizontal);
    m_pQuality->setObjectName("1009");
    // The slider has eleven positions, each worth 10 percent. A stored quality of 75 loads as
    // position 7 and is stored back as 70.
    m_pQuality->setRange(0, 10);
    q->addWidget(m_pQuality);
    q->addWidget(new QLabel("100%"));

    m_pBitsGroup = group("Bit depth");
    auto* b = new QHBoxLayout(m_pBitsGroup);
    const char* bitIds[5] = {"1077", "1075", "1073", "1071", "1068"};
    for (int i = 0; i < 5; ++i) {
        m_pBits[i] = new QRadioButton(QString::number(kBitValues[i]));
        m_pBits[i]->setObjectName(bitIds[i]);
        b->addWidget(m_pBits[i]);
    }

    m_pPaletteGroup = group("Palette");
    auto* p = new QHBoxLayout(m_pPaletteGroup);
    m_pPalette[0] = new QRadioButton("Web-safe");
    m_pPalette[0]->setObjectName("1045");
    m_pPalette[1] = new QRadioButton("Optimized");
    m_pPalette[1]->setObjectName("1050");
    p->addWidget(m_pPalette[0]);
    p->addWidget(m_pPalette[1]);

    m_pColoursGroup = group("Number of colors");
    auto* c = new QHBoxLayout(m_pColoursGroup);
    m_pColours = new QComboBox;
    m_pColours->setEditable(true);
    m_pColours->setObjectName("1084");
    for (int n : {8, 16, 32, 64, 128, 256})
        m_pColours->addItem(QString::number(n));
    c->addWidget(m_pColours);

    m_pDitherGroup = group("Dither");
    auto* d = new QHBoxLayout(m_pDitherGroup);
    m_pDither[0] = new QRadioButton("None");
    m_pDither[0]->setObjectName("1030");
    m_pDither[1] = new QRadioButton("Ordered");
    m_pDither[1]->setObjectName("1034");
    m_pDither[2] = new QRadioButton("Error diffusion");
    m_pDither[2]->setObjectName("1037");
    for (auto* r : m_pDither)
        d->addWidget(r);

    m_pGifGroup = group("GIF Options");
    auto* g = new QHBoxLayout(m_pGifGroup);
    m_pTransparent = new QCheckBox("Transparent");
    m_pTransparent->setObjectName("1058");
    m_pInterlaced = new QCheckBox("Interlaced");
    m_pInterlaced->setObjectName("1060");
    m_pAntiAliased = new QCheckBox("Anti-aliased");
    m_pAntiAliased->setObjectName("1062");
    // The box stays hidden but still takes its value from the record and gives it back, so the
    // setting survives a visit to the dialog. The CMYK box works the same way.
    m_pAntiAliased->hide();
    g->addWidget(m_pTransparent);
    g->addWidget(m_pInterlaced);
    g->addWidget(m_pAntiAliased);

    m_pCompressionGroup = group("Compression");
    auto* k = new QHBoxLayout(m_pCompressionGroup);
    m_pCompression = new QComboBox;
    m_pCompression->setObjectName("1083");
    k->addWidget(m_pCompression);

    m_pTifGroup = group("TIF Options");
    auto* t = new QHBoxLayout(m_pTifGroup);
    m_pCMYK = new QCheckBox("CMYK");
    m_pCMYK->setObjectName("1063");
    m_pCMYK->hide();
    m_pTifTransparency = new QCheckBox("Transparency");
    m_pTifTransparency->setObjectName("1064");
    t->addWidget(m_pCMYK);
    t->addWidget(m_pTifTransparency);
    layout->addStretch(1);

    // Typing a colour count restarts this one-second timer at each key, so the costly preview
    // waits until the user pauses.
    m_pColourTimer = new QTimer(this);
    m_pColourTimer->setSingleShot(true);
    m_pColourTimer->setInterval(1000);

    // LoadRecord fills the controls under m_bLoading; without this test each control it sets would
    // store a half-loaded page into the record.
    auto changed = [this] {
        if (!m_bLoading)
            m_pSheet->OnOptionsChanged();
    };
    connect(m_pQuality, &QSlider::valueChanged, this, changed);
    // Picking a radio button toggles two of them, the old one off and the new one on. Reacting to
    // the new one alone gives one update per choice.
    for (auto* r : m_pBits)
        connect(r, &QRadioButton::toggled, this, [changed](bool on) { if (on) changed(); });
    for (auto* r : m_pDither)
        connect(r, &QRadioButton::toggled, this, [changed](bool on) { if (on) changed(); });
    connect(m_pPalette[0], &QRadioButton::toggled, this, [this, changed](bool on) {
        if (!on)
            return;
        // The web-safe palette for a GIF goes with the full count of 256. The text is set before
        // the change is reported, so the same StoreRecord picks up both.
        if (m_nFormat == EXPORT_GIF && !m_bLoading)
            m_pColours->setEditText("256");
        changed();
    });
    connect(m_pPalette[1], &QRadioButton::toggled, this, [changed](bool on) { if (on) changed(); });
    for (QCheckBox* box : {m_pTransparent, m_pInterlaced, m_pTifTransparency, m_pCMYK})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(m_pCompression, &QComboBox::currentIndexChanged, this, changed);
    connect(m_pColours, &QComboBox::activated, this, changed);
    connect(m_pColours, &QComboBox::editTextChanged, this, [this] {
        if (!m_bLoading)
            m_pColourTimer->start();
    });
    connect(m_pColourTimer, &QTimer::timeout, this, [this, changed] {
        bool number = false;
        const int n = m_pColours->currentText().toInt(&number);
        // Text that is not a positive number changes nothing.
        if (!number || n <= 0)
            return;
        // The clamped text is written under m_bLoading, or it would start the timer again. An
        // entry of 1000 becomes 256 and 1 becomes 2.
        m_bLoading = true;
        m_pColours->setEditText(QString::number(std::clamp(n, 2, 256)));
        m_bLoading = false;
        changed();
    });
    // activated fires for a user's choice only, so LoadRecord can set the list's index without
    // starting a format change.
    connect(m_pFormat, &QComboBox::activated, this, [this](int index) { m_pSheet->OnFormatChanged(index); });
}

// Shows the groups that the format has, then enables controls by the checked depth. It changes no
// values, so a disabled control keeps its state. The depth counts as 8 if no button is checked.
void CExportOptionsPage::UpdateControls()
{
    const ExportControls c = GetExportControls(m_nFormat);
    m_pQualityGroup->setVisible(c.quality);
    m_pPaletteGroup->setVisible(c.paletteAndDither);
    m_pDitherGroup->setVisible(c.paletteAndDither);
    m_pColoursGroup->setVisible(c.colourCount);
    m_pGifGroup->setVisible(c.gifOptions);
    m_pCompressionGroup->setVisible(c.compression);
    m_pTifGroup->setVisible(c.tifOptions);
    m_pBitsGroup->setVisible(c.bitDepths);
    const int mask = m_nFormat == EXPORT_ANIMATED_GIF ? 0 : GetBitDepthMask(m_nFormat);
    int depth = 8;
    for (int i = 0; i < 5; ++i) {
        m_pBits[i]->setEnabled((mask >> kBitMaskBits[i]) & 1);
        if (m_pBits[i]->isChecked())
            depth = kBitValues[i];
    }
    // GIF holds at most 8 bits per pixel, whatever depth button is still checked from another
    // format.
    if (m_nFormat == EXPORT_GIF || m_nFormat == EXPORT_ANIMATED_GIF)
        depth = std::min(depth, 8);
    const bool webSafe = m_pPalette[0]->isChecked();
    // At 8 bits both palettes can be chosen; at 1 bit and from 24 bits up neither can. Ordered
    // dither further needs the web-safe palette.
    m_pPalette[0]->setEnabled(depth >= 2 && depth <= 23);
    m_pPalette[1]->setEnabled(depth < 24 && depth != 1);
    m_pDither[0]->setEnabled(depth < 24);
    m_pDither[2]->setEnabled(depth < 24);
    m_pDither[1]->setEnabled(depth < 24 && webSafe);
    m_pColours->setEnabled(m_pPalette[1]->isChecked());
    m_pTransparent->setEnabled(depth != 1);
    m_pTifTransparency->setEnabled(TifTransparencyAllowed(depth, m_pCMYK->isChecked()));
    // BMP defines run-length coding for 8 and 4 bits only, so at other depths there is nothing to
    // choose.
    m_pCompression->setEnabled(m_nFormat != EXPORT_BMP || depth == 8 || depth == 4);
}

// Fills the controls from a record. m_nFormat is set first because UpdateControls reads it, and
// m_bLoading stays on to the end so that nothing is reported as a user's change.
void CExportOptionsPage::LoadRecord(const ExportOptions& o)
{
    m_bLoading = true;
    m_nFormat = o.nFormat;
    // The list holds available formats only, so its index is the number of available formats
    // before this one. If formats 0, 2 and 3 are available, format 3 is at index 2.
    // OnFormatChanged does the reverse.
    int position = 0;
    for (int k = 0; k < o.nFormat && k < EXPORT_FORMAT_COUNT; ++k)
        position += m_pSheet->m_bAvailable[size_t(k)] ? 1 : 0;
    m_pFormat->setCurrentIndex(std::min(position, m_pFormat->count() - 1));
    m_pQuality->setValue(o.nQuality / 10);
    for (int i = 0; i < 5; ++i)
        if (kBitValues[i] == o.nBitDepth)
            m_pBits[i]->setChecked(true);
    m_pDither[std::clamp(o.nDither, 0, 2)]->setChecked(true);
    m_pPalette[o.nPalette ? 1 : 0]->setChecked(true);
    // Two boxes share the one bTransparent field; the format decides which of them is ticked, and
    // the other is cleared.
    m_pTransparent->setChecked(o.nFormat != EXPORT_TIF && o.bTransparent);
    m_pTifTransparency->setChecked(o.nFormat == EXPORT_TIF && o.bTransparent);
    m_pInterlaced->setChecked(o.bInterlaced);
    m_pAntiAliased->setChecked(o.bAntiAliased);
    m_pCMYK->setChecked(o.bCMYK);
    m_pCompression->clear();
    int count = 0;
    const char* const* names = GetCompressionNames(o.nFormat, &count);
    for (int i = 0; i < count; ++i)
        m_pCompression->addItem(names[i]);
    if (count)
        m_pCompression->setCurrentIndex(std::clamp(o.nCompression, 0, count - 1));
    // For a GIF, a count of 0 is shown as 256. In other formats it leaves the field empty, which
    // StoreRecord reads back as 0.
    const int colours = (o.nFormat == EXPORT_GIF && o.nNumColours == 0) ? 256 : o.nNumColours;
    m_pColours->setEditText(colours > 0 ? QString::number(colours) : QString());
    UpdateControls();
    m_bLoading = false;
}

// Writes the controls into the record and then applies the rules that tie fields together. The
// order matters: later steps may override earlier ones. The record's format and size are not
// touched.
void CExportOptionsPage::StoreRecord(ExportOptions& o) const
{
    // While the depth group is not visible, as for a format without depth choice or behind another
    // tab, the record keeps the depth it has.
    for (int i = 0; i < 5; ++i)
        if (m_pBits[i]->isChecked() && m_pBitsGroup->isVisible() && m_nFormat != EXPORT_ANIMATED_GIF)
            o.nBitDepth = kBitValues[i];
    o.nQuality = m_pQuality->value() * 10;
    for (int i = 0; i < 3; ++i)
        if (m_pDither[i]->isChecked())
            o.nDither = i;
    o.nPalette = m_pPalette[1]->isChecked() ? 1 : 0;
    o.bAntiAliased = m_pAntiAliased->isChecked();
    o.bInterlaced = m_pInterlaced->isChecked();
    if (m_pCompression->count())
        o.nCompression = m_pCompression->currentIndex();
    o.bCMYK = m_pCMYK->isChecked();
    // A box its depth disables (TIFF transparency below 32 bits) keeps its
    // tick for later but asks for nothing now. The depth just stored
    // decides: the controls follow it only after this.
    if (m_nFormat == EXPORT_TIF)
        o.bTransparent = m_pTifTransparency->isChecked() && TifTransparencyAllowed(o.nBitDepth, o.bCMYK != 0);
    else
        o.bTransparent = m_pTransparent->isChecked();
    bool number = false;
    const int n = m_pColours->currentText().toInt(&number);
    o.nNumColours = number ? n : 0;
    // For a GIF the colour count decides the depth. This comes before the one-bit rules so that
    // they also apply to a GIF whose count leads to one bit.
    if (m_nFormat == EXPORT_GIF && o.nNumColours > 0)
        o.nBitDepth = GifBitDepthForColours(o.nNumColours);
    // At one bit the palette is the picture's own, error diffusion replaces
    // ordered dither and nothing is transparent.
    if (o.nBitDepth == 1) {
        o.nPalette = 1;
        if (o.nDither == 1)
            o.nDither = 2;
        o.bTransparent = 0;
    }
}

// --- CExportSizePage ----------------------------------------------------------

CExportSizePage::CExportSizePage(CExportOptionsDialog* sheet) : QWidget(sheet), m_pSheet(sheet)
{
    auto* layout = new QGridLayout(this);
    auto spin = [this](const char* id) {
        auto* box = new QSpinBox(this);
        box->setObjectName(id);
        // The lower limit of 1 keeps zero out of the resolution and size conversions.
        box->setRange(1, 1 << 18);
        return box;
    };
    m_pResolution = spin("4118");
    m_pWidth = spin("1000");
    m_pHeight = spin("1003");
    layout->addWidget(new QLabel("Resolution"), 0, 0);
    layout->addWidget(m_pResolution, 0, 1);
    layout->addWidget(new QLabel("dpi"), 0, 2);
    layout->addWidget(new QLabel("Width"), 1, 0);
    layout->addWidget(m_pWidth, 1, 1);
    layout->addWidget(new QLabel("Pixels"), 1, 2);
    layout->addWidget(new QLabel("Height"), 2, 0);
    layout->addWidget(m_pHeight, 2, 1);
    layout->addWidget(new QLabel("Pixels"), 2, 2);
    connect(m_pResolution, &QSpinBox::valueChanged, this, [this] { OnResolutionChanged(); });
    connect(m_pWidth, &QSpinBox::valueChanged, this, [this] { OnWidthChanged(); });
    connect(m_pHeight, &QSpinBox::valueChanged, this, [this] { OnHeightChanged(); });
}

// Takes the picture's physical size from pixels and resolution. That size then stays fixed until
// the next load, and edits on this page only change how many pixels cover it. A resolution below 1
// is treated as 1.
void CExportSizePage::LoadRecord(const ExportOptions& o)
{
    m_bLoading = true;
    const int dpi = std::max(o.nResolution, 1);
    m_nTwipsWidth = TwipsFromPixels(o.nWidth, dpi);
    m_nTwipsHeight = TwipsFromPixels(o.nHeight, dpi);
    m_pResolution->setValue(dpi);
    m_pWidth->setValue(std::max(o.nWidth, 1));
    m_pHeight->setValue(std::max(o.nHeight, 1));
    m_bLoading = false;
}

void CExportSizePage::StoreRecord(ExportOptions& o) const
{
    o.nResolution = m_pResolution->value();
    o.nWidth = m_pWidth->value();
    o.nHeight = m_pHeight->value();
}

// Both pixel counts are worked out from the fixed size, not from their last values, so repeated
// edits do not pile up rounding. A picture of 300 pixels at 100 dpi has 600 at 200 dpi.
void CExportSizePage::OnResolutionChanged()
{
    if (m_bLoading)
        return;
    // Setting one box fires the handler of that box; the flag stops the three handlers from
    // calling each other, and the sheet hears of one change instead of several.
    m_bLoading = true;
    m_pWidth->setValue(PixelsFromTwips(m_nTwipsWidth, m_pResolution->value()));
    m_pHeight->setValue(PixelsFromTwips(m_nTwipsHeight, m_pResolution->value()));
    m_bLoading = false;
    m_pSheet->OnSizeChanged();
}

// A new width means a new resolution, and the height follows from it. The resolution is read back
// from its box, so the height uses the value that the box accepted. OnHeightChanged is the mirror
// image.
void CExportSizePage::OnWidthChanged()
{
    if (m_bLoading)
        return;
    m_bLoading = true;
    m_pResolution->setValue(ResolutionFromPixels(m_pWidth->value(), m_nTwipsWidth));
    m_pHeight->setValue(PixelsFromTwips(m_nTwipsHeight, m_pResolution->value()));
    m_bLoading = false;
    m_pSheet->OnSizeChanged();
}

void CExportSizePage::OnHeightChanged()
{
    if (m_bLoading)
        return;
    m_bLoading = true;
    m_pResolution->setValue(ResolutionFromPixels(m_pHeight->value(), m_nTwipsHeight));
    m_pWidth->setValue(PixelsFromTwips(m_nTwipsWidth, m_pResolution->value()));
    m_bLoading = false;
    m_pSheet->OnSizeChanged();
}

// --- CExportOptionsDialog ---------------------------------------------------

CExportOptionsDialog::CExportOptionsDialog(const CString& caption, const ExportOptions* pOptions, QWidget* parent,
                                           int nFirstPage, CCrestollDoc* pDoc, BOOL bShowExport)
    : QDialog(parent), m_pDoc(pDoc)
{
    setWindowTitle(QString::fromUtf8(caption.GetString()));
    m_bAnimation = pDoc && pDoc->IsAnimation();
    m_nFrameCount = pDoc ? pDoc->GetFrameCount() : 1;
    const ExportOptions base = pOptions ? *pOptions : ExportOptions();
    // Builds one record per ordinary format: defaults first, a depth that the format accepts, then
    // the stored settings. The PNG part and pixel size come from the caller's options and so win
    // over what was stored.
    for (int k = 0; k < EXPORT_ANIMATED_GIF; ++k) {
        ExportOptions& o = m_formatOptions[k];
        o.Reset();
        o.nFormat = k;
        o.nBitDepth = CoerceBitDepth(k, o.nBitDepth);
        LoadFormatOptions(o, GetExportFormatInfo(k)->pszSection);
        o.png = base.png;
        o.nWidth = base.nWidth;
        o.nHeight = base.nHeight;
    }
    // A base format outside the ordinary range has no record of its own, so the caller's options
    // are used as they are.
    for (ExportOptions& pane : m_paneOptions)
        pane = (base.nFormat >= 0 && base.nFormat < EXPORT_ANIMATED_GIF) ? m_formatOptions[base.nFormat] : base;
    // An animated document replaces the records chosen above: each pane starts from the caller's
    // options with the animated format and 8 bits.
    if (m_bAnimation)
        for (ExportOptions& pane : m_paneOptions) {
            pane = base;
            pane.nFormat = EXPORT_ANIMATED_GIF;
            pane.nBitDepth = 8;
        }

    // An ordinary format is offered only if an export filter accepts a file name with its
    // extension. An animated document offers the animated GIF alone.
    CFilterList* list = GetFilterList();
    for (int k = 0; k < EXPORT_FORMAT_COUNT; ++k) {
        if (m_bAnimation)
            m_bAvailable[size_t(k)] = k == EXPORT_ANIMATED_GIF;
        else if (k < EXPORT_ANIMATED_GIF && list)
            m_bAvailable[size_t(k)] =
                list->FindExportFilter((std::string("name.") + GetExportFormatInfo(k)->pszExtension).c_str()) >= 0;
    }

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    m_pPages = new QTabWidget(this);
    m_pOptionsPage = new CExportOptionsPage(this);
    m_pSizePage = new CExportSizePage(this);
    m_pPages->addTab(m_pOptionsPage, "Options");
    if (m_bAnimation) {
        // The page points into m_paneOptions and starts with pane 0; SelectPane must hand it the
        // new record each time the selection moves.
        m_pAnimationPage = new CExportAnimationDialog(this, pDoc, &m_paneOptions[0]);
        m_pPages->addTab(m_pAnimationPage, "Animation");
        connect(m_pPages, &QTabWidget::currentChanged, this, [this](int index) {
            if (m_pPages->widget(index) == m_pAnimationPage)
                m_pAnimationPage->OnSetActive();
            else
                m_pAnimationPage->OnStop();
        });
    }
    // The size page exists but is not one of the sheet's pages.
    m_pSizePage->hide();
    m_pPages->setCurrentIndex(std::clamp(nFirstPage, 0, m_pPages->count() - 1));
    left->addWidget(m_pPages);
    for (int k = 0; k < EXPORT_FORMAT_COUNT; ++k)
        if (m_bAvailable[size_t(k)])
            m_pOptionsPage->m_pFormat->addItem(GetExportFormatInfo(k)->pszName);

    auto* tools = new QHBoxLayout;
    const char* paneTexts[3] = {"1", "2", "4"};
    for (int i = 0; i < 3; ++i) {
        m_pPaneButtons[i] = new QToolButton(this);
        m_pPaneButtons[i]->setText(paneTexts[i]);
        m_pPaneButtons[i]->setObjectName(QString::number(ID_EXPORT_ONE_PANE + UINT(i)));
        tools->addWidget(m_pPaneButtons[i]);
        const int count = i == 0 ? 1 : i == 1 ? 2 : 4;
        connect(m_pPaneButtons[i], &QToolButton::clicked, this, [this, count] { ShowPanes(count); });
    }
    m_pZoomIn = new QToolButton(this);
    m_pZoomIn->setText("Zoom in");
    m_pZoomIn->setObjectName(QString::number(ID_EXPORT_ZOOM_IN));
    m_pZoomOut = new QToolButton(this);
    m_pZoomOut->setText("Zoom out");
    m_pZoomOut->setObjectName(QString::number(ID_EXPORT_ZOOM_OUT));
    m_pZoomLabel = new QLabel(this);
    tools->addWidget(m_pZoomIn);
    tools->addWidget(m_pZoomOut);
    tools->addWidget(m_pZoomLabel);
    left->addLayout(tools);
    connect(m_pZoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(m_pZoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });

    auto* buttons = new QDialogButtonBox(this);
    // With an Export button the accepting button reads "Close", as it then only keeps the
    // settings; the export is asked for by the result ID_EXPORT.
    m_pOK = buttons->addButton(bShowExport ? "Close" : "OK", QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName("1219");
    if (bShowExport) {
        m_pExport = buttons->addButton("Export", QDialogButtonBox::ActionRole);
        m_pExport->setObjectName("421");
        connect(m_pExport, &QPushButton::clicked, this, [this] { OnClose(ID_EXPORT); });
    }
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnClose(IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(61); });
    left->addWidget(buttons);

    // Must exist before the panes, whose constructor takes it as their parent.
    m_pPreviewArea = new QWidget(this);
    m_pPreviewArea->setMinimumSize(420, 420);
    top->addWidget(m_pPreviewArea, 1);
    for (int i = 0; i < kPaneCount; ++i) {
        m_pPreview[i] = new CExportPreviewWnd(this, i);
        m_pSizeLabel[i] = new QLabel("File size: ???", m_pPreviewArea);
        m_pSizeLabel[i]->setObjectName(QString("size%1").arg(i));
    }
}

// The panes hold plain pointers to these bitmaps and are deleted later, by the base class
// destructor, so nothing may paint once this has run.
CExportOptionsDialog::~CExportOptionsDialog()
{
    for (KitBitmap& bitmap : m_paneBitmaps)
        KitFreeBitmap(bitmap);
    KitFreeBitmap(m_source);
}

// Returns the hook it replaces, so a test can put the old one back; an empty hook makes DoModal
// run the real dialog again.
CExportOptionsDialog::ModalHook CExportOptionsDialog::SetModalHook(ModalHook hook)
{
    ModalHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

// Copies the layer's picture, so the layer may go away afterwards. The panes start with the same
// picture until SetUp renders the first real preview. A layer without an image changes nothing.
void CExportOptionsDialog::SetSourceBitmap(CLayer* pLayer)
{
    if (!pLayer || !pLayer->GetImage())
        return;
    KitCopyBitmap(m_source, pLayer->GetImage()->kitBitmap);
    for (KitBitmap& bitmap : m_paneBitmaps)
        KitCopyBitmap(bitmap, m_source);
}

// Gives the selected pane's record. The animated format is a marker used inside the dialog, so
// callers receive it as plain GIF.
void CExportOptionsDialog::GetOptions(ExportOptions& options) const
{
    options = m_paneOptions[m_nSelected];
    if (m_bAnimation)
        options.nFormat = EXPORT_GIF;
}

// Decides whether a pane is painted over the chequered ground. PNG is treated as transparent
// whatever the flag says, while GIF and TIFF depend on it; an animated GIF record is shown opaque.
bool CExportOptionsDialog::PaneTransparent(int nPane) const
{
    const ExportOptions& o = m_paneOptions[nPane];
    return o.nFormat == EXPORT_PNG || ((o.nFormat == EXPORT_GIF || o.nFormat == EXPORT_TIF) && o.bTransparent == 1);
}

// Runs once, so calling DoModal again keeps the panes as they were. Only pane 0 is rendered; the
// other panes copy its record, bitmap and label, which saves three renderings.
void CExportOptionsDialog::SetUp()
{
    if (m_bSetUp)
        return;
    m_bSetUp = true;
    m_pOptionsPage->LoadRecord(m_paneOptions[0]);
    m_pSizePage->LoadRecord(m_paneOptions[0]);
    m_nSelected = 0;
    RefreshPanePreview();
    for (int i = 1; i < kPaneCount; ++i)
        CopyPane(0, i);
    m_nZoom = 1000;
    for (auto* pane : m_pPreview)
        pane->SetZoom(m_nZoom);
    m_pPreview[0]->Select(true);
    UpdateZoomControls();
    ShowPanes(1);
}

INT_PTR CExportOptionsDialog::DoModal()
{
    SetUp();
    if (Hook()) {
        // The result is preset to cancel, so a hook that does not close the dialog counts as a
        // cancel.
        setResult(IDCANCEL);
        Hook()(this);
        return result();
    }
    return exec();
}

// The record is copied first because PaneTransparent reads it for the last step. SetBitmap is
// called even though the address stays the same, since the pane caches the picture's size.
void CExportOptionsDialog::CopyPane(int from, int to)
{
    m_paneOptions[to] = m_paneOptions[from];
    KitCopyBitmap(m_paneBitmaps[to], m_paneBitmaps[from]);
    m_pSizeLabel[to]->setText(m_pSizeLabel[from]->text());
    m_pPreview[to]->SetBitmap(&m_paneBitmaps[to], PaneTransparent(to));
}

// Renders the selected pane from the source picture, never from an earlier preview, so losses do
// not build up from one change to the next.
void CExportOptionsDialog::RefreshPanePreview()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int pane = m_nSelected;
    EstimateProgress progress;
    // Only the first preview reports progress; later ones make do with the wait cursor. The empty
    // function means no reporting.
    if (m_bFirstEstimate) {
        SetProgressText("Creating Preview");
        progress = [](int rows, int height) { SendProgressMessage(WPARAM(rows), LPARAM(height)); };
    }
    ExportOptions o = m_paneOptions[pane];
    if (m_bAnimation)
        o.nFormat = EXPORT_GIF;
    const int64_t size = RenderPanePreview(m_source, o, m_bAnimation, m_nFrameCount, m_paneBitmaps[pane], progress);
    if (m_bFirstEstimate) {
        EndProgress();
        m_bFirstEstimate = false;
    }
    // A negative size means there is no estimate, and the label keeps its earlier text.
    if (size >= 0)
        ShowFileSize(m_paneOptions[pane].nFormat, size);
    m_pPreview[pane]->SetBitmap(&m_paneBitmaps[pane], PaneTransparent(pane));
    QApplication::restoreOverrideCursor();
}

void CExportOptionsDialog::ShowFileSize(int nFormat, int64_t nBytes)
{
    m_pSizeLabel[m_nSelected]->setText(QString::fromStdString(FormatFileSizeLabel(nFormat, m_bAnimation, nBytes)));
    m_pSizeLabel[m_nSelected]->update();
}

// Hides all the panes and then places the ones that belong to the layout. It uses the current
// selection and pane count, so both must be set before the call.
void CExportOptionsDialog::LayoutPanes()
{
    const QRect area = m_pPreviewArea->rect();
    for (int i = 0; i < kPaneCount; ++i) {
        m_pPreview[i]->hide();
        m_pSizeLabel[i]->hide();
    }
    std::vector<int> shown;
    if (m_nPanes == 1)
        shown = {m_nSelected};
    else if (m_nPanes == 2)
        shown = m_nSelected >= 2 ? std::vector<int>{2, 3} : std::vector<int>{0, 1};
    else
        shown = {0, 1, 2, 3};
    const int columns = m_nPanes == 4 ? 2 : 1;
    const int rows = m_nPanes == 1 ? 1 : 2;
    // Four panes in an area of 420 by 420 get cells of 210 by 210. Pane 3 then has its label at
    // 213, 213 and below it, at y 230, a preview of 204 by 187.
    const int cellW = area.width() / columns, cellH = area.height() / rows;
    for (size_t k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        const int x = int(k) % columns * cellW, y = int(k) / columns * cellH;
        m_pSizeLabel[i]->setGeometry(x + 3, y + 3, cellW - 6, kLabelHeight);
        m_pPreview[i]->setGeometry(x + 3, y + 3 + kLabelHeight, cellW - 6, cellH - kLabelHeight - 6);
        m_pSizeLabel[i]->show();
        m_pPreview[i]->show();
    }
    m_pPreviewArea->update();
}

// A pane shown for the first time starts as a copy; one shown before keeps its own settings. Going
// from one pane straight to four fills 1 and 2 from 0, then 3 from 1, so pane 1 has to be copied
// first.
void CExportOptionsDialog::ShowPanes(int nCount)
{
    if (nCount == 2 && m_nMostPanes < 2)
        CopyPane(0, 1);
    if (nCount == 4 && m_nMostPanes < 4) {
        if (m_nMostPanes < 2)
            CopyPane(0, 1);
        CopyPane(0, 2);
        CopyPane(1, 3);
    }
    m_nMostPanes = std::max(m_nMostPanes, nCount);
    m_nPanes = nCount;
    m_pPaneButtons[0]->setEnabled(nCount != 1);
    m_pPaneButtons[1]->setEnabled(nCount != 2);
    m_pPaneButtons[2]->setEnabled(nCount != 4);
    for (int i = 0; i < kPaneCount; ++i)
        m_pSizeLabel[i]->setFrameShape(i == m_nSelected ? QFrame::Box : QFrame::NoFrame);
    LayoutPanes();
}

// The order is what keeps edits in the right pane: playback stops before its target changes, the
// pages are stored into the old record while m_nSelected still names it, and only then is the new
// record loaded.
void CExportOptionsDialog::SelectPane(int nPane)
{
    if (nPane == m_nSelected || nPane < 0 || nPane >= kPaneCount)
        return;
    if (m_pAnimationPage)
        m_pAnimationPage->OnStop();
    m_pOptionsPage->StoreRecord(m_paneOptions[m_nSelected]);
    m_pSizePage->StoreRecord(m_paneOptions[m_nSelected]);
    m_pPreview[m_nSelected]->Select(false);
    m_nSelected = nPane;
    m_pPreview[nPane]->Select(true);
    m_pOptionsPage->LoadRecord(m_paneOptions[nPane]);
    m_pSizePage->LoadRecord(m_paneOptions[nPane]);
    if (m_pAnimationPage)
        m_pAnimationPage->SetRecord(&m_paneOptions[nPane]);
    for (int i = 0; i < kPaneCount; ++i)
        m_pSizeLabel[i]->setFrameShape(i == m_nSelected ? QFrame::Box : QFrame::NoFrame);
}

// One zoom applies to all the panes, hidden ones too, so a pane that appears later already
// matches.
void CExportOptionsDialog::UpdateZoomControls()
{
    m_pZoomIn->setEnabled(m_nZoom < kZoomMax);
    m_pZoomOut->setEnabled(m_nZoom > kZoomMin);
    m_pZoomLabel->setText(QString::fromStdString(::ZoomLabel(m_nZoom)));
    for (auto* pane : m_pPreview)
        pane->SetZoom(m_nZoom);
}

void CExportOptionsDialog::ZoomIn()
{
    if (m_nZoom < kZoomMax)
        m_nZoom = ::ZoomIn(m_nZoom);
    UpdateZoomControls();
}

void CExportOptionsDialog::ZoomOut()
{
    if (m_nZoom > kZoomMin)
        m_nZoom = ::ZoomOut(m_nZoom);
    UpdateZoomControls();
}

// Keeps the old format's settings in its own record and brings back those of the new one, so
// switching away and back loses nothing.
void CExportOptionsDialog::OnFormatChanged(int nListIndex)
{
    if (m_bAnimation)
        return;
    // Counts through the available formats until the list index is reached: with 0, 2 and 3
    // available, index 1 gives format 2.
    int format = 0, seen = 0;
    for (int k = 0; k < EXPORT_ANIMATED_GIF; ++k)
        if (m_bAvailable[size_t(k)] && seen++ == nListIndex) {
            format = k;
            break;
        }
    ExportOptions& pane = m_paneOptions[m_nSelected];
    if (format == pane.nFormat)
        return;
    m_pOptionsPage->StoreRecord(pane);
    const int old = pane.nFormat;
    if (old >= 0 && old < EXPORT_ANIMATED_GIF)
        m_formatOptions[old] = pane;
    // Size and resolution describe the picture rather than the format, so they are carried over
    // from the old record.
    const ExportOptions size = pane;
    pane = m_formatOptions[format];
    pane.nFormat = format;
    pane.nWidth = size.nWidth;
    pane.nHeight = size.nHeight;
    pane.nResolution = size.nResolution;
    pane.nBitDepth = CoerceBitDepth(format, pane.nBitDepth);
    m_pOptionsPage->LoadRecord(pane);
    RefreshPanePreview();
    if (old == EXPORT_MAC || format == EXPORT_MAC)
        UpdateZoomControls();
}

// The record is stored before the controls are updated, and StoreRecord may adjust fields, as at
// one bit. Comparing the bytes before and after avoids a new rendering when a signal leaves the
// record as it was.
void CExportOptionsDialog::OnOptionsChanged()
{
    ExportOptions& pane = m_paneOptions[m_nSelected];
    const ExportOptions before = pane;
    m_pOptionsPage->StoreRecord(pane);
    m_pOptionsPage->m_bLoading = true;
    m_pOptionsPage->UpdateControls();
    m_pOptionsPage->m_bLoading = false;
    if (std::memcmp(&before, &pane, sizeof pane) != 0)
        RefreshPanePreview();
}

void CExportOptionsDialog::OnSizeChanged()
{
    m_pSizePage->StoreRecord(m_paneOptions[m_nSelected]);
    RefreshPanePreview();
}

// Closing with OK or Export saves the records of all the ordinary formats, not just the one in
// use. Of the panes, only the selected one is taken over as it stands; an animation's record
// belongs to no ordinary format and is not saved here.
void CExportOptionsDialog::OnClose(int nResult)
{
    if (m_pAnimationPage)
        m_pAnimationPage->OnStop();
    ExportOptions& pane = m_paneOptions[m_nSelected];
    m_pOptionsPage->StoreRecord(pane);
    if (pane.nFormat >= 0 && pane.nFormat < EXPORT_ANIMATED_GIF)
        m_formatOptions[pane.nFormat] = pane;
    for (int k = 0; k < EXPORT_ANIMATED_GIF; ++k)
        SaveFormatOptions(m_formatOptions[k], GetExportFormatInfo(k)->pszSection);
    done(nResult);
}

// Qt calls this for Escape and for the window's close button as well, so these too end with
// IDCANCEL, and no settings are saved.
void CExportOptionsDialog::reject() { done(IDCANCEL); }

// Moves all the panes by the same distance, whichever one the mouse is in, so they keep showing
// the same detail for comparison. The point is not used when the drag ends.
void CExportOptionsDialog::DragAll(QPoint point, bool start, bool end)
{
    for (auto* pane : m_pPreview) {
        if (start)
            pane->StartDrag(point);
        else if (end)
            pane->EndDrag();
        else
            pane->Drag(point);
    }
}

void CExportOptionsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutPanes();
}
