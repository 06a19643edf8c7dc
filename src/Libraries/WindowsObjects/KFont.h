// CKFont: a serialisable font description, a LOGFONT with a scale. Its
// archive form is exactly the 60 bytes of the LOGFONT record; the scale is
// not stored.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"

class CFont;

class CKFont : public CObject {
    DECLARE_SERIAL(CKFont)
public:
    CKFont() : CKFont(nullptr, 0) {}
    CKFont(LPCTSTR lpszFaceName, int nHeight);
    CKFont(const CKFont& other) = default;
    CKFont& operator=(const CKFont& other) = default;

    // Clears the description, sets the height and the face name ("Arial"
    // for null, with the ANSI character set; a given face takes the default
    // character set) and a scale of 100. A face name longer than the record
    // holds is cut, whole characters only.
    void Set(LPCTSTR lpszFaceName, int nHeight);

    // Makes the font in pFont from the description; a null pFont raises the
    // assertion exception.
    BOOL CreateFont(CFont* pFont) const;

    LOGFONT& GetLogFont() { return m_lf; }
    const LOGFONT& GetLogFont() const { return m_lf; }
    void SetLogFont(const LOGFONT& lf);
    int GetScale() const { return m_nScale; }
    void SetScale(int nScale) { m_nScale = nScale; }

    void Serialize(CArchive& ar) override;

private:
    LOGFONT m_lf{};
    int m_nScale = 100;
};

// Copies a face name into a LOGFONT face field: at most 31 bytes, cut at a
// character boundary, always terminated.
void CopyFaceName(LOGFONT& lf, LPCTSTR lpszFaceName);
