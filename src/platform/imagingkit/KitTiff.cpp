// TIFF through libtiff, over memory in both directions.
#include <algorithm>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/imagingkit/KitInternal.h"
#include "platform/imagingkit/KitParallel.h"

using namespace kit;

namespace {

// One position over either the caller's bytes or a growing vector; a set wdata means writing. It
// owns neither buffer, and libtiff holds its address, so it must stay in place until the handle is
// closed.
struct MemStream {
  const uint8_t* rdata = nullptr;  // reading
  std::vector<uint8_t>* wdata = nullptr;  // writing
  size_t size = 0;
  size_t pos = 0;
};

// Asked for afresh at each use, because a resize of wdata can move its storage.
const uint8_t* Bytes(MemStream* s) { return s->wdata ? s->wdata->data() : s->rdata; }
size_t Size(MemStream* s) { return s->wdata ? s->wdata->size() : s->size; }

// Gives what is left when less than n remains: with 10 bytes to go, a request for 16 returns 10.
// At or past the end it returns 0.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<MemStream*>(h);
  size_t size = Size(s);
  if (n < 0 || s->pos >= size) return 0;
  size_t k = std::min(size_t(n), size - s->pos);
  std::memcpy(buf, Bytes(s) + s->pos, k);
  s->pos += k;
  return tmsize_t(k);
}

// Overwrites in place and grows the vector only past its end, since libtiff goes back to patch
// offsets in bytes already written.
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<MemStream*>(h);
  if (!s->wdata || n < 0) return -1;
  // An exception must not pass through libtiff's C code, so running out of memory becomes a failed
  // write.
  try {
    if (s->pos + size_t(n) > s->wdata->size()) s->wdata->resize(s->pos + size_t(n));
  } catch (...) {
    return -1;
  }
  std::memcpy(s->wdata->data() + s->pos, buf, size_t(n));
  s->pos += size_t(n);
  return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<MemStream*>(h);
  // The offset type is unsigned, so a step back arrives wrapped round: position 100 with an offset
  // of -20 still adds up to 80.
  uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? Size(s) : 0;
  uint64_t p = base + off;
  // A target before the start wraps to a huge number and is refused here, as is one beyond 2^40
  // bytes.
  if (p > (uint64_t(1) << 40)) return toff_t(-1);
  // When writing, the gap up to the new position is filled with zeros. When reading, a position
  // past the end is accepted and ReadProc then returns 0.
  if (s->wdata && p > s->wdata->size()) {
    try {
      s->wdata->resize(size_t(p));
    } catch (...) {
      return toff_t(-1);
    }
  }
  s->pos = size_t(p);
  return toff_t(p);
}

// Nothing to release: the buffers belong to whoever set up the MemStream.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return toff_t(Size(static_cast<MemStream*>(h))); }
// Zero tells libtiff that there is no mapping, so it fetches everything through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

void Quiet(const char*, const char*, va_list) {}

// libtiff prints to stderr by default; the kit reports through result codes.
void QuietHandlers() {
  // The handlers are process-wide, and loads may start on several threads at once.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
  });
}

