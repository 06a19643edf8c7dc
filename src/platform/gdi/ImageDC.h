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

    // The image drawn on, for callers that write whole runs of pixels
    // themselves (inside GetDeviceClip, when IsPixelMapping).
    QImage* GetImage() const { return m_pImage; }
    // True while logical units are the image's pixels.
    bool IsPixelMapping() const;

private:
    QImage* m_pImage;
};

class CPainterDC : public CDC {
public:
    // bounds: the device pixels the painter may touch (its device's rect
    // when empty).
    explicit CPainterDC(QPainter* pPainter, const QRect& bounds = QRect(), bool bPrinter = false,
                        int nLogPixels = 96);
};
