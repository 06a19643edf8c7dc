/*
 * Allocates bitmaps and implements the basic operations on them: copying, cropping, filling, row
 * access, pixel format conversion, alpha planes and selection regions. Creation goes through
 * CreateImpl, which checks the dimensions, picks heap or mapped memory and records which it was,
 * so that KitPixelRelease can free it correctly. Functions that produce a bitmap build it in a
 * local object and move it into the destination last, so a failure leaves the destination
 * untouched. An empty region vector means that no selection is set, and then the whole bitmap
 * counts as selected.
 */
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitInternal.h"

#include <omp.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Surfaces from this size on get a mapping of their own, aligned to and
// padded to the 2 MiB huge page, and ask the kernel to back it with huge
// pages: a photo's first touch then costs a few hundred page faults instead
// of tens of thousands. A fresh mapping also reads as zeros already.
constexpr size_t kHugePage = size_t(2) << 20;
// Smaller requests use the heap, whose memory is not cleared.
constexpr size_t kMappedFrom = size_t(4) << 20;

// Does not own the memory. Both fields must go together into a KitPixelRelease, since the size
// decides how the pixels are freed.
struct PixelMemory {
  uint8_t* pixels = nullptr;
  size_t mappedBytes = 0;  // 0: from the heap
};

// Gives null pixels when either kind of allocation fails. A request for 5 MiB is rounded up to 6
// MiB and mapped as 8 MiB, so that an aligned 6 MiB stretch must lie inside.
PixelMemory AllocatePixels(size_t bytes) {
  if (bytes < kMappedFrom) return {new (std::nothrow) uint8_t[bytes], 0};
  const size_t len = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return {};
  // Keep the aligned part of the over-sized mapping, give back the rest.
  const uintptr_t start = uintptr_t(raw);
  // Rounds the start up to a 2 MiB boundary. If the mapping begins 1 MiB past one, 1 MiB is
  // returned in front and 1 MiB behind; if it is already aligned, the whole spare 2 MiB comes off
  // the end.
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (start + kHugePage > aligned) munmap(reinterpret_cast<void*>(aligned + len), start + kHugePage - aligned);
  auto* p = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(p, len, MADV_HUGEPAGE);  // advice only: without it the pages are small
#endif
  return {p, len};
}

}  // namespace

// mappedBytes must be the rounded length left after trimming, because munmap needs the extent of
// the mapping; 0 selects delete[].
void KitPixelRelease::operator()(uint8_t* p) const {
  if (!p) return;
  if (mappedBytes)
    munmap(p, mappedBytes);
  else
    delete[] p;
}

// Written out because pixels is a plain pointer into storage: a memberwise move would leave the
// source still pointing at memory it no longer owns. The source ends with no pixels and zero
// dimensions. Assigning to itself must return early, or the reset below would wipe the bitmap.
KitBitmap& KitBitmap::operator=(KitBitmap&& other) noexcept {
  if (this == &other) return *this;
  storage = std::move(other.storage);
  pixels = other.pixels;
  width = other.width;
  height = other.height;
  bitsPerPixel = other.bitsPerPixel;
  bytesPerLine = other.bytesPerLine;
  viewPerspective = other.viewPerspective;
  colourOrder = other.colourOrder;
  xResolution = other.xResolution;
  yResolution = other.yResolution;
  palette = std::move(other.palette);
  hasTransparentColour = other.hasTransparentColour;
  transparentColour = other.transparentColour;
  region = std::move(other.region);
  iccProfile = std::move(other.iccProfile);
  other.pixels = nullptr;
  other.width = other.height = other.bitsPerPixel = other.bytesPerLine = 0;
  other.palette.clear();
  other.region.clear();
  other.iccProfile.clear();
  return *this;
}

// Rounds a row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which makes 8 words or
// 32 bytes. A width out of range gives -1, which callers must not use as a size.
int64_t KitBytesPerLine(int64_t width, int bitsPerPixel) {
  if (width < 0 || width > KIT_MAX_SIDE) return -1;
  return ((width * bitsPerPixel + 31) / 32) * 4;
}

