// Drawing a CDIBitmap: whole on metafile DCs, in bands of at most 64 KB of
// pixel rows elsewhere, and resampled through an integer affine transform.
#include "Libraries/WindowsObjects/DIBitmap.h"

#include "Libraries/Geometry/LtGeneral.h"
#include "Libraries/Geometry/LtScale.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "Libraries/WindowsObjects/StandardPalette.h"
#include "platform/framework/MulDiv.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBandBytes = 65536;

// The height is widened to 64 bits before the sign is turned, because the negative of the lowest
// 32-bit value does not fit in 32 bits.
size_t AbsRows(const BITMAPINFOHEADER* dib)
{
    return dib->biHeight < 0 ? size_t(-int64_t(dib->biHeight)) : size_t(dib->biHeight);
}

// Rows per band: as many as fit in 64 KB, at least one.
int BandRows(size_t stride, int rows)
{
    // A stride of 3000 bytes gives 65536 / 3000 = 21 rows a band. A stride of 100000 gives 0,
    // which is raised to 1, so a single very wide row may exceed the band size.
    size_t n = stride ? kBandBytes / stride : size_t(rows);
    if (n < 1)
        n = 1;
    // The cap at the picture's own height means that a picture without rows yields 0. The band
    // loops then never run, because they start with no rows remaining.
    return int(std::min<size_t>(n, size_t(rows)));
}

// The header and colour table of a DIB, to describe a band of it.
std::vector<BYTE> InfoOf(const BITMAPINFOHEADER* dib)
{
    // The callers get a private copy, so they can rewrite the height and image size for each band
    // without touching the DIB, which other pictures may share.
    size_t n = sizeof(BITMAPINFOHEADER) + DibPaletteSize(dib);
    const BYTE* p = reinterpret_cast<const BYTE*>(dib);
    return std::vector<BYTE>(p, p + n);
}

const BITMAPINFO* AsInfo(const std::vector<BYTE>& info)
{
    return reinterpret_cast<const BITMAPINFO*>(info.data());
}

BITMAPINFOHEADER* AsHeader(std::vector<BYTE>& info)
{
    return reinterpret_cast<BITMAPINFOHEADER*>(info.data());
}

// Pixel access at the DIB depths, rows counted from the bottom.
struct PixelRows {
    const BYTE* bits;
    size_t stride;
    int rows;
    bool topDown;
    const BYTE* Row(int fromBottom) const
    {
        // In a top-down DIB of 10 rows, row 0 from the bottom is memory row 9. In a bottom-up one
        // it is memory row 0.
        return bits + stride * size_t(topDown ? rows - 1 - fromBottom : fromBottom);
    }
};

void CopyPixel(const BYTE* src, int sx, BYTE* dst, int dx, int bpp)
{
    switch (bpp) {
    case 1: {
        // The leftmost pixel is the highest bit of its byte: pixel 10 lies in byte 1 and is
        // shifted down by 7 - 2 = 5. Only the one destination bit is changed, so neighbours
        // already written or left at the fill value survive.
        bool on = (src[sx >> 3] >> (7 - (sx & 7))) & 1;
        BYTE m = BYTE(0x80 >> (dx & 7));
        dst[dx >> 3] = on ? BYTE(dst[dx >> 3] | m) : BYTE(dst[dx >> 3] & ~m);
        break;
    }
    case 4: {
        // Even pixels sit in the high half of the byte and odd ones in the low half. The other
        // half of the destination byte is kept.
        BYTE v = (sx & 1) ? BYTE(src[sx >> 1] & 0x0F) : BYTE(src[sx >> 1] >> 4);
        BYTE& d = dst[dx >> 1];
        d = (dx & 1) ? BYTE((d & 0xF0) | v) : BYTE((d & 0x0F) | (v << 4));
        break;
    }
    case 8: dst[dx] = src[sx]; break;
    case 16: std::memcpy(dst + 2 * dx, src + 2 * sx, 2); break;
    case 24: std::memcpy(dst + 3 * dx, src + 3 * sx, 3); break;
    case 32: std::memcpy(dst + 4 * dx, src + 4 * sx, 4); break;
    default: break;
    }
}

