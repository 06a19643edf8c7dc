/*
 * Matches the opening bytes of a picture file against known signatures and answers the code of the
 * first one that fits. DetectFileTypeOfFile reads a short prefix from disk and hands it to
 * DetectFileType, which works on memory alone. Fixed signatures are tried first. The looser tests,
 * which judge header fields by their ranges, come last, so that a weak match cannot hide a strong
 * one.
 */
#include "interchange/filters/FileTypeDetector.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kProbeSize = 2048 + 8;  // a Photo CD's signature lies at 2048

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The length is tested before the compare, so input shorter than the signature is simply no match.
// The count is passed in because some signatures, such as the TIFF ones, contain a zero byte at
// which strlen would stop.
bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n)
{
    return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

uint16_t DetectFileType(const uint8_t* data, size_t size)
{
    if (!data)
        return FILETYPE_UNKNOWN;
    if (Starts(data, size, "\x89PNG\r\n\x1a\n", 8))
        return FILETYPE_PNG;
    if (Starts(data, size, "GIF87a", 6) || Starts(data, size, "GIF89a", 6))
        return FILETYPE_GIF;
    if (Starts(data, size, "\xFF\xD8\xFF", 3))
        return FILETYPE_JPEG;
    if (Starts(data, size, "II*\0", 4) || Starts(data, size, "MM\0*", 4))
        return FILETYPE_TIFF;
    if (Starts(data, size, "8BPS", 4))
        return FILETYPE_PSD;
    if (Starts(data, size, "\xD7\xCD\xC6\x9A", 4))
        return FILETYPE_WMF_PLACEABLE;
    if (Starts(data, size, "\xFFWPC", 4))
        return FILETYPE_WPG;
    if (Starts(data, size, "\x59\xA6\x6A\x95", 4))
        return FILETYPE_SUN_RASTER;
    if (Starts(data, size, "%!PS", 4) || Starts(data, size, "\xC5\xD0\xD3\xC6", 4))
        return FILETYPE_EPS;
    if (Starts(data, size, "DanM", 4) || Starts(data, size, "LinS", 4))
        return FILETYPE_MSP;
    if (Starts(data, size, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return FILETYPE_FPX;  // a compound file; FlashPix is the only picture kind stored so
    // Needs all 2056 bytes of the probe, so a shorter file skips this test.
    if (size >= 2056 && std::memcmp(data + 2048, "PCD_IPI", 7) == 0)
        return FILETYPE_PCD;
    if (size >= 44 && Le32(data) == 1 && std::memcmp(data + 40, " EMF", 4) == 0)
        return FILETYPE_EMF;
    // Two letters are too weak a sign, so the info header size at byte 14 must also be a known
    // one. The least length, 26, is the 14-byte file header plus the smallest info header of 12.
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        const uint32_t header = Le32(data + 14);
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
            header == 124)
            return FILETYPE_BMP;
    }
    // Windows metafile header: type 1 (memory) or 2 (disk), header size 9
    // words, version 0x0100 or 0x0300.
    if (size >= 18 && (Le16(data) == 1 || Le16(data) == 2) && Le16(data + 2) == 9 &&
        (Le16(data + 4) == 0x0100 || Le16(data + 4) == 0x0300))
        return FILETYPE_WMF;
    // PCX: manufacturer 10, version 0..5, encoding 0 or 1, depth 1/2/4/8.
    if (size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1 &&
        (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8))
        return FILETYPE_PCX;
    // GEM IMG: version 1, header of 8 or more words, 1..8 planes, pattern
    // length 1..8.
    if (size >= 16 && Be16(data) == 1 && Be16(data + 2) >= 8 && Be16(data + 2) <= 64 && Be16(data + 4) >= 1 &&
        Be16(data + 4) <= 8 && Be16(data + 6) >= 1 && Be16(data + 6) <= 8 && Be16(data + 12) > 0 &&
        Be16(data + 14) > 0)
        return FILETYPE_GEM_IMG;
    return FILETYPE_UNKNOWN;
}

uint16_t DetectFileTypeOfFile(const char* pszPath)
{
    if (!pszPath)
        return FILETYPE_UNKNOWN;
    std::FILE* f = std::fopen(pszPath, "rb");
    if (!f)
        return FILETYPE_UNKNOWN;
    std::vector<uint8_t> head(kProbeSize);
    const size_t n = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    // Passes the count really read, not the buffer size, so the zero fill behind a short file is
    // not taken for content. A failed read gives 0 and ends as FILETYPE_UNKNOWN.
    return DetectFileType(head.data(), n);
}
