// Device contexts that draw at once: CImageDC over a QImage (exact pixels,
// every raster operation) and CPainterDC over an active QPainter (widgets,
// printers).
#pragma once

#include "platform/gdi/DC.h"

#include <QImage>
#include <QPainter>

class CImageDC : public CDC {
public:
    // The image must outlive the DC; it is converted to 32-bit ARGB pixels
    // unless it already has 32-bit pixels.
    explicit CImageDC(QImage* pImage, int nLogPixels = 96);
};

class CPainterDC : public CDC {
public:
    // bounds: the device pixels the painter may touch (its device's rect
    // when empty).
    explicit CPainterDC(QPainter* pPainter, const QRect& bounds = QRect(), bool bPrinter = false,
                        int nLogPixels = 96);
};
