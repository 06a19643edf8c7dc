/*
 * Supplies the base behaviour of a picture: the operations a concrete class does not override
 * report failure or do nothing, while bounds and resolution are shared and can be archived.
 */
#include "Libraries/WindowsObjects/GdiFile.h"

#include "platform/framework/Archive.h"
#include "platform/framework/MulDiv.h"

IMPLEMENT_SERIAL(CGdiFile, CObject, 1)

void CGdiFile::Draw(CDC*, const CRect&) {}

CDC* CGdiFile::BeginRecord(const CRect&, int, LPCTSTR, LPCTSTR)
{
    return nullptr;
}

BOOL CGdiFile::EndRecord(CDC*)
{
    return FALSE;
}

BOOL CGdiFile::AttachHandle(HANDLE, BOOL)
{
    return FALSE;
}

BOOL CGdiFile::LoadFromFile(LPCTSTR)
{
    return FALSE;
}

BOOL CGdiFile::SaveToFile(LPCTSTR, int, const void*)
{
    return FALSE;
}

CRect CGdiFile::GetBoundsAt(int nResolution) const
{
    // The corner and the size are scaled separately, so rounding of the size does not depend on
    // where the picture lies. The picture's own resolution is the divisor and has to be set first.
    int left = MulDiv(m_rcBounds.left, nResolution, m_nResolution);
    int top = MulDiv(m_rcBounds.top, nResolution, m_nResolution);
    return CRect(left, top, left + MulDiv(m_rcBounds.Width(), nResolution, m_nResolution),
                 top + MulDiv(m_rcBounds.Height(), nResolution, m_nResolution));
}

void CGdiFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<const RECT&>(m_rcBounds);
        ar << UINT(m_nResolution);
    } else {
        RECT rc;
        UINT res;
        ar >> rc;
        ar >> res;
        m_rcBounds = rc;
        m_nResolution = int(res);
    }
}
