/*
 * Loads pictures from files or memory, describes them and saves them. A file is mapped, Detect
 * picks a codec from its bytes, the codec decodes, and ConvertLoaded brings the result to the
 * depth and colour order asked for. Results are built in local objects and moved to the caller on
 * success, so a failed load leaves the caller's bitmap or list alone. Saving encodes into memory
 * before WriteAtomically touches the disk. The load report is kept per thread: the public load and
 * info calls clear it on entry, and the kit:: Report functions add to it.
 */
#include "platform/imagingkit/KitFile.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitInternal.h"
#include "platform/framework/SafeFile.h"

using namespace kit;

namespace {

// A read-only view of a whole file.
class MappedFile {
 public:
  // Meant to be called once per object, since the destructor releases just one descriptor and one
  // mapping.
  int Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing folder counts as a missing file; other causes, such as lacking permission, are
    // read errors.
    if (fd_ < 0) return errno == ENOENT || errno == ENOTDIR ? KIT_FILE_NOT_FOUND : KIT_FILE_READ;
    struct stat st;
    // For anything but a regular file st_size does not tell how much can be read. Early returns
    // leave the descriptor to the destructor.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return KIT_FILE_READ;
    size_ = size_t(st.st_size);
    // mmap refuses a length of zero, so an empty file is turned away first, as one that holds no
    // picture.
    if (size_ == 0) return KIT_INVALID_FORMAT;
    void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) return KIT_FILE_READ;
    data_ = static_cast<const uint8_t*>(p);
    return KIT_SUCCESS;
  }
  // Pointers from data() end with the object, so it has to outlive the codec calls that read from
  // it.
  ~MappedFile() {
    if (data_) munmap(const_cast<uint8_t*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// What is reported on another thread does not show here, so a report has to be made and read on
// the thread that runs the load.
thread_local KitLoadReport t_report;

enum class Codec { Bmp, Png, Jpeg, Gif, Tiff, Magick, None };

// What the kit reads a file as: one of its own codecs, or GraphicsMagick
// with the coder named here.
struct Detected {
  Codec codec = Codec::None;
  // Points to a string literal, so nobody owns or frees it; null when one of the kit's own codecs
  // reads the file.
  const char* magick = nullptr;
  size_t skip = 0;  // bytes before the picture proper (a MacBinary header)
};

// The extension comes without its dot and is compared whole, ignoring case; the names given must
// be in lower case.
bool ExtensionIs(const std::string& ext, std::initializer_list<const char*> names) {
  std::string lower = ext;
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* n : names)
    if (lower == n) return true;
  return false;
}

// A Targa header, checked field by field (the format has no signature).
bool IsTga(const uint8_t* d, size_t n) {
  if (n < 18) return false;
  const int idLength = d[0], mapType = d[1], type = d[2];
  if (mapType > 1) return false;
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  // Pixels of a palette picture are meaningless without a colour map.
  if ((type == 1 || type == 9) && mapType != 1) return false;
  const int mapLength = Le16(d + 5), mapBits = d[7];
  if (mapType == 1 && (mapLength == 0 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)))
    return false;
  const int depth = d[16];
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if ((type == 3 || type == 11) && depth != 8 && depth != 16) return false;
  // Refuses an empty picture and any set bit among the top two of the descriptor. With no
  // signature to go by, each such test lowers the chance of taking another file for a Targa.
  if (Le16(d + 12) == 0 || Le16(d + 14) == 0 || (d[17] & 0xC0) != 0) return false;
  const size_t mapBytes = mapType == 1 ? size_t(mapLength) * size_t((mapBits + 7) / 8) : 0;
  // At least one byte must follow the header, the identification field and the map. With no
  // identification and 256 map entries of 24 bits, pixels start at 18 + 768 = 786, so the file
  // must be longer than that.
  return 18 + size_t(idLength) + mapBytes < n;
}

