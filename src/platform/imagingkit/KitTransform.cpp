/*
 * Resizes, mirrors and rotates a KitBitmap in place from the caller's view. Resizing and rotating
 * work backwards: each target pixel is traced to a source position, then filled by CopyPixel, or
 * by Sample when blending is asked for and CanBlend allows it. Both write into a second bitmap
 * from CreateLike and move it over the original only at the end, so an error code leaves the
 * original as it was. The two mirror functions swap pixels within the bitmap itself and mirror its
 * region in step.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitInternal.h"

using namespace kit;

namespace {

// A blank bitmap with the same depth, order, palette and resolution.
int CreateLike(KitBitmap& out, const KitBitmap& src, int w, int h) {
  int rc = KitCreateBitmap(out, w, h, src.bitsPerPixel, src.colourOrder, KIT_TOP_DOWN);
  if (rc != KIT_SUCCESS) return rc;
  out.palette = src.palette;
  out.xResolution = src.xResolution;
  out.yResolution = src.yResolution;
  out.hasTransparentColour = src.hasTransparentColour;
  out.transparentColour = src.transparentColour;
  return KIT_SUCCESS;
}

// Copies raw pixel values without conversion, so both bitmaps need the same depth and palette.
// Coordinates are not checked here; callers keep them in range. Below 8 bits several pixels share
// a byte, hence the index helpers instead of memcpy.
inline void CopyPixel(const KitBitmap& s, int sx, int sy, KitBitmap& d, int dx, int dy) {
  if (s.bitsPerPixel < 8) {
    SetIndexAt(d.Row(dy), d.bitsPerPixel, dx, IndexAt(s.Row(sy), s.bitsPerPixel, sx));
  } else {
    int bpp = s.bitsPerPixel / 8;
    std::memcpy(d.Row(dy) + size_t(dx) * bpp, s.Row(sy) + size_t(sx) * bpp, size_t(bpp));
  }
}

// Averaging stored bytes gives a sensible colour only if each byte is a channel or a grey level.
// Indices into another palette would average to unrelated colours, and 16-bit pixels pack channels
// across bytes, so those are copied whole.
bool CanBlend(const KitBitmap& b) { return b.bitsPerPixel >= 24 || (b.bitsPerPixel == 8 && b.palette == KitGreyPalette(8)); }

// Bilinear sample at 16.16 fixed-point source coordinates (clamped inside).
inline void Sample(const KitBitmap& s, int64_t fx, int64_t fy, uint8_t* out) {
  int bpp = s.bitsPerPixel / 8;
  int64_t maxX = int64_t(s.width - 1) << 16, maxY = int64_t(s.height - 1) << 16;
  fx = std::clamp<int64_t>(fx, 0, maxX);
  fy = std::clamp<int64_t>(fy, 0, maxY);
  int x0 = int(fx >> 16), y0 = int(fy >> 16);
  // In the last column or row the neighbour would lie outside, so the pixel stands in for itself.
  int x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
  int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
  const uint8_t* r0 = s.Row(y0);
  const uint8_t* r1 = s.Row(y1);
  for (int c = 0; c < bpp; ++c) {
    int64_t a = r0[x0 * bpp + c], b = r0[x1 * bpp + c], cc = r1[x0 * bpp + c], d = r1[x1 * bpp + c];
    int64_t top = a * (65536 - wx) + b * wx;
    int64_t bot = cc * (65536 - wx) + d * wx;
    // The four weights add up to 2^32, so adding 2^31 before the shift rounds to nearest. Halfway
    // between 0 and 255 gives 127.5, stored as 128.
    out[c] = uint8_t((top * (65536 - wy) + bot * wy + (int64_t(1) << 31)) >> 32);
  }
}

}  // namespace

int KitResize(KitBitmap& bitmap, int width, int height, int flags) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  KitBitmap out;
  int rc = CreateLike(out, bitmap, width, height);
  if (rc != KIT_SUCCESS) return rc;
  bool blend = (flags & KIT_RESIZE_RESAMPLE) && CanBlend(bitmap);
  // Zero for depths under 8, but used only when blending, which CanBlend refuses there.
  int bpp = bitmap.bitsPerPixel / 8;
  for (int y = 0; y < height; ++y) {
    // Pixel centres map onto pixel centres.
    int64_t fy = ((int64_t(2 * y + 1) * bitmap.height << 16) / (2 * height)) - 32768;
    int sy = std::clamp(int((int64_t(y) * bitmap.height + bitmap.height / 2) / height), 0, bitmap.height - 1);
    if (!blend) sy = std::min(int(int64_t(y) * bitmap.height / height), bitmap.height - 1);
    for (int x = 0; x < width; ++x) {
      if (blend) {
        // Shrinking 4 columns to 2 puts x = 0 at 0.5, midway between source columns 0 and 1.
        // Enlarging 2 to 4 puts it at -0.25, which Sample clamps to 0.
        int64_t fx = ((int64_t(2 * x + 1) * bitmap.width << 16) / (2 * width)) - 32768;
        Sample(bitmap, fx, fy, out.Row(y) + size_t(x) * bpp);
      } else {
        // Rounds down: 5 columns reduced to 3 take source columns 0, 1 and 3. The 64-bit product
        // keeps large sizes from overflowing.
        int sx = std::min(int(int64_t(x) * bitmap.width / width), bitmap.width - 1);
        CopyPixel(bitmap, sx, sy, out, x, y);
      }
    }
  }
  bitmap = std::move(out);
  return KIT_SUCCESS;
}

int KitFlip(KitBitmap& bitmap) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  std::vector<uint8_t> tmp(static_cast<size_t>(bitmap.bytesPerLine));
  // Stops at half the height, as going on would swap the rows back; with 5 rows, row 2 stays put.
  for (int y = 0; y < bitmap.height / 2; ++y) {
    uint8_t* a = bitmap.Row(y);
    uint8_t* b = bitmap.Row(bitmap.height - 1 - y);
    std::memcpy(tmp.data(), a, tmp.size());
    std::memcpy(a, b, tmp.size());
    std::memcpy(b, tmp.data(), tmp.size());
  }
  if (!bitmap.region.empty()) {
    for (int y = 0; y < bitmap.height / 2; ++y)
      std::swap_ranges(bitmap.region.begin() + ptrdiff_t(y) * bitmap.width,
                       bitmap.region.begin() + ptrdiff_t(y + 1) * bitmap.width,
                       bitmap.region.begin() + ptrdiff_t(bitmap.height - 1 - y) * bitmap.width);
  }
  return KIT_SUCCESS;
}

int KitReverse(KitBitmap& bitmap) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  int w = bitmap.width;
  for (int y = 0; y < bitmap.height; ++y) {
    uint8_t* row = bitmap.Row(y);
    if (bitmap.bitsPerPixel < 8) {
      for (int x = 0; x < w / 2; ++x) {
        // Both indices are read before either is written, or the second write would copy back the
        // first.
        int a = IndexAt(row, bitmap.bitsPerPixel, x), b = IndexAt(row, bitmap.bitsPerPixel, w - 1 - x);
        SetIndexAt(row, bitmap.bitsPerPixel, x, b);
        SetIndexAt(row, bitmap.bitsPerPixel, w - 1 - x, a);
      }
    } else {
      int bpp = bitmap.bitsPerPixel / 8;
      // Swaps whole pixels, so the channel bytes keep their order inside each one.
      for (int x = 0; x < w / 2; ++x)
        std::swap_ranges(row + x * bpp, row + (x + 1) * bpp, row + (w - 1 - x) * bpp);
    }
    if (!bitmap.region.empty()) {
      auto it = bitmap.region.begin() + ptrdiff_t(y) * w;
      std::reverse(it, it + w);
    }
  }
  return KIT_SUCCESS;
}

// The angle is in hundredths of a degree, clockwise. The remainder keeps its sign in C++, so -9000
// is raised to 27000, three quarter turns.
int KitRotate(KitBitmap& bitmap, int angle, int flags, uint32_t fill) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  angle %= 36000;
  if (angle < 0) angle += 36000;
  const int w = bitmap.width, h = bitmap.height;
  bool grow = flags & KIT_ROTATE_RESIZE;
  if (angle % 9000 == 0) {
    // Quarter turns move pixels exactly.
    int quarter = angle / 9000;
    int nw = (quarter & 1) && grow ? h : w, nh = (quarter & 1) && grow ? w : h;
    KitBitmap out;
    int rc = CreateLike(out, bitmap, nw, nh);
    if (rc != KIT_SUCCESS) return rc;
    if (nw != ((quarter & 1) ? h : w) || nh != ((quarter & 1) ? w : h)) KitFillBitmap(out, fill);
    // Destination (x, y) relative to the centre comes from the source by the inverse turn.
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        int sx, sy;
        // Offsets that keep the picture centred when the size is kept.
        int ox = (nw - ((quarter & 1) ? h : w)) / 2, oy = (nh - ((quarter & 1) ? w : h)) / 2;
        int dx = x - ox, dy = y - oy;
        switch (quarter) {
          case 0: sx = dx; sy = dy; break;
          case 1: sx = dy; sy = h - 1 - dx; break;   // clockwise
          case 2: sx = w - 1 - dx; sy = h - 1 - dy; break;
          default: sx = w - 1 - dy; sy = dx; break;
        }
        // Turning 6 x 4 at kept size gives a 4 x 6 picture with ox = 1 and oy = -1: columns 0 and
        // 5 find no source and keep the fill, while the turned picture's top and bottom rows are
        // cut off.
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) CopyPixel(bitmap, sx, sy, out, x, y);
      }
    }
    bitmap = std::move(out);
    return KIT_SUCCESS;
  }
  const double rad = angle / 100.0 * 3.14159265358979323846 / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  int nw = w, nh = h;
  if (grow) {
    // Size of the box around the turned picture: 100 x 50 at 30 degrees needs 112 x 94. The small
    // subtraction stops rounding noise above a whole number from adding a line.
    nw = int(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-9));
    nh = int(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-9));
  }
  KitBitmap out;
  int rc = CreateLike(out, bitmap, nw, nh);
  if (rc != KIT_SUCCESS) return rc;
  // Must come before the loop, which skips target pixels that fall outside the source.
  rc = KitFillBitmap(out, fill);
  if (rc != KIT_SUCCESS) return rc;
  bool blend = (flags & KIT_ROTATE_RESAMPLE) && CanBlend(bitmap);
  int bpp = bitmap.bitsPerPixel / 8;
  const double cxs = w / 2.0, cys = h / 2.0, cxd = nw / 2.0, cyd = nh / 2.0;
  for (int y = 0; y < nh; ++y) {
    for (int x = 0; x < nw; ++x) {
      // Inverse mapping of the pixel centre (clockwise on screen, y down).
      double dx = x + 0.5 - cxd, dy = y + 0.5 - cyd;
      double sxf = dx * c + dy * s + cxs - 0.5;
      double syf = -dx * s + dy * c + cys - 0.5;
      // Pixel 0 covers -0.5 to 0.5, so these limits are the picture's true edges.
      if (sxf < -0.5 || syf < -0.5 || sxf >= w - 0.5 || syf >= h - 0.5) continue;
      if (blend) {
        Sample(bitmap, int64_t(std::floor(sxf * 65536.0)), int64_t(std::floor(syf * 65536.0)),
               out.Row(y) + size_t(x) * bpp);
      } else {
        int sx = std::clamp(int(std::floor(sxf + 0.5)), 0, w - 1), sy = std::clamp(int(std::floor(syf + 0.5)), 0, h - 1);
        CopyPixel(bitmap, sx, sy, out, x, y);
      }
    }
  }
  bitmap = std::move(out);
  return KIT_SUCCESS;
}
