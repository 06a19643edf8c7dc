// Drawing routines of the custom controls and tools: rectangles filled
// with the selected brush in the DC's line mode (so that the same call
// paints or inverts), thick frames, cut-corner fills, lines and bitmaps.
#pragma once

#include "platform/framework/WinTypes.h"

class CDC;
class CBrush;
class CBitmap;

// The ternary operation that pattern-fills in the DC's line mode:
// R2_XORPEN inverts (PATINVERT), R2_NOTXORPEN inverts the inverted result
// (0xA50065), any other mode copies (PATCOPY).
DWORD PatBltRopForLineMode(int nDrawMode);

// Fills the rect with the selected brush. A rect reaching beyond
// -15999..15999 is cut to the clip box first (nothing is drawn when that
// leaves nothing).
void PatBltRect(CDC* pDC, const RECT& rect);
// Selects the brush, PatBltRect, selects the previous brush back.
void FillRectWithBrush(CDC* pDC, const RECT& rect, CBrush* pBrush);
// Four bands of thickness t inside the rect: top and bottom full width,
// left and right between them.
void FrameRectThick(CDC* pDC, const RECT& rect, int t);
// Fills the rect except its four corner pixels.
void FillRectCutCorners(CDC* pDC, const RECT& rect);
void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2);
// The line's four values x1, y1, x2, y2 as one block.
void DrawLineSegment(CDC* pDC, const int* pCoords);
// Copies (xSrc, ySrc, width, height) of the bitmap to (x, y) through a
// memory DC compatible with the target.
void BlitBitmap(CDC* pDC, CBitmap* pBitmap, int x, int y, int nWidth, int nHeight, int xSrc, int ySrc,
                DWORD dwRop);