// A MacBinary header (version 0 byte, a name of 1 to 63 characters, the
// zero bytes at 74 and 82) announcing a MacPaint document whose data fork
// lies within the file.
bool IsMacBinaryPaint(const uint8_t* d, size_t n) {
  // The length test covers the 128-byte MacBinary header and MacPaint's own 512 bytes; it also
  // keeps n - 128 below from wrapping.
  if (n < 128 + 512 || d[0] != 0 || d[1] < 1 || d[1] > 63 || d[74] != 0 || d[82] != 0) return false;
  if (std::memcmp(d + 65, "PNTG", 4) != 0) return false;
  // The fork length is stored high byte first. The casts come before the shifts so that a high
  // byte above 127 is not shifted into the sign of an int.
  const uint32_t data = uint32_t(d[83]) << 24 | uint32_t(d[84]) << 16 | uint32_t(d[85]) << 8 | d[86];
  return data > 512 && data <= n - 128;
}

// The format of a file from what it holds, among those the program offers
// to open: BMP, PNG, JPEG, GIF and TIFF by the kit's codecs; Targa, PCX,
// Sun raster, PICT, MacPaint, WordPerfect graphics and Windows metafiles
// by GraphicsMagick. Anything else (PostScript, PDF, SVG, text, ...) is no
// picture, whatever its name says. The name's extension only settles
// MacPaint, which has no signature.
Detected Detect(const uint8_t* d, size_t n, const std::string& ext) {
  // The order matters: formats with a distinct signature come first, the field-by-field guesses
  // later, and MacPaint, which leans on the extension, last. Each test checks the length before it
  // reads, so short files fall through.
  auto gm = [](const char* magick) { return Detected{Codec::Magick, magick}; };
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return {Codec::Bmp};
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return {Codec::Png};
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return {Codec::Jpeg};
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return {Codec::Gif};
  // Both byte orders are accepted, with 42 for classic TIFF and 43 for BigTIFF.
  if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                 (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43))))
    return {Codec::Tiff};
  if (n >= 4 && std::memcmp(d, "\x59\xA6\x6A\x95", 4) == 0) return gm("SUN");
  if (n >= 4 && std::memcmp(d, "\xFFWPC", 4) == 0) return gm("WPG");
  if (n >= 4 && std::memcmp(d, "\xD7\xCD\xC6\x9A", 4) == 0) return gm("WMF");
  // A metafile without the placeable header is known by its own fields: type 1 or 2, a header of 9
  // words, and version 0x0100 or 0x0300.
  if (n >= 18 && (Le16(d) == 1 || Le16(d) == 2) && Le16(d + 2) == 9 && (Le16(d + 4) == 0x0100 || Le16(d + 4) == 0x0300))
    return gm("WMF");
  // One signature byte is weak evidence, so the version, encoding and bits per pixel must hold
  // plausible values too.
  if (n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[1] != 1 && d[2] <= 1 &&
      (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
    return gm("PCX");
  // PICT after its 512-byte header: picture size, frame, then the version
  // opcode (version 2: 0x0011 0x02FF; version 1: 0x11 0x01).
  if (n >= 528 && (std::memcmp(d + 522, "\x00\x11\x02\xFF", 4) == 0 || std::memcmp(d + 522, "\x11\x01", 2) == 0))
    return gm("PICT");
  // The loosest test of the header alone, so it runs after those with more to go on.
  if (IsTga(d, n)) return gm("TGA");
  // MacPaint: a version word of 0, 2 or 3 and a 512-byte header, maybe
  // after the MacBinary header Macintosh files carry elsewhere.
  if (ExtensionIs(ext, {"mac", "pntg", "pnt"})) {
    // The skip is nonzero only when IsMacBinaryPaint has found at least 640 bytes, so n - skip
    // cannot wrap.
    const size_t skip = IsMacBinaryPaint(d, n) ? 128 : 0;
    const uint8_t* p = d + skip;
    if (n - skip > 512 && p[0] == 0 && p[1] == 0 && p[2] == 0 && (p[3] == 0 || p[3] == 2 || p[3] == 3))
      return {Codec::Magick, "MAC", skip};
  }
  return {};
}

// Places a GIF frame on its logical screen, as a single-page load shows it.
int GifPage(const uint8_t* data, size_t size, int page, KitBitmap& out) {
  // All frames are decoded even for one page, since the page is checked against the list's count.
  // Earlier frames are not drawn beneath the chosen one.
  KitBitmapList list;
  int rc = GifLoadList(data, size, list);
  if (rc != KIT_SUCCESS) return rc;
  if (page < 0 || page >= list.Count()) return KIT_INVALID_PARAMETER;
  KitListItem& item = list.items[size_t(page)];
  // A frame that fills the screen is handed over whole, without a copy.
  if (item.left == 0 && item.top == 0 && item.bitmap.width == list.width && item.bitmap.height == list.height) {
    out = std::move(item.bitmap);
    return KIT_SUCCESS;
  }
  KitBitmap screen;
  rc = KitCreateBitmap(screen, list.width, list.height, 8);
  if (rc != KIT_SUCCESS) return rc;
  screen.palette = item.bitmap.palette;
  screen.hasTransparentColour = item.bitmap.hasTransparentColour;
  screen.transparentColour = item.bitmap.transparentColour;
  // The area around the frame then shows as transparent. Without a transparent colour it stays as
  // KitCreateBitmap left it.
  if (screen.hasTransparentColour) KitFillBitmap(screen, screen.transparentColour);
  for (int y = 0; y < item.bitmap.height; ++y) {
    int sy = item.top + y;
    // Parts of a frame beyond the screen are cut off. Indices are copied unchanged, which works
    // because the screen took over the frame's palette.
    if (sy < 0 || sy >= screen.height) continue;
    for (int x = 0; x < item.bitmap.width; ++x) {
      int sx = item.left + x;
      if (sx >= 0 && sx < screen.width) screen.Row(sy)[sx] = item.bitmap.Row(y)[x];
    }
  }
  out = std::move(screen);
  return KIT_SUCCESS;
}

int LoadPage(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out) {
  const Detected detected = Detect(data, size, req.extension);
  switch (detected.codec) {
    case Codec::Bmp: return BmpLoad(data, size, req, out);
    case Codec::Png: return PngLoad(data, size, req, out);
    case Codec::Jpeg: return JpegLoad(data, size, req, out);
    case Codec::Gif: return GifPage(data, size, req.page, out);
    case Codec::Tiff: return TiffLoad(data, size, req, out);
    case Codec::Magick: {
      // The request is const, so the coder's name goes into a copy. It makes MagickLoad use the
      // format Detect settled on.
      LoadRequest forced = req;
      forced.magick = detected.magick;
      return MagickLoad(data + detected.skip, size - detected.skip, forced, out);
    }
    case Codec::None: return KIT_INVALID_FORMAT;
  }
  return KIT_FAILURE;
}

// Writes a file beside the target and puts it in place of the old one
// (CSafeFile), so a failed save leaves the old file as it was.
int WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  CSafeFile file;
  if (!file.Open(path.c_str(), CSafeFile::askReadOnly)) return KIT_FILE_WRITE;
  // Commit comes last and is skipped when Write fails, so an incomplete file does not replace the
  // old one.
  if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) return KIT_FILE_WRITE;
  return KIT_SUCCESS;
}

