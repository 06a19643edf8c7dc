// CRecordingDC: a device context that draws nothing and records every call
// with its arguments, for tests of drawing code and for metafile output.
// It keeps the full state of a DC (mapping, selected objects, clip, saved
// states, path), so code that queries the DC while drawing behaves as on a
// real device.
#pragma once

#include "platform/gdi/DC.h"

#include <cstdint>
#include <string>
#include <vector>

struct GdiRecord {
    std::string name;
    std::vector<long long> args;  // numbers, points flattened x, y
    std::string text;             // strings and object descriptions
    std::vector<uint8_t> data;    // DIB header and bits

    // "Name(1,2,3)" or "Name(1,2,\"text\")"; the data is summarised by size.
    std::string ToString() const;
    bool operator==(const GdiRecord&) const = default;
};

class CRecordingDC : public CDC {
public:
    // size: the device pixels reported by GetDeviceCaps and GetClipBox.
    explicit CRecordingDC(const CSize& size = CSize(0, 0), int nLogPixels = 96);

    const std::vector<GdiRecord>& GetRecords() const { return m_records; }
    std::vector<std::string> GetLog() const;
    void ClearLog() { m_records.clear(); }

    int GetDeviceCaps(int nIndex) const override;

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

private:
    void Log(const char* name, std::vector<long long> args, std::string text = std::string());
    CSize m_size;
    std::vector<GdiRecord> m_records;
};
