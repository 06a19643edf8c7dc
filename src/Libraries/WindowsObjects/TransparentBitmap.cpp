#include "Libraries/WindowsObjects/TransparentBitmap.h"

#include "Libraries/WindowsObjects/PackedDib.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"

IMPLEMENT_SERIAL(CTransparentBitmap, CGdiFile, 1)

namespace {

size_t InfoSize(const BITMAPINFOHEADER* dib)
{
    return sizeof(BITMAPINFOHEADER) + DibPaletteSize(dib);
}

bool Readable(const BITMAPINFOHEADER* dib)
{
    GdiDibInfo info;
    return dib && GdiReadDibInfo(reinterpret_cast<const BITMAPINFO*>(dib), InfoSize(dib), DIB_RGB_COLORS, info);
}

void Stretch(CDC* pDC, const CRect& rect, const BITMAPINFOHEADER* dib, DWORD dwRop)
{
    LONG rows = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    pDC->StretchDIBits(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, dib->biWidth, rows, DibBits(dib),
                       DibImageSize(dib), reinterpret_cast<const BITMAPINFO*>(dib), InfoSize(dib), DIB_RGB_COLORS,
                       dwRop);
}

}  // namespace

CTransparentBitmap::~CTransparentBitmap() = default;

void CTransparentBitmap::SetImage(CDIBitmap* pImage)
{
    m_pImage.reset(pImage);
    if (pImage) {
        m_nResolution = pImage->GetResolution();
        m_rcBounds = pImage->GetBoundsAt(m_nResolution);
    }
}

void CTransparentBitmap::SetMask(CDIBitmap* pMask)
{
    m_pMask.reset(pMask);
}

void CTransparentBitmap::Draw(CDC* pDC, const CRect& rect)
{
    if (!pDC || !m_pImage || !m_pMask)
        return;
    const BITMAPINFOHEADER* image = m_pImage->GetDib();
    const BITMAPINFOHEADER* mask = m_pMask->GetDib();
    if (!Readable(image) || !Readable(mask))
        return;
    // Invert with the image, clear where the mask is black, invert again:
    // the image lands where the mask is black and the destination comes
    // back where it is white (white marks the transparent pixels).
    Stretch(pDC, rect, image, SRCINVERT);
    Stretch(pDC, rect, mask, SRCAND);
    Stretch(pDC, rect, image, SRCINVERT);
}
