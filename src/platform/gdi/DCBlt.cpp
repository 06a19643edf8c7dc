// CDC: block transfers, stretching and device-independent bitmaps.
#include "platform/gdi/DC.h"

#include "platform/gdi/DCDevice.h"
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The ternary operation index sits in bits 16 to 23 of the code: SRCCOPY is 0x00CC0020 and gives
// 0xCC.
uint8_t Rop3Of(DWORD dwRop) { return uint8_t((dwRop >> 16) & 0xFF); }
// The high four bits hold the results for P = 1 and the low four those for P = 0, so P matters
// only when they differ: 0xF0 uses the pattern, 0xCC has C in both halves and does not.
bool UsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

// Takes two corners in either order, far edges excluded, and returns the QRect of the pixels
// between them. QRect keeps its last pixel inclusive, hence the - 1: x from 10 down to 4 gives
// left 4, right 9, width 6. Clamping to 2^29 either way keeps the width within int.
QRect SpanRect(long long x0, long long y0, long long x1, long long y1)
{
    long long l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
    auto c = [](long long v) { return int(std::clamp(v, -(1LL << 29), 1LL << 29)); };
    if (l >= r || t >= b)
        return QRect();
    return QRect(QPoint(c(l), c(t)), QPoint(c(r) - 1, c(b) - 1));
}

}  // namespace

// Fails for an operation that needs a source, since there is none here. Without a device it
// reports success and draws nothing.
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    uint8_t rop = Rop3Of(dwRop);
    if (GdiRopUsesSource(rop))
        return FALSE;
    if (!m_pDevice)
        return TRUE;
    // Both corners are mapped, not a corner and a size, so a negative extent or a flipped axis
    // merely swaps them and SpanRect puts them in order. The sums are formed in 64 bits because x
    // + nWidth may exceed int.
    CPoint a = m_s.map.LPtoDP(CPoint(x, y));
    CPoint b = m_s.map.LPtoDP(CPoint(int(std::clamp<long long>((long long)x + nWidth, INT_MIN, INT_MAX)),
                                     int(std::clamp<long long>((long long)y + nHeight, INT_MIN, INT_MAX))));
    QRect r = SpanRect(a.x, a.y, b.x, b.y);
    CCoverage cov(DeviceBounds());
    if (!r.isEmpty())
        cov.AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // BLACKNESS, WHITENESS and DSTINVERT ignore P. They go through ApplySolid because ApplyBrush
    // draws nothing when the brush is null.
    if (UsesPattern(rop))
        ApplyBrush(cov, m_s.brush.get(), rop);
    else
        ApplySolid(cov, 0, rop);
    return TRUE;
}

