/*
 * Holds the wizard pages' preview window and their shared frame. ShowFile first tries the preview
 * stored in a native document and otherwise loads the file through the imaging kit; both ways turn
 * kit bitmaps into QImages and end in SetBitmap or SetImageList. These fill m_images, from which
 * paintEvent draws entry m_nShown, moved on by the timer when there are several.
 * CStartupWizardPage lays out the picture, body, hint and buttons, and derived dialogs fill the
 * body.
 */
#include "shell/StartupWizardPage.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "document/NativeFormat.h"
#include "platform/common/TCBitmap.h"
#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFStorage.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/TUIHelp.h"

namespace {

// Blue-first kit pixels of 24 or 32 bits as an image.
QImage ToImage(const KitBitmap& bitmap)
{
    // Other depths give a null image, which SetBitmap treats as nothing to show.
    if (bitmap.IsEmpty() || (bitmap.bitsPerPixel != 32 && bitmap.bitsPerPixel != 24))
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    const int step = bitmap.bitsPerPixel / 8;
    // In BGR order the bytes 10, 20, 30 become red 30, green 20, blue 10. The fourth byte of a
    // 32-bit pixel is skipped by the step.
    const bool bgr = bitmap.colourOrder == KIT_ORDER_BGR;
    for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* src = bitmap.Row(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x, src += step)
            dst[x] = qRgb(bgr ? src[2] : src[0], src[1], bgr ? src[0] : src[2]);
    }
    return image;
}

// Restores the cursor on every way out, as ShowFile has many early returns.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A multi-page picture plays at most this many pages: a long file must not
// stall the dialog.
constexpr int kMaxPages = 32;

QString Text(unsigned id) { return QString::fromStdString(LoadResourceString(id)); }

// The picture pane: drawn here, in the wizard's colours, with the dialog's
// title.
QImage PicturePane(const QString& title)
{
    QImage image(160, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0, QColor(28, 62, 110));
    ground.setColorAt(1, QColor(92, 150, 200));
    p.fillRect(image.rect(), ground);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(120, 70), 70, 70);
    p.drawEllipse(QPointF(30, 230), 55, 55);
    QFont font = p.font();
    font.setPointSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The margins leave 136 of the 160 pixels for the title, so a long one wraps, growing upwards
    // from the bottom.
    p.drawText(image.rect().adjusted(12, 0, -12, -16), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, title);
    return image;
}

}  // namespace

// ---- preview window

TUITCFFPreviewWnd::TUITCFFPreviewWnd(QWidget* parent) : QWidget(parent), m_pTimer(new QTimer(this))
{
    // paintEvent keeps four pixels free on each side, so an image of kPreviewSize fits at its full
    // size.
    setMinimumSize(kPreviewSize + 8, kPreviewSize + 8);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        // With three images the index runs 0, 1, 2, 0. The test also keeps an empty list from
        // causing a division by zero.
        if (m_images.size() < 2)
            return;
        m_nShown = (m_nShown + 1) % m_images.size();
        update();
    });
}

// A null image leaves the pane empty, with any earlier picture gone.
void TUITCFFPreviewWnd::SetBitmap(const QImage& image)
{
    Clear();
    if (!image.isNull())
        m_images.push_back(image);
    update();
}

void TUITCFFPreviewWnd::SetImageList(std::vector<QImage> images, int delay)
{
    Clear();
    m_images = std::move(images);
    // A single image needs no timer. At least 10 ms apart, because a delay of 0 would fire on
    // every pass of the event loop.
    if (m_images.size() > 1)
        m_pTimer->start(std::max(delay, 10));
    update();
}

// Resets the index together with the list, so that m_nShown stays valid for the images put in
// next.
void TUITCFFPreviewWnd::Clear()
{
    m_pTimer->stop();
    m_images.clear();
    m_nShown = 0;
    update();
}

QImage TUITCFFPreviewWnd::GetImage() const { return m_images.empty() ? QImage() : m_images[m_nShown]; }

void TUITCFFPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QImage image = GetImage();
    if (image.isNull())
        return;
    // Shrinks to fit but does not enlarge. With 100 by 100 pixels free, a 400 by 200 image is
    // drawn at 100 by 50, while a 50 by 25 one is scaled to 100 by 50 and then bounded back to 50
    // by 25.
    const QSize fit = image.size().scaled(size().shrunkBy(QMargins(4, 4, 4, 4)), Qt::KeepAspectRatio)
                           .boundedTo(image.size());
    QRect target(QPoint(0, 0), fit);
    target.moveCenter(rect().center());
    p.drawImage(target, image);
}

