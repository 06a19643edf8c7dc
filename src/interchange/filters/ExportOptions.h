// ExportOptions: every picture-export setting in one record, from the
// registry through the export dialogs to the export filters. Its layout is
// fixed (twenty 32-bit values, the last five being the PNG writer's block),
// because callers hand the PNG part to the PNG writer by pointer.
#pragma once

#include <cstdint>

#include "Libraries/WindowsObjects/PngFile.h"

// Export format indexes.
enum ExportFormat : int32_t {
    EXPORT_BMP = 0,
    EXPORT_GIF = 1,
    EXPORT_JPG = 2,
    EXPORT_PNG = 3,
    EXPORT_TIF = 4,
    EXPORT_TGA = 5,
    EXPORT_FPX = 6,
    EXPORT_PCX = 7,
    EXPORT_WMF = 8,
    EXPORT_IMG = 9,
    EXPORT_RAS = 10,
    EXPORT_WPG = 11,
    EXPORT_MAC = 12,
    EXPORT_MSP = 13,
    EXPORT_PCT = 14,
    EXPORT_PSD = 15,
    EXPORT_EPS = 16,
    EXPORT_ANIMATED_GIF = 17,
    EXPORT_FORMAT_COUNT = 18
};

struct ExportFormatInfo {
    int nIndex;
    unsigned nNameId;         // string-table id of the display name
    const char* pszName;      // the display name
    const char* pszExtension; // what an export of this index receives
    const char* pszSection;   // per-format registry section, null for none
};

// The entry of a format index, null outside 0..17.
const ExportFormatInfo* GetExportFormatInfo(int nIndex);

struct ExportOptions {
    int32_t nBitDepth;      // 1, 4, 8, 24 or 32
    int32_t nResolution;    // dots per inch written into the file
    int32_t nWidth;         // picture size in pixels
    int32_t nHeight;
    int32_t nPalette;       // 0 fixed, 1 optimised
    int32_t nDither;        // 0 none, 1 ordered, 2 error diffusion
    int32_t nCompression;   // BMP 0 none, 1 RLE; TIFF 0 none, 1 Packbits
    int32_t nQuality;       // JPEG quality 0..100
    int32_t nLoopCount;     // animated GIF repeat count, -1 endless
    int32_t bTransparent;   // keep transparency (GIF, 32-bit TIFF)
    int32_t bInterlaced;    // interlaced GIF
    int32_t bAntiAliased;
    int32_t bCMYK;          // TIFF in CMYK
    int32_t nNumColours;    // colours of a reduced palette, 0 = by bit depth
    int32_t nFormat;        // export format index
    PngWriteOptions png;    // interlace, compression, filter, anti-aliasing, background

    ExportOptions() { Reset(); }

    // The in-memory defaults; format index and PNG block stay.
    void SetDefaults();
    // SetDefaults, then format index 0 and the PNG block 0.
    void Reset();
};
static_assert(sizeof(ExportOptions) == 80, "the export options record is 80 bytes");

// Registry sections and value names (user application key).
extern const char kExportOptionsSection[];     // "ExportOptions"
extern const char kPngExportOptionsSection[];  // "PngExportOptions"

// The clamps applied after every read, by the record's format index.
void ClampExportOptions(ExportOptions& options);

// Reads the ten general values of a section (a missing value is written
// with its default; a missing bit depth with the record's own, which the
// caller has set by the format's rule), then clamps.
void LoadFormatOptions(ExportOptions& options, const char* pszSection);
// Writes the ten general values of a section; false when any write failed.
bool SaveFormatOptions(const ExportOptions& options, const char* pszSection);
// Reads the PNG block from "PngExportOptions".
void LoadPngExportOptions(ExportOptions& options);
bool SavePngExportOptions(const ExportOptions& options);
// "PngExportOptions" into the PNG block and "ExportOptions" into the
// general fields, then the clamps.
void LoadExportOptions(ExportOptions& options);
bool SaveExportOptions(const ExportOptions& options);
