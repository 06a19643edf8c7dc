// CDC: a device context in the framework's shape. It keeps the drawing
// state (selected objects, colours, modes, mapping, clip, saved states,
// path) and turns every drawing call into device pixels with the
// platform's conventions, which a device then changes with the current
// raster operation. Every operation is virtual so that a recording DC can
// capture the calls.
//
// A plain CDC draws nothing until CreateCompatibleDC and a selected
// CBitmap give it pixels (a memory DC); CImageDC and CPainterDC draw at once.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "platform/gdi/Coverage.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/MapMode.h"
#include "platform/gdi/Region.h"

#include <QFont>
#include <QRegion>

#include <memory>
#include <vector>

class CDCDevice;
struct GdiPaint;
struct GdiSource;

class CDC : public CObject {
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC: draws into the CBitmap selected into it.
    virtual BOOL CreateCompatibleDC(CDC* pDC);
    virtual BOOL DeleteDC();
    // True once the DC has (or can get) a device.
    bool IsCreated() const { return m_bCreated; }
    bool IsMemoryDC() const { return m_bMemory; }

    // Capabilities: resolution is 96 pixels per inch unless set.
    virtual int GetDeviceCaps(int nIndex) const;
    void SetLogPixels(int nX, int nY);
    virtual BOOL IsPrinting() const;

    // ---- objects ------------------------------------------------------
    virtual CPen* SelectObject(CPen* pPen);
    virtual CBrush* SelectObject(CBrush* pBrush);
    virtual CFont* SelectObject(CFont* pFont);
    // Memory DCs only; returns the previous bitmap (null at first).
    virtual CBitmap* SelectObject(CBitmap* pBitmap);
    // Selects a copy of the region as the clip; returns its kind.
    virtual int SelectObject(CRgn* pRgn);
    virtual CGdiObject* SelectStockObject(int nIndex);
    CPen* GetCurrentPen() const { return m_s.pPen; }
    CBrush* GetCurrentBrush() const { return m_s.pBrush; }
    CFont* GetCurrentFont() const { return m_s.pFont; }
    CBitmap* GetCurrentBitmap() const { return m_s.pBitmap; }
    virtual CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    virtual UINT RealizePalette();

