/*
 * Describes a font as a plain LOGFONT that can be built from a face name, archived and turned into
 * a GDI font. Face names are UTF-8 in a fixed field, so the setters and the archive reader pass
 * them through one routine that ends them cleanly.
 */
#include "Libraries/WindowsObjects/KFont.h"

#include "Libraries/General/AssertException.h"
#include "Libraries/WindowsObjects/PictureStrings.h"
#include "platform/framework/Archive.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/resources/ResourceStringTable.h"

#include <cstring>

IMPLEMENT_SERIAL(CKFont, CObject, 1)

namespace {

const char kSource[] = "WindowsObjects\\Font";

// Terminates the face field and drops a character cut in two by the limit,
// so that the name is always valid text.
void TerminateFaceName(LOGFONT& lf)
{
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    size_t n = std::strlen(lf.lfFaceName);
    // A name shorter than 31 bytes cannot have been cut by the field.
    if (n < LF_FACESIZE - 1)
        return;
    // Back to the start of the last character; keep it only when complete.
    size_t start = n;
    // Steps back over UTF-8 continuation bytes to the one that starts the last character.
    while (start > 0 && (BYTE(lf.lfFaceName[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    BYTE lead = BYTE(lf.lfFaceName[start - 1]);
    size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // If byte 30 is a two-byte lead such as 0xC3, one byte is present where two are needed, so it
    // is zeroed and the name ends after 30 bytes.
    if (n - (start - 1) < need)
        std::memset(lf.lfFaceName + start - 1, 0, LF_FACESIZE - (start - 1));
}

}  // namespace

void CopyFaceName(LOGFONT& lf, LPCTSTR lpszFaceName)
{
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    TerminateFaceName(lf);
}

CKFont::CKFont(LPCTSTR lpszFaceName, int nHeight)
{
    Set(lpszFaceName, nHeight);
}

void CKFont::Set(LPCTSTR lpszFaceName, int nHeight)
{
    std::memset(&m_lf, 0, sizeof m_lf);
    m_lf.lfHeight = nHeight;
    if (lpszFaceName) {
        CopyFaceName(m_lf, lpszFaceName);
        m_lf.lfCharSet = DEFAULT_CHARSET;
    } else {
        // Without a name the face comes from the string resources, with a fixed fallback when that
        // text is empty.
        std::string face = LoadResourceString(IDS_DEFAULT_FONT_FACE);
        CopyFaceName(m_lf, face.empty() ? "Arial" : face.c_str());
        m_lf.lfCharSet = ANSI_CHARSET;
    }
    m_nScale = 100;
}

void CKFont::SetLogFont(const LOGFONT& lf)
{
    m_lf = lf;
    TerminateFaceName(m_lf);
}

BOOL CKFont::CreateFont(CFont* pFont) const
{
    if (!pFont)
        RaiseAssert(kSource, __LINE__);
    return pFont->CreateFontIndirect(&m_lf);
}

void CKFont::Serialize(CArchive& ar)
{
    static_assert(sizeof(LOGFONT) == 60);
    if (ar.IsStoring()) {
        ar.Write(&m_lf, sizeof m_lf);
    } else {
        LOGFONT lf;
        ar.Read(&lf, sizeof lf);
        // Going through SetLogFont ends a face name that was archived without a terminator.
        SetLogFont(lf);
    }
}
