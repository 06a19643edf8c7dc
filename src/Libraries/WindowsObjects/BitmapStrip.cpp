/*
 * Loads or takes an image, optionally recolours it to the system colours, and draws single cells
 * of it to a device context. Both constructors go through Init, which fixes the grid and the cell
 * size. Drawing selects the stored bitmap into a temporary memory DC and copies one cell rectangle
 * from it; a strip without a bitmap draws nothing.
 */
#include "Libraries/WindowsObjects/BitmapStrip.h"

#include "Libraries/WindowsObjects/StdObjects.h"
#include "platform/gdi/DC.h"

#include <QString>

namespace {

QImage LoadBitmapResource(UINT nID)
{
    for (const char* ext : {"png", "bmp"}) {
        QImage image(QString(":/bitmaps/%1.%2").arg(nID).arg(QLatin1String(ext)));
        if (!image.isNull())
            return image;
    }
    return QImage();
}

}  // namespace

QImage MapSysColourImage(const QImage& image)
{
    // The 32-bit format lets each row be rewritten as QRgb values; the caller's image is not
    // changed.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    struct Map {
        QRgb from;
        int index;
    };
    const Map maps[] = {
        {qRgb(0, 0, 0), COLOR_BTNTEXT},
        {qRgb(128, 128, 128), COLOR_BTNSHADOW},
        {qRgb(192, 192, 192), COLOR_BTNFACE},
        {qRgb(255, 255, 255), COLOR_BTNHIGHLIGHT},
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            for (const Map& m : maps) {
                // Alpha is masked out of the comparison and carried over into the new colour.
                if ((row[x] & 0xFFFFFFu) == (m.from & 0xFFFFFFu)) {
                    COLORREF c = GetSysColor(m.index);
                    row[x] = qRgba(GetRValue(c), GetGValue(c), GetBValue(c), qAlpha(row[x]));
                    // Without the break a replaced pixel could match a later entry: black mapped
                    // to a text colour of (128, 128, 128) would be mapped again as shadow.
                    break;
                }
            }
        }
    }
    return out;
}

CBitmapStrip::CBitmapStrip(UINT nIDBitmap, int nColumns, int nRows, BOOL bMapSysColours)
{
    Init(LoadBitmapResource(nIDBitmap), nColumns, nRows, bMapSysColours);
}

CBitmapStrip::CBitmapStrip(const QImage& image, int nColumns, int nRows, BOOL bMapSysColours)
{
    Init(image, nColumns, nRows, bMapSysColours);
}

// Defined here because the header only forward-declares CBitmap, and unique_ptr needs the complete
// type to delete it.
CBitmapStrip::~CBitmapStrip() = default;

void CBitmapStrip::Init(const QImage& image, int nColumns, int nRows, BOOL bMapSysColours)
{
    // At least one column and row, since both are divisors here and m_nColumns is one again in
    // DrawCell.
    m_nColumns = nColumns > 0 ? nColumns : 1;
    m_nRows = nRows > 0 ? nRows : 1;
    m_pBitmap = std::make_unique<CBitmap>();
    // On failure the cell sizes stay 0 and IsLoaded answers false.
    if (image.isNull() || !m_pBitmap->CreateFromImage(bMapSysColours ? MapSysColourImage(image) : image))
        return;
    // Whole pixels: a width of 100 in 3 columns gives cells of 33 and leaves the last pixel column
    // unused.
    m_nCellWidth = image.width() / m_nColumns;
    m_nCellHeight = image.height() / m_nRows;
}

bool CBitmapStrip::IsLoaded() const
{
    return m_pBitmap && m_pBitmap->IsCreated();
}

void CBitmapStrip::DrawCell(CDC* pDC, int x, int y, DWORD dwRop, int nColumn, int nRow) const
{
    if (!pDC || !IsLoaded())
        return;
    if (nRow == -1) {
        // The row is taken before nColumn is overwritten: with 4 columns, index 6 becomes row 1,
        // column 2.
        nRow = nColumn / m_nColumns;
        nColumn = nColumn % m_nColumns;
    }
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    memDC.SelectObject(m_pBitmap.get());
    pDC->BitBlt(x, y, m_nCellWidth, m_nCellHeight, &memDC, nColumn * m_nCellWidth, nRow * m_nCellHeight, dwRop);
    memDC.DeleteDC();
}

void CBitmapStrip::DrawCellCentred(CDC* pDC, int x, int y, DWORD dwRop, int nColumn, int nRow) const
{
    DrawCell(pDC, x - m_nCellWidth / 2, y - m_nCellHeight / 2, dwRop, nColumn, nRow);
}
