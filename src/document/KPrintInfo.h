// The settings of one print job (scale, reduce to fit, tiling and overlap,
// printer's marks, colour separations with their halftone screens) and the
// page layout computed from them for a printer: the paper in document
// pixels, the printable offset, the printed image with its mark margin and
// the number of tiles. The document's tile printer reads the layout.
//
// The layout takes a plain description of the printer, so it is computed
// the same way for a real printer, a PDF file and a test.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CCrestollDoc;
struct CPrintInfo;

// Print dialog flag: print the selection only.
constexpr DWORD PD_SELECTION = 0x00000001;

// Device mode orientations.
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// What the layout needs to know of the printer: device units per inch, the
// physical offsets of the printable area, its size, and the sheet.
struct PrinterDescription {
    int dpiX = 0;
    int dpiY = 0;
    int offsetX = 0;  // device units from the sheet's edge to the printable area
    int offsetY = 0;
    int printableWidth = 0;  // device units
    int printableHeight = 0;
    short paperCode = 1;     // Windows paper code; unknown codes are Letter
    short paperWidth = 0;    // tenths of a millimetre; 0 = the code's size
    short paperLength = 0;
    short scale = 0;         // device mode scale in percent; 0 = not set
    short orientation = DMORIENT_PORTRAIT;

    bool operator==(const PrinterDescription&) const = default;
};

// The sheet of a Windows paper code (1 to 68) in twips; Letter for any other.
CSize PaperSizeTwips(int code);

// Reads a screen set: 4 angles, then 4 frequencies, separated by commas,
// decimals with a point whatever the locale. False, with the out values
// untouched, for fewer than 8 numbers, text that is not a number or a
// frequency that is not above 0.
bool ParseScreenSet(const char* text, double angles[4], double frequencies[4]);

// The message shown when the printer gives nothing to lay out on.
extern const char* const kNoPrintableAreaMessage;
// The message shown when the tile overlap leaves too little of each page.
extern const char* const kOverlapTooLargeMessage;

class CKPrintInfo : public CObject {
    DECLARE_DYNAMIC(CKPrintInfo)
public:
    // Plain settings: scale 100, nothing on but the four plates.
    CKPrintInfo() = default;
    // The settings for printing the document: from the preferences, the
    // process-wide separations and mark switches, and the screen set named
    // by the preference "Screen".
    explicit CKPrintInfo(CCrestollDoc* pDoc);

    // Scale through the last mark switch, the screen and the plates.
    virtual void Copy(const CKPrintInfo& other);

    // Tiles across x tiles down.
    int GetPageCount() const;
    int GetTileCount(const CPrintInfo* pInfo = nullptr) const;
    // Plates switched on.
    int CountSeparations() const;
    // The plate (0 to 3) a page (from 1) prints: pages cycle through the
    // plates that are on. -1 when no plate is on.
    int SeparationForPage(int page) const;
    // Separations that can print: the switch is on and a plate is on;
    // otherwise the job prints composite pages.
    bool PrintsSeparations() const { return m_bSeparations && CountSeparations() > 0; }
    // Any of the six printer's marks.
    bool MarksOn() const;

    // Lays the document out on the printer's paper. False, after telling the
    // user, when the printer reports no resolution or no printable area;
    // the layout is then left as it was.
    bool ComputePageLayout(const PrinterDescription& printer, const CPrintInfo* pInfo);
    // Tiling (not reduced to fit) with an overlap, as the layout last found
    // the printable area, that leaves less than a tenth of its width or
    // height to each tile: such a job would run to thousands of pages.
    bool OverlapTooLarge() const { return OverlapTooLarge(m_nOverlapX, m_nOverlapY); }
    bool OverlapTooLarge(int overlapX, int overlapY) const;

    // The process-wide separations and further mark switches: every new
    // settings object starts from them and the Options button stores them.
    void StoreSharedSwitches() const;
    static void ResetSharedSwitches();

    // --- Settings.
    int m_nScale = 100;  // percent
    int m_nOverlapX = 0;  // as stored; the layout keeps what fits the paper
    int m_nOverlapY = 0;
    BOOL m_bReduceToFit = FALSE;
    BOOL m_bTile = FALSE;
    BOOL m_bFileInfo = FALSE;
    BOOL m_bCropMarks = FALSE;
    BOOL m_bSeparations = FALSE;
    BOOL m_bRegTargets = FALSE;
    BOOL m_bRegStars = FALSE;
    BOOL m_bGreyBar = FALSE;
    BOOL m_bColourBar = FALSE;
    CString m_strScreenName;
    double m_dScreenAngle[4] = {0, 0, 0, 0};      // degrees, by plate
    double m_dScreenFrequency[4] = {0, 0, 0, 0};  // lines per inch, by plate
    BOOL m_bPlate[4] = {TRUE, TRUE, TRUE, TRUE};
    CCrestollDoc* m_pDoc = nullptr;  // not owned

    // --- Layout.
    CRect m_rcPaper;             // the sheet in device units, printable area at 0,0
    CSize m_sizePaper;           // the sheet in document pixels at the print scale
    CSize m_sizePrintable;       // the printable area in document pixels at the print scale
    CSize m_sizeImage;           // the printed image with its mark margin
    CPoint m_ptPrintableOffset;  // physical offsets in document pixels
    CSize m_sizeOverlap;         // the overlap the tiles were counted with
    int m_nMarkMargin = 0;       // document pixels per side kept for the marks
    int m_nTilesAcross = 1;
    int m_nTilesDown = 1;
};

// The framework's print record: what the print dialog chose and the job's
// own settings.
struct CPrintInfo {
    DWORD m_dwFlags = 0;             // print dialog flags (PD_SELECTION...)
    CKPrintInfo* m_lpUserData = nullptr;  // not owned
    UINT m_nCurPage = 1;
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
    BOOL m_bPreview = FALSE;         // drawing for the print preview
    BOOL m_bDirect = FALSE;          // printing without the dialog
    BOOL m_bContinuePrinting = TRUE;
    // The printer accepts PostScript of the program's own (decided when
    // the job is prepared).
    BOOL m_bPostScript = FALSE;
    void* m_pPD = nullptr;           // the job's print dialog, not owned

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
};