// A new TIFF variant must be added here too. Otherwise EncodeSingle passes it to MagickSave,
// KitSaveFileList refuses it, and KitSaveFile does not append to it.
bool IsTiffCode(int f) {
  return f == KIT_FORMAT_TIFF || f == KIT_FORMAT_TIFF_LZW || f == KIT_FORMAT_TIFF_CMYK ||
         f == KIT_FORMAT_TIFF_CMYK_LZW || f == KIT_FORMAT_TIFF_PACKBITS || f == KIT_FORMAT_TIFF_CMYK_PACKBITS;
}

// Brings a bitmap to the depth a save asks for.
int PrepareForSave(const KitBitmap& src, int bits, KitBitmap& work, const KitBitmap*& use) {
  // The result is a pointer to the source itself when no change is needed, else to work, so both
  // must stay alive until encoding is done. Bits 0 means the depth as it is.
  use = &src;
  if (bits == 0 || bits == src.bitsPerPixel) return KIT_SUCCESS;
  int rc = KitCopyBitmap(work, src);
  if (rc != KIT_SUCCESS) return rc;
  int flags = bits <= 8 ? KIT_CRF_OPTIMIZED_PALETTE : 0;
  // Going from one palette depth to another does not ask for an optimised palette.
  if (bits <= 8 && src.bitsPerPixel <= 8) flags = 0;
  rc = KitColourResolution(work, bits, flags, {}, 0);
  if (rc != KIT_SUCCESS) return rc;
  // The profile is set from the source after the conversion, as the saved picture should carry it
  // at any depth.
  work.iccProfile = src.iccProfile;
  use = &work;
  return KIT_SUCCESS;
}

