// Every other raster format through GraphicsMagick's C interface.
#include <algorithm>
#include <magick/api.h>

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/imagingkit/KitInternal.h"

using namespace kit;

namespace {

// Set while the kit decodes: GraphicsMagick may then open no file, run no
// program and fetch no URL. Coders that would (an embedded PostScript
// page, a vector image naming another picture) fail instead.
thread_local bool t_confined = false;

// The refusal is only the result: some of GraphicsMagick's callers pass an
// exception record they do not expect to be filled.
MagickPassFail ConfirmAccess(const ConfirmAccessMode, const char*, ExceptionInfo*) {
  return t_confined ? MagickFail : MagickPass;
}

// The coders of the formats the program offers: those it reads or writes
// through GraphicsMagick, Photo CD, and those its own codecs read, which
// pictures embedded in an offered format may be (a metafile's bitmaps are
// DIBs, a PICT's QuickTime pictures JPEG).
const char* const kOfferedCoders[] = {
    "PCX", "TGA", "SUN", "PICT", "MAC", "WPG", "WMF", "PSD", "EPS", "FPX", "PCD", "PCDS",
    "BMP", "DIB", "GIF", "JPEG", "PNG", "TIFF",
};

// Every other coder is unregistered, so that a picture of another format
// embedded in an offered one (a WordPerfect graphic's PostScript record
// holding some other picture) is refused as a file of that format is.
void UnregisterOtherCoders() {
  ExceptionInfo exception;
  GetExceptionInfo(&exception);
  ::MagickInfo** coders = GetMagickInfoArray(&exception);
  DestroyExceptionInfo(&exception);
  if (!coders) return;
  std::vector<std::string> others;
  for (::MagickInfo** coder = coders; *coder; ++coder) {
    const char* name = (*coder)->name;
    if (name && std::none_of(std::begin(kOfferedCoders), std::end(kOfferedCoders),
                             [&](const char* offered) { return std::strcmp(offered, name) == 0; }))
      others.emplace_back(name);
  }
  MagickFree(coders);
  for (const std::string& name : others) UnregisterMagickInfo(name.c_str());
}

void EnsureInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitializeMagick(nullptr);
    MagickSetConfirmAccessHandler(ConfirmAccess);
    UnregisterOtherCoders();
  });
}

// Stands for the user's file in what GraphicsMagick says; replaced by the
// file's name (or dropped) before the words reach the load report.
constexpr const char kPlaceholder[] = "kit-picture-in-memory";

struct Session {
  ExceptionInfo exception;
  ImageInfo* info = nullptr;
  Image* image = nullptr;
  Session() {
    EnsureInitialised();
    GetExceptionInfo(&exception);
    info = CloneImageInfo(nullptr);
  }
  ~Session() {
    if (image) DestroyImageList(image);
    if (info) DestroyImageInfo(info);
    DestroyExceptionInfo(&exception);
  }
  // The coder named before the file name and affirmed: GraphicsMagick then
  // does not look at the content for another one.
  void Coder(const std::string& magick) {
    if (!info) return;
    std::string name = magick + ":" + kPlaceholder;
    std::strncpy(info->filename, name.c_str(), MaxTextExtent - 1);
    std::strncpy(info->magick, magick.c_str(), MaxTextExtent - 1);
    info->affirm = MagickTrue;
  }
};

class Confined {
 public:
  Confined() { t_confined = true; }
  ~Confined() { t_confined = false; }
  Confined(const Confined&) = delete;
  Confined& operator=(const Confined&) = delete;
};

// True when every image of the list came from the coder asked for.
bool FromCoder(const Image* list, const std::string& magick) {
  for (const Image* img = list; img; img = img->next)
    if (magick != img->magick) return false;
  return list != nullptr;
}

struct FormatName {
  const char* magick;
  int code;
};

const FormatName kFormats[] = {
    {"PCX", KIT_FORMAT_PCX},        {"DCX", KIT_FORMAT_PCX},  {"TGA", KIT_FORMAT_TGA},
    {"WMF", KIT_FORMAT_WMF},        {"EPS", KIT_FORMAT_EPS},  {"EPT", KIT_FORMAT_EPS},
    {"PS", KIT_FORMAT_EPS},         {"WPG", KIT_FORMAT_WPG},  {"SUN", KIT_FORMAT_SUN_RASTER},
    {"RAS", KIT_FORMAT_SUN_RASTER}, {"PICT", KIT_FORMAT_PICT}, {"PCT", KIT_FORMAT_PICT},
    {"PSD", KIT_FORMAT_PSD},        {"FPX", KIT_FORMAT_FPX},  {"BMP", KIT_FORMAT_BMP},
    {"MAC", KIT_FORMAT_MACPAINT},
    {"PNG", KIT_FORMAT_PNG},        {"JPEG", KIT_FORMAT_JPEG}, {"GIF", KIT_FORMAT_GIF},
    {"TIFF", KIT_FORMAT_TIFF},
};