// Handlers of our own on every handle: the process-wide ones may have been
// replaced by another user of libtiff in the process (the long-tail codec
// library installs its own, which fails on errors outside its own reads).
int QuietExt(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Reading keeps libtiff's words for the load report.
int ReportExt(TIFF*, void*, const char*, const char* format, va_list args) {
  // Longer messages are cut to 511 characters and the closing zero.
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  ReportMessage(text);
  return 1;
}

// Returns null when the options cannot be allocated or libtiff rejects the stream. The mode's
// first letter also picks the error handler: reading reports errors, writing drops them.
TIFF* OpenMemory(MemStream& s, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, mode[0] == 'r' ? ReportExt : QuietExt, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietExt, nullptr);
  TIFF* tif = TIFFClientOpenExt("memory", mode, &s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
  // libtiff has taken over the settings by now, so the options go whether or not the open
  // succeeded.
  TIFFOpenOptionsFree(opts);
  return tif;
}

// Closes the file on every early return. A copy would close the same handle twice, so pass it by
// reference.
struct TiffHandle {
  TIFF* tif = nullptr;
  ~TiffHandle() {
    if (tif) TIFFClose(tif);
  }
};

int OpenRead(TiffHandle& t, MemStream& s) {
  QuietHandlers();
  // The "m" turns memory mapping off, in keeping with MapProc.
  t.tif = OpenMemory(s, "rm");
  return t.tif ? KIT_SUCCESS : KIT_INVALID_FORMAT;
}

// Whole dots per inch, or 96 when the tag is missing, not positive or above a million. The test is
// written as !(res > 0) so that a NaN fails it too.
int DpiOf(TIFF* tif, ttag_t tag) {
  float res = 0;
  uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(tif, tag, &res) || !(res > 0) || res > 1e6f) return 96;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Dots per centimetre become dots per inch: 118.11 * 2.54 is about 300. Any other unit is taken
  // as inches.
  if (unit == RESUNIT_CENTIMETER) return int(res * 2.54f + 0.5f);
  return int(res + 0.5f);
}

// The page's Orientation tag, 1 (upright) when absent or out of range.
int OrientationOf(TIFF* tif) {
  uint16_t orientation = ORIENTATION_TOPLEFT;
  if (!TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) || orientation < 1 || orientation > 8) return 1;
  return orientation;
}

// Grey and colour pages of 8 or 16 bits with an alpha sample are read
// sample by sample: libtiff's RGBA interface premultiplies some of them and
// not others, and what it did cannot be told afterwards. The alpha is
// divided out only where the file says it was multiplied in.
bool ReadsOwnAlpha(TIFF* tif) {
  uint16_t bps = 1, spp = 1, photometric = 0, extra = 0, format = SAMPLEFORMAT_UINT;
  uint16_t* types = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &types);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  // Colour samples per pixel; 0 marks the kinds, palette and CMYK among them, that are left to
  // libtiff's RGBA interface.
  const int colour = photometric == PHOTOMETRIC_RGB ? 3
                     : photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ? 1 : 0;
  // Colour and extra samples must account for the whole pixel: RGB with one extra has 3 + 1 = 4
  // samples, grey with one has 2. Floating-point and signed samples are turned down.
  return colour > 0 && extra >= 1 && spp == colour + extra && (bps == 8 || bps == 16) &&
         format == SAMPLEFORMAT_UINT;
}

