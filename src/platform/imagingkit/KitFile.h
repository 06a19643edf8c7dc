// The imaging kit's file role: picture information, loading (single pages,
// whole animations as bitmap lists) and saving, by kit format code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitBitmapList.h"

// Kit file-format codes (the codes the export filters and options carry).
constexpr int KIT_FORMAT_PCX = 1;
constexpr int KIT_FORMAT_GIF = 2;
constexpr int KIT_FORMAT_TIFF = 3;
constexpr int KIT_FORMAT_TGA = 4;
constexpr int KIT_FORMAT_BMP = 6;
constexpr int KIT_FORMAT_JPEG = 10;
constexpr int KIT_FORMAT_WMF = 15;
constexpr int KIT_FORMAT_EPS = 16;
constexpr int KIT_FORMAT_TIFF_LZW = 17;
constexpr int KIT_FORMAT_MACPAINT = 51;
constexpr int KIT_FORMAT_GEM_IMG = 52;
constexpr int KIT_FORMAT_MSP = 53;
constexpr int KIT_FORMAT_WPG = 54;
constexpr int KIT_FORMAT_SUN_RASTER = 55;
constexpr int KIT_FORMAT_PICT = 56;
constexpr int KIT_FORMAT_PNG = 75;
constexpr int KIT_FORMAT_PSD = 76;
constexpr int KIT_FORMAT_FPX = 80;
constexpr int KIT_FORMAT_BMP_RLE = 84;
constexpr int KIT_FORMAT_TIFF_CMYK = 85;
constexpr int KIT_FORMAT_TIFF_CMYK_LZW = 86;
constexpr int KIT_FORMAT_TIFF_PACKBITS = 87;
constexpr int KIT_FORMAT_TIFF_CMYK_PACKBITS = 88;
// Any other raster format that GraphicsMagick reads.
constexpr int KIT_FORMAT_OTHER = 100;

// Compression field of the file information.
constexpr int KIT_COMPRESSION_NONE = 0;
constexpr int KIT_COMPRESSION_RLE = 1;
constexpr int KIT_COMPRESSION_LZW = 2;
constexpr int KIT_COMPRESSION_DEFLATE = 3;
constexpr int KIT_COMPRESSION_JPEG = 4;
constexpr int KIT_COMPRESSION_PACKBITS = 5;
constexpr int KIT_COMPRESSION_OTHER = 6;

// Loop field: the stored repeat count, 0 endless; KIT_LOOP_NONE when the file
// has no loop setting (an animation that plays once).
constexpr int KIT_LOOP_NONE = -1;

struct KitFileInfo {
  int format = 0;            // kit format code
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;      // stored depth: 1, 4, 8, 24 or 32 (32 when alpha is stored)
  int pageCount = 0;
  int xResolution = 96;      // dots per inch
  int yResolution = 96;
  int compression = KIT_COMPRESSION_NONE;
  int colourOrder = KIT_ORDER_BGR;
  int loop = KIT_LOOP_NONE;
  bool hasAlpha = false;
  int64_t fileSize = 0;
};

// Information without decoding the pixels where the format allows.
// KIT_FILE_NOT_FOUND for a missing file.
int KitGetFileInfo(const std::string& path, KitFileInfo& info);
int KitGetFileInfoMemory(const uint8_t* data, size_t size, KitFileInfo& info);

// Loads page `page` (0-based). bitsPerPixel: 0 keeps the file's own depth
// (formats above 8 bits load at 24, or 32 with alpha), else 1, 4, 8, 24 or 32.
// 32-bit loads carry alpha (255 where the file has none, 0 on a GIF's
// transparent pixels). Rows come top-down.
int KitLoadFile(const std::string& path, KitBitmap& bitmap, int bitsPerPixel, int colourOrder, int page = 0);
int KitLoadMemory(const uint8_t* data, size_t size, KitBitmap& bitmap, int bitsPerPixel, int colourOrder,
                  int page = 0);
// Loads every page as a list item (bitsPerPixel as above; animations keep
// their frame offsets, delays, disposal, transparency and palettes).
int KitLoadFileList(const std::string& path, KitBitmapList& list, int bitsPerPixel, int colourOrder);

// Where each page of a file lies and how it leaves the screen, read from
// the file's headers without decoding pixels: for an animation its logical
// screen and each frame's rectangle and disposal (KIT_DISPOSAL_*); for
// other files every page at (0, 0) on a screen that holds the largest.
// Lets a caller weigh what opening the file would take before it does.
struct KitPageInfo {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int disposal = 0;
};
struct KitPageLayout {
  int width = 0;
  int height = 0;
  std::vector<KitPageInfo> pages;
};
int KitGetFilePages(const std::string& path, KitPageLayout& layout);

// What the last information or load call on this thread found beyond its
// result code: the codec's own words when it refused the file or met damage
// in it, and whether the picture decoded only in part (a truncated file, a
// frame outside its canvas), in which case the load succeeded and what could
// not be decoded is left blank.
struct KitLoadReport {
  std::string message;
  bool incomplete = false;
  // The picture was read whole, but the file contradicts itself (a header
  // value that was ignored); message says what.
  bool warning = false;
};
const KitLoadReport& KitLastLoadReport();

// Save options. quality: the JPEG quality factor 2 (best) to 255 (smallest);
// for PNG the zlib level 0-9; -1 the format's default. loop as in KitFileInfo. A GIF
// palette given here is used for every frame (one global colour table).
struct KitSaveOptions {
  int quality = -1;
  bool interlaced = false;
  int loop = KIT_LOOP_NONE;
  std::vector<KitRGBQuad> globalPalette;
  bool appendPage = false;   // TIFF: add the bitmap as a new page of an existing file
};

// Saves at bitsPerPixel (0: the bitmap's own depth). Depths below the
// bitmap's are reached by colour reduction (optimised palette, no dither).
// The old file is replaced only once the new one is complete.
int KitSaveFile(const std::string& path, const KitBitmap& bitmap, int format, int bitsPerPixel,
                const KitSaveOptions& options = {});
int KitSaveMemory(std::vector<uint8_t>& out, const KitBitmap& bitmap, int format, int bitsPerPixel,
                  const KitSaveOptions& options = {});
// Saves a list: GIF (animated) or TIFF (one page per item).
int KitSaveFileList(const std::string& path, const KitBitmapList& list, int format, int bitsPerPixel,
                    const KitSaveOptions& options = {});