// The inverse's linear part scaled by 1000 and truncated.
struct InverseMap {
    long long m11 = 1000, m12 = 0, m21 = 0, m22 = 1000;
};

InverseMap MakeInverse(const CLtBase& transform)
{
    CLtGeneral inv;
    transform.GetInverse(inv);
    InverseMap m;
    // The casts cut towards zero, so a factor of 0.33333 becomes 333. The error grows with
    // distance from the origin: at x = 3000 the map gives 999 where the exact product is about
    // 1000.
    m.m11 = (long long)(inv.GetM11() * 1000.0f);
    m.m12 = (long long)(inv.GetM12() * 1000.0f);
    m.m21 = (long long)(inv.GetM21() * 1000.0f);
    m.m22 = (long long)(inv.GetM22() * 1000.0f);
    return m;
}

// Fills nRows destination rows (from row firstRow, counted from the bottom
// of the destination rectangle) into out, a bottom-up buffer of that many
// rows: nearest source pixel through the inverse map, or untouched outside
// the source.
void ResampleRows(const BITMAPINFOHEADER* src, const CRect& dstRect, const InverseMap& m, int firstRow,
                  int nRows, BYTE* out, size_t outStride)
{
    int bpp = src->biBitCount;
    // At any other depth the buffer is left as the caller filled it.
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return;
    PixelRows rows{DibBits(src), DibStride(src), int(AbsRows(src)), src->biHeight < 0};
    long long w = src->biWidth, h = rows.rows;
    for (int i = 0; i < nRows; ++i) {
        // Positions are taken in the transformed plane, not from the rectangle's corner. The
        // mapped picture can start at negative coordinates, as a rotated one does, and the inverse
        // is only right for those.
        long long y = dstRect.top + firstRow + i;
        BYTE* dst = out + outStride * size_t(i);
        for (int dx = 0; dx < dstRect.Width(); ++dx) {
            long long x = dstRect.left + dx;
            // With m11 = 500 and m12 = 0, destination x = 7 reads source column 3500 / 1000 = 3.
            // The 64-bit products leave room for large coordinates.
            long long sx = (m.m11 * x + m.m12 * y) / 1000;
            long long sy = (m.m21 * x + m.m22 * y) / 1000;
            // Skipped pixels keep what the buffer held, so each caller has to give it a background
            // first.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            CopyPixel(rows.Row(int(sy)), int(sx), dst, dx, bpp);
        }
    }
}

}  // namespace

void CDIBitmap::Draw(CDC* pDC, const CRect& rect)
{
    const BITMAPINFOHEADER* dib = GetDib();
    if (!dib || !pDC)
        return;
    // The palette has to be selected and realized before any pixels go out, since colours are
    // matched against the realized palette. The previous one goes back at the end, on both drawing
    // routes.
    CPalette* pOldPalette = pDC->SelectPalette(GetStandardPalette(), FALSE);
    pDC->RealizePalette();
    if (IsMetafileDC(pDC)) {
        std::vector<BYTE> info = InfoOf(dib);
        pDC->StretchDIBits(rect.left, rect.top, rect.Width(), rect.Height(), m_rcBounds.left, m_rcBounds.top,
                           m_rcBounds.Width(), m_rcBounds.Height(), DibBits(dib), DibImageSize(dib), AsInfo(info),
                           info.size(), DIB_RGB_COLORS, SRCCOPY);
    } else {
        DrawBanded(pDC, rect, dib);
    }
    pDC->SelectPalette(pOldPalette, FALSE);
}

