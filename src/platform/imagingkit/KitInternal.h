// Helpers shared by the kit's source files; not part of the kit's interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"

namespace kit {

inline int IndexAt(const uint8_t* row, int bits, int x) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

inline void SetIndexAt(uint8_t* row, int bits, int x, int v) {
  switch (bits) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      if (v & 1) row[x >> 3] |= bit; else row[x >> 3] &= uint8_t(~bit);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
      else row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    default: row[x] = uint8_t(v);
  }
}

int NearestEntry(const std::vector<KitRGBQuad>& pal, int r, int g, int b);

// Creates a bitmap without clearing its pixels (the caller writes them all).
int CreateUncleared(KitBitmap& bitmap, int width, int height, int bitsPerPixel, int colourOrder);

// What the caller asked a loader for; loaders may deliver it directly or
// give their natural depth, which the file layer then converts.
struct LoadRequest {
  int bitsPerPixel = 0;
  int colourOrder = KIT_ORDER_BGR;
  int page = 0;
  std::string extension;  // the file name's, for formats without a signature
  std::string name;       // the user's file name, for the codec's words
  std::string magick;     // GraphicsMagick's coder, decided from the content
};

// The thread's load report (KitLastLoadReport): cleared by every public
// information and load call; codecs add their words and mark damage. The
// first message of a call is kept, being the nearest to the cause.
void ClearLoadReport();
void ReportMessage(const std::string& message);
void ReportIncomplete(const std::string& message);
void ReportWarning(const std::string& message);

// Converts a loaded bitmap to the requested depth and order (in place).
int ConvertLoaded(KitBitmap& bitmap, int bitsPerPixel, int colourOrder);

// Codecs over memory. Info calls must not decode pixels where avoidable.
int BmpInfo(const uint8_t* data, size_t size, KitFileInfo& info);
int BmpLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out);
int BmpSave(const KitBitmap& bitmap, bool rle, std::vector<uint8_t>& out);

int PngInfo(const uint8_t* data, size_t size, KitFileInfo& info);
int PngLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out);
int PngSave(const KitBitmap& bitmap, const KitSaveOptions& options, std::vector<uint8_t>& out);

int JpegInfo(const uint8_t* data, size_t size, KitFileInfo& info);
int JpegLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out);
int JpegSave(const KitBitmap& bitmap, const KitSaveOptions& options, std::vector<uint8_t>& out);

int TiffInfo(const uint8_t* data, size_t size, KitFileInfo& info);
int TiffLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out);
int TiffPages(const uint8_t* data, size_t size, KitPageLayout& layout);
int TiffSave(const std::vector<const KitBitmap*>& pages, int format, std::vector<uint8_t>& out);

int GifInfo(const uint8_t* data, size_t size, KitFileInfo& info);
int GifLoadList(const uint8_t* data, size_t size, KitBitmapList& list);
int GifPages(const uint8_t* data, size_t size, KitPageLayout& layout);
int GifSaveList(const KitBitmapList& list, const KitSaveOptions& options, std::vector<uint8_t>& out);

// GraphicsMagick reads only with the coder it is given (`magick`), never one
// it picks from the content, and touches no file, program or URL meanwhile.
int MagickInfo(const uint8_t* data, size_t size, const std::string& magick, const std::string& name,
               KitFileInfo& info);
int MagickLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out);
int MagickSave(const KitBitmap& bitmap, int format, std::vector<uint8_t>& out);

// The orientation a camera recorded (1 upright .. 8, as the Exif and TIFF
// tag number them): from a JPEG's Exif block (1 when it has none), and the
// bitmap (8 bits or more) turned upright by it.
int JpegExifOrientation(const uint8_t* data, size_t size);
// The Orientation tag of the first directory of a TIFF structure (an Exif
// block, a PNG's eXIf chunk); 1 when it has none or it cannot be read.
int TiffStructureOrientation(const uint8_t* data, size_t size);
bool OrientationSwapsSides(int orientation);
int ApplyOrientation(KitBitmap& bitmap, int orientation);

// Byte readers for outside data: every read checks what is left.
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void PutLe16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) { PutLe16(v, x & 0xFFFF); PutLe16(v, x >> 16); }

}  // namespace kit
