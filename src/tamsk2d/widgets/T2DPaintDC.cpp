/*
 * Ties a painter and its device wrapper to the lifetime of the context.
 */
#include "tamsk2d/widgets/T2DPaintDC.h"

#include <QPaintEvent>
#include <QWidget>

T2DPaintDC::T2DPaintDC(QWidget* pWnd, const QPaintEvent* pEvent)
{
    if (!pWnd)
        return;
    m_painter = std::make_unique<QPainter>(pWnd);
    m_device = std::make_unique<CPainterDC>(m_painter.get(), pWnd->rect());
    SetOutput(m_device.get());
    const QRect r = pEvent ? pEvent->rect() : pWnd->rect();
    // QRect's right() and bottom() are inclusive, CRect's are exclusive.
    SetPaintRect(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
}

T2DPaintDC::~T2DPaintDC()
{
    // Teardown runs from user to used.
    SetOutput(nullptr);
    m_device.reset();
    if (m_painter)
        m_painter->end();
}
