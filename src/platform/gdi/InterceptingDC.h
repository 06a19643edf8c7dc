// CInterceptingDC: a device context that draws nothing and hands every
// drawing and state call to one hook (Intercept) as a GdiCall, while it
// keeps the full state of a DC (mapping, selected objects, clip, saved
// states, path), so code that queries the DC while drawing behaves as on a
// real device. What a call leaves behind (a log line, a metafile record)
// is the derived class's; Apply runs the call on the DC's own state.
#pragma once

#include "platform/gdi/DC.h"

#include <cstddef>
#include <initializer_list>

enum class GdiOp {
    SelectPen, SelectBrush, SelectFont, SelectBitmap, SelectRegion, SelectStockObject, SelectPalette,
    SetBkColor, SetBkMode, SetTextColor, SetTextAlign, SetROP2, SetPolyFillMode, SetStretchBltMode, SetBrushOrg,
    SetArcDirection,
    SetMapMode, SetWindowOrg, OffsetWindowOrg, SetViewportOrg, OffsetViewportOrg, SetWindowExt, SetViewportExt,
    ScaleWindowExt, ScaleViewportExt,
    SaveDC, RestoreDC,
    SelectClipRgn, SelectClipRgnMode, IntersectClipRect, ExcludeClipRect, OffsetClipRgn,
    MoveTo, LineTo, Polyline, PolyPolyline, PolyBezier, Arc, Rectangle, RoundRect, Ellipse, Pie, Chord, Polygon,
    PolyPolygon,
    FillRect, FillSolidRect, FrameRect, InvertRect, DrawFocusRect, FillRgn, PaintRgn, InvertRgn, SetPixel, SetPixelV,
    BeginPath, EndPath, AbortPath, CloseFigure, FillPath, StrokePath, StrokeAndFillPath, SelectClipPath,
    PatBlt, BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice,
    TextOut, ExtTextOut, DrawText,
};

// The name of the DC member a call came through ("SelectObject" for every
// kind of object).
const char* GdiOpName(GdiOp op);

// One call and its arguments: the numbers in the order the member takes
// them, the pointers by what they are.
struct GdiCall {
    GdiCall(GdiOp o, std::initializer_list<long long> nums = {});
    long long operator[](size_t i) const { return num[i]; }
    int I(size_t i) const { return int(num[i]); }

    // Setters for the pointer arguments, chained onto the call.
    GdiCall& Points(const POINT* p, const DWORD* lines = nullptr, const int* polys = nullptr)
    {
        points = p;
        lineCounts = lines;
        polyCounts = polys;
        return *this;
    }
    GdiCall& Rect(LPCRECT r) { rect = const_cast<RECT*>(r); return *this; }
    GdiCall& Object(CGdiObject* o) { object = o; return *this; }
    GdiCall& Brush(CBrush* b) { brush = b; return *this; }
    GdiCall& Region(CRgn* r) { region = r; return *this; }
    GdiCall& Source(CDC* dc) { source = dc; return *this; }
    GdiCall& Dib(const void* b, size_t cb, const BITMAPINFO* bi, size_t cbi)
    {
        bits = b;
        cbBits = cb;
        info = bi;
        cbInfo = cbi;
        return *this;
    }
    GdiCall& Text(const CString& s, const int* widths = nullptr) { str = &s; dx = widths; return *this; }

    GdiOp op;
    long long num[10] = {};
    size_t nNums = 0;
    const POINT* points = nullptr;
    const DWORD* lineCounts = nullptr;  // PolyPolyline
    const int* polyCounts = nullptr;    // PolyPolygon
    RECT* rect = nullptr;               // written only by DrawText
    CGdiObject* object = nullptr;       // the selected pen, brush, font, bitmap or region
    CBrush* brush = nullptr;
    CRgn* region = nullptr;
    CPalette* palette = nullptr;
    CDC* source = nullptr;
    const void* bits = nullptr;
    size_t cbBits = 0;
    const BITMAPINFO* info = nullptr;
    size_t cbInfo = 0;
    const CString* str = nullptr;
    const int* dx = nullptr;
};

// What a call returns, in the field its member's type takes.
struct GdiResult {
    long long value = 0;
    CPoint point{0, 0};
    CSize size{0, 0};
    CGdiObject* object = nullptr;
    CPalette* palette = nullptr;
};

