/*
 * Shows a thumbnail of the document and moves it as the user picks one of nine anchor boxes.
 * Create makes the boxes, lays them out and then renders the thumbnail once. A pressed box sends
 * WM_COMMAND to this widget, which unchecks the others and repaints. The anchor isn't stored: it
 * is read back from the boxes whenever the picture is placed.
 */
#include "shell/CanvasSizeCtrl.h"

#include <QPainter>
#include <QRegion>

#include <new>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/CrestollDoc.h"
#include "platform/gdi/ImageDC.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"
#include "shell/CheckBoxThin.h"

CCanvasSizeCtrl::CCanvasSizeCtrl(CCrestollDoc* pDoc, QWidget* parent) : QWidget(parent), m_pDoc(pDoc)
{
    // Qt then skips erasing the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL CCanvasSizeCtrl::Create(DWORD, const QRect& rect, QWidget* pParentWnd, UINT nID)
{
    if (pParentWnd && parentWidget() != pParentWnd)
        setParent(pParentWnd);
    TUISetDlgCtrlID(this, int(nID));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // A repeated Create reuses the boxes but puts the anchor back to the top left.
        if (!m_buttons[i]) {
            m_buttons[i] = new CCheckBoxThin(this);
            // All nine boxes share one id, so OnButton tells them apart by the sender's pointer.
            TUISetDlgCtrlID(m_buttons[i], kButtonId);
            // Where the picture stays, for the keyboard and screen readers.
            static const char* const kPlaces[] = {"Top Left",    "Top",    "Top Right",
                                                  "Left",        "Centre", "Right",
                                                  "Bottom Left", "Bottom", "Bottom Right"};
            m_buttons[i]->setAccessibleName(QStringLiteral("Anchor %1").arg(QString::fromUtf8(kPlaces[i])));
            m_buttons[i]->setToolTip(m_buttons[i]->accessibleName());
        }
        m_buttons[i]->setChecked(i == 0);
        m_buttons[i]->show();
    }
    setGeometry(rect);
    // The order matters: BuildPreview takes its size from the preview rectangle that Layout sets.
    // Layout is called directly because Qt may hold back the resize event of a hidden widget.
    Layout();
    BuildPreview();
    show();
    return TRUE;
}

int CCanvasSizeCtrl::GetAnchor() const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && m_buttons[i]->isChecked())
            return int(i);
    return -1;
}

void CCanvasSizeCtrl::Layout()
{
    const int w = width();
    const int h = height();
    for (int k = 0; k < 9; ++k) {
        if (!m_buttons[size_t(k)])
            continue;
        const int r = k / 3;
        const int c = k % 3;
        // With a width of 111 the columns start at 0, 50 and 100, so the last 11-pixel box ends
        // flush with the right edge.
        m_buttons[size_t(k)]->setGeometry(c * (w - kButtonSize) / 2, r * (h - kButtonSize) / 2, kButtonSize,
                                          kButtonSize);
    }
    m_rcPreview = QRect(QPoint(kPreviewInset, kPreviewInset), QPoint(w - 1 - kPreviewInset, h - 2 - kPreviewInset));
}

void CCanvasSizeCtrl::resizeEvent(QResizeEvent*) { Layout(); }

QRect CCanvasSizeCtrl::GetPictureBox() const
{
    const QRect rc = m_rcPreview;
    // The longer side of the picture gets three quarters of the preview and the other shrinks by
    // the aspect ratio. A 400 x 200 document in a 120 x 120 preview gives 90 x 45.
    int bw = rc.width() * 3 / 4;
    int bh = rc.height() * 3 / 4;
    const QSize picture = m_pDoc ? QSize(m_pDoc->GetWidth(), m_pDoc->GetHeight()) : m_preview.size();
    if (picture.width() > 0 && picture.height() > 0) {
        if (picture.height() >= picture.width())
            bw = int(rc.width() * 3 / 4.0 * picture.width() / picture.height());
        else
            bh = int(rc.height() * 3 / 4.0 * picture.height() / picture.width());
    }
    // With no box checked, -1 would give a column of -1 and push the picture out to the left.
    const int anchor = std::max(GetAnchor(), 0);
    // Columns 0, 1 and 2 shift the picture by none, half or all of the spare width. For that 90 x
    // 45 picture, anchor 5 (right, middle row) gives offsets of 30 and 37.
    const int x = rc.left() + (rc.width() - bw) / 2 * (anchor % 3);
    const int y = rc.top() + (rc.height() - bh) / 2 * (anchor / 3);
    return QRect(x, y, std::max(bw, 0), std::max(bh, 0));
}

// The old image is dropped first, so every early return leaves a blank preview. SetDocument
// doesn't call this; a new document's picture appears after the next Create.
void CCanvasSizeCtrl::BuildPreview()
{
    m_preview = QImage();
    if (!m_pDoc || m_pDoc->GetWidth() <= 0 || m_pDoc->GetHeight() <= 0)
        return;
    // Built at the size it is shown, not the document's: a large document
    // would otherwise need a full-size copy for a thumbnail.
    const QSize box = GetPictureBox().size();
    if (box.isEmpty())
        return;
    try {
        QImage image(box, QImage::Format_ARGB32);
        if (image.isNull())
            return;  // no memory: the preview stays blank
        // A new QImage holds undefined pixels, and white also shows through where the document is
        // transparent.
        image.fill(Qt::white);
        CImageDC dc(&image);
        const CRect view(0, 0, box.width(), box.height());
        const CRect doc(0, 0, m_pDoc->GetWidth(), m_pDoc->GetHeight());
        m_pDoc->DrawComposite(&dc, &view, CLtGeneral(doc, view), true);
        m_preview = image;
    } catch (const std::bad_alloc&) {
        m_preview = QImage();
    }
}

void CCanvasSizeCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // The centre box is left to paint itself.
    if (m_buttons[4])
        p.setClipRegion(QRegion(rect()).subtracted(m_buttons[4]->geometry()));
    p.fillRect(m_rcPreview.adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
    // The image is scaled into the current box, so a new anchor or control size needs no new
    // render.
    if (!m_preview.isNull())
        p.drawImage(GetPictureBox(), m_preview);
}

void CCanvasSizeCtrl::OnButton(QObject* clicked)
{
    for (CCheckBoxThin* b : m_buttons)
        if (b)
            b->setChecked(b == clicked);
    update();
}

bool CCanvasSizeCtrl::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* msg = static_cast<LumarboMessageEvent*>(e);
        // The low word of wParam is the control id and lParam is the box that was pressed.
        if (msg->message() == WM_COMMAND && LOWORD(msg->wParam()) == kButtonId) {
            OnButton(reinterpret_cast<QObject*>(msg->lParam()));
            msg->SetResult(0);
            return true;
        }
    }
    return QWidget::event(e);
}