int KitCheckDimensions(int64_t width, int64_t height, int bitsPerPixel) {
  // Each side is bounded before the product is formed, so the pixel count is computed from values
  // already known to be in range.
  if (width <= 0 || height <= 0 || width > KIT_MAX_SIDE || height > KIT_MAX_SIDE) return KIT_INVALID_DIMENSIONS;
  if (width * height > KIT_MAX_PIXELS) return KIT_INVALID_DIMENSIONS;
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 24: case 32: return KIT_SUCCESS;
    default: return KIT_INVALID_PARAMETER;
  }
}

void KitFreeBitmap(KitBitmap& bitmap) { bitmap = KitBitmap(); }

// ICC signatures are four characters, hence the space in "RGB ". The size is tested first, so a
// truncated profile is refused without reading beyond its end.
bool KitProfileFits(const std::vector<uint8_t>& profile, bool grey) {
  // The header is 128 bytes, the data colour space at 16.
  return profile.size() >= 128 && std::memcmp(profile.data() + 16, grey ? "GRAY" : "RGB ", 4) == 0;
}

// Spreads the entries evenly from 0 to 255: two entries are 0 and 255, sixteen go up in steps of
// 17, and 256 give each index its own value. Meant for depths up to 8.
std::vector<KitRGBQuad> KitGreyPalette(int bitsPerPixel) {
  int n = 1 << bitsPerPixel;
  std::vector<KitRGBQuad> p(n);
  for (int i = 0; i < n; ++i) {
    uint8_t v = uint8_t(i * 255 / (n - 1));
    p[i] = {v, v, v, 0};
  }
  return p;
}

static int CreateImpl(KitBitmap& bitmap, int width, int height, int bitsPerPixel, int colourOrder,
                      int viewPerspective, bool clear) {
  // A depth of 0 asks for the default of 8 bits.
  if (bitsPerPixel == 0) bitsPerPixel = 8;
  int rc = KitCheckDimensions(width, height, bitsPerPixel);
  if (rc != KIT_SUCCESS) return rc;
  int64_t stride = KitBytesPerLine(width, bitsPerPixel);
  const PixelMemory got = AllocatePixels(size_t(stride * height));
  if (!got.pixels) return KIT_NO_MEMORY;
  // Takes ownership at once, along with the size the release needs, so later exits cannot leak the
  // pixels.
  std::unique_ptr<uint8_t[], KitPixelRelease> mem(got.pixels, KitPixelRelease{got.mappedBytes});
  // Three cases: mapped memory needs nothing, a clearing request zeroes the block, and otherwise
  // only rows with padding are touched. Padding is shorter than 32 bits, so zeroing the last four
  // bytes of a row covers it; the pixels sharing those bytes are left for the caller to write.
  if (got.mappedBytes) {
    // A fresh mapping is zero already.
  } else if (clear) {
    std::memset(mem.get(), 0, size_t(stride * height));
  } else if (stride * 8 != int64_t(width) * bitsPerPixel) {
    // Loaders write every pixel; the padding still has to be defined.
    for (int64_t y = 0; y < height; ++y) std::memset(mem.get() + y * stride + stride - 4, 0, 4);
  }
  KitBitmap b;
  b.storage = std::move(mem);
  // Taken from the storage in its new place. The two must keep referring to the same block.
  b.pixels = b.storage.get();
  b.width = width;
  b.height = height;
  b.bitsPerPixel = bitsPerPixel;
  b.bytesPerLine = int(stride);
  b.viewPerspective = viewPerspective;
  b.colourOrder = colourOrder;
  // Indexed bitmaps start with a grey ramp, so their indices mean something before a caller
  // installs a palette.
  if (bitsPerPixel <= 8) b.palette = KitGreyPalette(bitsPerPixel);
  bitmap = std::move(b);
  return KIT_SUCCESS;
}

int KitCreateBitmap(KitBitmap& bitmap, int width, int height, int bitsPerPixel, int colourOrder,
                    int viewPerspective) {
  return CreateImpl(bitmap, width, height, bitsPerPixel, colourOrder, viewPerspective, true);
}

// For callers that overwrite each pixel: heap memory arrives with undefined contents, apart from
// the row padding.
int kit::CreateUncleared(KitBitmap& bitmap, int width, int height, int bitsPerPixel, int colourOrder) {
  return CreateImpl(bitmap, width, height, bitsPerPixel, colourOrder, KIT_TOP_DOWN, false);
}