class CInterceptingDC : public CDC {
public:
    // bounds: the device pixels the DC reports (GetClipBox, the device size).
    explicit CInterceptingDC(const QRect& bounds);

    CPen* SelectObject(CPen* pPen) override;
    CBrush* SelectObject(CBrush* pBrush) override;
    CFont* SelectObject(CFont* pFont) override;
    CBitmap* SelectObject(CBitmap* pBitmap) override;
    int SelectObject(CRgn* pRgn) override;
    CGdiObject* SelectStockObject(int nIndex) override;
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground) override;

    COLORREF SetBkColor(COLORREF crColor) override;
    int SetBkMode(int nBkMode) override;
    COLORREF SetTextColor(COLORREF crColor) override;
    UINT SetTextAlign(UINT nFlags) override;
    int SetROP2(int nDrawMode) override;
    int SetPolyFillMode(int nPolyFillMode) override;
    int SetStretchBltMode(int nStretchMode) override;
    CPoint SetBrushOrg(int x, int y) override;
    int SetArcDirection(int nArcDirection) override;

    int SetMapMode(int nMapMode) override;
    CPoint SetWindowOrg(int x, int y) override;
    CPoint OffsetWindowOrg(int nWidth, int nHeight) override;
    CPoint SetViewportOrg(int x, int y) override;
    CPoint OffsetViewportOrg(int nWidth, int nHeight) override;
    CSize SetWindowExt(int cx, int cy) override;
    CSize SetViewportExt(int cx, int cy) override;
    CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) override;
    CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) override;

    int SaveDC() override;
    BOOL RestoreDC(int nSavedDC) override;

    int SelectClipRgn(CRgn* pRgn) override;
    int SelectClipRgn(CRgn* pRgn, int nMode) override;
    int IntersectClipRect(int x1, int y1, int x2, int y2) override;
    int ExcludeClipRect(int x1, int y1, int x2, int y2) override;
    int OffsetClipRgn(int x, int y) override;

    CPoint MoveTo(int x, int y) override;
    BOOL LineTo(int x, int y) override;
    BOOL Polyline(const POINT* lpPoints, int nCount) override;
    BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount) override;
    BOOL PolyBezier(const POINT* lpPoints, int nCount) override;
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) override;
    BOOL Ellipse(int x1, int y1, int x2, int y2) override;
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    BOOL Polygon(const POINT* lpPoints, int nCount) override;
    BOOL PolyPolygon(const POINT* lpPoints, const int* lpPolyCounts, int nCount) override;

    void FillRect(LPCRECT lpRect, CBrush* pBrush) override;
    void FillSolidRect(LPCRECT lpRect, COLORREF clr) override;
    void FrameRect(LPCRECT lpRect, CBrush* pBrush) override;
    void InvertRect(LPCRECT lpRect) override;
    void DrawFocusRect(LPCRECT lpRect) override;
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) override;
    BOOL PaintRgn(CRgn* pRgn) override;
    BOOL InvertRgn(CRgn* pRgn) override;
    COLORREF SetPixel(int x, int y, COLORREF crColor) override;
    BOOL SetPixelV(int x, int y, COLORREF crColor) override;

    BOOL BeginPath() override;
    BOOL EndPath() override;
    BOOL AbortPath() override;
    BOOL CloseFigure() override;
    BOOL FillPath() override;
    BOOL StrokePath() override;
    BOOL StrokeAndFillPath() override;
    BOOL SelectClipPath(int nMode) override;

    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) override;
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) override;
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop) override;
    int StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                      int nSrcHeight, const void* lpBits, size_t cbBits, const BITMAPINFO* lpBitsInfo, size_t cbInfo,
                      UINT iUsage, DWORD dwRop) override;
    int SetDIBitsToDevice(int xDest, int yDest, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc, UINT nStartScan,
                          UINT nNumScans, const void* lpBits, size_t cbBits, const BITMAPINFO* lpBitsInfo,
                          size_t cbInfo, UINT iUsage) override;

    BOOL TextOut(int x, int y, const CString& str) override;
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths) override;
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) override;

protected:
    // Every call above comes here; by default it only changes the state.
    virtual GdiResult Intercept(const GdiCall& call);
    // The call on this DC's own state, as a plain DC runs it.
    GdiResult Apply(const GdiCall& call);
};
