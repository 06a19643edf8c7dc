// The orientation cameras record (the Exif and TIFF Orientation tag): which
// corner the stored first row and column belong to. Loads turn pictures
// upright with it, so that everything after them sees the picture as taken.
#include <cstring>
#include <utility>

#include "platform/imagingkit/KitInternal.h"

using namespace kit;

namespace {

uint16_t Get16(const uint8_t* p, bool big) { return big ? uint16_t(p[0] << 8 | p[1]) : Le16(p); }
uint32_t Get32(const uint8_t* p, bool big) {
  return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3] : Le32(p);
}

}  // namespace

int kit::TiffStructureOrientation(const uint8_t* t, size_t n) {
  if (n < 8) return 1;
  bool big;
  if (t[0] == 'I' && t[1] == 'I') big = false;
  else if (t[0] == 'M' && t[1] == 'M') big = true;
  else return 1;
  if (Get16(t + 2, big) != 42) return 1;
  uint32_t ifd = Get32(t + 4, big);
  if (ifd < 8 || ifd > n - 2) return 1;
  uint16_t count = Get16(t + ifd, big);
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = size_t(ifd) + 2 + size_t(i) * 12;
    if (at + 12 > n) break;
    if (Get16(t + at, big) != 0x0112) continue;
    // SHORT, one value, held in the entry itself.
    if (Get16(t + at + 2, big) != 3 || Get32(t + at + 4, big) < 1) return 1;
    int value = Get16(t + at + 8, big);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

namespace {

// Moves pixels of whole bytes (8, 24 or 32 bits) from src to dst by the
// orientation: dst is the upright picture.
void Reorient(const KitBitmap& src, KitBitmap& dst, int orientation, int bytes) {
  const int w = src.width, h = src.height;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.Row(y);
    for (int x = 0; x < w; ++x) {
      int dx = x, dy = y;
      switch (orientation) {
        case 2: dx = w - 1 - x; break;
        case 3: dx = w - 1 - x; dy = h - 1 - y; break;
        case 4: dy = h - 1 - y; break;
        case 5: dx = y; dy = x; break;
        case 6: dx = h - 1 - y; dy = x; break;
        case 7: dx = h - 1 - y; dy = w - 1 - x; break;
        case 8: dx = y; dy = w - 1 - x; break;
        default: break;
      }
      std::memcpy(dst.Row(dy) + size_t(dx) * size_t(bytes), s + size_t(x) * size_t(bytes), size_t(bytes));
    }
  }
}

}  // namespace

int kit::JpegExifOrientation(const uint8_t* d, size_t n) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
  size_t at = 2;
  // Markers before the first scan; the Exif block is an APP1 segment.
  while (at + 4 <= n) {
    if (d[at] != 0xFF) return 1;
    uint8_t marker = d[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;
    size_t length = size_t(d[at + 2]) << 8 | d[at + 3];
    if (length < 2 || at + 2 + length > n) return 1;
    const uint8_t* body = d + at + 4;
    size_t bodySize = length - 2;
    if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
      return TiffStructureOrientation(body + 6, bodySize - 6);
    at += 2 + length;
  }
  return 1;
}

bool kit::OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

int kit::ApplyOrientation(KitBitmap& bitmap, int orientation) {
  if (orientation < 2 || orientation > 8) return KIT_SUCCESS;
  if (bitmap.bitsPerPixel < 8) return KIT_UNSUPPORTED;
  const int bytes = bitmap.bitsPerPixel / 8;
  const bool swap = OrientationSwapsSides(orientation);
  KitBitmap out;
  int rc = CreateUncleared(out, swap ? bitmap.height : bitmap.width, swap ? bitmap.width : bitmap.height,
                           bitmap.bitsPerPixel, bitmap.colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  Reorient(bitmap, out, orientation, bytes);
  out.palette = bitmap.palette;
  out.hasTransparentColour = bitmap.hasTransparentColour;
  out.transparentColour = bitmap.transparentColour;
  out.xResolution = swap ? bitmap.yResolution : bitmap.xResolution;
  out.yResolution = swap ? bitmap.xResolution : bitmap.yResolution;
  bitmap = std::move(out);
  return KIT_SUCCESS;
}
