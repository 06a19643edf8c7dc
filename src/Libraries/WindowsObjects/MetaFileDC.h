// CMetaFileDC: a device context that records what is drawn into it as a
// Windows metafile (Create ... Close) or an enhanced metafile
// (CreateEnhanced ... CloseEnhanced). It keeps the full DC state, so code
// that asks the DC about mapping, objects or text sizes while drawing gets
// the answers a real device would give; nothing is drawn to pixels.
//
// Objects are written as they are selected (a new record each time; the
// one replaced is deleted when no saved state can bring it back).
// Windows metafiles have no paths, Béziers or clip regions: those calls
// change the DC's state but write nothing, as on the platform.
#pragma once

#include "Libraries/WindowsObjects/MetafileHandles.h"

#include "platform/gdi/DC.h"

#include <string>
#include <vector>

class CMetaFileDC : public CDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;

    // A Windows metafile in memory, or also written to lpszFilename when
    // it is closed.
    BOOL Create(LPCTSTR lpszFilename = nullptr);
    // An enhanced metafile. pDCRef is the reference device (96 dots per
    // inch and a 1920 x 1080 screen when null); lpBounds is the frame in
    // 0.01 mm; when null, the frame is what the recording draws.
    BOOL CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription);
    // Ends the recording and returns the metafile (null when none was
    // being recorded or the file could not be written).
    HMETAFILE Close();
    HENHMETAFILE CloseEnhanced();
    bool IsRecording() const { return m_mode != Mode::None; }
    bool IsEnhanced() const { return m_mode == Mode::Emf; }

    // The attribute DC answers the device questions (resolution) while a
    // Windows metafile records; the caller keeps it.
    void SetAttribDC(CDC* pDC) { m_pAttribDC = pDC; }
    CDC* GetAttribDC() const { return m_pAttribDC; }
    void ReleaseAttribDC() { m_pAttribDC = nullptr; }

    int GetDeviceCaps(int nIndex) const override;

    // Text spacing states a Windows metafile carries (the DC itself does
    // not space text by them).
    void SetTextJustification(int nBreakExtra, int nBreakCount);
    void SetTextCharacterExtra(int nCharExtra);

    CPen* SelectObject(CPen* pPen) override;
    CBrush* SelectObject(CBrush* pBrush) override;
    CFont* SelectObject(CFont* pFont) override;
    CBitmap* SelectObject(CBitmap* pBitmap) override;
    int SelectObject(CRgn* pRgn) override;
    CGdiObject* SelectStockObject(int nIndex) override;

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
    enum class Mode { None, Wmf, Emf };
    enum Kind { kPen, kBrush, kFont, kKinds };

    bool Recording() const { return m_mode != Mode::None; }
    // Appends a record made by libUEMF and frees it.
    void Emit(char* rec);
    // Object slots: WMF takes the lowest free index, EMF from 1 on.
    unsigned NewSlot();
    void FreeSlot(unsigned slot);
    // Writes the object's create record; returns its slot.
    unsigned WritePen(const LOGPEN& lp);
    unsigned WriteBrush(const CBrush* pBrush);
    unsigned WriteFont(const LOGFONT& lf);
    void WriteSelect(unsigned slot);
    void WriteDelete(unsigned slot);
    // Selects a new object of the kind and drops the one it replaces.
    void Replace(Kind kind, unsigned slot);
    void WriteBrushBlt(const CRect& r, CBrush* pBrush, DWORD rop);
    void WriteDib(const CRect& dest, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, const BYTE* info,
                  size_t cbInfo, const BYTE* bits, size_t cbBits, DWORD rop);
    void WritePoly(int emrType, const POINT* pts, int n);
    void WriteRect(int what, int x1, int y1, int x2, int y2);
    void WriteArc(int what, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void ResetRecording();
    // Runs a base-class call with recording suspended, so that the virtual
    // calls it makes on this DC do not write their records a second time.
    template <class F>
    auto Unrecorded(F call)
    {
        const Mode saved = m_mode;
        m_mode = Mode::None;
        auto result = call();
        m_mode = saved;
        return result;
    }
    // What an enhanced metafile draws, in reference-device pixels
    // (inclusive), for the frame of a recording that was given none.
    void AddDrawn(CRect inclusive);
    void AddDrawnPoints(const POINT* pts, int n, bool stroked);
    void AddDrawnBox(int x1, int y1, int x2, int y2, bool stroked);
    int StrokePadding() const;
    // A filled or stroked path adds what its outline covered.
    void AddPathDrawn(bool stroked);

    Mode m_mode = Mode::None;
    std::vector<BYTE> m_bytes;
    std::string m_fileName;
    uint32_t m_nRecords = 0;
    uint32_t m_nMaxRecord = 0;  // WMF, in words
    std::vector<bool> m_slots;  // taken object slots
    unsigned m_current[kKinds] = {0, 0, 0};  // 0: none written (EMF slot 0 is never used)
    bool m_hasCurrent[kKinds] = {false, false, false};
    struct Saved {
        unsigned current[kKinds];
        bool has[kKinds];
    };
    std::vector<Saved> m_saved;
    CDC* m_pAttribDC = nullptr;
    int m_nRefLogPixelsX = 96, m_nRefLogPixelsY = 96;
    CSize m_refSize{1920, 1080};
    bool m_bFrameFromDrawing = false;
    bool m_bHasDrawn = false;
    CRect m_rcDrawn;
    // Inside a path bracket shapes only outline the path; its bounds count
    // once it is filled or stroked.
    bool m_bInPath = false;
    bool m_bPathHasDrawn = false;
    CRect m_rcPathDrawn;
};
