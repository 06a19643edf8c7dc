/*
 * Repacks the bitmap, row by row, into a temporary 32-bit buffer and paints it with one stretch
 * call. The buffer and its header die when the function returns, so a DC that keeps the picture
 * must copy both during StretchDIBits. The result is false when there is nothing to paint, a row
 * can't be converted, or the DC reports 0.
 */
#include "platform/gdi/KitPaint.h"

#include "platform/gdi/DC.h"
#include "platform/imagingkit/KitBitmap.h"

#include <vector>

bool GdiPaintKitBitmap(CDC* pDC, const KitBitmap& bitmap, const RECT* pSrc, const RECT* pDst, DWORD dwRop)
{
    if (!pDC || bitmap.IsEmpty() || bitmap.width <= 0 || bitmap.height <= 0)
        return false;
    int w = bitmap.width, h = bitmap.height;
    // Widened before multiplying, so large dimensions don't overflow int. Rows need no padding,
    // since four-byte pixels already end on the DWORD boundary a DIB requires.
    std::vector<uint8_t> bits(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        if (KitConvertBuffer(bits.data() + size_t(y) * size_t(w) * 4, 32, KIT_ORDER_BGR, {}, bitmap.Row(y),
                             bitmap.bitsPerPixel, bitmap.colourOrder, bitmap.palette, w) != KIT_SUCCESS)
            return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    RECT src = pSrc ? *pSrc : RECT{0, 0, w, h};
    RECT dst = pDst ? *pDst : RECT{0, 0, w, h};
    // Top-down: the source rectangle's y counts from the top row.
    return pDC->StretchDIBits(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, src.left, src.top,
                              src.right - src.left, src.bottom - src.top, bits.data(), bits.size(), &info,
                              sizeof(BITMAPINFOHEADER), DIB_RGB_COLORS, dwRop) != 0;
}
