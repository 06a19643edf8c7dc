/*
 * Takes over a loaded bitmap's transparent colour and colour profile, and resets them together
 * again, leaving m_fileInfo untouched both ways.
 */
#include "document/ImageInfo.h"

#include "platform/imagingkit/KitBitmap.h"

IMPLEMENT_DYNAMIC(CImageInfo, CObject)

void CImageInfo::SetLoadedBitmap(const KitBitmap& bitmap)
{
    m_bHasLoadedBitmap = true;
    m_bHasTransparentColour = bitmap.hasTransparentColour;
    m_transparentColour = bitmap.transparentColour;
    m_iccProfile = bitmap.iccProfile;
}

void CImageInfo::ClearLoadedBitmap()
{
    m_bHasLoadedBitmap = false;
    m_bHasTransparentColour = false;
    m_transparentColour = 0;
    m_iccProfile.clear();
}