// Reduces every frame above 8 bits to a palette of 2^bits colours (an
// optimised one per frame, or the global palette of the options).
int PrepareGifList(const KitBitmapList& list, int bitsPerPixel, const KitSaveOptions& options, KitBitmapList& work) {
  int rc;
  work.width = list.width;
  work.height = list.height;
  work.loop = list.loop;
  // Depths a GIF cannot have, such as 0 or 24, mean the full 8 bits. Frames stay 8 bits deep in
  // memory and only the number of colours drops: 3 bits give 1 << 3 = 8.
  int bits = bitsPerPixel > 0 && bitsPerPixel <= 8 ? bitsPerPixel : 8;
  for (const KitListItem& item : list.items) {
    KitBitmap b;
    // The caller's list is const, so each frame is copied before it is changed.
    rc = KitCopyBitmap(b, item.bitmap);
    if (rc != KIT_SUCCESS) return rc;
    // Frames that already have a palette keep it, even when fewer bits were asked for.
    if (b.bitsPerPixel > 8) {
      if (options.globalPalette.empty()) rc = KitColourResolution(b, 8, KIT_CRF_OPTIMIZED_PALETTE, {}, 1 << bits);
      else rc = KitColourResolution(b, 8, KIT_CRF_FIXED_PALETTE, options.globalPalette, int(options.globalPalette.size()));
      if (rc != KIT_SUCCESS) return rc;
    }
    rc = KitListAppendMove(work, std::move(b), item.delay, item.disposal, item.left, item.top);
    if (rc != KIT_SUCCESS) return rc;
  }
  return KIT_SUCCESS;
}

int EncodeSingle(const KitBitmap& bitmap, int format, int bits, const KitSaveOptions& options,
                 std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  // Bits 0 keeps the bitmap's depth. For formats other than GIF, 2 and 3 are raised to 4, and 5 to
  // 7 to 8, further down.
  if (bits != 0 && !(bits == 1 || bits == 2 || bits == 3 || bits == 4 || bits == 5 || bits == 6 || bits == 7 ||
                     bits == 8 || bits == 24 || bits == 32))
    return KIT_INVALID_PARAMETER;
  if (format == KIT_FORMAT_GIF) {
    // A single picture is saved as a list of one frame, so it shares the palette reduction with
    // animations.
    KitBitmapList list;
    int rc = KitListAppend(list, bitmap, 0, KIT_DISPOSAL_NONE);
    if (rc != KIT_SUCCESS) return rc;
    KitBitmapList work;
    rc = PrepareGifList(list, bits, options, work);
    if (rc != KIT_SUCCESS) return rc;
    return GifSaveList(work, options, out);
  }
  // Depths 2, 3, 5, 6 and 7 exist for GIF palettes only.
  if (bits != 0 && bits < 8 && bits != 1 && bits != 4) bits = bits < 4 ? 4 : 8;
  KitBitmap work;
  const KitBitmap* use = nullptr;
  switch (format) {
    case KIT_FORMAT_BMP:
    case KIT_FORMAT_BMP_RLE: {
      int rc = PrepareForSave(bitmap, bits, work, use);
      if (rc != KIT_SUCCESS) return rc;
      return BmpSave(*use, format == KIT_FORMAT_BMP_RLE, out);
    }
    case KIT_FORMAT_PNG: {
      int rc = PrepareForSave(bitmap, bits, work, use);
      if (rc != KIT_SUCCESS) return rc;
      return PngSave(*use, options, out);
    }
    case KIT_FORMAT_JPEG: {
      // JPEG has only grey and full colour here: 8 asks for grey, and every other depth, 0
      // included, means 24.
      int want = bits == 8 ? 8 : 24;
      // A 24- or 32-bit source goes to JpegSave as it is, which saves a copy.
      if (bitmap.bitsPerPixel >= 24 && want == 24) return JpegSave(bitmap, options, out);
      int rc = KitCopyBitmap(work, bitmap);
      if (rc == KIT_SUCCESS) rc = want == 8 ? KitGrayScale(work) : KitColourResolution(work, 24, 0);
      if (rc != KIT_SUCCESS) return rc;
      work.iccProfile = bitmap.iccProfile;
      return JpegSave(work, options, out);
    }
    default:
      break;
  }
  if (IsTiffCode(format)) {
    int rc = PrepareForSave(bitmap, bits, work, use);
    if (rc != KIT_SUCCESS) return rc;
    return TiffSave({use}, format, out);
  }
  int rc = PrepareForSave(bitmap, bits, work, use);
  if (rc != KIT_SUCCESS) return rc;
  // Codes matched by none of the branches above end here, and MagickSave decides about them.
  return MagickSave(*use, format, out);
}

}  // namespace

