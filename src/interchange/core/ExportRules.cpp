/*
 * Turns a chosen format into option values that fit it, and into the kit codes, depths and label
 * text of the size estimate. The functions keep no state between calls; ApplyExportFormatRule is
 * the one that changes the options record passed to it. The switches over the format index are
 * separate lists, so a change to one format's depths has to be carried through the two depth
 * rules, the radio mask and the estimate. The zoom and size page arithmetic stands apart and works
 * on plain integers.
 */
#include "interchange/core/ExportRules.h"

#include <algorithm>
#include <cstdio>

#include "platform/framework/MulDiv.h"

namespace {

struct KitFormat {
    int nKitCode;
    int nFormat;
};

// One code for each format. The variants GetEstimateKitFormat can also return, 84, 85, 87 and 88,
// are not listed, so ExportFormatFromKitCode answers -1 for them.
const KitFormat kKitFormats[] = {{6, EXPORT_BMP},  {2, EXPORT_GIF},  {10, EXPORT_JPG}, {75, EXPORT_PNG},
                                 {3, EXPORT_TIF},  {4, EXPORT_TGA},  {80, EXPORT_FPX}, {1, EXPORT_PCX},
                                 {15, EXPORT_WMF}, {52, EXPORT_IMG}, {55, EXPORT_RAS}, {54, EXPORT_WPG},
                                 {51, EXPORT_MAC}, {53, EXPORT_MSP}, {56, EXPORT_PCT}, {76, EXPORT_PSD},
                                 {16, EXPORT_EPS}};

}  // namespace

int ExportFormatFromKitCode(int nKitCode)
{
    for (const KitFormat& entry : kKitFormats)
        if (entry.nKitCode == nKitCode)
            return entry.nFormat;
    return -1;
}

bool ApplyExportFormatRule(int nKitCode, ExportOptions& o, bool bAnimation)
{
    if (bAnimation) {
        o.nFormat = EXPORT_GIF;
        o.nBitDepth = 8;
        o.nNumColours = 256;
        return false;
    }
    const int format = ExportFormatFromKitCode(nKitCode);
    if (format < 0)
        return true;
    o.nFormat = format;
    switch (format) {
    // Depths below 8 stay as they are: 4 remains 4, while 24 becomes 8.
    case EXPORT_GIF:
        if (o.nBitDepth > 7)
            o.nBitDepth = 8;
        break;
    case EXPORT_JPG:
        o.nBitDepth = 24;
        o.nNumColours = 0;
        o.bTransparent = 0;
        break;
    case EXPORT_PNG: o.nBitDepth = 24; break;
    case EXPORT_TIF: o.nNumColours = 0; break;
    case EXPORT_TGA: o.nBitDepth = std::max(o.nBitDepth, 8); break;
    case EXPORT_FPX:
    case EXPORT_WMF:
    case EXPORT_EPS: o.nBitDepth = 8; break;
    case EXPORT_PCX:
    case EXPORT_PCT: o.nBitDepth = std::min(o.nBitDepth, 24); break;
    case EXPORT_IMG:
    case EXPORT_MAC:
    case EXPORT_MSP: o.nBitDepth = 1; break;
    case EXPORT_WPG: o.nBitDepth = std::min(o.nBitDepth, 8); break;
    case EXPORT_PSD:
        o.nBitDepth = std::min(o.nBitDepth, 24);
        if (o.nBitDepth == 4)
            o.nBitDepth = 8;
        break;
    default: break;
    }
    // The four formats named keep what their own cases left in these fields; the others drop a
    // count or transparency set for an earlier format.
    if (format != EXPORT_JPG && format != EXPORT_PNG && format != EXPORT_GIF && format != EXPORT_TIF) {
        o.nNumColours = 0;
        o.bTransparent = 0;
    }
    return true;
}