int KitCopyBitmap(KitBitmap& dst, const KitBitmap& src) {
  if (src.IsEmpty()) return KIT_BAD_BITMAP;
  // Copying a bitmap onto itself is already done, and returning here spares a needless allocation.
  if (&dst == &src) return KIT_SUCCESS;
  KitBitmap b;
  // Every byte is copied over, so the new pixels need no clearing first.
  int rc = CreateImpl(b, src.width, src.height, src.bitsPerPixel, src.colourOrder, src.viewPerspective, false);
  if (rc != KIT_SUCCESS) return rc;
  // A photo-sized copy goes to the cores in 1 MiB pieces: the copy and the
  // first touch of the new pages (most of its cost) share the work.
  const size_t bytes = src.ByteSize();
  constexpr size_t kPiece = size_t(1) << 20;
  // Rounds up, so 2.5 MiB makes three pieces and the last copies only the remaining half. Threads
  // are used from 16 pieces on, that is above 15 MiB, and not when the caller is already inside a
  // parallel region.
  const int64_t pieces = int64_t((bytes + kPiece - 1) / kPiece);
#pragma omp parallel for schedule(static) if (pieces >= 16 && !omp_in_parallel())
  for (int64_t i = 0; i < pieces; ++i) {
    const size_t at = size_t(i) * kPiece;
    std::memcpy(b.pixels + at, src.pixels + at, std::min(kPiece, bytes - at));
  }
  b.xResolution = src.xResolution;
  b.yResolution = src.yResolution;
  // Replaces the grey ramp that CreateImpl put in; a source without a palette gives a copy without
  // one.
  b.palette = src.palette;
  b.hasTransparentColour = src.hasTransparentColour;
  b.transparentColour = src.transparentColour;
  b.region = src.region;
  b.iccProfile = src.iccProfile;
  dst = std::move(b);
  return KIT_SUCCESS;
}

using kit::IndexAt;
using kit::NearestEntry;
using kit::SetIndexAt;

// Compares squared RGB distances, at most 3 * 255 * 255 = 195075 for byte values and so well below
// the starting value. The first of equally near entries wins, an exact match ends the search, and
// an empty palette yields 0.
int kit::NearestEntry(const std::vector<KitRGBQuad>& pal, int r, int g, int b) {
  int best = 0;
  int bestD = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    int dr = pal[i].red - r, dg = pal[i].green - g, db = pal[i].blue - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) { bestD = d; best = int(i); if (d == 0) break; }
  }
  return best;
}

int KitCopyRect(KitBitmap& dst, const KitBitmap& src, int x, int y, int w, int h) {
  if (src.IsEmpty()) return KIT_BAD_BITMAP;
  // Clips the rectangle to the source. The sums are 64-bit because x + w could overflow an int.
  // With x = -5 and w = 20 the copy covers columns 0 to 14, so it may be smaller than requested.
  int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
  int64_t r = std::min<int64_t>(int64_t(x) + w, src.width), b = std::min<int64_t>(int64_t(y) + h, src.height);
  if (w <= 0 || h <= 0 || r <= l || b <= t) return KIT_INVALID_DIMENSIONS;
  KitBitmap out;
  int rc = KitCreateBitmap(out, int(r - l), int(b - t), src.bitsPerPixel, src.colourOrder, src.viewPerspective);
  // From here the resolution, palette and transparent colour are carried over, but not the region
  // or the ICC profile.
  if (rc != KIT_SUCCESS) return rc;
  out.xResolution = src.xResolution;
  out.yResolution = src.yResolution;
  out.palette = src.palette;
  out.hasTransparentColour = src.hasTransparentColour;
  out.transparentColour = src.transparentColour;
  for (int row = 0; row < out.height; ++row) {
    const uint8_t* s = src.Row(int(t) + row);
    uint8_t* d = out.Row(row);
    if (src.bitsPerPixel >= 8) {
      int bpp = src.bitsPerPixel / 8;
      std::memcpy(d, s + l * bpp, size_t(out.width) * bpp);
    } else {
      // Below 8 bits several pixels share a byte and the left edge may fall inside one, so pixels
      // are moved singly instead of by memcpy.
      for (int i = 0; i < out.width; ++i) SetIndexAt(d, src.bitsPerPixel, i, IndexAt(s, src.bitsPerPixel, int(l) + i));
    }
  }
  dst = std::move(out);
  return KIT_SUCCESS;
}