    // ---- attributes ---------------------------------------------------
    virtual COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_s.bkColor; }
    virtual int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_s.bkMode; }
    virtual COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_s.textColor; }
    virtual UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_s.textAlign; }
    virtual int SetROP2(int nDrawMode);
    int GetROP2() const { return m_s.rop2; }
    virtual int SetPolyFillMode(int nPolyFillMode);
    int GetPolyFillMode() const { return m_s.polyFillMode; }
    virtual int SetStretchBltMode(int nStretchMode);
    int GetStretchBltMode() const { return m_s.stretchMode; }
    virtual CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
    CPoint GetBrushOrg() const { return m_s.brushOrg; }
    virtual int SetArcDirection(int nArcDirection);
    int GetArcDirection() const { return m_s.arcDirection; }

    // ---- mapping ------------------------------------------------------
    virtual int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_s.map.GetMapMode(); }
    virtual CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    virtual CPoint OffsetWindowOrg(int nWidth, int nHeight);
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
    virtual CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    virtual CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    CPoint GetWindowOrg() const { return m_s.map.GetWindowOrg(); }
    CPoint GetViewportOrg() const { return m_s.map.GetViewportOrg(); }
    CSize GetWindowExt() const { return m_s.map.GetWindowExt(); }
    CSize GetViewportExt() const { return m_s.map.GetViewportExt(); }
    const CMapMode& GetMapping() const { return m_s.map; }

    virtual void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    virtual void LPtoDP(LPRECT lpRect) const;
    virtual void LPtoDP(LPSIZE lpSize) const;
    virtual void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    virtual void DPtoLP(LPRECT lpRect) const;
    virtual void DPtoLP(LPSIZE lpSize) const;

    // ---- saved states -------------------------------------------------
    // Returns the new save level (from 1), or 0.
    virtual int SaveDC();
    // A negative level counts back from the latest save.
    virtual BOOL RestoreDC(int nSavedDC);

    // ---- clipping (regions in device units, rectangles logical) -------
    virtual int SelectClipRgn(CRgn* pRgn);
    virtual int SelectClipRgn(CRgn* pRgn, int nMode);
    virtual int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect) { return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    virtual int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT lpRect) { return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    virtual int OffsetClipRgn(int x, int y);
    // The clip's bounding box in logical units.
    virtual int GetClipBox(LPRECT lpRect) const;
    virtual BOOL PtVisible(int x, int y) const;
    virtual BOOL RectVisible(LPCRECT lpRect) const;
    // Copies the current clip into pRgn (device units); 0 when there is none.
    int GetClipRgn(CRgn* pRgn) const;

    // ---- lines and curves ---------------------------------------------
    virtual CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    virtual BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const { return m_s.position; }
    virtual BOOL Polyline(const POINT* lpPoints, int nCount);
    virtual BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount);
    virtual BOOL PolyBezier(const POINT* lpPoints, int nCount);
    virtual BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
    {
        return Arc(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    }

    // ---- filled shapes (outline with the pen, inside with the brush) --
    virtual BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    virtual BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    virtual BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    virtual BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual BOOL Polygon(const POINT* lpPoints, int nCount);
    virtual BOOL PolyPolygon(const POINT* lpPoints, const int* lpPolyCounts, int nCount);

    // ---- rectangles and regions ---------------------------------------
    virtual void FillRect(LPCRECT lpRect, CBrush* pBrush);
    virtual void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
    {
        CRect r(x, y, x + cx, y + cy);
        FillSolidRect(&r, clr);
    }
    virtual void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    virtual void InvertRect(LPCRECT lpRect);
    virtual void DrawFocusRect(LPCRECT lpRect);
    virtual BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    virtual BOOL PaintRgn(CRgn* pRgn);
    virtual BOOL InvertRgn(CRgn* pRgn);
    virtual COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
    virtual BOOL SetPixelV(int x, int y, COLORREF crColor);
    // CLR_INVALID outside the clip or on a device without readable pixels.
    virtual COLORREF GetPixel(int x, int y) const;

    // ---- paths ----------------------------------------------------------
    virtual BOOL BeginPath();
    virtual BOOL EndPath();
    virtual BOOL AbortPath();
    virtual BOOL CloseFigure();
    virtual BOOL FillPath();
    virtual BOOL StrokePath();
    virtual BOOL StrokeAndFillPath();
    virtual BOOL SelectClipPath(int nMode);

    // ---- bitmaps ------------------------------------------------------
    virtual BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    virtual BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    virtual BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                            int nSrcWidth, int nSrcHeight, DWORD dwRop);
    // The DIB's header with its colour table is cbInfo bytes, its rows
    // cbBits bytes: both are checked before reading. ySrc of a bottom-up
    // DIB counts from its bottom row. Returns the scan lines drawn, 0 on
    // failure.
    virtual int StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                              int nSrcWidth, int nSrcHeight, const void* lpBits, size_t cbBits,
                              const BITMAPINFO* lpBitsInfo, size_t cbInfo, UINT iUsage, DWORD dwRop);
    // 1:1 copy of a DIB part; the bits hold nNumScans rows from scan line
    // nStartScan (in the DIB's storage order). Returns the rows set.
    virtual int SetDIBitsToDevice(int xDest, int yDest, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc,
                                  UINT nStartScan, UINT nNumScans, const void* lpBits, size_t cbBits,
                                  const BITMAPINFO* lpBitsInfo, size_t cbInfo, UINT iUsage);

    // ---- text ---------------------------------------------------------
    virtual BOOL TextOut(int x, int y, const CString& str);
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return TextOut(x, y, CString(lpszString, nCount)); }
    // lpDxWidths, when given, holds one advance (logical units) per byte
    // of the string.
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths);
    // Returns the text height in logical units.
    virtual int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    virtual CSize GetTextExtent(const CString& str) const;
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const { return GetTextExtent(CString(lpszString, nCount)); }
    virtual BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    CString GetTextFace() const;

    // The Qt font the selected font maps to at the current mapping.
    QFont GetQFont() const;
    // Device pixels in reach: the device's rectangle meet the clip.
    QRegion GetDeviceClip() const;

