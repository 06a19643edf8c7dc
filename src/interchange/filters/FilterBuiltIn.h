// CFilterBuiltIn: the formats the program reads and writes with its own
// picture classes (descriptor letter '-'): Windows metafiles (placeable and
// plain), enhanced metafiles, BMP, and PNG for export.
#pragma once

#include "interchange/filters/Filter.h"

// Built-in format numbers.
constexpr int BUILTIN_PLACEABLE_WMF = 0;
constexpr int BUILTIN_WMF = 1;
constexpr int BUILTIN_EMF = 2;
constexpr int BUILTIN_BMP = 3;
constexpr int BUILTIN_PNG = 5;

// A new picture of the named class of the CGdiFile family, or null when the
// class is not part of the program. The metafile pictures are found this way
// so that the filters do not depend on which of them is linked in.
CGdiFile* CreatePictureByClassName(const char* pszClassName);

class CFilterBuiltIn : public CFilter {
public:
    int Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag) override;
    // Format 5: PNG, pOptions is the PNG block (PngWriteOptions) or null.
    // Format 3: BMP at the bitmap's own depth. Others: 3.
    int ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions) override;
    int ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions) override;
};