// Fills bmp with R, G, B, A bytes, rows as stored. Call it only when ReadsOwnAlpha said yes: it
// takes whatever is not RGB for one grey sample and whatever is not 8 bits for 16. The bitmap must
// already have the page's size at 32 bits.
int ReadOwnAlpha(TIFF* tif, KitBitmap& bmp) {
  uint16_t bps = 8, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, extra = 0;
  uint16_t* types = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &types);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  const int colour = photometric == PHOTOMETRIC_RGB ? 3 : 1;
  const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
  // Only the first extra sample counts as alpha. Unless it is declared associated, the colours are
  // kept as they are.
  const bool associated = types && types[0] == EXTRASAMPLE_ASSOCALPHA;
  const bool separate = planar == PLANARCONFIG_SEPARATE;
  const int width = bmp.width, height = bmp.height;
  // Samples `first`.. of `count` pixels starting at column x of row y; the
  // buffer holds `step` samples a pixel (libtiff gives them in host order).
  auto put = [&](const uint8_t* in, int step, int first, int x, int y, int count) {
    uint8_t* out = bmp.Row(y) + size_t(x) * 4;
    for (int i = 0; i < count; ++i, out += 4) {
      for (int k = 0; k < step; ++k) {
        const int sample = first + k;
        const size_t at = size_t(i) * size_t(step) + size_t(k);
        // Scales 16 bits to 8 with rounding: 65535 gives 255 and 32768 gives 128. The product
        // stays below 2^24, so an int holds it.
        int v = bps == 8 ? in[at] : (reinterpret_cast<const uint16_t*>(in)[at] * 255 + 32767) / 65535;
        if (sample < colour) {
          // In min-is-white pages 0 is white, so grey is turned over; the alpha sample is not.
          if (inverted) v = 255 - v;
          // One grey sample serves all three colour channels.
          if (colour == 1) out[0] = out[1] = out[2] = uint8_t(v);
          else out[sample] = uint8_t(v);
        } else if (sample == colour) {
          // The sample just after the colours is the alpha; any later ones match neither branch
          // and are skipped.
          out[3] = uint8_t(v);
        }
      }
    }
  };
  // Separate planes are read one at a time up to the alpha: four for RGB, two for grey.
  // Interleaved data is a single plane.
  const int planes = separate ? colour + 1 : 1;  // extra samples after the alpha are not read
  // Samples per pixel in the decoded buffer: one within a separate plane, all of them when
  // interleaved.
  const int step = separate ? 1 : spp;
  if (TIFFIsTiled(tif)) {
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t tileSize = TIFFTileSize(tif);
    // A zero side would keep the loops below from advancing, and a tile smaller than its sides
    // imply would let put read past the buffer. A 256 by 256 tile of four 16-bit samples needs
    // 524288 bytes.
    if (tw == 0 || th == 0 || tileSize < tmsize_t(tw) * th * step * (bps / 8)) return KIT_INVALID_FORMAT;
    std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
    for (int plane = 0; plane < planes; ++plane)
      for (uint32_t ty = 0; ty < uint32_t(height); ty += th)
        for (uint32_t tx = 0; tx < uint32_t(width); tx += tw) {
          if (TIFFReadTile(tif, tile.data(), tx, ty, 0, uint16_t(plane)) < 0) return KIT_INVALID_FORMAT;
          // Edge tiles are decoded at full size but only their part inside the picture is copied:
          // at width 600 with tiles of 256, the third starts at 512 and gives 88 columns. Rows in
          // the buffer are still a full tile width apart.
          const int count = int(std::min<uint32_t>(tw, uint32_t(width) - tx));
          for (uint32_t r = 0; r < th && ty + r < uint32_t(height); ++r)
            put(tile.data() + size_t(r) * tw * size_t(step) * (bps / 8), step, separate ? plane : 0, int(tx),
                int(ty + r), count);
        }
  } else {
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    // Guarantees that put finds a full row of samples in the line buffer.
    if (lineSize < tmsize_t(width) * step * (bps / 8)) return KIT_INVALID_FORMAT;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    // Plane by plane, so that each strip is decoded once.
    for (int plane = 0; plane < planes; ++plane)
      for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, line.data(), uint32_t(y), uint16_t(plane)) < 0) return KIT_INVALID_FORMAT;
        put(line.data(), step, separate ? plane : 0, 0, y, width);
      }
  }
  // Done once all samples are in place, because with separate planes the alpha arrives after the
  // colours.
  if (associated) {
    for (int y = 0; y < height; ++y) {
      uint8_t* d = bmp.Row(y);
      for (int x = 0; x < width; ++x, d += 4) {
        const int a = d[3];
        // Zero alpha has no colour to recover and would divide by zero; full alpha changes
        // nothing.
        if (a == 0 || a == 255) continue;
        // Rounded division: colour 64 at alpha 128 becomes (16320 + 64) / 128 = 128. A colour
        // above its alpha would exceed 255 and is capped.
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(255, (d[c] * 255 + a / 2) / a));
      }
    }
  }
  return KIT_SUCCESS;
}

}  // namespace