void CDIBitmap::DrawBanded(CDC* pDC, const CRect& rect, const BITMAPINFOHEADER* dib)
{
    // This mode drops surplus rows and columns without blending them, so a band needs nothing from
    // its neighbours when the picture is shrunk.
    pDC->SetStretchBltMode(COLORONCOLOR);
    size_t stride = DibStride(dib);
    int rows = int(AbsRows(dib));
    bool topDown = dib->biHeight < 0;
    int bandRows = BandRows(stride, rows);
    std::vector<BYTE> info = InfoOf(dib);
    BITMAPINFOHEADER* band = AsHeader(info);
    int remainingRows = rows;
    int remainingDest = rect.Height();
    int destY = rect.top;
    int top = 0;  // picture row (from the top) where the band starts
    while (remainingRows > 0) {
        int n = std::min(bandRows, remainingRows);
        // Each band takes its share of what is left, and the last takes all the rest, so rounding
        // never leaves a gap or an overrun. For 100 rows in bands of 30 on a height of 50, the
        // bands get 15, 15, 15 and 5.
        int destH = n == remainingRows ? remainingDest : MulDiv(remainingDest, n, remainingRows);
        // Bands go from the top of the picture down, but bottom-up memory starts with the lowest
        // row. With 100 rows and n = 30, the first band starts at memory row 70, or at row 0 when
        // the DIB is top-down.
        size_t firstMemoryRow = topDown ? size_t(top) : size_t(rows - top - n);
        // The header must describe the band alone and keep the sign, or the band would be drawn
        // upside down. The bits pointer already stands at the band, which is why the source y
        // passed below is 0.
        band->biHeight = topDown ? -n : n;
        band->biSizeImage = DWORD(stride * size_t(n));
        pDC->StretchDIBits(rect.left, destY, rect.Width(), destH, m_rcBounds.left, 0, m_rcBounds.Width(), n,
                           DibBits(dib) + stride * firstMemoryRow, stride * size_t(n), AsInfo(info), info.size(),
                           DIB_RGB_COLORS, SRCCOPY);
        destY += destH;
        remainingDest -= destH;
        remainingRows -= n;
        top += n;
    }
}

CDibData* CDIBitmap::TransformedCopy(const CLtBase& transform) const
{
    const BITMAPINFOHEADER* src = GetDib();
    if (!src)
        return nullptr;
    CRect dstRect = transform.MapRect(CRect(0, 0, src->biWidth, LONG(AbsRows(src))));
    dstRect.NormalizeRect();
    if (dstRect.Width() <= 0 || dstRect.Height() <= 0)
        return nullptr;
    // The copy keeps the source's row order, so the header taken over from the source stays true
    // apart from its size fields.
    LONG height = src->biHeight < 0 ? -dstRect.Height() : dstRect.Height();
    BITMAPINFOHEADER* dst = AllocDib(dstRect.Width(), height, src->biBitCount);
    if (!dst)
        return nullptr;
    std::vector<BYTE> info = InfoOf(src);
    // This overwrites the header that AllocDib set up, so width, height and image size have to be
    // written after it.
    std::memcpy(dst, info.data(), info.size());
    dst->biWidth = dstRect.Width();
    dst->biHeight = height;
    dst->biSizeImage = DWORD(DibImageSize(dst));
    // Destination pixels that map outside the source are skipped by ResampleRows, so the whole
    // image needs a defined background beforehand.
    ClearDibBits(dst, DibImageSize(dst));
    InverseMap m = MakeInverse(transform);
    size_t stride = DibStride(dst);
    // Rows from the bottom: a top-down destination is filled in reverse.
    if (dst->biHeight > 0) {
        ResampleRows(src, dstRect, m, 0, dstRect.Height(), DibBits(dst), stride);
    } else {
        // One row is made at a time and stored from the end: with a height of 10, row 0 from the
        // bottom goes to memory row 9.
        for (int r = 0; r < dstRect.Height(); ++r)
            ResampleRows(src, dstRect, m, r, 1, DibBits(dst) + stride * size_t(dstRect.Height() - 1 - r), stride);
    }
    return new CDibData(dst);
}