// FPX and WMF may stay at 24 bits here, where ApplyExportFormatRule puts them at 8, so neither
// rule can stand in for the other.
int CoerceBitDepth(int nFormat, int d)
{
    switch (nFormat) {
    case EXPORT_GIF:
    case EXPORT_WPG: return d >= 8 ? 8 : d;
    case EXPORT_TGA: return std::max(d, 8);
    case EXPORT_FPX:
    case EXPORT_WMF: return d <= 8 ? 8 : (d >= 24 ? 24 : d);
    case EXPORT_JPG:
    case EXPORT_PNG: return 24;
    case EXPORT_PCX:
    case EXPORT_PCT: return std::min(d, 24);
    case EXPORT_IMG:
    case EXPORT_MAC:
    case EXPORT_MSP: return 1;
    case EXPORT_PSD: return d == 4 ? 8 : (d > 23 ? 24 : d);
    case EXPORT_EPS:
    case EXPORT_ANIMATED_GIF: return 8;
    default: return d;
    }
}

int GetBitDepthMask(int nFormat)
{
    switch (nFormat) {
    case EXPORT_BMP:
    case EXPORT_TIF:
    case EXPORT_RAS:
    case EXPORT_PCT: return 31;
    // 28 is 4 + 8 + 16, which enables 8, 24 and 32 bits.
    case EXPORT_TGA: return 28;
    case EXPORT_FPX:
    case EXPORT_WMF: return 12;
    case EXPORT_PCX: return 15;
    case EXPORT_WPG: return 7;
    // 13 is 1 + 4 + 8, for 1, 8 and 24 bits; 4 is left out, as CoerceBitDepth turns it into 8.
    case EXPORT_PSD: return 13;
    case EXPORT_EPS: return 4;
    case EXPORT_IMG:
    case EXPORT_MAC:
    case EXPORT_MSP: return 1;
    default: return 0;
    }
}

ExportControls GetExportControls(int nFormat)
{
    ExportControls c;
    switch (nFormat) {
    case EXPORT_GIF:
        c.colourCount = c.paletteAndDither = c.gifOptions = true;
        break;
    case EXPORT_JPG: c.quality = true; break;
    case EXPORT_PNG: break;
    case EXPORT_ANIMATED_GIF:
        c.gifOptions = true;
        c.bitDepths = true;  // shown at 8 bits, every radio disabled
        break;
    default:
        // A format with an empty mask gets neither depth radios nor palette controls.
        c.bitDepths = c.paletteAndDither = GetBitDepthMask(nFormat) != 0;
        c.compression = nFormat == EXPORT_BMP || nFormat == EXPORT_TIF;
        c.tifOptions = nFormat == EXPORT_TIF;
        break;
    }
    return c;
}

const char* const* GetCompressionNames(int nFormat, int* pCount)
{
    static const char* const kBmp[] = {"None", "RLE"};
    static const char* const kTif[] = {"None", "Packbits"};
    *pCount = (nFormat == EXPORT_BMP || nFormat == EXPORT_TIF) ? 2 : 0;
    // The position in the list is the value of nCompression: GetEstimateKitFormat takes 1 as the
    // second name. The count is written without a test, so pCount must not be null.
    return nFormat == EXPORT_BMP ? kBmp : nFormat == EXPORT_TIF ? kTif : nullptr;
}

// Below 1:1 the step is taken on the divisor, not on z: 333 gives 1000 / 333 = 3, less 1 is 2, so
// the result is 500. From 500 the divisor reaches 1 and the zoom is 1000.
int ZoomIn(int z)
{
    if (z >= 1000)
        return std::min(kZoomMax, 1000 * (z / 1000 + 1));
    const int n = 1000 / std::max(z, 1) - 1;
    return n <= 1 ? 1000 : 1000 / n;
}

int ZoomOut(int z)
{
    if (z > 1000)
        return 1000 * (z / 1000 - 1);
    // 1000 goes to divisor 2 and so to 500. At 62 the divisor would be 17, past the last step, so
    // the zoom stays at kZoomMin.
    const int n = 1000 / std::max(z, 1) + 1;
    return n > 16 ? kZoomMin : 1000 / n;
}

