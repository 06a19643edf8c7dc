// COleServerItem: the small server-item base the copy commands use. An item
// offers clipboard formats; CopyToClipboard renders every offered format at
// once and hands the bytes to the clipboard sink the shell installs. Data
// rendered later from the live document would carry edits made after the
// copy, and nothing would be left to render once the document closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/WinTypes.h"

class CCrestollDoc;
class CDC;

// The standard clipboard format of packed device-independent bitmaps.
constexpr UINT CF_DIB = 8;
// Aspects of OnGetExtent.
constexpr DWORD DVASPECT_CONTENT = 1;

// A number for a named clipboard format, the same for the same name (case
// ignored), from 0xC000 up as the Windows clipboard numbers them; 0 for an
// empty name.
UINT RegisterClipboardFormat(const char* name);
// The name a number was registered under; empty for any other number.
std::string GetClipboardFormatName(UINT format);

// One rendered format.
struct ClipboardFormatData {
    UINT format = 0;
    std::vector<uint8_t> bytes;
};

class COleServerItem : public CObject {
    DECLARE_DYNAMIC(COleServerItem)
public:
    COleServerItem(CCrestollDoc* document, BOOL autoDelete);
    ~COleServerItem() override = default;

    CCrestollDoc* GetDocument() const { return m_pDocument; }
    BOOL IsAutoDelete() const { return m_bAutoDelete; }
    const std::vector<UINT>& GetOfferedFormats() const { return m_formats; }

    // Renders every offered format now and hands them to the model host's
    // clipboard as one entry. A format that renders no data is left out;
    // with none left, or no clipboard, the clipboard is not touched and the
    // result is FALSE. Links are not offered.
    BOOL CopyToClipboard(BOOL includeLink = FALSE);

    // Size of the item in HIMETRIC units (0.01 mm) for an aspect.
    virtual BOOL OnGetExtent(DWORD aspect, CSize& size);
    virtual BOOL OnDraw(CDC* dc, CSize& size) = 0;
    // Renders one format. With a caller's handle nothing is rendered
    // (FALSE); a format the item does not offer gives TRUE and no bytes.
    virtual BOOL OnRenderGlobalData(UINT format, std::vector<uint8_t>& data, bool callerHandle = false);

protected:
    // Offers a format (the Windows framework renders it on request).
    void DelayRenderData(UINT format);

    CCrestollDoc* m_pDocument;

private:
    BOOL m_bAutoDelete;
    std::vector<UINT> m_formats;
};
