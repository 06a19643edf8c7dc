// The export rules shared by the file commands and the export optimizer:
// which format index a filter's kit code selects and what bit depths each
// format takes, the optimizer's control masks, zoom ladder, size page
// arithmetic, the kit codes and depths its file-size estimate writes with,
// and its size labels. No widgets.
#pragma once

#include <cstdint>
#include <string>

#include "interchange/filters/ExportOptions.h"

// The format index of a kit file-format code; -1 for a code the export
// formats do not name.
int ExportFormatFromKitCode(int nKitCode);

// The file commands' choice of format: the index of the kit code (left as
// it was for an unknown code) with its bit-depth rule; an animation always
// gets GIF at 8 bits and 256 colours. Answers whether the per-format
// section should be read over the record (not for an animation).
bool ApplyExportFormatRule(int nKitCode, ExportOptions& options, bool bAnimation);

// The optimizer's coercion of a bit depth when a pane changes to a format.
int CoerceBitDepth(int nFormat, int nBitDepth);

// Bit-depth radios a format enables: bit 0 = 1, 1 = 4, 2 = 8, 3 = 24,
// 4 = 32; 0 when the format shows no bit-depth radios.
int GetBitDepthMask(int nFormat);

// Which option groups a format shows on the Options page.
struct ExportControls {
    bool quality = false;
    bool paletteAndDither = false;
    bool colourCount = false;
    bool gifOptions = false;
    bool compression = false;
    bool tifOptions = false;
    bool bitDepths = false;
};
ExportControls GetExportControls(int nFormat);
// The compression list of a format ("None", "RLE" / "None", "Packbits");
// empty for the others.
const char* const* GetCompressionNames(int nFormat, int* pCount);

// Zoom in thousandths (1000 = 1:1): n:1 and 1:n for n = 1..16.
constexpr int kZoomMax = 16000;
constexpr int kZoomMin = 62;
int ZoomIn(int nZoom);
int ZoomOut(int nZoom);
std::string ZoomLabel(int nZoom);

// The bits a colour index 0..nColours-1 needs (1 for 2 colours).
int BitsForColours(int nColours);
// For GIF a positive colour count sets the bit depth: 2 or fewer colours 1
// bit, more than 16 colours 8 bits, otherwise 4.
int GifBitDepthForColours(int nColours);

// Size page: physical size in twips from pixels and resolution, and back.
// Every result is at least 1, and nothing is divided by 0.
int TwipsFromPixels(int nPixels, int nResolution);
int PixelsFromTwips(int nTwips, int nResolution);
int ResolutionFromPixels(int nPixels, int nTwips);

// The kit format code the size estimate saves with (PNG: 75, written by the
// program's own writer); *pFlags gets the kit save-option flags (0x10 for an
// interlaced GIF).
int GetEstimateKitFormat(const ExportOptions& options, int* pFlags = nullptr);
// The bits per pixel of the estimate.
int GetEstimateBits(const ExportOptions& options, bool bAnimation);

// "<name> File size: %5.1f Kb" below 1 MB, else "... Mb"; the name is the
// format's display name, "AGIF" for an animation.
std::string FormatFileSizeLabel(int nFormat, bool bAnimation, int64_t nBytes);