// The reference follows the calling thread's record, so the next load or info call there changes
// what it shows. Copy it to keep it.
const KitLoadReport& KitLastLoadReport() { return t_report; }

void kit::ClearLoadReport() { t_report = KitLoadReport(); }

void kit::ReportMessage(const std::string& message) {
  // The first message stays and later ones are dropped, while the warning and incomplete flags add
  // up.
  if (t_report.message.empty()) t_report.message = message;
}

void kit::ReportWarning(const std::string& message) {
  t_report.warning = true;
  ReportMessage(message);
}

void kit::ReportIncomplete(const std::string& message) {
  t_report.incomplete = true;
  ReportMessage(message);
}

namespace {

// Declared ahead because ConvertLoaded, which calls it, comes before its body.
int ConvertPixels(KitBitmap& bitmap, int bits, int order);

}  // namespace

// The profile describes the colours, whatever depth they are held at.
int kit::ConvertLoaded(KitBitmap& bitmap, int bits, int order) {
  // The profile is taken out first because ConvertPixels may replace the bitmap with a new one
  // that has none. It is put back on failure as well.
  std::vector<uint8_t> profile = std::move(bitmap.iccProfile);
  const int rc = ConvertPixels(bitmap, bits, order);
  bitmap.iccProfile = std::move(profile);
  return rc;
}

