// CFilterBuiltIn: the formats the program reads and writes with its own
// picture classes (descriptor letter '-'): Windows metafiles (placeable and
// plain), enhanced metafiles, BMP, and PNG for export. A raster picture is
// exported to a metafile as one embedded bitmap.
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
    // pOptions is an ExportOptions record (null: defaults); its resolution
    // goes into the file. Format 5: PNG with the record's PNG block, at 1, 4
    // or 8 bits with a palette reduced as the imaging-kit filter reduces, else
    // RGBA. Format 3: BMP at the bitmap's own depth. Formats 0, 1 and 2: a
    // placeable, plain or enhanced metafile holding the picture as a bitmap.
    // Others: 3.
    int ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions) override;
    // pOptions as for ExportBitmap; a PNG picture is given its PNG block.
    int ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions) override;
};
