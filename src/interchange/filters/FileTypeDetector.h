// Recognises picture files by their first bytes, so that a file is imported
// by what it holds rather than by its name. The answer is a file-type code
// that filter descriptors may name in their seventh field.
#pragma once

#include <cstddef>
#include <cstdint>

// File-type codes. 0 is never answered (descriptors without a code hold 0),
// and 0xFFFF means unknown (descriptors use -1 for "never by content").
enum FileTypeCode : uint16_t {
    FILETYPE_UNKNOWN = 0xFFFF,
    FILETYPE_BMP = 1,
    FILETYPE_GIF = 2,
    FILETYPE_JPEG = 3,
    FILETYPE_PNG = 4,
    FILETYPE_TIFF = 5,
    FILETYPE_WMF_PLACEABLE = 6,
    FILETYPE_WMF = 7,
    FILETYPE_EMF = 8,
    FILETYPE_PCX = 9,
    FILETYPE_PSD = 10,
    FILETYPE_SUN_RASTER = 11,
    FILETYPE_EPS = 12,
    FILETYPE_WPG = 13,
    FILETYPE_GEM_IMG = 14,
    FILETYPE_MSP = 15,
    FILETYPE_PCD = 16,
    FILETYPE_FPX = 17,
};

// The code for a file's first bytes (at least 2 KiB are looked at when
// the file is that long), FILETYPE_UNKNOWN when nothing matches.
uint16_t DetectFileType(const uint8_t* data, size_t size);
// Reads the start of the file; FILETYPE_UNKNOWN when it cannot be read.
uint16_t DetectFileTypeOfFile(const char* pszPath);
