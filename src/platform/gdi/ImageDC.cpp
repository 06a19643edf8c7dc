/*
 * Sets the resolution of two kinds of device context and attaches a device that draws to an image
 * or through a painter.
 */
#include "platform/gdi/ImageDC.h"

#include "platform/gdi/DCDevice.h"

#include <QPaintDevice>

CImageDC::CImageDC(QImage* pImage, int nLogPixels) : m_pImage(pImage)
{
    SetLogPixels(nLogPixels, nLogPixels);
    AttachDevice(std::make_unique<CImageDevice>(pImage));
}

bool CImageDC::IsPixelMapping() const
{
    // Mappings scale and move without turning: two points tell them apart.
    POINT points[2] = {{0, 0}, {1000, 1000}};
    LPtoDP(points, 2);
    // An offset shows at the first point and a scale at the second: doubling sends 1000 to 2000
    // and fails.
    return points[0].x == 0 && points[0].y == 0 && points[1].x == 1000 && points[1].y == 1000;
}

CPainterDC::CPainterDC(QPainter* pPainter, const QRect& bounds, bool bPrinter, int nLogPixels)
{
    SetLogPixels(nLogPixels, nLogPixels);
    QRect b = bounds;
    if (b.isEmpty() && pPainter && pPainter->device())
        b = QRect(0, 0, pPainter->device()->width(), pPainter->device()->height());
    AttachDevice(std::make_unique<CPainterDevice>(pPainter, b, bPrinter));
}
