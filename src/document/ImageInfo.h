// What the imaging kit told about the file a picture was opened from, and
// what saving back to that file's format needs of the bitmap loaded from it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"
#include "platform/imagingkit/KitFile.h"

struct KitBitmap;

class CImageInfo : public CObject {
    DECLARE_DYNAMIC(CImageInfo)
public:
    CImageInfo() = default;

    // Takes what is needed of the loaded bitmap. A copy rather than a
    // pointer: the layer that owns the bitmap may be edited or deleted long
    // before the picture is saved.
    void SetLoadedBitmap(const KitBitmap& bitmap);
    void ClearLoadedBitmap();

    KitFileInfo m_fileInfo;
    bool m_bHasLoadedBitmap = false;
    bool m_bHasTransparentColour = false;
    DWORD m_transparentColour = 0;
    // The colour profile the file embeds (empty: none), written back into
    // the pictures saved or exported from this one.
    std::vector<uint8_t> m_iccProfile;
};