std::string ZoomLabel(int z)
{
    char text[32];
    if (z >= 1000)
        std::snprintf(text, sizeof text, "%d:1", z / 1000);
    else
        std::snprintf(text, sizeof text, "1:%d", 1000 / std::max(z, 1));
    return text;
}

// Counts the bits of the highest index, not of the count: 256 colours have top index 255 and need
// 8 bits, 17 have top index 16 and need 5.
int BitsForColours(int nColours)
{
    int bits = 0;
    for (int v = nColours - 1; v > 0; v >>= 1)
        ++bits;
    return std::max(bits, 1);
}

int GifBitDepthForColours(int nColours)
{
    if (nColours <= 2)
        return 1;
    return nColours > 16 ? 8 : 4;
}

// A twip is 1/1440 inch, so 144 pixels at 72 per inch are 2 inches or 2880 twips. PixelsFromTwips
// and ResolutionFromPixels solve the same equation for the other two values.
int TwipsFromPixels(int nPixels, int nResolution)
{
    return std::max(1, MulDiv(std::max(nPixels, 1), 1440, std::max(nResolution, 1)));
}

int PixelsFromTwips(int nTwips, int nResolution)
{
    return std::max(1, MulDiv(std::max(nTwips, 1), std::max(nResolution, 1), 1440));
}

int ResolutionFromPixels(int nPixels, int nTwips)
{
    return std::max(1, MulDiv(std::max(nPixels, 1), 1440, std::max(nTwips, 1)));
}

int GetEstimateKitFormat(const ExportOptions& o, int* pFlags)
{
    if (pFlags)
        *pFlags = 0;
    switch (o.nFormat) {
    // RLE has its own code, chosen only at 4 or 8 bits; at other depths the compression setting is
    // passed over.
    case EXPORT_BMP: return ((o.nBitDepth == 8 || o.nBitDepth == 4) && o.nCompression == 1) ? 84 : 6;
    case EXPORT_JPG: return 10;
    case EXPORT_PNG: return 75;
    case EXPORT_TIF:
        // CMYK counts from 24 bits up; below that the setting is ignored and the plain TIFF codes
        // are used.
        if (o.nBitDepth > 23 && o.bCMYK)
            return o.nCompression == 1 ? 88 : 85;
        return o.nCompression == 1 ? 87 : 3;
    case EXPORT_GIF:
    case EXPORT_ANIMATED_GIF:
        if (pFlags && o.bInterlaced)
            *pFlags = 0x10;
        return 2;
    case EXPORT_TGA: return 4;
    case EXPORT_FPX: return 80;
    case EXPORT_PCX: return 1;
    case EXPORT_WMF: return 15;
    case EXPORT_IMG: return 52;
    case EXPORT_RAS: return 55;
    case EXPORT_WPG: return 54;
    case EXPORT_MAC: return 51;
    case EXPORT_MSP: return 53;
    case EXPORT_PCT: return 56;
    case EXPORT_PSD: return 76;
    case EXPORT_EPS: return 16;
    default: return 6;
    }
}

int GetEstimateBits(const ExportOptions& o, bool bAnimation)
{
    // A still GIF of 20 colours is estimated at 5 bits, even with nBitDepth at 8. A count of 0 or
    // 256 falls through to nBitDepth.
    if (o.nFormat == EXPORT_GIF && o.nBitDepth < 24 && o.nNumColours > 0 && o.nNumColours < 256 && !bAnimation)
        return BitsForColours(o.nNumColours);
    return o.nBitDepth;
}

std::string FormatFileSizeLabel(int nFormat, bool bAnimation, int64_t nBytes)
{
    const ExportFormatInfo* info = GetExportFormatInfo(nFormat);
    std::string label = bAnimation ? "AGIF" : (info ? info->pszName : "");
    char text[64];
    // 1536 bytes read as 1.5 Kb; exactly 1048576 bytes already read as 1.0 Mb.
    if (nBytes < 1048576)
        std::snprintf(text, sizeof text, " File size: %5.1f Kb", double(nBytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, " File size: %5.1f Mb", double(nBytes) / 1048576.0);
    return label + text;
}