protected:
    // Gives the DC a device (CImageDC, CPainterDC, memory DCs).
    void AttachDevice(std::unique_ptr<CDCDevice> pDevice);
    CDCDevice* GetDevice() const { return m_pDevice.get(); }

private:
    struct Figure {
        std::vector<QPointF> points;  // device units
        bool closed = false;
    };
    struct State {
        CMapMode map;
        std::shared_ptr<const GdiPenData> pen;
        std::shared_ptr<const GdiBrushData> brush;
        std::shared_ptr<const LOGFONT> font;
        std::shared_ptr<const std::vector<PALETTEENTRY>> palette;
        CPen* pPen = nullptr;
        CBrush* pBrush = nullptr;
        CFont* pFont = nullptr;
        CBitmap* pBitmap = nullptr;
        CPalette* pPalette = nullptr;
        COLORREF bkColor = 0xFFFFFF;
        COLORREF textColor = 0;
        int bkMode = OPAQUE;
        UINT textAlign = 0;
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        int arcDirection = AD_COUNTERCLOCKWISE;
        CPoint brushOrg{0, 0};
        CPoint position{0, 0};
        bool hasClip = false;
        QRegion clip;
    };


    void ResetState();
    QRect DeviceBounds() const;
    int ClipResult() const;
    uint32_t ResolveColor(COLORREF c) const;
    QRect LogicalToDeviceRect(int x1, int y1, int x2, int y2) const;
    // Pen and brush application.
    bool BuildStroke(const std::vector<Figure>& figures, CCoverage& on, CCoverage& gaps) const;
    void ClipCoverage(CCoverage& cov) const;
    QRegion LogicalRegionToDevice(const QRegion& rgn) const;
    void DrawFigures(const std::vector<Figure>& figures, bool bFill, bool bStroke);
    bool MakeBrushPaint(const GdiBrushData* pBrush, GdiPaint& paint, QImage& storage) const;
    void ApplyBrush(CCoverage& cov, const GdiBrushData* pBrush, uint8_t rop3);
    void ApplySolid(CCoverage& cov, uint32_t rgb, uint8_t rop3);
    // Figures of the shapes, in device units.
    std::vector<QPointF> EllipsePoints(const QRectF& box) const;
    bool ArcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, std::vector<QPointF>& pts,
                   QPointF& centre) const;
    QRectF ShapeBox(int x1, int y1, int x2, int y2) const;
    bool AddFigures(std::vector<Figure> figures, bool bFill, bool bStroke);
    BOOL Blit(const QRect& dest, const QPointF& d0, const QPointF& d1, const QImage& srcImage, QPointF s0,
              QPointF s1, bool bMonochrome, DWORD dwRop);
    // Text in device pixels: the baseline origin at ref plus (offX, offY)
    // along the font's escapement.
    void DrawTextRun(const QFont& font, QPointF ref, double offX, double offY, const QString& text,
                     const std::vector<double>* pAdvances, const QRegion& clip, bool bOpaque);

    std::unique_ptr<CDCDevice> m_pDevice;
    bool m_bCreated = false;
    bool m_bMemory = false;
    int m_nLogPixelsX = 96;
    int m_nLogPixelsY = 96;
    State m_s;
    std::vector<State> m_saved;
    // Path: figures in device units while open or closed.
    enum class PathState { None, Open, Closed } m_pathState = PathState::None;
    std::vector<Figure> m_path;
    bool m_bFigureOpen = false;
};
