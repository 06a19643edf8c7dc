// The print job as the document's tile printer sees it: the framework's
// print record (dialog flags and the settings it carries as user data) and
// the page layout of the print settings: page rectangle, tile size and
// overlap in document pixels, printer's-mark margins, tiles across and down.
// The print dialog and the layout computation fill these in.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"

// Print dialog flag: print the selection only.
constexpr DWORD PD_SELECTION = 0x00000001;

class CKPrintInfo : public CObject {
    DECLARE_DYNAMIC(CKPrintInfo)
public:
    CKPrintInfo() = default;

    // Tiles across x tiles down.
    int GetPageCount() const;

    int m_nOverlapX = 0;  // tile overlap in document pixels
    int m_nOverlapY = 0;
    BOOL m_bFileInfo = FALSE;   // printer's marks: information block
    BOOL m_bCropMarks = FALSE;  // printer's marks: crop marks
    CRect m_rcPage;             // the printable page on the device
    int m_nTileWidth = 0;       // document pixels per page
    int m_nTileHeight = 0;
    int m_nMarkMarginX = 0;     // room for the printer's marks around the image
    int m_nMarkMarginY = 0;
    int m_nTilesAcross = 1;
    int m_nTilesDown = 1;
};

// The framework's print record: what the print dialog chose and the job's
// own settings.
struct CPrintInfo {
    DWORD m_dwFlags = 0;             // print dialog flags (PD_SELECTION...)
    CKPrintInfo* m_lpUserData = nullptr;  // not owned
    UINT m_nCurPage = 1;
};