namespace {

int ConvertPixels(KitBitmap& bitmap, int bits, int order) {
  if (bits == 0) {
    if (bitmap.bitsPerPixel >= 24) return KitChangeColourOrder(bitmap, order);
    // Palette pictures hold indices, so no bytes need to move and the order is just a label.
    bitmap.colourOrder = order;
    return KIT_SUCCESS;
  }
  if (bits == bitmap.bitsPerPixel) {
    if (bits >= 24) return KitChangeColourOrder(bitmap, order);
    bitmap.colourOrder = order;
    return KIT_SUCCESS;
  }
  if (bits == 24 || bits == 32) {
    KitBitmap out;
    // The pixels need no clearing, since every row is written in full below.
    int rc = CreateUncleared(out, bitmap.width, bitmap.height, bits, order);
    if (rc != KIT_SUCCESS) return rc;
    out.xResolution = bitmap.xResolution;
    out.yResolution = bitmap.yResolution;
    // The new bitmap has no palette, so a transparent index must become the colour it stood for,
    // with red in the low byte: red 255, green 128, blue 0 gives 0x000080FF.
    int transparentIndex = -1;
    if (bitmap.bitsPerPixel <= 8 && bitmap.hasTransparentColour &&
        (bitmap.transparentColour & 0xFF000000u) == KIT_PALETTE_INDEX) {
      transparentIndex = int(bitmap.transparentColour & 0xFF);
      KitRGBQuad q = KitPaletteEntry(bitmap, transparentIndex);
      out.hasTransparentColour = true;
      out.transparentColour = uint32_t(q.red) | uint32_t(q.green) << 8 | uint32_t(q.blue) << 16;
    } else {
      out.hasTransparentColour = bitmap.hasTransparentColour;
      out.transparentColour = bitmap.transparentColour;
    }
    for (int y = 0; y < bitmap.height; ++y) {
      const uint8_t* s = bitmap.Row(y);
      uint8_t* d = out.Row(y);
      KitConvertBuffer(d, bits, order, {}, s, bitmap.bitsPerPixel, bitmap.colourOrder, bitmap.palette, bitmap.width);
      // The test is on the index, not the colour, so another palette entry of the same colour does
      // not turn transparent.
      if (bits == 32 && transparentIndex >= 0) {
        for (int x = 0; x < bitmap.width; ++x)
          if (IndexAt(s, bitmap.bitsPerPixel, x) == transparentIndex) d[size_t(x) * 4 + 3] = 0;
      }
    }
    // The old pixels are the source up to the last row, so the bitmap is replaced only now.
    bitmap = std::move(out);
    return KIT_SUCCESS;
  }
  // A true-colour picture needs a palette made for it; one that has a palette is converted without
  // that flag.
  int flags = bitmap.bitsPerPixel > 8 ? KIT_CRF_OPTIMIZED_PALETTE : 0;
  int rc = KitColourResolution(bitmap, bits, flags);
  if (rc == KIT_SUCCESS) bitmap.colourOrder = order;
  return rc;
}

// What the kit knows of where bytes came from.
struct Origin {
  // Both strings stay empty for pictures loaded from memory, so MacPaint, which needs the
  // extension, is not recognised there.
  std::string extension;
  std::string name;
};

std::string ExtensionOf(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  // A dot in a folder name is no extension: "a.b/file" gives an empty string, "a.b/file.png" gives
  // "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot + 1);
}

Origin OriginOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return {ExtensionOf(path), slash == std::string::npos ? path : path.substr(slash + 1)};
}

int Info(const uint8_t* data, size_t size, const Origin& origin, KitFileInfo& info) {
  if (!data || size == 0) return KIT_INVALID_FORMAT;
  // Codecs fill a local record, so info stays as it was when one of them fails.
  KitFileInfo fi;
  fi.fileSize = int64_t(size);
  int rc = KIT_FAILURE;
  const Detected detected = Detect(data, size, origin.extension);
  switch (detected.codec) {
    case Codec::Bmp: rc = BmpInfo(data, size, fi); break;
    case Codec::Png: rc = PngInfo(data, size, fi); break;
    case Codec::Jpeg: rc = JpegInfo(data, size, fi); break;
    case Codec::Gif: rc = GifInfo(data, size, fi); break;
    case Codec::Tiff: rc = TiffInfo(data, size, fi); break;
    case Codec::Magick:
      rc = MagickInfo(data + detected.skip, size - detected.skip, detected.magick, origin.name, fi);
      break;
    case Codec::None: rc = KIT_INVALID_FORMAT; break;
  }
  if (rc != KIT_SUCCESS) return rc;
  info = fi;
  return KIT_SUCCESS;
}