// Walks the file's directories without decoding pixels. The layout is replaced only on success.
int kit::TiffPages(const uint8_t* data, size_t size, KitPageLayout& layout) {
  MemStream s;
  s.rdata = data;
  s.size = size;
  TiffHandle t;
  int rc = OpenRead(t, s);
  if (rc != KIT_SUCCESS) return rc;
  KitPageLayout out;
  do {
    // Zero stands for a missing size tag. The page is listed all the same, so positions in the
    // list match the directory numbers TiffLoad takes.
    uint32_t w = 0, h = 0;
    TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &h);
    KitPageInfo page;
    const bool swap = OrientationSwapsSides(OrientationOf(t.tif));
    // Sides are unsigned 32-bit in the file and are capped to fit an int.
    page.width = int(std::min<uint32_t>(swap ? h : w, 0x7FFFFFFF));
    page.height = int(std::min<uint32_t>(swap ? w : h, 0x7FFFFFFF));
    out.pages.push_back(page);
  } while (TIFFReadDirectory(t.tif));
  // Every page is a picture of its own size; the screen holds the largest.
  for (const KitPageInfo& page : out.pages) {
    // Width and height are maximised separately: pages of 800 by 600 and 600 by 900 give 800 by
    // 900.
    out.width = std::max(out.width, page.width);
    out.height = std::max(out.height, page.height);
  }
  layout = std::move(out);
  return KIT_SUCCESS;
}