int KitFillBitmap(KitBitmap& bitmap, uint32_t colour) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  bool isIndex = (colour & 0xFF000000u) == KIT_PALETTE_INDEX && bitmap.bitsPerPixel <= 8;
  // The colour carries red in its lowest byte, then green, blue and alpha: 0x80FF0000 is blue with
  // alpha 128. In an indexed bitmap the top byte may instead mark the low byte as a palette index.
  uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF, a = colour >> 24;
  int index = 0;
  if (bitmap.bitsPerPixel <= 8) {
    // The mask keeps the index within the depth: index 18 in a 4-bit bitmap becomes 2. The entry
    // is chosen once, before the loops, since one colour fills them all.
    if (isIndex) index = int(colour & 0xFF) & ((1 << bitmap.bitsPerPixel) - 1);
    else if (bitmap.palette.empty()) index = NearestEntry(KitGreyPalette(bitmap.bitsPerPixel), r, g, b);
    else index = NearestEntry(bitmap.palette, r, g, b);
  } else if ((colour & 0xFF000000u) == KIT_PALETTE_INDEX) {
    // Here the top byte was the index marker, not an opacity, so it must not be written as alpha.
    a = 0;
  }
  // Holds the pixel in memory order. A 24-bit bitmap copies just the first three bytes and so
  // ignores alpha.
  uint8_t px[4] = {bitmap.colourOrder == KIT_ORDER_BGR ? b : r, g, bitmap.colourOrder == KIT_ORDER_BGR ? r : b, a};
  bool useRegion = !bitmap.region.empty();
  for (int y = 0; y < bitmap.height; ++y) {
    uint8_t* row = bitmap.Row(y);
    // The region has one byte per pixel and no row padding, so its rows are width bytes apart,
    // unlike the bitmap's. Zero protects a pixel and other values let it be filled.
    const uint8_t* reg = useRegion ? &bitmap.region[size_t(y) * bitmap.width] : nullptr;
    for (int x = 0; x < bitmap.width; ++x) {
      if (reg && !reg[x]) continue;
      if (bitmap.bitsPerPixel <= 8) SetIndexAt(row, bitmap.bitsPerPixel, x, index);
      else std::memcpy(row + size_t(x) * (bitmap.bitsPerPixel / 8), px, size_t(bitmap.bitsPerPixel / 8));
    }
  }
  return KIT_SUCCESS;
}

int KitGetRow(const KitBitmap& bitmap, int y, uint8_t* buffer, size_t bufferSize) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  // The buffer must hold a full row with its padding, not just the visible pixels: 32 bytes for 10
  // pixels of 24 bits.
  if (y < 0 || y >= bitmap.height || !buffer || bufferSize < size_t(bitmap.bytesPerLine)) return KIT_INVALID_PARAMETER;
  std::memcpy(buffer, bitmap.Row(y), size_t(bitmap.bytesPerLine));
  return KIT_SUCCESS;
}

// The counterpart of KitGetRow. The bytes are stored as they come, so they must already have the
// bitmap's depth and colour order; padding is overwritten too.
int KitPutRow(KitBitmap& bitmap, int y, const uint8_t* buffer, size_t bufferSize) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  if (y < 0 || y >= bitmap.height || !buffer || bufferSize < size_t(bitmap.bytesPerLine)) return KIT_INVALID_PARAMETER;
  std::memcpy(bitmap.Row(y), buffer, size_t(bitmap.bytesPerLine));
  return KIT_SUCCESS;
}

