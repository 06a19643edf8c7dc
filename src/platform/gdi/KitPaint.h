// Painting an imaging-kit bitmap into a device context, as the kit's paint
// call did: the bitmap goes out as a 32-bit top-down DIB through
// StretchDIBits, so recording DCs capture it like any other picture.
#pragma once

#include "platform/framework/WinTypes.h"

struct KitBitmap;
class CDC;

// Paints the source rectangle of the bitmap (all of it when null) into the
// destination rectangle (logical units; the bitmap's size at the origin
// when null). Returns false for an empty or unreadable bitmap.
bool GdiPaintKitBitmap(CDC* pDC, const KitBitmap& bitmap, const RECT* pSrc, const RECT* pDst,
                       DWORD dwRop = 0x00CC0020);