int CodeOf(const char* magick) {
  for (const FormatName& f : kFormats)
    if (std::strcmp(f.magick, magick) == 0) return f.code;
  return KIT_FORMAT_OTHER;
}

// The writer for a kit code; null when GraphicsMagick cannot write it.
const char* WriterOf(int code) {
  switch (code) {
    case KIT_FORMAT_PCX: return "PCX";
    case KIT_FORMAT_TGA: return "TGA";
    case KIT_FORMAT_SUN_RASTER: return "SUN";
    case KIT_FORMAT_PICT: return "PICT";
    case KIT_FORMAT_PSD: return "PSD";
    case KIT_FORMAT_EPS: return "EPS";
    default: return nullptr;
  }
}

// GraphicsMagick's words for what it met, for the load report, naming the
// user's file where they name the picture.
std::string Words(const ExceptionInfo& e, const std::string& name) {
  std::string reason = e.reason ? e.reason : "";
  std::string description = e.description ? e.description : "";
  if (description == kPlaceholder) description = name;
  for (size_t at; (at = reason.find(kPlaceholder)) != std::string::npos;)
    reason.replace(at, sizeof kPlaceholder - 1, name);
  for (size_t at; (at = description.find(kPlaceholder)) != std::string::npos;)
    description.replace(at, sizeof kPlaceholder - 1, name);
  if (description.empty()) return reason;
  if (reason.empty()) return description;
  return reason + " (" + description + ")";
}

// A picture GraphicsMagick read in part: it says so with a corrupt-image
// warning or error next to the image it returns.
bool ReadInPart(const ExceptionInfo& e) {
  return e.severity == CorruptImageWarning || e.severity == CorruptImageError;
}

int DpiOf(const Image* img, double res) {
  if (!(res > 0) || res > 1e6) return 96;
  if (img->units == PixelsPerCentimeterResolution) return int(res * 2.54 + 0.5);
  return int(res + 0.5);
}

}  // namespace

int kit::MagickInfo(const uint8_t* data, size_t size, const std::string& magick, const std::string& name,
                    KitFileInfo& info) {
  if (magick.empty()) return KIT_INVALID_FORMAT;
  Session s;
  if (!s.info) return KIT_NO_MEMORY;
  s.Coder(magick);
  {
    Confined confined;
    s.image = PingBlob(s.info, data, size, &s.exception);
  }
  if (!s.image) {
    ReportMessage(Words(s.exception, name));
    return KIT_INVALID_FORMAT;
  }
  if (!FromCoder(s.image, magick)) return KIT_INVALID_FORMAT;
  const Image* img = s.image;
  info.format = CodeOf(img->magick);
  info.width = int(std::min<unsigned long>(img->columns, 0x7FFFFFFF));
  info.height = int(std::min<unsigned long>(img->rows, 0x7FFFFFFF));
  if (img->storage_class == PseudoClass && img->colors > 0 && !img->matte)
    info.bitsPerPixel = img->colors <= 2 ? 1 : img->colors <= 16 ? 4 : 8;
  else
    info.bitsPerPixel = img->matte ? 32 : 24;
  info.hasAlpha = img->matte != 0;
  info.pageCount = int(GetImageListLength(img));
  info.xResolution = DpiOf(img, img->x_resolution);
  info.yResolution = DpiOf(img, img->y_resolution);
  info.compression = img->compression == NoCompression || img->compression == UndefinedCompression
                         ? KIT_COMPRESSION_NONE
                         : img->compression == RLECompression ? KIT_COMPRESSION_RLE : KIT_COMPRESSION_OTHER;
  info.colourOrder = KIT_ORDER_RGB;
  return KIT_SUCCESS;
}