// Converts one row by expanding each pixel to red, green, blue and alpha and packing it again in
// the target format. An empty palette on an indexed side stands for the grey ramp of that depth. A
// width of 0 succeeds and writes nothing.
int KitConvertBuffer(uint8_t* dst, int dstBits, int dstOrder, const std::vector<KitRGBQuad>& dstPalette,
                     const uint8_t* src, int srcBits, int srcOrder, const std::vector<KitRGBQuad>& srcPalette,
                     int width) {
  auto okBits = [](int b) { return b == 1 || b == 4 || b == 8 || b == 24 || b == 32; };
  if (!dst || !src || width < 0 || !okBits(dstBits) || !okBits(srcBits)) return KIT_INVALID_PARAMETER;
  std::vector<KitRGBQuad> greySrc, greyDst;
  const std::vector<KitRGBQuad>* sp = &srcPalette;
  const std::vector<KitRGBQuad>* dp = &dstPalette;
  if (srcBits <= 8 && srcPalette.empty()) { greySrc = KitGreyPalette(srcBits); sp = &greySrc; }
  if (dstBits <= 8 && dstPalette.empty()) { greyDst = KitGreyPalette(dstBits); dp = &greyDst; }
  // Work from the end when converting in place to a wider depth.
  std::vector<uint8_t> copy;
  // The source row is set aside and the loop still runs forwards. Without the copy, going from 8
  // to 32 bits would overwrite pixels 1 to 3 while writing pixel 0. Only identical pointers are
  // recognised, so the buffers must not overlap in part.
  if (dst == src) {
    copy.assign(src, src + size_t(KitBytesPerLine(width, srcBits)));
    src = copy.data();
  }
  // Remembers the last palette search, since neighbouring pixels often repeat a colour. The -1
  // values match no real colour, so the first pixel is searched for.
  int lastIndex = -1, lastR = -1, lastG = -1, lastB = -1;
  for (int x = 0; x < width; ++x) {
    int r, g, b, a = 255;
    if (srcBits <= 8) {
      int i = IndexAt(src, srcBits, x);
      // An index beyond a short palette takes a default entry instead of reading past the end.
      KitRGBQuad q = i < int(sp->size()) ? (*sp)[i] : KitRGBQuad{};
      r = q.red; g = q.green; b = q.blue;
    } else {
      const uint8_t* p = src + size_t(x) * (srcBits / 8);
      if (srcOrder == KIT_ORDER_BGR) { b = p[0]; g = p[1]; r = p[2]; } else { r = p[0]; g = p[1]; b = p[2]; }
      // Sources without an alpha channel keep the 255 set above, so they become opaque in a 32-bit
      // target.
      if (srcBits == 32) a = p[3];
    }
    if (dstBits <= 8) {
      // Compares addresses, not contents: indices pass straight through only when the caller gave
      // the same palette object for both sides. Equal palettes in two vectors go through the
      // colour search.
      if (srcBits <= 8 && sp == dp) {
        SetIndexAt(dst, dstBits, x, IndexAt(src, srcBits, x));
        continue;
      }
      if (r != lastR || g != lastG || b != lastB) {
        lastIndex = NearestEntry(*dp, r, g, b);
        lastR = r; lastG = g; lastB = b;
      }
      SetIndexAt(dst, dstBits, x, lastIndex);
    } else {
      uint8_t* p = dst + size_t(x) * (dstBits / 8);
      if (dstOrder == KIT_ORDER_BGR) { p[0] = uint8_t(b); p[1] = uint8_t(g); p[2] = uint8_t(r); }
      else { p[0] = uint8_t(r); p[1] = uint8_t(g); p[2] = uint8_t(b); }
      if (dstBits == 32) p[3] = uint8_t(a);
    }
  }
  return KIT_SUCCESS;
}

int KitChangeColourOrder(KitBitmap& bitmap, int colourOrder) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  if (colourOrder != KIT_ORDER_RGB && colourOrder != KIT_ORDER_BGR) return KIT_INVALID_PARAMETER;
  if (colourOrder == bitmap.colourOrder) return KIT_SUCCESS;
  // Indexed pixels hold no colour bytes, so for them only the recorded order changes. Otherwise
  // the first and third bytes are swapped, leaving green and any alpha in place.
  if (bitmap.bitsPerPixel >= 24) {
    int bpp = bitmap.bitsPerPixel / 8;
    for (int y = 0; y < bitmap.height; ++y) {
      uint8_t* p = bitmap.Row(y);
      for (int x = 0; x < bitmap.width; ++x, p += bpp) std::swap(p[0], p[2]);
    }
  }
  bitmap.colourOrder = colourOrder;
  return KIT_SUCCESS;
}