void CDIBitmap::DrawTransformed(CDC* pDC, const CRect& rect, const CLtBase& transform)
{
    const BITMAPINFOHEADER* src = GetDib();
    if (!src || !pDC)
        return;
    // The determinant is the factor by which the transform changes area: doubling both directions
    // gives 4. A mirroring transform has a negative one and therefore takes the route for
    // transforms that do not enlarge.
    double det = double(transform.GetM22()) * transform.GetM11() - double(transform.GetM21()) * transform.GetM12();
    bool enlarging = det > 1.0;
    if (!enlarging && IsMetafileDC(pDC)) {
        CDibData* copy = TransformedCopy(transform);
        if (!copy)
            return;
        // The new record starts with no holder. Taking one reference here lets the Release below
        // free both the record and its DIB.
        copy->AddRef();
        const BITMAPINFOHEADER* dib = copy->GetDib();
        std::vector<BYTE> info = InfoOf(dib);
        pDC->StretchDIBits(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, dib->biWidth, int(AbsRows(dib)),
                           DibBits(dib), DibImageSize(dib), AsInfo(info), info.size(), DIB_RGB_COLORS, SRCCOPY);
        copy->Release();
        return;
    }

    // An enlarging transform is resampled at unit area and left to the
    // stretch to enlarge; others are resampled at their size.
    CLtGeneral lt(transform);
    if (enlarging) {
        // Scaling both directions by f multiplies the area by f * f = 1 / det. For a determinant
        // of 4, f is 0.5 and a doubling becomes 1 to 1. The root is defined because this branch
        // requires det > 1.
        float f = float(std::sqrt(1.0 / det));
        lt.Scale(CLtScale(f, f));
    }
    CRect dstRect = lt.MapRect(CRect(0, 0, src->biWidth, LONG(AbsRows(src))));
    dstRect.NormalizeRect();
    if (dstRect.Width() <= 0 || dstRect.Height() <= 0)
        return;
    InverseMap m = MakeInverse(lt);
    std::vector<BYTE> info = InfoOf(src);
    BITMAPINFOHEADER* band = AsHeader(info);
    band->biWidth = dstRect.Width();
    // The rows have the destination's width, so the stride is worked out afresh and not taken from
    // the source.
    size_t stride = DibStrideFor(dstRect.Width(), src->biBitCount);
    int rows = dstRect.Height();
    int bandRows = BandRows(stride, rows);
    std::vector<BYTE> buffer(stride * size_t(bandRows));

    int remainingRows = rows;
    int remainingDest = rect.Height();
    int destY = rect.top;
    while (remainingRows > 0) {
        int n = std::min(bandRows, remainingRows);
        // The top band holds the highest rows counted from the bottom.
        int firstRow = remainingRows - n;
        // The buffer is reused for every band, so it is filled again each time. Otherwise pixels
        // outside the source would show the band before.
        std::fill(buffer.begin(), buffer.begin() + ptrdiff_t(stride * size_t(n)), BYTE(enlarging ? 255 : 0));
        ResampleRows(src, dstRect, m, firstRow, n, buffer.data(), stride);
        // The height is positive whatever the source's order, because ResampleRows fills this
        // buffer bottom-up.
        band->biHeight = n;
        band->biSizeImage = DWORD(stride * size_t(n));
        if (enlarging) {
            int destH = n == remainingRows ? remainingDest : MulDiv(remainingDest, n, remainingRows);
            pDC->StretchDIBits(rect.left, destY, rect.Width(), destH, 0, 0, dstRect.Width(), n, buffer.data(),
                               stride * size_t(n), AsInfo(info), info.size(), DIB_RGB_COLORS, SRCCOPY);
            destY += destH;
            remainingDest -= destH;
        } else {
            // The pixels go out one to one here, so only the rectangle's left and top count and
            // destY advances by the rows drawn.
            pDC->SetDIBitsToDevice(rect.left, destY, DWORD(dstRect.Width()), DWORD(n), 0, 0, 0, UINT(n),
                                   buffer.data(), stride * size_t(n), AsInfo(info), info.size(), DIB_RGB_COLORS);
            destY += n;
        }
        remainingRows -= n;
    }
}