int kit::MagickLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out) {
  {
    // Refuse oversized pictures before anything is decoded.
    KitFileInfo fi;
    int rc = MagickInfo(data, size, req.magick, req.name, fi);
    if (rc != KIT_SUCCESS) return rc;
    rc = KitCheckDimensions(fi.width, fi.height, 32);
    if (rc != KIT_SUCCESS) return rc;
    if (req.page >= fi.pageCount) return KIT_INVALID_PARAMETER;
  }
  Session s;
  if (!s.info) return KIT_NO_MEMORY;
  s.Coder(req.magick);
  {
    Confined confined;
    s.image = BlobToImage(s.info, data, size, &s.exception);
  }
  if (!s.image) {
    ReportMessage(Words(s.exception, req.name));
    return KIT_INVALID_FORMAT;
  }
  if (!FromCoder(s.image, req.magick)) return KIT_INVALID_FORMAT;
  if (ReadInPart(s.exception)) ReportIncomplete(Words(s.exception, req.name));
  const Image* img = GetImageFromList(s.image, req.page);
  if (!img) return KIT_INVALID_PARAMETER;
  int rc = KitCheckDimensions(int64_t(img->columns), int64_t(img->rows), 32);
  if (rc != KIT_SUCCESS) return rc;
  bool alpha = img->matte != 0;
  int bits = req.bitsPerPixel == 24 || req.bitsPerPixel == 32 ? req.bitsPerPixel : (alpha ? 32 : 24);
  bool bgr = req.colourOrder == KIT_ORDER_BGR;
  const char* map = bits == 32 ? (bgr ? "BGRA" : "RGBA") : (bgr ? "BGR" : "RGB");
  KitBitmap bmp;
  rc = CreateUncleared(bmp, int(img->columns), int(img->rows), bits, req.colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  for (int y = 0; y < bmp.height; ++y) {
    if (DispatchImage(img, 0, y, img->columns, 1, map, CharPixel, bmp.Row(y), &s.exception) != MagickPass)
      return KIT_INVALID_FORMAT;
  }
  if (bits == 32 && !alpha) {
    for (int y = 0; y < bmp.height; ++y) {
      uint8_t* p = bmp.Row(y);
      for (int x = 0; x < bmp.width; ++x) p[size_t(x) * 4 + 3] = 255;
    }
  }
  bmp.xResolution = DpiOf(img, img->x_resolution);
  bmp.yResolution = DpiOf(img, img->y_resolution);
  out = std::move(bmp);
  return KIT_SUCCESS;
}

int kit::MagickSave(const KitBitmap& bitmap, int format, std::vector<uint8_t>& out) {
  const char* writer = WriterOf(format);
  if (!writer) return KIT_UNSUPPORTED;
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  // Hand GraphicsMagick tightly packed rows in a layout it names.
  KitBitmap work;
  int rc = KitCopyBitmap(work, bitmap);
  if (rc != KIT_SUCCESS) return rc;
  bool alpha = bitmap.bitsPerPixel == 32;
  if (bitmap.bitsPerPixel <= 8) rc = ConvertLoaded(work, 24, KIT_ORDER_BGR);
  if (rc != KIT_SUCCESS) return rc;
  int bpp = work.bitsPerPixel / 8;
  std::vector<uint8_t> packed(size_t(work.width) * bpp * size_t(work.height));
  for (int y = 0; y < work.height; ++y)
    std::memcpy(&packed[size_t(y) * work.width * bpp], work.Row(y), size_t(work.width) * bpp);
  bool bgr = work.colourOrder == KIT_ORDER_BGR;
  const char* map = alpha ? (bgr ? "BGRA" : "RGBA") : (bgr ? "BGR" : "RGB");
  Session s;
  if (!s.info) return KIT_NO_MEMORY;
  s.image = ConstituteImage(work.width, work.height, map, CharPixel, packed.data(), &s.exception);
  if (!s.image) return KIT_NO_MEMORY;
  s.image->x_resolution = bitmap.xResolution;
  s.image->y_resolution = bitmap.yResolution;
  s.image->units = PixelsPerInchResolution;
  std::strncpy(s.image->magick, writer, MaxTextExtent - 1);
  std::strncpy(s.info->magick, writer, MaxTextExtent - 1);
  size_t length = 0;
  void* blob = ImageToBlob(s.info, s.image, &length, &s.exception);
  if (!blob) return KIT_FILE_WRITE;
  try {
    out.assign(static_cast<uint8_t*>(blob), static_cast<uint8_t*>(blob) + length);
  } catch (...) {
    MagickFree(blob);
    return KIT_NO_MEMORY;
  }
  MagickFree(blob);
  return KIT_SUCCESS;
}