// Shared by StretchBlt and StretchDIBits. d0 and d1 are opposite corners in device pixels, already
// rounded to whole numbers by both callers, and s0 and s1 the matching corners in source pixels.
// Either extent may be negative to mirror. An empty destination counts as success, an empty source
// as failure.
BOOL CDC::Blit(const QRect&, const QPointF& d0, const QPointF& d1, const QImage& srcImage, QPointF s0, QPointF s1,
               bool bMonochrome, DWORD dwRop)
{
    uint8_t rop = Rop3Of(dwRop);
    if (!m_pDevice)
        return TRUE;
    double dw = d1.x() - d0.x(), dh = d1.y() - d0.y();
    double sw = s1.x() - s0.x(), sh = s1.y() - s0.y();
    if (dw == 0 || dh == 0)
        return TRUE;
    if (sw == 0 || sh == 0)
        return FALSE;
    QRect dest = SpanRect((long long)d0.x(), (long long)d0.y(), (long long)d1.x(), (long long)d1.y())
                     .intersected(DeviceBounds());
    if (dest.isEmpty())
        return TRUE;
    GdiSource src;
    // QImage shares its pixels on copy and detaches on write, so when source and destination are
    // the same bitmap, the first scanLine for writing gives the destination its own copy. An
    // overlapping move therefore still reads the old pixels.
    src.image = srcImage;
    src.dest = dest;
    src.monochrome = bMonochrome;
    src.fg = ResolveColor(m_s.textColor);
    src.bg = ResolveColor(m_s.bkColor);
    src.xmap.resize(size_t(dest.width()));
    src.ymap.resize(size_t(dest.height()));
    // Nearest source pixel of each device pixel's centre; a mirrored
    // extent walks the source backwards.
    for (int i = 0; i < dest.width(); ++i) {
        // With d0 = 10, d1 = 4 and source 0 to 6, device column 4 gives t = 5.5 / 6 and source
        // column 5, while column 9 gives t = 0.5 / 6 and column 0. Columns that fall outside the
        // image get -1 and leave the destination as it is.
        double t = (dest.left() + i + 0.5 - d0.x()) / dw;
        long long sx = (long long)std::floor(s0.x() + t * sw);
        src.xmap[size_t(i)] = (sx >= 0 && sx < srcImage.width()) ? int(sx) : -1;
    }
    for (int i = 0; i < dest.height(); ++i) {
        double t = (dest.top() + i + 0.5 - d0.y()) / dh;
        long long sy = (long long)std::floor(s0.y() + t * sh);
        src.ymap[size_t(i)] = (sy >= 0 && sy < srcImage.height()) ? int(sy) : -1;
    }
    // A printer takes a copied picture whole and scales it itself: no
    // device-resolution copy of every pixel.
    if (rop == 0xCC && !bMonochrome && s1.x() > s0.x() && s1.y() > s0.y() &&
        m_pDevice->DrawImage(QRectF(d0, d1), srcImage, QRectF(s0, s1), GetDeviceClip()))
        return TRUE;
    CCoverage cov(DeviceBounds());
    cov.AddRect(dest.left(), dest.top(), dest.right() + 1, dest.bottom() + 1);
    // The coverage goes straight to the device here, not through ApplySolid or ApplyBrush, so the
    // clip region has to be applied by hand.
    ClipCoverage(cov);
    GdiPaint paint;
    // paint.pattern may point at this image, so it must live until Apply returns.
    QImage storage;
    // Without a usable brush P becomes colour 0 and the source is still combined, whereas PatBlt
    // would draw nothing.
    if (UsesPattern(rop) && !MakeBrushPaint(m_s.brush.get(), paint, storage))
        paint = GdiPaint();
    m_pDevice->Apply(cov, paint, &src, rop);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // The same extents are mapped by each DC's own mapping, so the picture is still scaled when
    // the two mappings differ.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    uint8_t rop = Rop3Of(dwRop);
    // Tested before pSrcDC, so BLACKNESS and the like work with a null source DC.
    if (!GdiRopUsesSource(rop))
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    // A source must have readable pixels, which a painter device does not offer.
    if (!pSrcDC || !pSrcDC->m_pDevice || !pSrcDC->m_pDevice->Pixels())
        return FALSE;
    const QImage& img = *pSrcDC->m_pDevice->Pixels();
    QPointF d0 = m_s.map.LPtoDPF(x, y), d1 = m_s.map.LPtoDPF(double(x) + nWidth, double(y) + nHeight);
    d0 = QPointF(std::round(d0.x()), std::round(d0.y()));
    d1 = QPointF(std::round(d1.x()), std::round(d1.y()));
    const CMapMode& sm = pSrcDC->m_s.map;
    QPointF s0 = sm.LPtoDPF(xSrc, ySrc), s1 = sm.LPtoDPF(double(xSrc) + nSrcWidth, double(ySrc) + nSrcHeight);
    s0 = QPointF(std::round(s0.x()), std::round(s0.y()));
    s1 = QPointF(std::round(s1.x()), std::round(s1.y()));
    // For a monochrome bitmap, black pixels take this DC's text colour and the others its
    // background colour. The flag also keeps Blit away from the plain copy paths, which would skip
    // that replacement.
    bool mono = pSrcDC->m_bMemory && pSrcDC->m_s.pBitmap && pSrcDC->m_s.pBitmap->IsMonochrome();
    return Blit(QRect(), d0, d1, img, s0, s1, mono, dwRop);
}

