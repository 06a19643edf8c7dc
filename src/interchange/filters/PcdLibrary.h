// PcdLibrary: the Photo CD access library the Photo CD filter drives. The
// Windows build loaded Kodak's access library at run time; here the same
// entry points sit over GraphicsMagick's Photo CD reader. The operations are
// virtual so that a test can stand in for the disc.
//
// Conventions of this library (the filter relies on nothing else):
// - A rectangle is (r0, r1, r2, r3) = (top, left, bottom, right), bottom and
//   right exclusive.
// - PCDgetBlock fills the buffer as DIB rows do: the rectangle's last row
//   first. Transform bit 0 mirrors the rows; the picture's own turn comes
//   from the disc.
// - Formats: 10 grey (8 bits), 11 true colour (24 bits, blue first), 13 8 bits
//   with a palette (the one set with PCDsetPalette, else an optimised 256).
// - Resolutions: index i is 192 << i by 128 << i (turned when the disc says
//   the picture stands upright), for the indexes the reader decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

struct PcdRect {
    int16_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
};

using PcdHandle = void*;
// (done, total, data) -> 0 to go on.
using PcdProgressProc = int16_t (*)(long nDone, long nTotal, intptr_t nData);

constexpr int PCD_FORMAT_GREY = 10;
constexpr int PCD_FORMAT_RGB = 11;
constexpr int PCD_FORMAT_PALETTE = 13;
constexpr int PCD_RESOLUTION_COUNT = 5;

// Results other than 0 are errors; the filter passes them on as they are.
constexpr int16_t PCD_ERROR_OPEN = 3;
constexpr int16_t PCD_ERROR_PARAMETER = 87;
constexpr int16_t PCD_ERROR_MEMORY = 12;
constexpr int16_t PCD_ERROR_READ = 30;

class PcdLibrary {
public:
    PcdLibrary();
    virtual ~PcdLibrary();
    PcdLibrary(const PcdLibrary&) = delete;
    PcdLibrary& operator=(const PcdLibrary&) = delete;

    // One picture pack.
    virtual int16_t PCDopen(const char* pszPath, PcdHandle* pPhoto);
    virtual int16_t PCDclose(PcdHandle hPhoto);
    virtual int16_t PCDgetSize(PcdHandle hPhoto, PcdRect* pRect);
    virtual int16_t PCDgetFormat(PcdHandle hPhoto, int* pFormat);
    virtual int16_t PCDgetTransform(PcdHandle hPhoto, int* pTransform);
    virtual int16_t PCDsetTransform(PcdHandle hPhoto, int nTransform);
    virtual int16_t PCDsetProgress(PcdHandle hPhoto, PcdProgressProc pProc, intptr_t nData);
    virtual int16_t PCDsetFormat(PcdHandle hPhoto, int nFormat);
    // The palette handle stays the caller's.
    virtual int16_t PCDsetPalette(PcdHandle hPhoto, HGLOBAL hPalette);
    virtual int16_t PCDgetBlock(PcdHandle hPhoto, const PcdRect* pRect, uint8_t* pBuffer, long nRowBytes);
    virtual int16_t PCDgetProgress(PcdHandle hPhoto, PcdProgressProc* pProc, intptr_t* pData);
    virtual int16_t PCDgetAllowance(long* pBytes);
    virtual int16_t PCDsetAllowance(long nBytes);
    // A DIB header and palette (no pixels) of the picture at its resolution
    // and format; free it with PCDfreeBitmap.
    virtual int16_t PCDloadImage(PcdHandle hPhoto, int* pWord, HGLOBAL* phDib);
    virtual int16_t PCDgetResolution(PcdHandle hPhoto, int* pResolution);
    // Bit i set for each resolution index offered, and their number.
    virtual int16_t PCDgetCount(PcdHandle hPhoto, uint32_t* pMask, int* pCount);
    virtual int16_t PCDlistResolution(int nResolution, int* pWidth, int* pHeight);
    virtual int16_t PCDsetResolution(PcdHandle hPhoto, int nResolution);
    // A palette from a colour table: a 16-bit count then (red, green, blue,
    // flags) entries. The other values describe the Windows library's colour
    // cube and are not used here.
    virtual int16_t PCDcreatePalette(const uint8_t* pTable, int nReserved, int nBits, int nColours, int a, int b,
                                     int c, int d, int e, int f, int g, HGLOBAL* phPalette);
    virtual int16_t PCDfreeBitmap(HGLOBAL hDib);

    // A disc's overview: its pictures are the picture packs in the IMAGES
    // folder beside the overview file, in name order.
    virtual int16_t PCDOopen(const char* pszPath, PcdHandle* pOverview);
    virtual int16_t PCDOclose(PcdHandle hOverview);
    virtual int16_t PCDOgetCount(PcdHandle hOverview, int16_t* pCount);
    // Items are numbered from 1.
    virtual int16_t PCDOsetSelect(PcdHandle hOverview, int nItem);
    // The selected item's smallest picture as a packed DIB; free it with
    // PCDfreeBitmap.
    virtual int16_t PCDOloadImage(PcdHandle hOverview, HGLOBAL* phDib);
    // The selected item's file name (without folder).
    virtual int16_t PCDOgetFriend(PcdHandle hOverview, CString* pName);
    virtual int16_t PCDOsetResolution(PcdHandle hOverview, int nResolution);
    virtual int16_t PCDOsetFormat(PcdHandle hOverview, int nFormat);

private:
    struct Photo;
    struct Overview;
    long m_nAllowance = 500000;
    std::vector<std::unique_ptr<Photo>> m_photos;
    std::vector<std::unique_ptr<Overview>> m_overviews;
    Photo* FindPhoto(PcdHandle h) const;
    Overview* FindOverview(PcdHandle h) const;
};

// The folder entry of dir whose name is name regardless of case (disc file
// systems are often mounted lower-cased); the name itself when none is.
std::string FindNameIgnoringCase(const std::string& dir, const std::string& name);
