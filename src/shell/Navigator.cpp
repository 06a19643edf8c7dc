/*
 * Draws a small picture of the document with a red frame around the part the view shows, and
 * scrolls that view by mouse. SetView is the centre: it fits the picture, builds the
 * document-to-widget transform, places the frame and repaints the cached picture if needed.
 * Painting only copies that cache, while the mouse handlers invert the transform to turn widget
 * pixels into document units. When the view is destroyed, Forget drops the document with it.
 */
#include "shell/Navigator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "Libraries/General/RectHelpers.h"
#include "document/CrestollDoc.h"
#include "platform/gdi/ImageDC.h"
#include "platform/ui/CmdUI.h"
#include "shell/KScrollView.h"

CNavigator::CNavigator(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the background, so the cached picture has to cover the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateCursor();
}

// Disconnected here because Qt would do it only in the QObject base destructor, after the members
// are gone.
CNavigator::~CNavigator() { QObject::disconnect(m_viewGone); }

// Takes over the parent, geometry and control id of the dialog's placeholder; FALSE, with nothing
// changed, when no other widget has the id.
BOOL CNavigator::CreateInPlaceOf(QWidget* pDialog, int nID)
{
    QWidget* placeholder = nullptr;
    if (pDialog)
        for (QWidget* w : pDialog->findChildren<QWidget*>())
            if (w != this && TUIGetDlgCtrlID(w) == nID) {
                placeholder = w;
                break;
            }
    if (!placeholder)
        return FALSE;
    setParent(placeholder->parentWidget());
    setGeometry(placeholder->geometry());
    placeholder->hide();
    // The hidden placeholder still exists, so it gives up the id to keep lookups from finding it.
    TUISetDlgCtrlID(placeholder, 0);
    TUISetDlgCtrlID(this, nID);
    raise();
    show();
    return TRUE;
}

CCrestollDoc* CNavigator::GetDocument() const { return m_pView ? m_pDocument : nullptr; }

void CNavigator::Forget()
{
    // The view closed: nothing of it or its document may be used again.
    m_pDocument = nullptr;
    m_pView.clear();
    m_bTransform = false;
    m_bDragging = false;
    m_rcView = CRect(0, 0, 0, 0);
    SetView(nullptr, nullptr, 0);
}

// A null view also drops the document. Bit 0x100 in the hint keeps the cached picture and moves
// only the frame, unless the widget's size has changed.
void CNavigator::SetView(CCrestollDoc* pDocument, CKScrollView* pView, DWORD dwHint)
{
    // Reconnects only for a different view, so repeated updates of one view do not pile up
    // connections.
    if (pView != m_pView.data()) {
        QObject::disconnect(m_viewGone);
        if (pView)
            m_viewGone = QObject::connect(pView, &QObject::destroyed, this, [this] { Forget(); });
    }
    m_pView = pView;
    m_pDocument = pView ? pDocument : nullptr;
    const QSize client = size();
    m_bTransform = false;
    m_rcView = CRect(0, 0, 0, 0);
    m_rcPicture = CRect(0, 0, 0, 0);
    if (m_pDocument && client.width() > 0 && client.height() > 0 && m_pDocument->GetWidth() > 0 &&
        m_pDocument->GetHeight() > 0) {
        RECT fitted;
        FitRectToAspect(fitted, CRect(0, 0, client.width(), client.height()), m_pDocument->GetWidth(),
                        m_pDocument->GetHeight());
        m_rcPicture = fitted;
        if (!m_rcPicture.IsRectEmpty()) {
            m_transform = CLtGeneral(m_rcPicture, m_pDocument->GetCanvasRect());
            m_bTransform = m_transform.IsInvertible();
        }
        if (m_bTransform) {
            CRect visible;
            // Clipped to the canvas, so the frame stays inside the picture when the view shows
            // space beyond it.
            visible.IntersectRect(pView->GetVisibleRect(), m_pDocument->GetCanvasRect());
            m_rcView = m_transform.MapRect(visible);
            m_rcView.NormalizeRect();
        }
    }
    if (!(dwHint & 0x100) || m_picture.size() != client) {
        ++m_nRebuilds;
        // The same size keeps its pixels' memory: a stroke rebuilds often.
        const QSize pictureSize = client.isEmpty() ? QSize(1, 1) : client;
        if (m_picture.size() != pictureSize || m_picture.format() != QImage::Format_RGB32)
            m_picture = QImage(pictureSize, QImage::Format_RGB32);
        m_picture.fill(QApplication::palette().color(QPalette::Dark));
        CLtGeneral toDocument;
        if (m_bTransform && m_transform.GetInverse(toDocument)) {
            CImageDC dc(&m_picture);
            dc.IntersectClipRect(&m_rcPicture);
            dc.FillSolidRect(&m_rcPicture, 0xFFFFFF);
            m_pDocument->DrawComposite(&dc, &m_rcPicture, toDocument, true);
        }
    }
    update();
}

void CNavigator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    if (GetDocument() && m_bTransform) {
        p.setPen(QColor(255, 0, 0));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen outlines one pixel more than the size given, so a frame 40 wide is
        // passed as 39.
        p.drawRect(QRect(m_rcView.left, m_rcView.top, m_rcView.Width() - 1, m_rcView.Height() - 1));
    }
}

void CNavigator::OnLButtonDown(QPoint point)
{
    CKScrollView* view = m_pView.data();
    if (!GetDocument() || !view || !m_bTransform)
        return;
    // A press outside the frame first centres the view there: with 100 to 300 visible and a target
    // x of 500, it scrolls by 500 - 200 = 300. A press inside starts the drag without a jump.
    if (!m_rcView.PtInRect(CPoint(point.x(), point.y()))) {
        CLtGeneral toDocument;
        if (m_transform.GetInverse(toDocument)) {
            const CPoint target = toDocument.MapPoint(point.x(), point.y());
            const CRect visible = view->GetVisibleRect();
            view->ScrollBy(target.x - (visible.left + visible.right) / 2, target.y - (visible.top + visible.bottom) / 2,
                           TRUE);
        }
    }
    m_bDragging = true;
    m_ptLast = point;
    grabMouse();
    UpdateCursor();
}

void CNavigator::OnMouseMove(QPoint point)
{
    CKScrollView* view = m_pView.data();
    if (!m_bDragging || !view || !m_bTransform)
        return;
    CLtGeneral toDocument;
    if (m_transform.GetInverse(toDocument)) {
        const CSize delta = toDocument.MapDelta(point.x() - m_ptLast.x(), point.y() - m_ptLast.y());
        view->ScrollBy(delta.cx, delta.cy, TRUE);
        // Repaints at once, so the view keeps up with the drag.
        view->viewport()->repaint();
    }
    // Each move is measured from the previous one, not from the press.
    m_ptLast = point;
}

void CNavigator::OnLButtonUp()
{
    m_bDragging = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    UpdateCursor();
}

void CNavigator::UpdateCursor()
{
    // The open hand, and the closed one while dragging.
    setCursor(m_bDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void CNavigator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
}

void CNavigator::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->position().toPoint()); }

void CNavigator::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
}

void CNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fit depends on the widget's size, so hint 0 rebuilds everything.
    if (width() > 0 && height() > 0)
        SetView(m_pDocument, m_pView.data(), 0);
}