// The source rectangle is in DIB pixels and is not mapped; only the destination is logical.
// Returns the height of the source rectangle, or 0 when the DIB cannot be read or Blit fails.
int CDC::StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                       int nSrcHeight, const void* lpBits, size_t cbBits, const BITMAPINFO* lpBitsInfo, size_t cbInfo,
                       UINT iUsage, DWORD dwRop)
{
    GdiDibInfo info;
    if (!GdiReadDibInfo(lpBitsInfo, cbInfo, iUsage, info))
        return 0;
    QImage rows;
    if (!GdiDecodeDibRows(lpBitsInfo, cbInfo, iUsage, lpBits, cbBits, info.height, rows))
        return 0;
    if (info.bottomUp)
        rows = rows.mirrored(false, true);
    // A bottom-up DIB's source rectangle is measured from its bottom row.
    double top = info.bottomUp ? double(info.height) - ySrc - nSrcHeight : double(ySrc);
    // In a bottom-up DIB of 100 rows, ySrc 10 and nSrcHeight 20 give top = 70, so rows 70 to 89 of
    // the flipped image are read.
    QPointF s0(xSrc, top), s1(double(xSrc) + nSrcWidth, top + nSrcHeight);
    QPointF d0 = m_s.map.LPtoDPF(xDest, yDest),
            d1 = m_s.map.LPtoDPF(double(xDest) + nDestWidth, double(yDest) + nDestHeight);
    d0 = QPointF(std::round(d0.x()), std::round(d0.y()));
    d1 = QPointF(std::round(d1.x()), std::round(d1.y()));
    if (!Blit(QRect(), d0, d1, rows, s0, s1, false, dwRop))
        return 0;
    return std::abs(nSrcHeight);
}

// Copies without scaling: only the destination point is mapped, and nWidth and nHeight count
// device pixels. lpBits holds just the scan lines from nStartScan on, so a picture can be sent in
// bands. The result is the number of scans decoded, even if none of them is visible.
int CDC::SetDIBitsToDevice(int xDest, int yDest, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc, UINT nStartScan,
                           UINT nNumScans, const void* lpBits, size_t cbBits, const BITMAPINFO* lpBitsInfo,
                           size_t cbInfo, UINT iUsage)
{
    GdiDibInfo info;
    if (!GdiReadDibInfo(lpBitsInfo, cbInfo, iUsage, info))
        return 0;
    if (nStartScan >= UINT(info.height) || nNumScans == 0)
        return 0;
    // With 100 rows, start 90 and 20 scans asked for, 10 remain. The test above keeps the
    // subtraction from wrapping.
    UINT scans = std::min<UINT>(nNumScans, UINT(info.height) - nStartScan);
    QImage rows;
    if (!GdiDecodeDibRows(lpBitsInfo, cbInfo, iUsage, lpBits, cbBits, int(scans), rows))
        return 0;
    if (!m_pDevice)
        return int(scans);
    CPoint p = m_s.map.LPtoDP(CPoint(xDest, yDest));
    long long w = std::min<long long>(nWidth, 1LL << 28), h = std::min<long long>(nHeight, 1LL << 28);
    QRect dest = SpanRect(p.x, p.y, p.x + w, p.y + h).intersected(DeviceBounds());
    if (dest.isEmpty())
        return int(scans);
    GdiSource src;
    src.image = rows;
    src.dest = dest;
    src.xmap.resize(size_t(dest.width()));
    src.ymap.resize(size_t(dest.height()));
    for (int i = 0; i < dest.width(); ++i) {
        long long sx = (long long)xSrc + (dest.left() + i - p.x);
        src.xmap[size_t(i)] = (sx >= 0 && sx < info.width) ? int(sx) : -1;
    }
    for (int i = 0; i < dest.height(); ++i) {
        long long r = dest.top() + i - p.y;  // row within the copied block
        // Scan-line number in storage order: bottom-up DIBs count from
        // the bottom, and ySrc names the block's lowest row there.
        long long k = info.bottomUp ? (long long)ySrc + h - 1 - r : (long long)ySrc + r;
        // Bottom-up with ySrc 0, h 100 and a band of 10 scans from 20: block row 70 is scan 29 and
        // reads decoded row 9, row 79 is scan 20 and reads row 0. Rows of other bands get -1 and
        // keep their pixels. The decoded rows stay in storage order, as this map does the
        // flipping.
        long long idx = k - nStartScan;
        src.ymap[size_t(i)] = (k >= 0 && k < info.height && idx >= 0 && idx < (long long)scans) ? int(idx) : -1;
    }
    CCoverage cov(DeviceBounds());
    cov.AddRect(dest.left(), dest.top(), dest.right() + 1, dest.bottom() + 1);
    ClipCoverage(cov);
    m_pDevice->Apply(cov, GdiPaint(), &src, 0xCC);
    return int(scans);
}