// Reorders the rows in memory along with the flag, so the picture stays the same way up. With five
// rows, 0 swaps with 4 and 1 with 3, and row 2 stays. The rows are addressed from pixels directly
// because their physical order is what changes.
int KitChangeViewPerspective(KitBitmap& bitmap, int viewPerspective) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  bool wasTop = bitmap.viewPerspective == KIT_TOP_DOWN;
  bool toTop = viewPerspective == KIT_TOP_DOWN;
  if (wasTop != toTop) {
    std::vector<uint8_t> tmp(size_t(bitmap.bytesPerLine));
    for (int y = 0; y < bitmap.height / 2; ++y) {
      uint8_t* a = bitmap.pixels + size_t(y) * bitmap.bytesPerLine;
      uint8_t* b = bitmap.pixels + size_t(bitmap.height - 1 - y) * bitmap.bytesPerLine;
      std::memcpy(tmp.data(), a, tmp.size());
      std::memcpy(a, b, tmp.size());
      std::memcpy(b, tmp.data(), tmp.size());
    }
  }
  bitmap.viewPerspective = viewPerspective;
  return KIT_SUCCESS;
}

int KitGetAlphaPlane(KitBitmap& alpha, const KitBitmap& bitmap) {
  if (bitmap.IsEmpty() || bitmap.bitsPerPixel != 32) return KIT_BAD_BITMAP;
  KitBitmap a;
  // An 8-bit bitmap starts with a grey ramp where index equals brightness, so the plane shows
  // opacity as grey from 0 to 255.
  int rc = KitCreateBitmap(a, bitmap.width, bitmap.height, 8, bitmap.colourOrder, KIT_TOP_DOWN);
  if (rc != KIT_SUCCESS) return rc;
  a.xResolution = bitmap.xResolution;
  a.yResolution = bitmap.yResolution;
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* s = bitmap.Row(y);
    uint8_t* d = a.Row(y);
    // Alpha is the fourth byte in both colour orders, so the order need not be looked at.
    for (int x = 0; x < bitmap.width; ++x) d[x] = s[size_t(x) * 4 + 3];
  }
  alpha = std::move(a);
  return KIT_SUCCESS;
}

// Accepts only an 8-bit plane of exactly the bitmap's size; nothing is scaled. The raw values
// become alpha and the plane's palette is ignored.
int KitSetAlphaPlane(KitBitmap& bitmap, const KitBitmap& alpha) {
  if (bitmap.IsEmpty() || bitmap.bitsPerPixel != 32 || alpha.IsEmpty() || alpha.bitsPerPixel != 8 ||
      alpha.width != bitmap.width || alpha.height != bitmap.height)
    return KIT_BAD_BITMAP;
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* s = alpha.Row(y);
    uint8_t* d = bitmap.Row(y);
    for (int x = 0; x < bitmap.width; ++x) d[size_t(x) * 4 + 3] = s[x];
  }
  return KIT_SUCCESS;
}

// Looks in the palette first. An indexed bitmap without one answers from the grey ramp with the
// index clamped: at 4 bits, index 5 gives 85 and index 20 counts as 15 and gives 255. In other
// cases the entry is a default one.
KitRGBQuad KitPaletteEntry(const KitBitmap& bitmap, int index) {
  if (index >= 0 && index < int(bitmap.palette.size())) return bitmap.palette[index];
  if (bitmap.bitsPerPixel <= 8 && bitmap.palette.empty()) {
    int n = (1 << bitmap.bitsPerPixel) - 1;
    uint8_t v = uint8_t(std::clamp(index, 0, n) * 255 / n);
    return {v, v, v, 0};
  }
  return {};
}

