// Colour separations go to the printer as PostScript the program writes
// itself: Qt's printing has no way to pass a halftone screen through. The
// job is a device context that turns the few drawing calls of printing
// (lines, rectangles, ellipses, pie wedges, text and stretched bitmaps)
// into PostScript in device units, plus lines passed through as they are.
// A finished job goes to a CUPS queue as one document, or to a file.
#pragma once

#include "platform/framework/Rect.h"
#include "platform/gdi/DC.h"

#include <string>
#include <string_view>

// Longest line a pass-through takes, in bytes.
constexpr size_t kMaxPassThroughLine = 256;

// A screen angle in degrees as the printer takes it: modulo 360, in
// [0, 360); not a number gives 0.
double ScreenAngle(double angle);

// The line that sets a plate's screen with the printer's own spot function,
// in the C locale whatever the user's: the frequency is brought into 1..1000
// lines per inch and the angle goes through ScreenAngle.
std::string FormatScreenLine(double frequency, double angle);

class CPostScriptDC : public CDC {
public:
    // dpi: device units per inch; sheet: the whole sheet in device units;
    // offset: where the printable area (the DC's 0, 0) lies on it.
    CPostScriptDC(int dpi, const CSize& sheet, const CPoint& offset, const CSize& printable);

    // The title goes into the job's comments as one line of text, however
    // the document is named.
    void StartDoc(const std::string& title);
    void StartPage();
    void EndPage();
    // The whole job, with its trailer once EndDoc ran.
    void EndDoc();
    const std::string& GetText() const { return m_text; }
    int GetPageCount() const { return m_nPages; }

    // One line as it is; false (nothing written) for a line over 256 bytes.
    bool PassThrough(std::string_view line);

    int GetDeviceCaps(int nIndex) const override;
    BOOL IsPrinting() const override { return TRUE; }

    BOOL LineTo(int x, int y) override;
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL Ellipse(int x1, int y1, int x2, int y2) override;
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void FillSolidRect(LPCRECT lpRect, COLORREF clr) override;
    void FillRect(LPCRECT lpRect, CBrush* pBrush) override;
    BOOL TextOut(int x, int y, const CString& str) override;
    int StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                      int nSrcHeight, const void* lpBits, size_t cbBits, const BITMAPINFO* lpBitsInfo, size_t cbInfo,
                      UINT iUsage, DWORD dwRop) override;

private:
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetColour(COLORREF colour);
    // The pen's stroke and the brush's fill of the current path; the path is
    // built by `path`, written before each use.
    void PaintPath(const std::string& path);
    bool PenVisible(COLORREF& colour, int& width) const;
    bool BrushVisible(COLORREF& colour) const;
    CPoint ToDevice(int x, int y) const;

    int m_nDpi;
    CSize m_sheet;
    CPoint m_offset;
    CSize m_printable;
    std::string m_text;
    int m_nPages = 0;
    bool m_bPageOpen = false;
};

// Sends a finished job to a CUPS queue as one PostScript document. False,
// with the reason in *pError, when CUPS does not take it.
bool SendPostScriptJob(const std::string& printerName, const std::string& title, const std::string& text,
                       std::string* pError);
