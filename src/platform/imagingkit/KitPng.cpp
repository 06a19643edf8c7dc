// PNG through libpng. libpng reports errors by longjmp, so the functions that
// set the jump point hold no objects with destructors.
#include <algorithm>
#include <png.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/imagingkit/KitInternal.h"
#include "platform/imagingkit/KitPngWriter.h"

using namespace kit;

namespace {

// pos never passes size, so size - pos is the number of bytes left and cannot wrap.
struct MemReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  // Comparing against the bytes left avoids a sum that could overflow. png_error does not return:
  // it ends in ErrorFn's jump, so the copy below never runs short.
  if (n > r->size - r->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void WarnFn(png_structp, png_const_charp) {}
// Keeps libpng's words for the load report before leaving.
void ErrorFn(png_structp png, png_const_charp message) {
  if (message) ReportMessage(message);
  // libpng requires that an error handler never return. The jump lands at the latest setjmp, so
  // each helper sets its own before calling libpng, while the function that set it is still
  // running.
  png_longjmp(png, 1);
}

// Lives in PngLoad's frame, outside the functions that jump, so the profile vector is still
// destroyed normally after a libpng error.
struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemReader reader{};
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  bool hasTrns = false;
  int dpi = 96;
  std::vector<uint8_t> icc;
};

// Dots per inch from the horizontal pixels per metre, rounded: 2835 gives (720090 + 5000) / 10000
// = 72. Without a usable pHYs value the result is 96.
int DpiOf(png_structp png, png_infop info) {
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x > 0)
    return int((uint64_t(x) * 254 + 5000) / 10000);
  return 96;
}

