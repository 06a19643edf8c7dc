// CPhotoCDFilter: Kodak Photo CD import. Opening a disc's overview first
// picks one of its pictures; every import asks for the colour mode and
// resolution, writes the picture band by band into a temporary BMP file and
// loads that as a bitmap picture.
#pragma once

#include <cstdint>
#include <memory>

#include "interchange/filters/Filter.h"
#include "interchange/filters/PcdLibrary.h"

// The colour modes of the options dialog.
enum PcdColourMode : int { PCD_TRUE_COLOUR = 1, PCD_256_COLOURS = 2, PCD_16_COLOURS = 3, PCD_GREY_SCALE = 4 };

class CPhotoCDFilter : public CFilter {
public:
    CPhotoCDFilter() = default;

    int Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag) override;
    int ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions) override;
    int ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions) override;

    // The colour mode and resolution of one picture; false when cancelled.
    // Without a user interface nothing can be chosen.
    virtual bool RunOptionsDialog(PcdLibrary* pLibrary, PcdHandle hPhoto, int* pResolution, int* pFormat);
    // One picture of a disc's overview: its file name; false when cancelled.
    virtual bool RunGalleryDialog(PcdLibrary* pLibrary, const char* pszOverviewPath, CString* pFileName);

    // Writes the photo's rectangle (null: the whole picture) as a BMP file;
    // 0 or the file-system or library error.
    int16_t ConvertToBmp(PcdLibrary& library, PcdHandle hPhoto, const PcdRect* pRect, const char* pszKind,
                         const char* pszPath);

    // The transform that reverses the row order of nTransform.
    static int PartnerTransform(int nTransform);
    // The library format of a colour mode.
    static int FormatOfColourMode(int nMode);

protected:
    // The access library for one import; null when it cannot be had.
    virtual std::unique_ptr<PcdLibrary> LoadLibrary();
    // A band buffer; null when the memory cannot be had.
    virtual std::unique_ptr<uint8_t[]> AllocateBand(size_t nBytes);
};