// Describes the first page from its tags alone, then counts the pages.
int kit::TiffInfo(const uint8_t* data, size_t size, KitFileInfo& info) {
  MemStream s;
  s.rdata = data;
  s.size = size;
  TiffHandle t;
  int rc = OpenRead(t, s);
  if (rc != KIT_SUCCESS) return rc;
  uint32_t w = 0, h = 0;
  uint16_t bps = 1, spp = 1, compression = COMPRESSION_NONE, photometric = 0, extra = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(t.tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  bool cmyk = photometric == PHOTOMETRIC_SEPARATED;
  info.format = KIT_FORMAT_TIFF;
  // LZW and PackBits have formats of their own; the other schemes show only in the compression
  // field and keep the plain TIFF format.
  switch (compression) {
    case COMPRESSION_NONE: info.compression = KIT_COMPRESSION_NONE; break;
    case COMPRESSION_LZW: info.compression = KIT_COMPRESSION_LZW; info.format = KIT_FORMAT_TIFF_LZW; break;
    case COMPRESSION_PACKBITS: info.compression = KIT_COMPRESSION_PACKBITS; info.format = KIT_FORMAT_TIFF_PACKBITS; break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: info.compression = KIT_COMPRESSION_DEFLATE; break;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: info.compression = KIT_COMPRESSION_JPEG; break;
    default: info.compression = KIT_COMPRESSION_OTHER; break;
  }
  if (cmyk) {
    // Replaces the format chosen above, since CMYK has its own variant of each; the compression
    // field stands.
    info.format = compression == COMPRESSION_LZW ? KIT_FORMAT_TIFF_CMYK_LZW
                  : compression == COMPRESSION_PACKBITS ? KIT_FORMAT_TIFF_CMYK_PACKBITS : KIT_FORMAT_TIFF_CMYK;
  }
  // The sides of the picture as it is shown, upright.
  if (OrientationSwapsSides(OrientationOf(t.tif))) std::swap(w, h);
  info.width = int(std::min<uint32_t>(w, 0x7FFFFFFF));
  info.height = int(std::min<uint32_t>(h, 0x7FFFFFFF));
  // Samples deeper than 8 bits count as 8, as the loader reduces them: 16-bit RGB gives 24, 16-bit
  // grey gives 8, and 8-bit grey with alpha gives 16, reported as 32.
  int b = int(std::min<uint16_t>(bps, 8)) * spp;
  info.hasAlpha = extra > 0 && !cmyk;
  // Four stored samples, but TiffLoad turns them into three colour channels without alpha.
  if (cmyk) info.bitsPerPixel = 24;
  else if (b <= 1) info.bitsPerPixel = 1;
  else if (b <= 4) info.bitsPerPixel = 4;
  else if (b <= 8) info.bitsPerPixel = 8;
  else info.bitsPerPixel = info.hasAlpha ? 32 : 24;
  info.xResolution = DpiOf(t.tif, TIFFTAG_XRESOLUTION);
  info.yResolution = DpiOf(t.tif, TIFFTAG_YRESOLUTION);
  info.colourOrder = KIT_ORDER_RGB;
  info.pageCount = int(TIFFNumberOfDirectories(t.tif));
  return KIT_SUCCESS;
}

// Decodes one page by one of three routes, each ending in 32-bit R, G, B, A rows in stored order.
// Resolution, orientation, profile and the requested depth and colour order then follow for all of
// them, and out is assigned only at the end.
int kit::TiffLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out) {
  MemStream s;
  s.rdata = data;
  s.size = size;
  TiffHandle t;
  int rc = OpenRead(t, s);
  if (rc != KIT_SUCCESS) return rc;
  // Pages count from 0, and opening the file has already selected the first.
  if (req.page > 0 && !TIFFSetDirectory(t.tif, tdir_t(req.page))) return KIT_INVALID_PARAMETER;
  uint32_t w = 0, h = 0;
  uint16_t extra = 0, photometric = 0;
  uint16_t* extraTypes = nullptr;
  if (!TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &h))
    return KIT_INVALID_FORMAT;
  // Checked before the bitmap is allocated, as the sides come straight from the file.
  rc = KitCheckDimensions(w, h, 32);
  if (rc != KIT_SUCCESS) return rc;
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  TIFFGetField(t.tif, TIFFTAG_PHOTOMETRIC, &photometric);
  // An extra sample beside CMYK inks is not treated as alpha, the same rule as in TiffInfo.
  bool alpha = extra > 0 && photometric != PHOTOMETRIC_SEPARATED;
  uint16_t bps = 1, spp = 1, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_PLANARCONFIG, &planar);
  KitBitmap bmp;
  rc = CreateUncleared(bmp, int(w), int(h), 32, KIT_ORDER_RGB);
  if (rc != KIT_SUCCESS) return rc;
  // The quick route needs bytes that can be copied as they lie: interleaved 8-bit RGB in strips,
  // with a fourth sample only if it is declared extra.
  bool direct = photometric == PHOTOMETRIC_RGB && bps == 8 && (spp == 3 || spp == 4) &&
                planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(t.tif) && (spp == 3 || extra == 1);
  // Multiplied-in alpha has to be divided out, which ReadOwnAlpha does.
  if (direct && spp == 4 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA) direct = false;
  if (!direct && alpha && ReadsOwnAlpha(t.tif)) {
    rc = ReadOwnAlpha(t.tif, bmp);
    if (rc != KIT_SUCCESS) return rc;
  } else if (direct) {
    // Plain 8-bit RGB(A) strips: read rows as they are stored.
    tmsize_t lineSize = TIFFScanlineSize(t.tif);
    // The loop below takes w * spp bytes from each line, so a shorter line is refused.
    if (lineSize < tmsize_t(w) * spp) return KIT_INVALID_FORMAT;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    for (uint32_t y = 0; y < h; ++y) {
      if (TIFFReadScanline(t.tif, line.data(), y, 0) < 0) return KIT_INVALID_FORMAT;
      uint8_t* d = bmp.Row(int(y));
      const uint8_t* p = line.data();
      for (uint32_t x = 0; x < w; ++x, p += spp, d += 4) {
        d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
        // Without an alpha sample the pixel is opaque.
        d[3] = spp == 4 ? p[3] : 255;
      }
    }
  } else {
    // Everything else through the RGBA interface: R, G, B, A bytes with
    // alpha premultiplied, which is undone here.
    char emsg[1024];
    // A layout that libtiff cannot convert is reported as unsupported, apart from data that fails
    // to decode. The library expects room for 1024 characters in the message buffer.
    if (!TIFFRGBAImageOK(t.tif, emsg)) return KIT_UNSUPPORTED;
    // Asked for the page's own orientation, libtiff leaves the rows as
    // stored; they are turned upright below, rotations included.
    if (!TIFFReadRGBAImageOriented(t.tif, w, h, reinterpret_cast<uint32_t*>(bmp.pixels), OrientationOf(t.tif), 0))
      return KIT_INVALID_FORMAT;
    if (alpha) {
      for (uint32_t y = 0; y < h; ++y) {
        uint8_t* d = bmp.Row(int(y));
        for (uint32_t x = 0; x < w; ++x, d += 4) {
          int a = d[3];
          // Same exceptions and rounding as in ReadOwnAlpha.
          if (a == 0 || a == 255) continue;
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(255, (d[c] * 255 + a / 2) / a));
        }
      }
    }
  }
  bmp.xResolution = DpiOf(t.tif, TIFFTAG_XRESOLUTION);
  bmp.yResolution = DpiOf(t.tif, TIFFTAG_YRESOLUTION);
  // All three routes leave the rows as stored, so the turn is made here once.
  rc = ApplyOrientation(bmp, OrientationOf(t.tif));
  if (rc != KIT_SUCCESS) return rc;
  uint32_t profileLength = 0;
  // Points into memory that libtiff owns, so the bytes are copied while the handle is open.
  const uint8_t* profile = nullptr;
  if (TIFFGetField(t.tif, TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile && profileLength > 0)
    bmp.iccProfile.assign(profile, profile + profileLength);
  int natural = alpha ? 32 : 24;
  // Any request other than 24 or 32 gets the page's natural depth: 32 with alpha, 24 without.
  int target = req.bitsPerPixel == 32 ? 32 : req.bitsPerPixel == 24 ? 24 : natural;
  if (target == 32) {
    rc = KitChangeColourOrder(bmp, req.colourOrder);
  } else {
    rc = ConvertLoaded(bmp, 24, req.colourOrder);
  }
  if (rc != KIT_SUCCESS) return rc;
  out = std::move(bmp);
  return KIT_SUCCESS;
}

