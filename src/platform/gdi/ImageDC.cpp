#include "platform/gdi/ImageDC.h"

#include "platform/gdi/DCDevice.h"

#include <QPaintDevice>

CImageDC::CImageDC(QImage* pImage, int nLogPixels)
{
    SetLogPixels(nLogPixels, nLogPixels);
    AttachDevice(std::make_unique<CImageDevice>(pImage));
}

CPainterDC::CPainterDC(QPainter* pPainter, const QRect& bounds, bool bPrinter, int nLogPixels)
{
    SetLogPixels(nLogPixels, nLogPixels);
    QRect b = bounds;
    if (b.isEmpty() && pPainter && pPainter->device())
        b = QRect(0, 0, pPainter->device()->width(), pPainter->device()->height());
    AttachDevice(std::make_unique<CPainterDevice>(pPainter, b, bPrinter));
}
