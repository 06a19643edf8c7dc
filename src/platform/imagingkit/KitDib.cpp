#include "platform/imagingkit/KitDib.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/imagingkit/KitInternal.h"
#include "platform/imagingkit/KitParallel.h"

using namespace kit;

namespace {

struct DibHeader {
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;    // signed as stored
  int bits = 0;
  uint32_t compression = 0;
  uint32_t colours = 0;  // palette entries present
  int xPelsPerMeter = 0, yPelsPerMeter = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t paletteOffset = 0;
  size_t paletteEntrySize = 4;  // 3 in the OS/2 1.x form
  size_t pixelOffset = 0;  // of the packed form
  uint32_t listed = 0;     // palette entries the file lists (may exceed colours)
};

// Windows CE's bit fields with an alpha mask after the three colour masks.
constexpr uint32_t kBiAlphaBitfields = 6;

// Header sizes of the OS/2 forms: 1.x (16-bit sizes, three-byte palette
// entries) and 2.x (the Windows layout followed by fields of its own).
constexpr uint32_t kOs2CoreHeader = 12;
constexpr uint32_t kOs2Header = 64;
// OS/2 2.x compression values that differ from the Windows ones.
constexpr uint32_t kOs2Huffman1D = 3;
constexpr uint32_t kOs2Rle24 = 4;

int DpiFromPelsPerMeter(int ppm) { return ppm > 0 ? int((int64_t(ppm) * 254 + 5000) / 10000) : 96; }
int PelsPerMeterFromDpi(int dpi) { return dpi > 0 ? int((int64_t(dpi) * 10000 + 127) / 254) : 0; }

// Validates the header of a packed DIB of `size` bytes. rowsAt, when not 0,
// is where a file's rows start, counted from the header.
// Whether a header of that size is one of the known forms: OS/2 1.x (12),
// OS/2 2.x (16 to 64, cut after any whole field) and the Windows headers.
bool KnownHeaderSize(uint32_t size) {
  if (size == kOs2CoreHeader || size == 108 || size == 124) return true;
  return size >= 16 && size <= kOs2Header && size % 4 == 0;
}

bool WindowsHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Most palette entries a file may list: more than the depth can index
// are allowed (readers skip them), within reason.
constexpr uint32_t kMaxListedColours = 65536;

// Validates the header of a packed DIB of `size` bytes. rowsAt, when not 0,
// is where a file's rows start, counted from the header.
int ParseHeader(const uint8_t* p, size_t size, DibHeader& h, bool checkLimits = true, uint64_t rowsAt = 0) {
  if (!p || size < kOs2CoreHeader) return KIT_INVALID_FORMAT;
  h.headerSize = Le32(p);
  if (!KnownHeaderSize(h.headerSize) || h.headerSize > size) return KIT_INVALID_FORMAT;
  uint32_t clrUsed = 0;
  if (h.headerSize == kOs2CoreHeader) {
    h.width = Le16(p + 4);
    h.height = Le16(p + 6);
    if (Le16(p + 8) != 1) return KIT_INVALID_FORMAT;
    h.bits = Le16(p + 10);
    h.compression = KIT_BI_RGB;
    h.paletteEntrySize = 3;
  } else {
    // Fields past a short OS/2 2.x header read as zero.
    uint8_t field[40] = {};
    std::memcpy(field, p, std::min<size_t>(h.headerSize, sizeof field));
    h.width = int32_t(Le32(field + 4));
    h.height = int32_t(Le32(field + 8));
    if (Le16(field + 12) != 1) return KIT_INVALID_FORMAT;
    h.bits = Le16(field + 14);
    h.compression = Le32(field + 16);
    h.xPelsPerMeter = int32_t(Le32(field + 24));
    h.yPelsPerMeter = int32_t(Le32(field + 28));
    clrUsed = Le32(field + 32);
    const bool os2 = !WindowsHeaderSize(h.headerSize);
    if (os2 && (h.compression == kOs2Huffman1D || h.compression == kOs2Rle24)) return KIT_UNSUPPORTED;
  }
  switch (h.bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return KIT_INVALID_FORMAT;
  }
  switch (h.compression) {
    case KIT_BI_RGB: break;
    case KIT_BI_BITFIELDS:
    case kBiAlphaBitfields: if (h.bits != 16 && h.bits != 32) return KIT_INVALID_FORMAT; break;
    case KIT_BI_RLE8: if (h.bits != 8) return KIT_INVALID_FORMAT; break;
    case KIT_BI_RLE4: if (h.bits != 4) return KIT_INVALID_FORMAT; break;
    default: return KIT_UNSUPPORTED;
  }
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return KIT_INVALID_DIMENSIONS;
  // RLE data is stored bottom-up only.
  if (h.height < 0 && (h.compression == KIT_BI_RLE8 || h.compression == KIT_BI_RLE4)) return KIT_INVALID_FORMAT;
  int64_t absHeight = h.height < 0 ? -h.height : h.height;
  if (checkLimits) {
    int rc = KitCheckDimensions(h.width, absHeight, h.bits <= 8 ? 8 : 24);
    if (rc != KIT_SUCCESS) return rc;
  }
  if (clrUsed > kMaxListedColours) return KIT_INVALID_FORMAT;
  h.listed = h.bits <= 8 && !clrUsed ? uint32_t(1) << h.bits : clrUsed;
  if (h.bits <= 8) {
    const uint32_t maxColours = uint32_t(1) << h.bits;
    h.colours = std::min(h.listed, maxColours);
    // The OS/2 1.x header has no colour count: the palette is what lies
    // between the header and the rows (entries it leaves out stay black).
    if (h.headerSize == kOs2CoreHeader && rowsAt >= kOs2CoreHeader) {
      h.colours = uint32_t(std::min<uint64_t>(h.colours, (rowsAt - kOs2CoreHeader) / h.paletteEntrySize));
      h.listed = h.colours;
    }
  } else {
    h.colours = 0;
  }
  uint64_t off = h.headerSize;
  if (h.compression == KIT_BI_BITFIELDS || h.compression == kBiAlphaBitfields) {
    const int fields = h.compression == kBiAlphaBitfields ? 4 : 3;
    if (WindowsHeaderSize(h.headerSize) && h.headerSize >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = Le32(p + 40 + 4 * i);
      if (h.headerSize >= 56) h.masks[3] = Le32(p + 52);
    } else {
      if (uint64_t(size) < off + 4 * fields) return KIT_INVALID_FORMAT;
      for (int i = 0; i < fields; ++i) h.masks[i] = Le32(p + off + 4 * i);
      off += 4 * fields;
    }
    if (!h.masks[0] || !h.masks[1] || !h.masks[2]) return KIT_INVALID_FORMAT;
  } else if (h.bits == 16) {
    h.masks[0] = 0x7C00; h.masks[1] = 0x03E0; h.masks[2] = 0x001F;
  }
  h.paletteOffset = size_t(off);
  off += uint64_t(h.bits <= 8 ? h.listed : 0) * h.paletteEntrySize;
  if (off > size) return KIT_INVALID_FORMAT;
  h.pixelOffset = size_t(off);
  return KIT_SUCCESS;
}

// Expands a masked field to 8 bits.
inline int MaskedChannel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t m = mask >> shift;
  uint32_t x = (v >> shift) & m;
  return int((uint64_t(x) * 255 + m / 2) / m);
}

