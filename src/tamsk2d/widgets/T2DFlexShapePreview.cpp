/*
 * Shows a shape's outline in a framed widget. SetFlexShape stores the outline already fitted to
 * the client area, and each paint event draws the frame and then has Render build the picture off
 * screen and copy it over in one step. Render takes any CDC and a size and touches no widget
 * state, so it can also draw elsewhere.
 */
#include "tamsk2d/widgets/T2DFlexShapePreview.h"

#include <QPainter>

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageDC.h"
#include "tamsk2d/T2DFlexShape.h"

T2DFSPreviewWnd::T2DFSPreviewWnd(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

T2DFSPreviewWnd::~T2DFSPreviewWnd() = default;

BOOL T2DFSPreviewWnd::Create(QWidget* pParent, const CRect& rect, UINT nID, DWORD crFill)
{
    setParent(pParent);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_nID = nID;
    m_crFill = crFill;
    show();
    return TRUE;
}

CRect T2DFSPreviewWnd::GetClientRect() const
{
    const QRect r = contentsRect();
    return CRect(0, 0, r.width(), r.height());
}

void T2DFSPreviewWnd::SetFlexShape(const T2DFlexShape* pShape)
{
    // The old outline goes first, so a null shape leaves a blank white window.
    m_Outline.DeleteAll();
    if (pShape) {
        CRect rect = GetClientRect();
        rect.DeflateRect(10, 10);
        pShape->GetOutline(&m_Outline, &rect);
    }
    update();
}

void T2DFSPreviewWnd::Render(CDC* pDC, const CRect& client) const
{
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height()))
        return;
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
    memDC.PatBlt(0, 0, client.Width(), client.Height(), WHITENESS);

    CBrush brush(m_crFill);
    CBrush* pOldBrush = memDC.SelectObject(&brush);
    CGdiObject* pOldPen = memDC.SelectStockObject(NULL_PEN);
    for (int i = 0; i < m_Outline.GetSize(); ++i) {
        const T2DPolyPolygon* pp = m_Outline.GetAt(i);
        if (pp->GetPolyCount() > 0)
            memDC.PolyPolygon(pp->GetPoints().GetData(), pp->GetCounts().GetData(), pp->GetPolyCount());
    }
    // The old brush, pen and bitmap go back before the local brush and bitmap are destroyed, since
    // a GDI object must not be deleted while selected. The bitmap stays selected until BitBlt has
    // read it.
    memDC.SelectObject(pOldBrush);
    if (pOldPen)
        memDC.SelectObject(static_cast<CPen*>(pOldPen));
    pDC->BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOldBitmap);
}

void T2DFSPreviewWnd::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);  // the border
    OnPaint();
}

void T2DFSPreviewWnd::OnPaint()
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    // Moves the origin inside the border, to match GetClientRect, which starts at (0, 0).
    painter.translate(contents.topLeft());
    CPainterDC dc(&painter, QRect(QPoint(0, 0), contents.size()));
    Render(&dc, GetClientRect());
}
