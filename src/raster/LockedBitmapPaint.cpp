// Painting locked bitmaps: the source rectangle is copied (SRCCOPY: alpha is
// not blended) into a destination rectangle of the target, stretched when
// the sizes differ.
#include <QImage>
#include <QPainter>

#include "raster/LockedDIB.h"
#include "raster/LockedLTB.h"

namespace {

// A QImage over the surface's rows (no copy); null for unknown layouts.
QImage ImageOver(const RasterSurface& s)
{
    // An empty surface gives a null image, which Draw then refuses, so the paint methods need no
    // check of their own.
    if (!s.pixels || s.width <= 0 || s.height <= 0)
        return QImage();
    const qsizetype stride = GetSurfaceStride(&s);
    switch (s.bitsPerPixel) {
    case 32:
        // Channel order 1 means blue comes first in memory. Neither format has an alpha channel,
        // so the fourth byte is ignored and the pixels count as opaque.
        return QImage(s.pixels, s.width, s.height, stride,
                      s.channelOrder == 1 ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
    case 24:
        return QImage(s.pixels, s.width, s.height, stride,
                      s.channelOrder == 1 ? QImage::Format_BGR888 : QImage::Format_RGB888);
    case 8:
        return QImage(s.pixels, s.width, s.height, stride, QImage::Format_Grayscale8);
    default:
        return QImage();
    }
}

void Draw(QImage* target, const QImage& image, const QRect& dst, const QRect& src)
{
    // Rectangles with a zero or negative width or height draw nothing; a negative size does not
    // mirror the picture.
    if (!target || target->isNull() || image.isNull() || dst.isEmpty() || src.isEmpty())
        return;
    QPainter painter(target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // No smoothing hint is set, so stretching picks nearest pixels instead of blending neighbours.
    painter.drawImage(dst, image, src);
}

// A DIB as the picture it shows: 8-bit levels through its palette, and rows
// of a positive-height DIB bottom-up.
QImage DibPicture(const LockedDIB& dib)
{
    QImage image = ImageOver(dib.surface);
    if (image.isNull() || !dib.header)
        return image;
    if (dib.surface.bitsPerPixel == 8) {
        image = QImage(dib.surface.pixels, dib.surface.width, dib.surface.height,
                       GetSurfaceStride(&dib.surface), QImage::Format_Indexed8);
        // The palette is found through biSize because a loaded header may be longer than
        // BITMAPINFOHEADER. Reading 256 entries needs a full palette, which both Create and
        // AdoptPackedDib ensure for 8 bits.
        const auto* entries = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(dib.header) +
                                                               dib.header->biSize);
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue);
        image.setColorTable(table);
    }
    // Mirroring makes a copy with the top row first, so source rectangles count from the top of
    // the visible picture. With 3 rows, memory row 0 ends up at y = 2.
    if (dib.header->biHeight > 0)
        image = image.mirrored(false, true);
    return image;
}

}  // namespace

void LockedLTB::PaintStretched(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY,
                               int srcWidth, int srcHeight)
{
    // The kit bitmap keeps its rows top-down, so no mirroring is needed here.
    Draw(dc, ImageOver(surface), QRect(x, y, width, height), QRect(srcX, srcY, srcWidth, srcHeight));
}

void LockedLTB::Paint(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY)
{
    Draw(dc, ImageOver(surface), QRect(x, y, width, height), QRect(srcX, srcY, width, height));
}

void LockedDIB::PaintStretched(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY,
                               int srcWidth, int srcHeight)
{
    Draw(dc, DibPicture(*this), QRect(x, y, width, height), QRect(srcX, srcY, srcWidth, srcHeight));
}

void LockedDIB::Paint(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY)
{
    // The source takes the same width and height as the destination, so pixels are copied one to
    // one.
    Draw(dc, DibPicture(*this), QRect(x, y, width, height), QRect(srcX, srcY, width, height));
}