// Decodes RLE8/RLE4 into a bottom-up bitmap already cleared to index 0.
// Runs and moves that leave the picture are damage: what lies inside is
// kept, and `damaged` says so.
int DecodeRle(const uint8_t* src, size_t size, const DibHeader& h, KitBitmap& out, bool& damaged) {
  int x = 0, y = 0;  // y counts memory rows (bottom-up)
  size_t i = 0;
  const bool four = h.compression == KIT_BI_RLE4;
  auto put = [&](int v) {
    if (x < out.width && y < out.height) SetIndexAt(out.pixels + size_t(y) * out.bytesPerLine, out.bitsPerPixel, x, v);
    else damaged = true;
    ++x;
  };
  while (i < size) {
    if (i + 2 > size) { damaged = true; return KIT_SUCCESS; }
    int count = src[i], value = src[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    switch (value) {
      case 0: x = 0; ++y; break;                // end of line
      case 1: return KIT_SUCCESS;                // end of bitmap
      case 2:                                    // delta
        if (i + 2 > size) { damaged = true; return KIT_SUCCESS; }
        x += src[i]; y += src[i + 1]; i += 2;
        if (x > out.width || y > out.height) damaged = true;
        break;
      default: {                                 // absolute run
        size_t bytes = four ? size_t((value + 1) / 2) : size_t(value);
        if (i + bytes > size) { damaged = true; return KIT_SUCCESS; }
        for (int k = 0; k < value; ++k) put(four ? ((k & 1) ? (src[i + k / 2] & 0x0F) : (src[i + k / 2] >> 4)) : src[i + k]);
        i += bytes + (bytes & 1);                // runs are word aligned
      }
    }
    if (y >= out.height) return KIT_SUCCESS;
  }
  damaged = true;  // data ended without an end marker: keep what was decoded
  return KIT_SUCCESS;
}

// What a decode found wrong in data it still turned into a picture.
struct DibDamage {
  bool rle = false;        // runs or moves outside the picture, or cut short
  bool badIndex = false;   // indexes past the palette the file lists
};

// Builds a bitmap from a validated header and the pixel bytes [pix, pix+pixSize).
// Two-bit rows come out as 8-bit indexes; 16-bit rows with an alpha mask as
// 32 bits.
int DecodeDib(const uint8_t* base, const DibHeader& h, const uint8_t* pix, size_t pixSize, KitBitmap& bitmap,
              DibDamage* damage = nullptr) {
  int width = int(h.width);
  int height = int(h.height < 0 ? -h.height : h.height);
  bool topDown = h.height < 0;
  const bool alpha16 = h.bits == 16 && h.masks[3] != 0;
  int outBits = h.bits == 16 ? (alpha16 ? 32 : 24) : h.bits == 2 ? 8 : h.bits;
  KitBitmap out;
  int rc = KitCreateBitmap(out, width, height, outBits, KIT_ORDER_BGR, topDown ? KIT_TOP_DOWN : KIT_BOTTOM_UP);
  if (rc != KIT_SUCCESS) return rc;
  out.xResolution = DpiFromPelsPerMeter(h.xPelsPerMeter);
  out.yResolution = DpiFromPelsPerMeter(h.yPelsPerMeter);
  if (h.bits <= 8) {
    out.palette.assign(size_t(1) << outBits, KitRGBQuad{});
    for (uint32_t c = 0; c < h.colours; ++c) {
      const uint8_t* q = base + h.paletteOffset + h.paletteEntrySize * size_t(c);
      out.palette[c] = {q[0], q[1], q[2], 0};
    }
  }
  if (h.compression == KIT_BI_RLE8 || h.compression == KIT_BI_RLE4) {
    bool damaged = false;
    rc = DecodeRle(pix, pixSize, h, out, damaged);
    if (rc != KIT_SUCCESS) return rc;
    if (damage) damage->rle = damaged;
  } else {
    int64_t srcStride = KitBytesPerLine(width, h.bits);
    if (srcStride < 0 || uint64_t(srcStride) * uint64_t(height) > pixSize) return KIT_INVALID_FORMAT;
    for (int r = 0; r < height; ++r) {
      const uint8_t* s = pix + size_t(r) * size_t(srcStride);
      uint8_t* d = out.pixels + size_t(r) * out.bytesPerLine;
      if (h.bits == 2) {
        for (int x = 0; x < width; ++x) d[x] = uint8_t((s[x >> 2] >> (6 - 2 * (x & 3))) & 3);
      } else if (h.bits == 16) {
        const int step = alpha16 ? 4 : 3;
        for (int x = 0; x < width; ++x) {
          uint32_t v = Le16(s + 2 * x);
          d[step * x] = uint8_t(MaskedChannel(v, h.masks[2]));
          d[step * x + 1] = uint8_t(MaskedChannel(v, h.masks[1]));
          d[step * x + 2] = uint8_t(MaskedChannel(v, h.masks[0]));
          if (alpha16) d[step * x + 3] = uint8_t(MaskedChannel(v, h.masks[3]));
        }
      } else if (h.bits == 32 && h.compression != KIT_BI_RGB) {
        for (int x = 0; x < width; ++x) {
          uint32_t v = Le32(s + 4 * x);
          d[4 * x] = uint8_t(MaskedChannel(v, h.masks[2]));
          d[4 * x + 1] = uint8_t(MaskedChannel(v, h.masks[1]));
          d[4 * x + 2] = uint8_t(MaskedChannel(v, h.masks[0]));
          d[4 * x + 3] = h.masks[3] ? uint8_t(MaskedChannel(v, h.masks[3])) : 255;
        }
      } else {
        std::memcpy(d, s, size_t(srcStride));
      }
    }
  }
  // Indexes past the listed palette show its missing entries (black).
  if (damage && h.bits <= 8 && h.colours < (uint32_t(1) << h.bits)) {
    for (int r = 0; r < height && !damage->badIndex; ++r) {
      const uint8_t* row = out.pixels + size_t(r) * out.bytesPerLine;
      for (int x = 0; x < width; ++x)
        if (uint32_t(IndexAt(row, outBits, x)) >= h.colours) { damage->badIndex = true; break; }
    }
  }
  bitmap = std::move(out);
  return KIT_SUCCESS;
}

// Reserves room for a block of pixels. A photo-sized block comes from a
// mapping of its own; asking for huge pages there (as the kit's surfaces do)
// spares tens of thousands of page faults on the first write.
void ReserveBlock(std::vector<uint8_t>& v, size_t bytes) {
  v.reserve(bytes);
  constexpr size_t kHugePage = size_t(2) << 20;
  if (bytes < 2 * kHugePage) return;
#ifdef MADV_HUGEPAGE
  const uintptr_t start = (uintptr_t(v.data()) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  const uintptr_t end = (uintptr_t(v.data()) + bytes) & ~uintptr_t(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // advice only
#endif
}

void AppendHeaderAndPalette(const KitBitmap& b, uint32_t compression, uint32_t imageSize, std::vector<uint8_t>& v) {
  int colours = b.bitsPerPixel <= 8 ? 1 << b.bitsPerPixel : 0;
  PutLe32(v, 40);
  PutLe32(v, uint32_t(b.width));
  PutLe32(v, uint32_t(b.height));
  PutLe16(v, 1);
  PutLe16(v, uint32_t(b.bitsPerPixel));
  PutLe32(v, compression);
  PutLe32(v, imageSize);
  PutLe32(v, uint32_t(PelsPerMeterFromDpi(b.xResolution)));
  PutLe32(v, uint32_t(PelsPerMeterFromDpi(b.yResolution)));
  PutLe32(v, uint32_t(colours));
  PutLe32(v, 0);
  for (int i = 0; i < colours; ++i) {
    KitRGBQuad q = KitPaletteEntry(b, i);
    v.push_back(q.blue); v.push_back(q.green); v.push_back(q.red); v.push_back(0);
  }
}

// Appends all rows bottom-up in blue-first order. Each row has its own
// place in the output, so large pictures fill them on all cores.
void AppendRows(const KitBitmap& b, std::vector<uint8_t>& v) {
  const size_t start = v.size(), line = size_t(b.bytesPerLine);
  v.resize(start + line * size_t(b.height));
  uint8_t* const base = v.data() + start;
  const bool swap = b.bitsPerPixel >= 24 && b.colourOrder != KIT_ORDER_BGR;
  const int bpp = b.bitsPerPixel / 8;
#pragma omp parallel for schedule(static) if (line * size_t(b.height) >= kit::kParallelFromBytes)
  for (int y = 0; y < b.height; ++y) {
    uint8_t* out = base + line * size_t(b.height - 1 - y);
    std::memcpy(out, b.Row(y), line);
    if (swap)
      for (int x = 0; x < b.width; ++x) std::swap(out[size_t(x) * bpp], out[size_t(x) * bpp + 2]);
  }
}

// Encodes one row of palette indices as RLE8/RLE4 runs.
void EncodeRleRow(const KitBitmap& b, int y, std::vector<uint8_t>& v) {
  const uint8_t* row = b.Row(y);
  const bool four = b.bitsPerPixel == 4;
  int w = b.width, x = 0;
  auto at = [&](int i) { return IndexAt(row, b.bitsPerPixel, i); };
  while (x < w) {
    // An encoded run repeats one value (RLE8) or a pair of values (RLE4).
    int run = 1;
    if (four) {
      while (x + run < w && run < 255 && at(x + run) == at(x + (run & 1))) ++run;
    } else {
      while (x + run < w && run < 255 && at(x + run) == at(x)) ++run;
    }
    if (run >= 3 || x + run == w || w - x < 3) {
      v.push_back(uint8_t(run));
      v.push_back(four ? uint8_t(at(x) << 4 | (run > 1 ? at(x + 1) : 0)) : uint8_t(at(x)));
      x += run;
      continue;
    }
    // Absolute run up to the next repeat of three.
    int n = 0;
    while (x + n < w && n < 255) {
      if (x + n + 2 < w && at(x + n) == at(x + n + 1) && at(x + n) == at(x + n + 2) && !four) break;
      ++n;
    }
    if (n < 3) n = std::min(3, w - x);
    v.push_back(0);
    v.push_back(uint8_t(n));
    size_t bytes = 0;
    if (four) {
      for (int k = 0; k < n; k += 2) {
        v.push_back(uint8_t(at(x + k) << 4 | (k + 1 < n ? at(x + k + 1) : 0)));
        ++bytes;
      }
    } else {
      for (int k = 0; k < n; ++k) v.push_back(uint8_t(at(x + k)));
      bytes = size_t(n);
    }
    if (bytes & 1) v.push_back(0);
    x += n;
  }
  v.push_back(0);
  v.push_back(0);
}

}  // namespace

int KitToPackedDib(const KitBitmap& bitmap, std::vector<uint8_t>& dib) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  std::vector<uint8_t> v;
  try {
    ReserveBlock(v, 40 + 1024 + bitmap.ByteSize());
    AppendHeaderAndPalette(bitmap, KIT_BI_RGB, uint32_t(bitmap.ByteSize()), v);
    AppendRows(bitmap, v);
  } catch (const std::bad_alloc&) {
    return KIT_NO_MEMORY;
  }
  dib = std::move(v);
  return KIT_SUCCESS;
}

int KitFromPackedDib(KitBitmap& bitmap, const uint8_t* dib, size_t size) {
  DibHeader h;
  int rc = ParseHeader(dib, size, h);
  if (rc != KIT_SUCCESS) return rc;
  return DecodeDib(dib, h, dib + h.pixelOffset, size - h.pixelOffset, bitmap);
}

int KitMakePackedDib32(int width, int height, int xResolution, int yResolution,
                       const std::function<void(int, uint8_t*)>& row, std::vector<uint8_t>& dib) {
  int rc = KitCheckDimensions(width, height, 32);
  if (rc != KIT_SUCCESS) return rc;
  KitBitmap shape;  // the header's fields only; no pixels
  shape.width = width;
  shape.height = height;
  shape.bitsPerPixel = 32;
  shape.bytesPerLine = width * 4;
  shape.xResolution = xResolution;
  shape.yResolution = yResolution;
  const size_t rowBytes = size_t(width) * 4;
  std::vector<uint8_t> v;
  try {
    std::vector<uint8_t> scratch(rowBytes);
    ReserveBlock(v, 40 + rowBytes * size_t(height));
    AppendHeaderAndPalette(shape, KIT_BI_RGB, uint32_t(rowBytes * size_t(height)), v);
    // Each row is made in a small buffer and appended: the block itself is
    // written once, with no clearing first.
    for (int y = height - 1; y >= 0; --y) {
      row(y, scratch.data());
      v.insert(v.end(), scratch.begin(), scratch.end());
    }
  } catch (const std::bad_alloc&) {
    return KIT_NO_MEMORY;
  }
  dib = std::move(v);
  return KIT_SUCCESS;
}

int KitPackedDibTo32(KitBitmap& bitmap, const uint8_t* dib, size_t size, int colourOrder) {
  DibHeader h;
  int rc = ParseHeader(dib, size, h);
  if (rc != KIT_SUCCESS) return rc;
  KitBitmap out;
  if (h.compression == KIT_BI_RGB && (h.bits == 24 || h.bits == 32)) {
    // Rows go from the block to their place in one pass: picked in the
    // order the height's sign gives, with the colour bytes as the
    // conversion to 32 bits would write them.
    const int width = int(h.width);
    const int height = int(h.height < 0 ? -h.height : h.height);
    const int64_t srcStride = KitBytesPerLine(width, h.bits);
    const size_t pixSize = size - h.pixelOffset;
    if (srcStride < 0 || uint64_t(srcStride) * uint64_t(height) > pixSize) return KIT_INVALID_FORMAT;
    rc = CreateUncleared(out, width, height, 32, colourOrder);
    if (rc != KIT_SUCCESS) return rc;
    const uint8_t* pix = dib + h.pixelOffset;
    const bool swap = colourOrder != KIT_ORDER_BGR;
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = pix + size_t(h.height < 0 ? y : height - 1 - y) * size_t(srcStride);
      uint8_t* d = out.Row(y);
      if (h.bits == 32 && !swap) {
        std::memcpy(d, s, size_t(width) * 4);
      } else if (h.bits == 32) {
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
          d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = s[3];
        }
      } else {
        const int r = swap ? 0 : 2, b = swap ? 2 : 0;
        for (int x = 0; x < width; ++x, s += 3, d += 4) {
          d[b] = s[0]; d[1] = s[1]; d[r] = s[2]; d[3] = 255;
        }
      }
    }
    out.xResolution = DpiFromPelsPerMeter(h.xPelsPerMeter);
    out.yResolution = DpiFromPelsPerMeter(h.yPelsPerMeter);
  } else {
    KitBitmap decoded;
    rc = DecodeDib(dib, h, dib + h.pixelOffset, size - h.pixelOffset, decoded);
    if (rc != KIT_SUCCESS) return rc;
    rc = CreateUncleared(out, decoded.width, decoded.height, 32, colourOrder);
    if (rc != KIT_SUCCESS) return rc;
    for (int y = 0; y < decoded.height; ++y) {
      rc = KitConvertBuffer(out.Row(y), 32, colourOrder, {}, decoded.Row(y), decoded.bitsPerPixel,
                            decoded.colourOrder, decoded.palette, decoded.width);
      if (rc != KIT_SUCCESS) return rc;
    }
    out.xResolution = decoded.xResolution;
    out.yResolution = decoded.yResolution;
  }
  bitmap = std::move(out);
  return KIT_SUCCESS;
}

