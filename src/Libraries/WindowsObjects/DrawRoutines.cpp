/*
 * Fills and frames come down to PatBltRect, which paints with the brush the DC holds and takes the
 * raster operation from the DC's drawing mode, so both must be set beforehand. FillRectWithBrush
 * selects the brush itself and puts the old one back. Lines use the DC's current pen, and bitmaps
 * pass through a temporary memory DC.
 */
#include "Libraries/WindowsObjects/DrawRoutines.h"

#include "platform/framework/Rect.h"
#include "platform/gdi/DC.h"

namespace {

constexpr LONG kCoordLimit = 15999;
// With the pattern as F0 and the destination as AA, their XOR is 5A and its inverse A5, the
// operation byte in this value.
constexpr DWORD kPatNotXor = 0x00A50065;  // pattern XOR destination, inverted

}  // namespace

DWORD PatBltRopForLineMode(int nDrawMode)
{
    if (nDrawMode == R2_XORPEN)
        return PATINVERT;
    if (nDrawMode == R2_NOTXORPEN)
        return kPatNotXor;
    return PATCOPY;
}

void PatBltRect(CDC* pDC, const RECT& rect)
{
    CRect r(rect);
    if (r.left < -kCoordLimit || r.top < -kCoordLimit || r.right > kCoordLimit || r.bottom > kCoordLimit) {
        // Far coordinates overflow the device's 16-bit range: draw only
        // what can be seen.
        CRect clip;
        pDC->GetClipBox(&clip);
        CRect cut;
        if (!cut.IntersectRect(r, clip))
            return;
        r = cut;
    }
    pDC->PatBlt(r.left, r.top, r.Width(), r.Height(), PatBltRopForLineMode(pDC->GetROP2()));
}

void FillRectWithBrush(CDC* pDC, const RECT& rect, CBrush* pBrush)
{
    CBrush* pOld = pDC->SelectObject(pBrush);
    PatBltRect(pDC, rect);
    pDC->SelectObject(pOld);
}

void FrameRectThick(CDC* pDC, const RECT& rect, int t)
{
    // The strips do not overlap while the rect measures at least 2t each way. In an inverting
    // mode, a pixel painted twice would turn back.
    PatBltRect(pDC, RECT{rect.left, rect.top, rect.right, rect.top + t});
    PatBltRect(pDC, RECT{rect.left, rect.bottom - t, rect.right, rect.bottom});
    PatBltRect(pDC, RECT{rect.left, rect.top + t, rect.left + t, rect.bottom - t});
    PatBltRect(pDC, RECT{rect.right - t, rect.top + t, rect.right, rect.bottom - t});
}

void FillRectCutCorners(CDC* pDC, const RECT& rect)
{
    PatBltRect(pDC, RECT{rect.left, rect.top + 1, rect.right, rect.bottom - 1});
    PatBltRect(pDC, RECT{rect.left + 1, rect.top, rect.right - 1, rect.top + 1});
    PatBltRect(pDC, RECT{rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom});
}

void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

void DrawLineSegment(CDC* pDC, const int* pCoords)
{
    DrawLine(pDC, pCoords[0], pCoords[1], pCoords[2], pCoords[3]);
}

void BlitBitmap(CDC* pDC, CBitmap* pBitmap, int x, int y, int nWidth, int nHeight, int xSrc, int ySrc,
                DWORD dwRop)
{
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = memDC.SelectObject(pBitmap);
    pDC->BitBlt(x, y, nWidth, nHeight, &memDC, xSrc, ySrc, dwRop);
    // A bitmap can be selected into only one DC at a time, so it is released before the memory DC
    // goes.
    memDC.SelectObject(pOld);
    memDC.DeleteDC();
}
