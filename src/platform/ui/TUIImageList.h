// An image list: equal-sized images cut from one bitmap strip, with a mask
// colour (usually magenta 0xFF00FF) that becomes transparent. Bitmaps named
// by resource id come from the installed bitmap loader (by default the Qt
// resource ":/bitmaps/<id>.png").
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <vector>

#include "platform/framework/WinTypes.h"

class TUIImageList {
public:
    using BitmapLoader = std::function<QImage(UINT nIDBitmap)>;

    // Installs the loader and returns the previous one.
    static BitmapLoader SetBitmapLoader(BitmapLoader loader);
    static QImage LoadBitmap(UINT nIDBitmap);

    // False when the bitmap is empty or the size is not positive.
    BOOL Create(const QImage& bitmap, int cx, int cy, COLORREF crMask);
    BOOL Create(UINT nIDBitmap, int cx, int cy, COLORREF crMask);

    int GetImageCount() const { return int(m_images.size()); }
    QSize GetImageSize() const { return QSize(m_cx, m_cy); }
    // A null pixmap or icon for an index out of range.
    QPixmap GetPixmap(int nImage) const;
    QIcon GetIcon(int nImage) const;

private:
    std::vector<QPixmap> m_images;
    int m_cx = 0, m_cy = 0;
};