// BMP files: a 14-byte file header in front of a packed DIB whose rows start
// at the header's offset.
int kit::BmpInfo(const uint8_t* data, size_t size, KitFileInfo& info) {
  if (size < 14 + kOs2CoreHeader || data[0] != 'B' || data[1] != 'M') return KIT_INVALID_FORMAT;
  DibHeader h;
  uint64_t offBits = Le32(data + 10);
  int rc = ParseHeader(data + 14, size - 14, h, false, offBits > 14 ? offBits - 14 : 0);
  if (rc != KIT_SUCCESS) return rc;
  info.format = h.compression == KIT_BI_RLE8 || h.compression == KIT_BI_RLE4 ? KIT_FORMAT_BMP_RLE : KIT_FORMAT_BMP;
  info.width = int(h.width);
  info.height = int(h.height < 0 ? -h.height : h.height);
  info.bitsPerPixel = h.bits == 16 ? (h.masks[3] ? 32 : 24) : h.bits == 2 ? 8 : h.bits;
  info.pageCount = 1;
  info.xResolution = DpiFromPelsPerMeter(h.xPelsPerMeter);
  info.yResolution = DpiFromPelsPerMeter(h.yPelsPerMeter);
  info.compression = info.format == KIT_FORMAT_BMP_RLE ? KIT_COMPRESSION_RLE : KIT_COMPRESSION_NONE;
  info.colourOrder = KIT_ORDER_BGR;
  info.hasAlpha = h.bits == 32 || h.masks[3] != 0;
  return KIT_SUCCESS;
}