// Shows nothing if the file is not a native document or holds no preview of the two kinds handled
// below.
void TUITCFFPreviewWnd::ShowStoredPreview(const QString& path)
{
    Clear();
    const std::string file = path.toUtf8().constData();
    TCFFStorage storage(file.c_str());
    if (!storage.IsOpen() || !NativeFormat::ReadDocHeader(storage))
        return;
    TCFFPreview* preview = nullptr;
    storage.StoragePreview(&preview, nullptr, 3);
    // Takes ownership, so the preview is freed on every path. ToImage makes its own copy of the
    // pixels, so the frames outlive it.
    std::unique_ptr<TCFFPreview> owned(preview);
    if (auto* bitmap = dynamic_cast<TCFFBitmapPreview*>(preview); bitmap && bitmap->GetBitmap()) {
        SetBitmap(ToImage(bitmap->GetBitmap()->GetKitBitmap()));
    } else if (auto* list = dynamic_cast<TCFFLTImageListPreview*>(preview); list && list->GetBitmapList()) {
        std::vector<QImage> frames;
        const KitBitmapList* kitList = list->GetBitmapList();
        for (int i = 0; i < kitList->Count() && i < kMaxPages; ++i)
            frames.push_back(ToImage(kitList->items[size_t(i)].bitmap));
        SetImageList(std::move(frames));
    }
}

void TUITCFFPreviewWnd::ShowFile(const QString& path)
{
    WaitCursor wait;
    Clear();
    if (!QFileInfo(path).isFile())
        return;
    const std::string file = path.toUtf8().constData();
    {
        // The block closes this storage before the kit opens the same file.
        TCFFStorage storage(file.c_str());
        if (storage.IsOpen() && NativeFormat::ReadDocHeader(storage)) {
            ShowStoredPreview(path);
            // A native document ends here even without a stored preview; it is not tried as a kit
            // image.
            return;
        }
    }
    KitFileInfo info;
    if (KitGetFileInfo(file, info) != KIT_SUCCESS || info.width <= 0 || info.height <= 0)
        return;
    if (info.pageCount >= 2) {
        std::vector<QImage> pages;
        for (int page = 0; page < std::min(info.pageCount, kMaxPages); ++page) {
            KitBitmap bitmap;
            // A page that fails to load ends the list, but the pages read before it are still
            // shown.
            if (KitLoadFile(file, bitmap, 32, KIT_ORDER_BGR, page) != KIT_SUCCESS)
                break;
            pages.push_back(ToImage(bitmap));
        }
        SetImageList(std::move(pages));
        return;
    }
    KitBitmap bitmap;
    if (KitLoadFile(file, bitmap, 32, KIT_ORDER_BGR) != KIT_SUCCESS)
        return;
    // Reduced only, keeping the proportions, at least one pixel across.
    const int longer = std::max(bitmap.width, bitmap.height);
    const int shorter = std::min(bitmap.width, bitmap.height);
    // For 4000 by 1000 pixels, the width becomes kPreviewSize and the height a quarter of it. The
    // 64-bit product cannot overflow, and the lower limit keeps a very thin picture from rounding
    // to 0.
    const int side = std::max(1, int(int64_t(kPreviewSize) * shorter / longer));
    const int w = bitmap.width >= bitmap.height ? kPreviewSize : side;
    const int h = bitmap.width >= bitmap.height ? side : kPreviewSize;
    // Each side is capped at its present size, so a picture smaller than the preview is left as it
    // is.
    if (w < bitmap.width || h < bitmap.height)
        if (KitResize(bitmap, std::min(w, bitmap.width), std::min(h, bitmap.height), 2) != KIT_SUCCESS)
            return;
    SetBitmap(ToImage(bitmap));
}

// ---- the shared dialog look

CStartupWizardPage::CStartupWizardPage(UINT nIDTemplate, const QString& title, QWidget* parent)
    : CDialog(nIDTemplate, parent)
{
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(PicturePane(title)));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    auto* right = new QVBoxLayout();
    // Empty for now: derived constructors add their controls through Body(). It takes the spare
    // height, so the hint keeps to the bottom.
    m_pBody = new QVBoxLayout();
    right->addLayout(m_pBody, 1);
    m_pHint = new QLabel(this);
    m_pHint->setWordWrap(true);
    m_pHint->setFrameShape(QFrame::StyledPanel);
    m_pHint->setMinimumHeight(60);
    m_pHint->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    RegisterControl(m_pHint, IDC_HINT);
    right->addWidget(m_pHint);
    row->addLayout(right, 1);
    outer->addLayout(row, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_pCancel = new QPushButton(QStringLiteral("<< Back"), this);
    m_pOK = new QPushButton(QStringLiteral("Finish"), this);
    m_pOK->setDefault(true);
    RegisterControl(m_pOK, IDOK);
    RegisterControl(m_pCancel, IDCANCEL);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pOK);
    // This row must stay the last item of the outer layout, where AddHelpButton looks for it.
    outer->addLayout(buttons);
}

// Changes only the texts; the buttons stay registered under IDOK and IDCANCEL.
void CStartupWizardPage::RelabelButtons()
{
    m_pOK->setText(Text(61266));
    m_pCancel->setText(Text(61267));
}

void CStartupWizardPage::AddHelpButton(int nID, UINT context)
{
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    RegisterControl(help, nID);
    connect(help, &QPushButton::clicked, this, [context] { TUIHelp::ShowContext(context); });
    // The last item is the button row. Position 0 lies before the stretch, so Help stands at the
    // far left, away from the other two. If the last item were something else, the button would
    // get no place in the layout.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout()))
        buttons->insertWidget(0, help);
}