// Reads up to the image data.
int ReadHeader(ReadState& s) {
  if (setjmp(png_jmpbuf(s.png))) return KIT_INVALID_FORMAT;
  png_set_read_fn(s.png, &s.reader, ReadFn);
  // Our own pixel limit decides; libpng's default would refuse earlier.
  png_set_user_limits(s.png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(s.png, s.info);
  png_get_IHDR(s.png, s.info, &s.width, &s.height, &s.bitDepth, &s.colourType, &s.interlace, nullptr, nullptr);
  s.hasTrns = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
  s.dpi = DpiOf(s.png, s.info);
  png_charp name = nullptr;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  int method = 0;
  // The profile memory belongs to libpng's info struct, which ReadGuard frees, so the bytes are
  // copied.
  if (png_get_iCCP(s.png, s.info, &name, &method, &profile, &length) && profile && length > 0)
    s.icc.assign(profile, profile + length);
  return KIT_SUCCESS;
}

// Sets the transformations for the chosen output; returns bits per pixel.
int SetTransforms(ReadState& s, int wantBits, int order, bool paletted) {
  if (setjmp(png_jmpbuf(s.png))) return KIT_INVALID_FORMAT;
  if (s.bitDepth == 16) png_set_strip_16(s.png);
  if (paletted) {
    if (s.bitDepth < 8) png_set_packing(s.png);
    // Scales the samples to the full range, so a 4-bit 15 becomes 255 and can index a 256-entry
    // grey palette.
    if (s.colourType == PNG_COLOR_TYPE_GRAY && s.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
  } else {
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (s.colourType == PNG_COLOR_TYPE_GRAY || s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    if (s.colourType == PNG_COLOR_TYPE_GRAY && s.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (s.hasTrns) png_set_tRNS_to_alpha(s.png);
    bool alpha = (s.colourType & PNG_COLOR_MASK_ALPHA) || s.hasTrns;
    if (wantBits == 32 && !alpha) png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    // Alpha is discarded here, not blended against a background.
    if (wantBits == 24 && alpha) png_set_strip_alpha(s.png);
    if (order == KIT_ORDER_BGR) png_set_bgr(s.png);
  }
  if (s.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(s.png);
  // Must follow all the transformations: only then does png_get_rowbytes report the size of the
  // converted rows, which PngLoad checks against its bitmap.
  png_read_update_info(s.png, s.info);
  return KIT_SUCCESS;
}

// The caller owns the row pointer array, because a vector here would be skipped over by a jump.
// Damaged or truncated data that libpng treats as an error fails the whole load.
int ReadPixels(ReadState& s, png_bytepp rows) {
  if (setjmp(png_jmpbuf(s.png))) return KIT_INVALID_FORMAT;
  png_read_image(s.png, rows);
  return KIT_SUCCESS;
}

// Expects 256 entries already in out.palette. Entries beyond the file's PLTE keep the values the
// caller gave them.
int ReadPalette(ReadState& s, KitBitmap& out) {
  if (setjmp(png_jmpbuf(s.png))) return KIT_INVALID_FORMAT;
  png_colorp pal = nullptr;
  int n = 0;
  if (s.colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(s.png, s.info, &pal, &n)) {
    for (int i = 0; i < n && i < 256; ++i) out.palette[size_t(i)] = {pal[i].blue, pal[i].green, pal[i].red, 0};
  }
  return KIT_SUCCESS;
}

// Created before Open, so a failure at any later point frees whatever exists by then; libpng
// accepts a png pointer that is still null.
class ReadGuard {
 public:
  explicit ReadGuard(ReadState& s) : s_(s) {}
  ~ReadGuard() { png_destroy_read_struct(&s_.png, s_.info ? &s_.info : nullptr, nullptr); }

 private:
  ReadState& s_;
};

int Open(ReadState& s, const uint8_t* data, size_t size) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return KIT_INVALID_FORMAT;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
  if (!s.png) return KIT_NO_MEMORY;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return KIT_NO_MEMORY;
  // Reading starts at 0 again, since libpng checks the signature itself unless told that it was
  // consumed.
  s.reader = {data, size, 0};
  return ReadHeader(s);
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The orientation the eXIf chunk records (it may follow the image data);
// 1 when there is none. Only the chunk headers are read on the way.
int ExifOrientation(const uint8_t* data, size_t size) {
  size_t pos = 8;
  while (pos + 12 <= size) {
    const uint32_t len = Be32(data + pos);
    const uint8_t* tag = data + pos + 4;
    // A chunk takes 12 bytes besides its data: length, type and CRC. The 64-bit sum keeps a huge
    // length from wrapping past the check.
    if (uint64_t(len) + 12 > size - pos || std::memcmp(tag, "IEND", 4) == 0) break;
    // Unlike the JPEG segment, eXIf data starts directly with the TIFF header, with no "Exif"
    // prefix to skip.
    if (std::memcmp(tag, "eXIf", 4) == 0) return TiffStructureOrientation(data + pos + 8, len);
    pos += size_t(len) + 12;
  }
  return 1;
}

}  // namespace

// Information from the chunks before the image data; no pixel is decoded.
int kit::PngInfo(const uint8_t* data, size_t size, KitFileInfo& info) {
  // The signature takes 8 bytes and the IHDR chunk 25: 12 of framing and 13 of data.
  if (size < 8 + 25 || png_sig_cmp(data, 0, 8) != 0) return KIT_INVALID_FORMAT;
  auto be32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  if (be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return KIT_INVALID_FORMAT;
  const uint8_t* ihdr = data + 16;
  uint32_t w = be32(ihdr), h = be32(ihdr + 4);
  int depth = ihdr[8], type = ihdr[9];
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
    ReportMessage("IHDR: the picture's width or height is 0 or out of range");
    return KIT_INVALID_FORMAT;
  }
  if (type != 0 && type != 2 && type != 3 && type != 4 && type != 6) {
    ReportMessage("IHDR: colour type " + std::to_string(type) + " is not one the PNG format defines");
    return KIT_INVALID_FORMAT;
  }
  bool trns = false;
  int dpi = 96;
  size_t pos = 8 + 25;
  while (pos + 8 <= size) {
    uint32_t len = be32(data + pos);
    const uint8_t* tag = data + pos + 4;
    if (uint64_t(len) + 12 > size - pos) break;
    if (std::memcmp(tag, "IDAT", 4) == 0 || std::memcmp(tag, "IEND", 4) == 0) break;
    if (std::memcmp(tag, "tRNS", 4) == 0) trns = true;
    // The unit byte follows the 8-byte chunk header and two 4-byte densities, hence offset 16; 1
    // means metres. The rounding matches DpiOf, so information and load agree.
    if (std::memcmp(tag, "pHYs", 4) == 0 && len >= 9 && data[pos + 16] == 1) {
      uint32_t x = be32(data + pos + 8);
      if (x > 0) dpi = int((uint64_t(x) * 254 + 5000) / 10000);
    }
    pos += size_t(len) + 12;
  }
  bool alpha = (type & PNG_COLOR_MASK_ALPHA) || trns;
  info.format = KIT_FORMAT_PNG;
  // The sides of the picture as it is shown, upright.
  if (OrientationSwapsSides(ExifOrientation(data, size))) std::swap(w, h);
  info.width = int(w);
  info.height = int(h);
  // Transparency outweighs the stored type: a palette picture with tRNS is reported as 32 bits.
  // Without it, a 2-bit palette is reported as 4.
  if (alpha) info.bitsPerPixel = 32;
  else if (type == PNG_COLOR_TYPE_PALETTE) info.bitsPerPixel = depth <= 1 ? 1 : depth <= 4 ? 4 : 8;
  else if (type == PNG_COLOR_TYPE_GRAY) info.bitsPerPixel = 8;
  else info.bitsPerPixel = 24;
  info.hasAlpha = alpha;
  info.pageCount = 1;
  info.xResolution = info.yResolution = dpi;
  info.compression = KIT_COMPRESSION_DEFLATE;
  info.colourOrder = KIT_ORDER_RGB;
  return KIT_SUCCESS;
}

int kit::PngLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out) {
  {
    // Oversized pictures are refused before libpng reads anything more.
    KitFileInfo fi;
    int rc = PngInfo(data, size, fi);
    if (rc != KIT_SUCCESS) return rc;
    // Checked at 32 bits whatever the output will be, so the limit does not depend on the request.
    rc = KitCheckDimensions(fi.width, fi.height, 32);
    if (rc != KIT_SUCCESS) return rc;
  }
  ReadState s;
  ReadGuard guard(s);
  int rc = Open(s, data, size);
  if (rc != KIT_SUCCESS) return rc;
  rc = KitCheckDimensions(s.width, s.height, 32);
  if (rc != KIT_SUCCESS) return rc;
  bool alpha = (s.colourType & PNG_COLOR_MASK_ALPHA) || s.hasTrns;
  bool paletteLike = !alpha && (s.colourType == PNG_COLOR_TYPE_PALETTE || s.colourType == PNG_COLOR_TYPE_GRAY);
  bool paletted = paletteLike && (req.bitsPerPixel == 0 || req.bitsPerPixel <= 8);
  // A request of 8 or less is honoured only for opaque grey or palette pictures. An RGB picture
  // asked for at 8 bits comes out at 24, or at 32 if it has alpha.
  int bits = paletted ? 8 : req.bitsPerPixel == 24 || req.bitsPerPixel == 32 ? req.bitsPerPixel : (alpha ? 32 : 24);
  int order = req.colourOrder;
  rc = SetTransforms(s, bits, order, paletted);
  if (rc != KIT_SUCCESS) return rc;
  KitBitmap bmp;
  rc = CreateUncleared(bmp, int(s.width), int(s.height), bits, order);
  if (rc != KIT_SUCCESS) return rc;
  // libpng writes a full converted row through each pointer, so a longer row than the bitmap's
  // would overrun it.
  if (png_get_rowbytes(s.png, s.info) > size_t(bmp.bytesPerLine)) return KIT_INVALID_FORMAT;
  std::vector<png_bytep> rows(s.height);
  for (png_uint_32 y = 0; y < s.height; ++y) rows[y] = bmp.Row(int(y));
  rc = ReadPixels(s, rows.data());
  if (rc != KIT_SUCCESS) return rc;
  if (paletted) {
    if (s.colourType == PNG_COLOR_TYPE_GRAY) {
      bmp.palette = KitGreyPalette(8);
    } else {
      bmp.palette.assign(256, KitRGBQuad{});
      rc = ReadPalette(s, bmp);
      if (rc != KIT_SUCCESS) return rc;
    }
  }
  // Set before turning, because ApplyOrientation exchanges the two resolutions along with the
  // sides.
  bmp.xResolution = bmp.yResolution = s.dpi;
  rc = ApplyOrientation(bmp, ExifOrientation(data, size));
  if (rc != KIT_SUCCESS) return rc;
  // Must come after ApplyOrientation, which replaces the bitmap by a new one without carrying a
  // profile over.
  bmp.iccProfile = std::move(s.icc);
  out = std::move(bmp);
  return KIT_SUCCESS;
}

int kit::PngSave(const KitBitmap& bitmap, const KitSaveOptions& options, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  KitPngWriter w;
  w.width = bitmap.width;
  w.height = bitmap.height;
  w.interlaced = options.interlaced;
  if (options.quality >= 0 && options.quality <= 9) w.level = options.quality;
  // The inverse of the load's conversion: 96 dpi gives 960127 / 254 = 3780 pixels per metre, which
  // loads as 96 again.
  if (bitmap.xResolution > 0) w.pixelsPerMetre = uint32_t((int64_t(bitmap.xResolution) * 10000 + 127) / 254);
  w.iccProfile = bitmap.iccProfile;
  const bool blueFirst = bitmap.colourOrder == KIT_ORDER_BGR;
  KitPngWriter::RowSource rows;
  switch (bitmap.bitsPerPixel) {
    case 32:
      w.colourType = KitPngWriter::kRgba;
      break;
    case 24:
      w.colourType = KitPngWriter::kRgb;
      break;
    default: {
      // 1, 4 and 8-bit rows are packed as PNG packs them.
      w.colourType = KitPngWriter::kPalette;
      w.bitDepth = bitmap.bitsPerPixel;
      const int count = 1 << bitmap.bitsPerPixel;
      for (int i = 0; i < count; ++i) {
        const KitRGBQuad q = KitPaletteEntry(bitmap, i);
        w.palette.insert(w.palette.end(), {q.red, q.green, q.blue});
      }
      if (bitmap.hasTransparentColour && (bitmap.transparentColour & 0xFF000000u) == KIT_PALETTE_INDEX) {
        const int t = int(bitmap.transparentColour & 0xFF);
        if (t < count) {
          // PNG treats entries beyond the tRNS list as opaque, so it can end at the transparent
          // one: index 5 gives six entries, five of 255 and a final 0.
          w.paletteAlpha.assign(size_t(t) + 1, 255);
          w.paletteAlpha[size_t(t)] = 0;
        }
      }
      break;
    }
  }
  // Depends on the width, colour type and bit depth, so it is taken only once they are set.
  const size_t rowBytes = w.RowBytes();
  const int channels = bitmap.bitsPerPixel / 8;
  if (bitmap.bitsPerPixel >= 24 && blueFirst) {
    // The writer calls this from several threads and may ask for a row twice, so it writes only to
    // the buffer it is given and leaves the bitmap alone.
    rows = [&bitmap, rowBytes, channels](int y, uint8_t* row) {
      const uint8_t* from = bitmap.Row(y);
      std::memcpy(row, from, rowBytes);
      for (size_t i = 0; i < rowBytes; i += size_t(channels)) std::swap(row[i], row[i + 2]);
    };
  } else {
    rows = [&bitmap, rowBytes](int y, uint8_t* row) { std::memcpy(row, bitmap.Row(y), rowBytes); };
  }
  std::vector<uint8_t> bytes;
  int rc;
  try {
    // The sink turns a failed allocation into false, which Write reports as KIT_FILE_WRITE. The
    // outer catch covers allocations that Write does not catch itself, such as those for the iCCP
    // chunk.
    rc = w.Write(rows, [&bytes](const uint8_t* data, size_t n) {
      try {
        bytes.insert(bytes.end(), data, data + n);
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    });
  } catch (const std::bad_alloc&) {
    rc = KIT_NO_MEMORY;
  }
  if (rc == KIT_INVALID_DIMENSIONS || rc == KIT_INVALID_PARAMETER) rc = KIT_FILE_WRITE;
  if (rc != KIT_SUCCESS) return rc;
  // The caller's vector is replaced only on success; after a failure it keeps its old contents.
  out = std::move(bytes);
  return KIT_SUCCESS;
}