int kit::BmpLoad(const uint8_t* data, size_t size, const LoadRequest&, KitBitmap& out) {
  if (size < 14 + kOs2CoreHeader || data[0] != 'B' || data[1] != 'M') return KIT_INVALID_FORMAT;
  DibHeader h;
  uint64_t offBits = Le32(data + 10);
  int rc = ParseHeader(data + 14, size - 14, h, true, offBits > 14 ? offBits - 14 : 0);
  if (rc != KIT_SUCCESS) return rc;
  // A zero offset (seen in the wild) means rows right after the palette.
  uint64_t pixelStart = offBits ? offBits : 14 + uint64_t(h.pixelOffset);
  if (pixelStart < 14 + uint64_t(h.paletteOffset) || pixelStart > size) return KIT_INVALID_FORMAT;
  DibDamage damage;
  rc = DecodeDib(data + 14, h, data + pixelStart, size - size_t(pixelStart), out, &damage);
  if (rc != KIT_SUCCESS) return rc;
  if (damage.rle)
    ReportIncomplete("Some compressed rows are damaged: what they would draw outside the picture or after the damage is left out.");
  if (damage.badIndex) ReportIncomplete("Some pixels name colours the palette does not have; they are shown black.");
  // Header values that contradict the file: the pixels are read all the
  // same, and the user is told.
  if (Le32(data + 2) > size) ReportWarning("The file is shorter than its header says.");
  if (h.headerSize >= 40 && (h.compression == KIT_BI_RGB || h.compression == KIT_BI_BITFIELDS) &&
      Le32(data + 14 + 20) > size - pixelStart)
    ReportWarning("The pixel data is shorter than its header says.");
  const int64_t xppm = h.xPelsPerMeter, yppm = h.yPelsPerMeter;
  if (xppm > 0 && yppm > 0 && (xppm > 100 * yppm || yppm > 100 * xppm)) {
    out.xResolution = out.yResolution = DpiFromPelsPerMeter(0);
    ReportWarning("The resolution the file gives is not plausible and is ignored.");
  }
  // Without an alpha mask the fourth byte of a 32-bit pixel is unused; most
  // writers leave it 0, which is no reason to make the picture invisible.
  if (h.bits == 32 && h.compression == KIT_BI_RGB) {
    bool anyAlpha = false;
    for (int y = 0; y < out.height && !anyAlpha; ++y)
      for (int x = 0; x < out.width; ++x)
        if (out.Row(y)[4 * x + 3]) { anyAlpha = true; break; }
    if (!anyAlpha)
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.Row(y)[4 * x + 3] = 255;
  }
  return KitChangeViewPerspective(out, KIT_TOP_DOWN);
}