int KitSetRegionRect(KitBitmap& bitmap, const KitRect& rect) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  // A rectangle wholly outside the bitmap leaves this full-size and all zero, which selects
  // nothing. That differs from an empty vector, which imposes no restriction. The new region
  // replaces the old one and is not merged with it.
  std::vector<uint8_t> reg(size_t(bitmap.width) * bitmap.height, 0);
  int l = std::max(rect.left, 0), t = std::max(rect.top, 0);
  // The right and bottom edges are exclusive, so left 2 and right 5 select columns 2, 3 and 4.
  int r = std::min(rect.right, bitmap.width), b = std::min(rect.bottom, bitmap.height);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) reg[size_t(y) * bitmap.width + x] = 255;
  bitmap.region = std::move(reg);
  return KIT_SUCCESS;
}

// Selects exact matches, without tolerance. Given an index, it compares the stored indices; given
// a colour, it compares what the pixel looks like, so several palette entries of the same colour
// are all selected.
int KitSetRegionColour(KitBitmap& bitmap, uint32_t colour) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  std::vector<uint8_t> reg(size_t(bitmap.width) * bitmap.height, 0);
  bool isIndex = (colour & 0xFF000000u) == KIT_PALETTE_INDEX;
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* row = bitmap.Row(y);
    for (int x = 0; x < bitmap.width; ++x) {
      uint32_t c;
      if (bitmap.bitsPerPixel <= 8) {
        int i = IndexAt(row, bitmap.bitsPerPixel, x);
        if (isIndex) c = KIT_PALETTE_INDEX | uint32_t(i);
        else {
          KitRGBQuad q = KitPaletteEntry(bitmap, i);
          c = uint32_t(q.red) | uint32_t(q.green) << 8 | uint32_t(q.blue) << 16;
        }
      } else {
        const uint8_t* p = row + size_t(x) * (bitmap.bitsPerPixel / 8);
        uint8_t r = bitmap.colourOrder == KIT_ORDER_BGR ? p[2] : p[0];
        uint8_t b = bitmap.colourOrder == KIT_ORDER_BGR ? p[0] : p[2];
        // Builds the same layout as the colour argument, red lowest, whichever order the bitmap
        // uses.
        c = uint32_t(r) | uint32_t(p[1]) << 8 | uint32_t(b) << 16;
      }
      // Alpha takes no part in a colour match: the top byte is masked off the argument and was
      // never put into c.
      if (c == (isIndex ? colour : (colour & 0xFFFFFF))) reg[size_t(y) * bitmap.width + x] = 255;
    }
  }
  bitmap.region = std::move(reg);
  return KIT_SUCCESS;
}

// The test is on the mask's index, not its colour: index 0 is unselected and any other index
// selects, even if the mask's palette shows it as black.
int KitSetRegionFromMask(KitBitmap& bitmap, const KitBitmap& mask) {
  if (bitmap.IsEmpty() || mask.IsEmpty()) return KIT_BAD_BITMAP;
  if (mask.width != bitmap.width || mask.height != bitmap.height || mask.bitsPerPixel > 8) return KIT_INVALID_PARAMETER;
  std::vector<uint8_t> reg(size_t(bitmap.width) * bitmap.height, 0);
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* row = mask.Row(y);
    for (int x = 0; x < bitmap.width; ++x)
      if (IndexAt(row, mask.bitsPerPixel, x)) reg[size_t(y) * bitmap.width + x] = 255;
  }
  bitmap.region = std::move(reg);
  return KIT_SUCCESS;
}

// Writes the region as an 8-bit image that KitSetRegionFromMask can read back. Without a region
// the mask is 255 throughout, so a round trip turns "no region" into an explicit one covering the
// whole bitmap.
int KitGetRegionMask(KitBitmap& mask, const KitBitmap& bitmap) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  KitBitmap m;
  int rc = KitCreateBitmap(m, bitmap.width, bitmap.height, 8);
  if (rc != KIT_SUCCESS) return rc;
  for (int y = 0; y < bitmap.height; ++y) {
    uint8_t* d = m.Row(y);
    if (bitmap.region.empty()) std::memset(d, 255, size_t(bitmap.width));
    else std::memcpy(d, &bitmap.region[size_t(y) * bitmap.width], size_t(bitmap.width));
  }
  mask = std::move(m);
  return KIT_SUCCESS;
}

// Lifts the restriction instead of selecting nothing: a later KitFillBitmap reaches the whole
// bitmap again.
void KitFreeRegion(KitBitmap& bitmap) { bitmap.region.clear(); }
