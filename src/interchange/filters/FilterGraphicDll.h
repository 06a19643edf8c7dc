// CFilterGraphicDll: an import or export filter supplied by an outside
// graphics-filter library (descriptor letter 'I') that follows the classic
// graphics-filter interface: ordinal 1 tells what the filter does, ordinal
// 2 converts, ordinal 3 shows the filter's own options, and "EscapeSetup"
// sets conversion choices in the preferences memory. Pictures travel as
// Windows metafiles.
#pragma once

#include <cstdint>

#include "interchange/filters/Filter.h"

// The file block handed to the filter: the path starts at
// byte 12 and ends with a zero. The block is at least kFileSpecSize bytes
// and grows for longer paths.
constexpr size_t kGraphicFilterFileSpecSize = 276;
constexpr size_t kGraphicFilterPathOffset = 12;

// The picture-information block: metafile handle, bounds, units per inch.
struct GraphicFilterPictInfo {
    void* hMetafile = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t nInch = 0;
};

// The answers of ordinal 1 and the filter's cancel code.
constexpr int GRAPHIC_FILTER_IMPORT = 2;
constexpr int GRAPHIC_FILTER_EXPORT = 4;
constexpr int GRAPHIC_FILTER_CANCELLED = 5355;

// Entry points, as the filter library exports them (by the ordinal table of
// the library loader, or by name for "EscapeSetup").
extern "C" {
typedef int (*GraphicFilterInfoProc)(short nVersion, const char* pszIniSection, void** phPrefMem, uint32_t dwFlags);
typedef int (*GraphicFilterImportProc)(void* hdc, uint8_t* pFileSpec, GraphicFilterPictInfo* pPict, void* hPrefMem);
typedef int (*GraphicFilterExportProc)(uint8_t* pFileSpec, GraphicFilterPictInfo* pPict, void* hPrefMem);
typedef void (*GraphicFilterPrefProc)(void* hInstance, void* hWnd, void* hPrefMem, uint16_t wFlags);
typedef int (*GraphicFilterEscapeProc)(void* hPrefMem, int nCode, int nSize, void* pIn, void* pOut, int nFlag);
}

// The interface library loaded beside every filter library.
extern const char kGraphicFilterSupportLibrary[];  // "ISGDI32.DLL"

class CFilterGraphicDll : public CFilter {
public:
    // Gives 1 when the library or an entry point it needs is missing.
    int Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag) override;
    // pPicture must be a Windows-metafile picture whose handle the filter reads.
    int ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions) override;
};