int kit::BmpSave(const KitBitmap& bitmap, bool rle, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  if (rle && bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 4) return KIT_UNSUPPORTED;
  std::vector<uint8_t> v;
  try {
    v.reserve(14 + 40 + 1024 + bitmap.ByteSize());
    v.resize(14);
    size_t dibStart = v.size();
    AppendHeaderAndPalette(bitmap, rle ? (bitmap.bitsPerPixel == 8 ? KIT_BI_RLE8 : KIT_BI_RLE4) : KIT_BI_RGB, 0, v);
    size_t pixStart = v.size();
    if (rle) {
      for (int y = bitmap.height - 1; y >= 0; --y) EncodeRleRow(bitmap, y, v);
      v.push_back(0);
      v.push_back(1);
    } else {
      AppendRows(bitmap, v);
    }
    if (v.size() > 0xFFFFFFFFu) return KIT_INVALID_DIMENSIONS;
    uint32_t imageSize = uint32_t(v.size() - pixStart);
    std::memcpy(&v[dibStart + 20], &imageSize, 4);  // little-endian host
    v[0] = 'B'; v[1] = 'M';
    uint32_t fileSize = uint32_t(v.size()), off = uint32_t(pixStart);
    uint8_t* p = v.data();
    p[2] = uint8_t(fileSize); p[3] = uint8_t(fileSize >> 8); p[4] = uint8_t(fileSize >> 16); p[5] = uint8_t(fileSize >> 24);
    p[6] = p[7] = p[8] = p[9] = 0;
    p[10] = uint8_t(off); p[11] = uint8_t(off >> 8); p[12] = uint8_t(off >> 16); p[13] = uint8_t(off >> 24);
  } catch (const std::bad_alloc&) {
    return KIT_NO_MEMORY;
  }
  out = std::move(v);
  return KIT_SUCCESS;
}
