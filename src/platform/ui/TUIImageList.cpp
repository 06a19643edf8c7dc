/*
 * Cuts a bitmap strip into pixmaps and hands them out by index. Creating by id only adds a
 * LoadBitmap call, through the shared loader if one is installed, before the same cutting.
 */
#include "platform/ui/TUIImageList.h"

#include <QString>

namespace {

TUIImageList::BitmapLoader& Loader()
{
    static TUIImageList::BitmapLoader loader;
    return loader;
}

}  // namespace

TUIImageList::BitmapLoader TUIImageList::SetBitmapLoader(BitmapLoader loader)
{
    BitmapLoader previous = std::move(Loader());
    Loader() = std::move(loader);
    return previous;
}

QImage TUIImageList::LoadBitmap(UINT nIDBitmap)
{
    if (Loader())
        return Loader()(nIDBitmap);
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(nIDBitmap));
}

BOOL TUIImageList::Create(const QImage& bitmap, int cx, int cy, COLORREF crMask)
{
    // Emptied before the checks, so a failed Create leaves no images and a size of 0 by 0.
    m_images.clear();
    m_cx = m_cy = 0;
    if (bitmap.isNull() || cx <= 0 || cy <= 0)
        return FALSE;
    m_cx = cx;
    m_cy = cy;
    QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
    // COLORREF has red in its low byte where QRgb has blue, so pure red 0x0000FF becomes
    // 0xFFFF0000.
    const QRgb mask = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
    if (crMask != CLR_INVALID) {
        for (int y = 0; y < argb.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    // Only whole cells count: a width of 70 with cx 16 gives 4 images and drops the last 6 pixels.
    // A strip lower than cy gives images of its own height.
    for (int x = 0; x + cx <= argb.width(); x += cx)
        m_images.push_back(QPixmap::fromImage(argb.copy(x, 0, cx, std::min(cy, argb.height()))));
    return TRUE;
}

BOOL TUIImageList::Create(UINT nIDBitmap, int cx, int cy, COLORREF crMask)
{
    return Create(LoadBitmap(nIDBitmap), cx, cy, crMask);
}

QPixmap TUIImageList::GetPixmap(int nImage) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return QPixmap();
    return m_images[size_t(nImage)];
}

QIcon TUIImageList::GetIcon(int nImage) const
{
    const QPixmap p = GetPixmap(nImage);
    return p.isNull() ? QIcon() : QIcon(p);
}