// Narrower than what a save accepts: the odd palette sizes such as 3 bits exist for writing GIFs,
// not for loading.
bool ValidLoadBits(int bits) {
  return bits == 0 || bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

int Load(const uint8_t* data, size_t size, const Origin& origin, KitBitmap& bitmap, int bitsPerPixel,
         int colourOrder, int page) {
  if (!data || size == 0) return KIT_INVALID_FORMAT;
  if (!ValidLoadBits(bitsPerPixel) || (colourOrder != KIT_ORDER_RGB && colourOrder != KIT_ORDER_BGR) || page < 0)
    return KIT_INVALID_PARAMETER;
  LoadRequest req;
  req.bitsPerPixel = bitsPerPixel;
  req.colourOrder = colourOrder;
  req.page = page;
  req.extension = origin.extension;
  req.name = origin.name;
  KitBitmap out;
  int rc = LoadPage(data, size, req, out);
  if (rc != KIT_SUCCESS) return rc;
  // The codec has already seen the wanted depth and order in the request, but this step settles
  // them whatever it returned.
  rc = ConvertLoaded(out, bitsPerPixel, colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  bitmap = std::move(out);
  return KIT_SUCCESS;
}

}  // namespace

int KitGetFileInfoMemory(const uint8_t* data, size_t size, KitFileInfo& info) {
  // Cleared before anything can fail, so messages of an earlier call are not mistaken for this
  // one's.
  ClearLoadReport();
  return Info(data, size, Origin(), info);
}

int KitGetFileInfo(const std::string& path, KitFileInfo& info) {
  ClearLoadReport();
  MappedFile f;
  int rc = f.Open(path);
  if (rc != KIT_SUCCESS) return rc;
  return Info(f.data(), f.size(), OriginOf(path), info);
}

int KitLoadMemory(const uint8_t* data, size_t size, KitBitmap& bitmap, int bitsPerPixel, int colourOrder, int page) {
  ClearLoadReport();
  return Load(data, size, Origin(), bitmap, bitsPerPixel, colourOrder, page);
}

int KitLoadFile(const std::string& path, KitBitmap& bitmap, int bitsPerPixel, int colourOrder, int page) {
  ClearLoadReport();
  MappedFile f;
  int rc = f.Open(path);
  if (rc != KIT_SUCCESS) return rc;
  return Load(f.data(), f.size(), OriginOf(path), bitmap, bitsPerPixel, colourOrder, page);
}

int KitLoadFileList(const std::string& path, KitBitmapList& list, int bitsPerPixel, int colourOrder) {
  ClearLoadReport();
  // Load makes the same checks, but the GIF branch does not go through it.
  if (!ValidLoadBits(bitsPerPixel) || (colourOrder != KIT_ORDER_RGB && colourOrder != KIT_ORDER_BGR))
    return KIT_INVALID_PARAMETER;
  MappedFile f;
  int rc = f.Open(path);
  if (rc != KIT_SUCCESS) return rc;
  const Origin origin = OriginOf(path);
  KitBitmapList out;
  // The frames are decoded once and keep their delays, sizes and places. Unlike in GifPage, they
  // are not put on the logical screen.
  if (Detect(f.data(), f.size(), origin.extension).codec == Codec::Gif) {
    rc = GifLoadList(f.data(), f.size(), out);
    if (rc != KIT_SUCCESS) return rc;
    for (KitListItem& item : out.items) {
      rc = ConvertLoaded(item.bitmap, bitsPerPixel, colourOrder);
      if (rc != KIT_SUCCESS) return rc;
    }
  } else {
    KitFileInfo info;
    rc = Info(f.data(), f.size(), origin, info);
    if (rc != KIT_SUCCESS) return rc;
    // Each page is a full Load with its own detection and decoding. One bad page fails the whole
    // call, and a page count of 0 gives an empty list and success.
    for (int p = 0; p < info.pageCount; ++p) {
      KitBitmap page;
      rc = Load(f.data(), f.size(), origin, page, bitsPerPixel, colourOrder, p);
      if (rc != KIT_SUCCESS) return rc;
      rc = KitListAppendMove(out, std::move(page), 0, KIT_DISPOSAL_NONE);
      if (rc != KIT_SUCCESS) return rc;
    }
    out.loop = info.loop;
  }
  list = std::move(out);
  return KIT_SUCCESS;
}

int KitGetFilePages(const std::string& path, KitPageLayout& layout) {
  ClearLoadReport();
  MappedFile f;
  int rc = f.Open(path);
  if (rc != KIT_SUCCESS) return rc;
  const Origin origin = OriginOf(path);
  const Detected detected = Detect(f.data(), f.size(), origin.extension);
  KitPageLayout out;
  if (detected.codec == Codec::Gif) {
    rc = GifPages(f.data(), f.size(), out);
  } else if (detected.codec == Codec::Tiff) {
    rc = TiffPages(f.data(), f.size(), out);
  } else {
    KitFileInfo info;
    rc = Info(f.data(), f.size(), origin, info);
    if (rc == KIT_SUCCESS) {
      out.width = info.width;
      out.height = info.height;
      // Every page gets the size Info found. A negative count is raised to zero, as it would turn
      // into a huge size_t.
      out.pages.assign(size_t(std::max(info.pageCount, 0)), KitPageInfo{0, 0, info.width, info.height, KIT_DISPOSAL_NONE});
    }
  }
  if (rc != KIT_SUCCESS) return rc;
  layout = std::move(out);
  return KIT_SUCCESS;
}

int KitSaveMemory(std::vector<uint8_t>& out, const KitBitmap& bitmap, int format, int bitsPerPixel,
                  const KitSaveOptions& options) {
  return EncodeSingle(bitmap, format, bitsPerPixel, options, out);
}

int KitSaveFile(const std::string& path, const KitBitmap& bitmap, int format, int bitsPerPixel,
                const KitSaveOptions& options) {
  std::vector<uint8_t> bytes;
  int rc;
  if (options.appendPage && IsTiffCode(format)) {
    // Read the pages already there and write them again with the new one.
    KitBitmapList list;
    // Bits 0 loads the old pages at the depth they have. The call also replaces this thread's load
    // report.
    rc = KitLoadFileList(path, list, 0, KIT_ORDER_BGR);
    // A missing file starts a new list. Any other failure stops the save, so an existing file that
    // cannot be read is not overwritten.
    if (rc == KIT_FILE_NOT_FOUND) list = KitBitmapList();
    else if (rc != KIT_SUCCESS) return rc;
    rc = KitListAppend(list, bitmap, 0, KIT_DISPOSAL_NONE);
    if (rc != KIT_SUCCESS) return rc;
    // The old pages are encoded again along with the new one, so they take on this call's format
    // code and depth too.
    return KitSaveFileList(path, list, format, bitsPerPixel, options);
  }
  rc = EncodeSingle(bitmap, format, bitsPerPixel, options, bytes);
  if (rc != KIT_SUCCESS) return rc;
  return WriteAtomically(path, bytes);
}

int KitSaveFileList(const std::string& path, const KitBitmapList& list, int format, int bitsPerPixel,
                    const KitSaveOptions& options) {
  if (list.items.empty()) return KIT_INVALID_PARAMETER;
  std::vector<uint8_t> bytes;
  int rc;
  if (format == KIT_FORMAT_GIF) {
    // When every frame already has a palette the list is saved without a copy, and bitsPerPixel is
    // not looked at.
    bool reduce = std::any_of(list.items.begin(), list.items.end(),
                              [](const KitListItem& it) { return it.bitmap.bitsPerPixel > 8; });
    if (reduce) {
      KitBitmapList work;
      rc = PrepareGifList(list, bitsPerPixel, options, work);
      if (rc != KIT_SUCCESS) return rc;
      rc = GifSaveList(work, options, bytes);
    } else {
      rc = GifSaveList(list, options, bytes);
    }
  } else if (IsTiffCode(format)) {
    // Sized in full beforehand because pages keeps pointers into it, which would dangle if the
    // vector grew. Pages already at the right depth are pointed to in the caller's list instead.
    std::vector<KitBitmap> converted(list.items.size());
    std::vector<const KitBitmap*> pages;
    for (size_t i = 0; i < list.items.size(); ++i) {
      const KitBitmap* use = nullptr;
      rc = PrepareForSave(list.items[i].bitmap, bitsPerPixel, converted[i], use);
      if (rc != KIT_SUCCESS) return rc;
      pages.push_back(use);
    }
    rc = TiffSave(pages, format, bytes);
  } else {
    // Only GIF and TIFF can take a list here, even a list of one page.
    return KIT_UNSUPPORTED;
  }
  // Nothing has been written so far, so an encoding error leaves the old file in place.
  if (rc != KIT_SUCCESS) return rc;
  return WriteAtomically(path, bytes);
}
