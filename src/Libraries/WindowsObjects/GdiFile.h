// CGdiFile: the program's picture interface. A picture has bounds (in its
// own units; pixels for bitmaps) and a resolution (dots per inch of the
// bounds); it can be drawn into a device context, recorded through a
// device context it hands out, duplicated, exchanged with the clipboard as
// a handle, and read from and written to a file. The import and export code
// picks the concrete class by file type.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"

class CDC;

class CGdiFile : public CObject {
    DECLARE_SERIAL(CGdiFile)
public:
    CGdiFile() = default;
    ~CGdiFile() override = default;

    // True when the picture holds data.
    virtual BOOL IsValid() const { return FALSE; }
    virtual void Draw(CDC* pDC, const CRect& rect);
    // A DC to draw the picture into (frame in units of the resolution), or
    // null; EndRecord takes it back and answers success.
    virtual CDC* BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName,
                             LPCTSTR lpszDescription);
    virtual BOOL EndRecord(CDC* pDC);
    // A new picture of the same class, or null.
    virtual CGdiFile* Duplicate() const { return nullptr; }
    // Takes a clipboard handle (global memory or drawing object); with
    // bCopy the handle stays the caller's.
    virtual BOOL AttachHandle(HANDLE hData, BOOL bCopy);
    virtual BOOL LoadFromFile(LPCTSTR lpszPath);
    // A handle for the clipboard, or null; the picture gives its data up.
    virtual HANDLE DetachHandle() { return nullptr; }
    // pOptions points at the format's options record (or is null).
    virtual BOOL SaveToFile(LPCTSTR lpszPath, int nFlag, const void* pOptions);

    void SetBounds(const CRect& rect) { m_rcBounds = rect; }
    const CRect& GetBounds() const { return m_rcBounds; }
    void SetResolution(int nResolution) { m_nResolution = nResolution; }
    int GetResolution() const { return m_nResolution; }
    // The bounds rescaled from the picture's resolution to nResolution.
    CRect GetBoundsAt(int nResolution) const;

    // Bounds as 16 raw bytes, then the resolution as an unsigned 32-bit value.
    void Serialize(CArchive& ar) override;

protected:
    CRect m_rcBounds{0, 0, 0, 0};
    int m_nResolution = 0;
};