namespace {

// Writes one picture as one directory. The tags come first, because libtiff settles the strip
// layout from them when the first row arrives.
int WritePage(TIFF* tif, const KitBitmap& b, int format) {
  // Palette pictures stay palette pictures even when a CMYK format is asked for; only its
  // compression applies to them.
  bool cmyk = (format == KIT_FORMAT_TIFF_CMYK || format == KIT_FORMAT_TIFF_CMYK_LZW ||
               format == KIT_FORMAT_TIFF_CMYK_PACKBITS) && b.bitsPerPixel >= 24;
  uint16_t compression = COMPRESSION_NONE;
  if (format == KIT_FORMAT_TIFF_LZW || format == KIT_FORMAT_TIFF_CMYK_LZW) compression = COMPRESSION_LZW;
  if (format == KIT_FORMAT_TIFF_PACKBITS || format == KIT_FORMAT_TIFF_CMYK_PACKBITS) compression = COMPRESSION_PACKBITS;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(b.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(b.height));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(b.xResolution));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(b.yResolution));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  int spp;
  if (b.bitsPerPixel <= 8) {
    spp = 1;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(b.bitsPerPixel));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    // The colour map must have an entry for each possible index: 16 at 4 bits, 256 at 8.
    int n = 1 << b.bitsPerPixel;
    std::vector<uint16_t> r(static_cast<size_t>(n)), g(static_cast<size_t>(n)), bl(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      KitRGBQuad q = KitPaletteEntry(b, i);
      // TIFF colour maps are 16 bits deep; times 257 takes 255 exactly to 65535 and 128 to 32896.
      r[size_t(i)] = uint16_t(q.red * 257);
      g[size_t(i)] = uint16_t(q.green * 257);
      bl[size_t(i)] = uint16_t(q.blue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
  } else if (cmyk) {
    spp = 4;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  } else {
    spp = b.bitsPerPixel / 8;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    if (spp == 4) {
      // Declares colours that are not multiplied by alpha, so TiffLoad reads them back without
      // dividing.
      uint16_t type = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
    }
  }
  // CMYK pages would need a CMYK profile.
  if (!cmyk && KitProfileFits(b.iccProfile, false))
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(b.iccProfile.size()), b.iccProfile.data());
  // The default depends on the bytes in a row, so the size, depth and sample tags must be set
  // before this.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  // CMYK rows are four bytes a pixel whatever the source depth. Rows are
  // converted a batch at a time, on all cores for large pictures, and go to
  // the library in order.
  const size_t rowBytes = std::max(size_t(b.bytesPerLine), size_t(b.width) * 4) + 16;
  const int batch = std::min(b.height, kit::kRowsPerBatch);
  std::vector<uint8_t> rows(rowBytes * size_t(batch));
  const bool parallel = size_t(b.bytesPerLine) * size_t(b.height) >= kit::kParallelFromBytes;
  bool swap = b.bitsPerPixel >= 24 && b.colourOrder == KIT_ORDER_BGR;
  int bpp = b.bitsPerPixel / 8;
  // Reads the bitmap and writes only to the row it is given, so several threads can run it at
  // once.
  auto convert = [&](int y, uint8_t* row) {
    const uint8_t* src = b.Row(y);
    if (b.bitsPerPixel <= 8) {
      std::memcpy(row, src, size_t(b.bytesPerLine));
    } else if (cmyk) {
      for (int x = 0; x < b.width; ++x) {
        const uint8_t* p = src + size_t(x) * bpp;
        int r = swap ? p[2] : p[0], g = p[1], bl = swap ? p[0] : p[2];
        // Black is what the brightest channel lacks, and the inks are scaled to the rest. For 200,
        // 100, 50: k = 55, d = 200, giving cyan 0, magenta 127, yellow 191. Pure black has d = 0
        // and uses black ink alone, which avoids the division. A source's alpha is dropped.
        int k = 255 - std::max(r, std::max(g, bl));
        int d = 255 - k;
        uint8_t* o = row + size_t(x) * 4;
        o[0] = uint8_t(d ? (d - r) * 255 / d : 0);
        o[1] = uint8_t(d ? (d - g) * 255 / d : 0);
        o[2] = uint8_t(d ? (d - bl) * 255 / d : 0);
        o[3] = uint8_t(k);
      }
    } else {
      std::memcpy(row, src, size_t(b.width) * bpp);
      if (swap)
        for (int x = 0; x < b.width; ++x) std::swap(row[size_t(x) * bpp], row[size_t(x) * bpp + 2]);
    }
  };
  for (int first = 0; first < b.height; first += batch) {
    const int last = std::min(b.height, first + batch);
#pragma omp parallel for schedule(static) if (parallel)
    // Each row has its own slot in the batch; the loop ends only when all are converted, so the
    // writing below finds them complete.
    for (int y = first; y < last; ++y) convert(y, rows.data() + rowBytes * size_t(y - first));
    for (int y = first; y < last; ++y)
      if (TIFFWriteScanline(tif, rows.data() + rowBytes * size_t(y - first), uint32_t(y), 0) < 0)
        return KIT_FILE_WRITE;
  }
  (void)spp;
  // Ends this page and leaves the handle ready for the next one's tags.
  return TIFFWriteDirectory(tif) ? KIT_SUCCESS : KIT_FILE_WRITE;
}

}  // namespace

// Writes the pages in order into one file held in memory. On failure out keeps its old contents.
int kit::TiffSave(const std::vector<const KitBitmap*>& pages, int format, std::vector<uint8_t>& out) {
  QuietHandlers();
  std::vector<uint8_t> bytes;
  MemStream s;
  s.wdata = &bytes;
  // Declared after the stream and its vector so that it is destroyed first: closing may still
  // write to them.
  TiffHandle t;
  t.tif = OpenMemory(s, "w");
  if (!t.tif) return KIT_FILE_WRITE;
  for (const KitBitmap* b : pages) {
    // One missing or empty picture fails the whole save.
    if (!b || b->IsEmpty()) return KIT_BAD_BITMAP;
    int rc = WritePage(t.tif, *b, format);
    if (rc != KIT_SUCCESS) return rc;
  }
  // Closed before the bytes are moved out, since libtiff may still flush to them.
  TIFFClose(t.tif);
  // Keeps the destructor from closing the handle again.
  t.tif = nullptr;
  out = std::move(bytes);
  return KIT_SUCCESS;
}
