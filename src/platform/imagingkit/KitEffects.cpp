/*
 * Changes pictures of 8, 24 or 32 bits in place: colour tables, hue and saturation, neighbourhood
 * filters, averaging, tiles and noise. A public function checks the bitmap, then its parameters,
 * and then takes one of a few routes. Effects that depend on a sample's value alone build a
 * 256-entry table for ApplyTable, filters hand a small function to ApplyNeighbourhood, and the hue
 * and saturation changes go through ApplyHsl. KitAverage, KitMosaic and KitAddNoise run their own
 * loops. Pixels outside the bitmap's region may be read but are not written, and the fourth byte
 * of a 32-bit pixel is left alone.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/framework/OperationCancel.h"
#include "platform/framework/Random.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitInternal.h"
#include "platform/imagingkit/KitRowBands.h"

using namespace kit;

namespace {

// At 8 bits the stored byte itself is treated as a level; the palette is not consulted. Depths
// that pack several pixels into a byte are refused, since the loops here step by whole bytes.
bool Processable(const KitBitmap& b) {
  return !b.IsEmpty() && (b.bitsPerPixel == 8 || b.bitsPerPixel == 24 || b.bitsPerPixel == 32);
}

// Colour channels per pixel and bytes per pixel.
int Channels(const KitBitmap& b) { return b.bitsPerPixel == 8 ? 1 : 3; }
int Bpp(const KitBitmap& b) { return b.bitsPerPixel / 8; }

// The region is a mask of one byte per pixel, width bytes to a row without padding, and an empty
// one selects the whole picture. The coordinates are not checked, so they must lie inside the
// picture.
inline bool InRegion(const KitBitmap& b, int x, int y) {
  return b.region.empty() || b.region[size_t(y) * size_t(b.width) + size_t(x)] != 0;
}

// Takes any int, so callers can compute beyond the range first: 300 becomes 255 and -20 becomes 0.
inline uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Applies a table to every colour channel.
int ApplyTable(KitBitmap& b, const uint8_t table[3][256]) {
  // The tables go by byte position within the pixel, not by colour name, so a caller with
  // different tables must fill them in the bitmap's own channel order.
  int bpp = Bpp(b), ch = Channels(b);
#pragma omp parallel for schedule(static)
  // Rows share nothing but the read-only table and region, so they can be computed in parallel.
  for (int y = 0; y < b.height; ++y) {
    uint8_t* p = b.Row(y);
    for (int x = 0; x < b.width; ++x, p += bpp) {
      if (!InRegion(b, x, y)) continue;
      for (int c = 0; c < ch; ++c) p[c] = table[c][p[c]];
    }
  }
  return KIT_SUCCESS;
}

int ApplySameTable(KitBitmap& b, const uint8_t* t) {
  uint8_t table[3][256];
  for (int c = 0; c < 3; ++c) std::memcpy(table[c], t, 256);
  return ApplyTable(b, table);
}

// The three unchanged rows around the row being computed; columns and rows
// beyond the picture repeat its border.
struct Rows3 {
  // The row above is rows[0], the row itself rows[1] and the row below rows[2].
  const uint8_t* const* rows;
  int width, bpp;
  // Channel c of the pixel at column x in row dy (-1, 0 or 1).
  int At(int x, int dy, int c) const {
    // Only the column is clamped here: column -1 reads column 0. For dy the pointers in rows must
    // already stand for the repeated border rows.
    x = std::clamp(x, 0, width - 1);
    return rows[1 + dy][size_t(x) * size_t(bpp) + size_t(c)];
  }
};

// Neighbourhood operation: f(rows, x, channel) -> value, reading the
// picture as it was so that results do not feed into each other.
template <typename F>
int ApplyNeighbourhood(KitBitmap& b, F f) {
  // The window is one row above and one below, with no scratch bytes. Failure to allocate is
  // reported before a pixel has changed.
  kit::KitRowBands bands(b, 1, 1, 0);
  if (!bands.Allocated()) return KIT_NO_MEMORY;
  const int w = b.width, bpp = Bpp(b), ch = Channels(b);
  const uint8_t* const region = b.region.empty() ? nullptr : b.region.data();
  bands.Run([&](int y, const uint8_t* const* rows, uint8_t* out, uint8_t*, bool) {
    const Rows3 s{rows, w, bpp};
    const uint8_t* const inside = region ? region + size_t(y) * size_t(w) : nullptr;
    for (int x = 0; x < w; ++x) {
      // The mask limits what is written, not what is read: a pixel at the region's edge still
      // takes in neighbours outside it.
      if (inside && !inside[x]) continue;
      for (int c = 0; c < ch; ++c) out[size_t(x) * bpp + c] = Clamp(f(s, x, c));
    }
  });
  return KIT_SUCCESS;
}

// Red, green, blue offsets within a pixel.
void RgbOffsets(const KitBitmap& b, int& r, int& g, int& bl) {
  // Any order other than KIT_ORDER_BGR is taken as red first.
  r = b.colourOrder == KIT_ORDER_BGR ? 2 : 0;
  g = 1;
  bl = b.colourOrder == KIT_ORDER_BGR ? 0 : 2;
}

// Takes channels from 0 to 1 and gives hue in degrees, saturation and lightness from 0 to 1. Red
// 1, green 0.5, blue 0 gives l = 0.5, d = 1, s = 1 and h = 0.5 * 60 = 30.
void RgbToHsl(double r, double g, double b, double& h, double& s, double& l) {
  double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  l = (mx + mn) / 2;
  // A grey has no hue, and d would be zero in the divisions below.
  if (mx == mn) { h = s = 0; return; }
  double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  // The 6 keeps reds that lean to blue from a negative hue: red 1, green 0, blue 0.5 gives -0.5 +
  // 6 = 5.5, or 330 degrees.
  if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h *= 60;
}

// Here t is a fraction of a full turn. One wrap each way is enough because HslToRgb passes a hue
// of 0 to 1 shifted by at most a third.
double HueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// The inverse of RgbToHsl: p is the lowest channel value and q the highest. For h = 30, s = 1, l =
// 0.5 they are 0 and 1; red is looked up at 5/12 and gives 1, green at 1/12 gives 0.5, and blue at
// -1/4, wrapped to 3/4, gives 0.
void HslToRgb(double h, double s, double l, double& r, double& g, double& b) {
  if (s == 0) { r = g = b = l; return; }
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q, hh = h / 360;
  r = HueToRgb(p, q, hh + 1.0 / 3);
  g = HueToRgb(p, q, hh);
  b = HueToRgb(p, q, hh - 1.0 / 3);
}

// The function f may change hue and saturation through its references. Lightness is not passed to
// it and goes back as it was read.
template <typename F>
int ApplyHsl(KitBitmap& b, F f) {
  if (b.bitsPerPixel == 8) return KIT_SUCCESS;  // levels have no hue or saturation
  int ro, go, bo;
  RgbOffsets(b, ro, go, bo);
  int bpp = Bpp(b);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < b.height; ++y) {
    uint8_t* p = b.Row(y);
    for (int x = 0; x < b.width; ++x, p += bpp) {
      if (!InRegion(b, x, y)) continue;
      double h, s, l, r, g, bl;
      RgbToHsl(p[ro] / 255.0, p[go] / 255.0, p[bo] / 255.0, h, s, l);
      f(h, s);
      HslToRgb(h, s, l, r, g, bl);
      p[ro] = Clamp(int(std::lround(r * 255)));
      p[go] = Clamp(int(std::lround(g * 255)));
      p[bo] = Clamp(int(std::lround(bl * 255)));
    }
  }
  return KIT_SUCCESS;
}

}  // namespace

int KitChangeHue(KitBitmap& bitmap, int angle) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (angle < -360 || angle > 360) return KIT_INVALID_PARAMETER;
  return ApplyHsl(bitmap, [angle](double& h, double&) {
    // Adding two full turns keeps the argument positive even at angle -360, as fmod would return a
    // negative remainder for a negative one. Hue 30 turned by -90 gives 660, which becomes 300.
    h = std::fmod(h + angle + 720.0, 360.0);
  });
}

int KitChangeSaturation(KitBitmap& bitmap, int change) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (change < -1000 || change > 1000) return KIT_INVALID_PARAMETER;
  return ApplyHsl(bitmap, [change](double&, double& s) {
    // The change is in thousandths of the present saturation: 500 turns 0.8 into 1.2, held at 1,
    // and -1000 gives grey. Greys stay grey because their saturation is zero.
    s = std::clamp(s * (1000 + change) / 1000.0, 0.0, 1.0);
  });
}

int KitChangeIntensity(KitBitmap& bitmap, int change) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (change < -1000 || change > 1000) return KIT_INVALID_PARAMETER;
  uint8_t t[256];
  // The shift is in thousandths of full scale and truncates towards zero: 100 adds 25, 3 adds
  // nothing, and -1000 makes every level black.
  for (int i = 0; i < 256; ++i) t[i] = Clamp(i + change * 255 / 1000);
  return ApplySameTable(bitmap, t);
}

int KitChangeContrast(KitBitmap& bitmap, int change) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (change < -1000 || change > 1000) return KIT_INVALID_PARAMETER;
  // Positive values steepen the curve around the middle grey, -1000 flattens it.
  int num = change >= 0 ? 1000 : 1000 + change;
  // At change 1000 the divisor would be zero, so it stops at 1, which drives every level but 128
  // to black or white. At 500 the slope is 1000/500 = 2.
  int den = change >= 0 ? std::max(1000 - change, 1) : 1000;
  uint8_t t[256];
  for (int i = 0; i < 256; ++i) {
    int d = (i - 128) * num;
    // Negative distances are negated before dividing so that both sides of 128 round alike. With
    // change 500, level 138 gives d = 10000, then 10250 / 500 = 20, so 148.
    t[i] = Clamp(128 + (d >= 0 ? (d + den / 2) / den : -((-d + den / 2) / den)));
  }
  return ApplySameTable(bitmap, t);
}

// Counts and changes the same region pixels, each channel with its own histogram. An 8-bit picture
// fills just the first one, and ApplyTable then reads just the first table.
int KitHistogramEqualize(KitBitmap& bitmap) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  int ch = Channels(bitmap), bpp = Bpp(bitmap);
  uint64_t hist[3][256] = {};
  uint64_t n = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* p = bitmap.Row(y);
    for (int x = 0; x < bitmap.width; ++x, p += bpp) {
      if (!InRegion(bitmap, x, y)) continue;
      ++n;
      for (int c = 0; c < ch; ++c) ++hist[c][p[c]];
    }
  }
  // A region that selects nothing leaves no pixels to count, and n is a divisor below.
  if (!n) return KIT_SUCCESS;
  uint8_t table[3][256];
  for (int c = 0; c < 3; ++c) {
    // cdfMin is the count of the channel's lowest occupied level, so that level maps to 0 and the
    // highest to 255.
    uint64_t cdf = 0, cdfMin = 0;
    for (int i = 0; i < 256; ++i)
      if (hist[c][i]) { cdfMin = hist[c][i]; break; }
    for (int i = 0; i < 256; ++i) {
      cdf += hist[c][i];
      // A channel with a single level keeps its values, as n - cdfMin would be zero. Otherwise the
      // share is rounded: with n = 100, cdfMin = 20 and cdf = 60 it is (40 * 255 + 40) / 80 = 128.
      table[c][i] = n == cdfMin ? uint8_t(i) : uint8_t(cdf <= cdfMin ? 0 : ((cdf - cdfMin) * 255 + (n - cdfMin) / 2) / (n - cdfMin));
    }
  }
  return ApplyTable(bitmap, table);
}

int KitIntensityStretch(KitBitmap& bitmap) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  int ch = Channels(bitmap), bpp = Bpp(bitmap);
  // One range is shared by all channels, so they get the same table and are not stretched apart
  // from each other.
  int lo = 255, hi = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* p = bitmap.Row(y);
    for (int x = 0; x < bitmap.width; ++x, p += bpp) {
      if (!InRegion(bitmap, x, y)) continue;
      for (int c = 0; c < ch; ++c) { lo = std::min<int>(lo, p[c]); hi = std::max<int>(hi, p[c]); }
    }
  }
  // Equal bounds mean a flat picture and a zero divisor; hi below lo means the region selected
  // nothing.
  if (hi <= lo) return KIT_SUCCESS;
  uint8_t t[256];
  // With lo = 50 and hi = 200, level 125 gives (75 * 255 + 75) / 150 = 128.
  for (int i = 0; i < 256; ++i) t[i] = Clamp(((i - lo) * 255 + (hi - lo) / 2) / (hi - lo));
  return ApplySameTable(bitmap, t);
}

int KitInvert(KitBitmap& bitmap) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  uint8_t t[256];
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(255 - i);
  return ApplySameTable(bitmap, t);
}

int KitPosterize(KitBitmap& bitmap, int levels) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (levels < 2 || levels > 64) return KIT_INVALID_PARAMETER;
  uint8_t t[256];
  for (int i = 0; i < 256; ++i) {
    // Finds the nearest step, then spreads the steps evenly over 0 to 255. With 4 levels, 100
    // falls on step (300 + 127) / 255 = 1, which becomes 256 / 3 = 85. At least two levels are
    // needed, since levels - 1 divides below.
    int step = (i * (levels - 1) + 127) / 255;
    t[i] = uint8_t((step * 255 + (levels - 1) / 2) / (levels - 1));
  }
  return ApplySameTable(bitmap, t);
}

int KitSolarize(KitBitmap& bitmap, int threshold) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (threshold < 0 || threshold > 256) return KIT_INVALID_PARAMETER;
  uint8_t t[256];
  // Threshold 0 inverts every level and 256 none.
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(i >= threshold ? 255 - i : i);
  return ApplySameTable(bitmap, t);
}

int KitSharpen(KitBitmap& bitmap, int amount) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (amount < -1000 || amount > 1000) return KIT_INVALID_PARAMETER;
  return ApplyNeighbourhood(bitmap, [amount](const Rows3& s, int x, int c) {
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) sum += s.At(x + dx, dy, c);
    int v = s.At(x, 0, c);
    // v + amount/1000 * (v - mean), with the mean kept as sum/9.
    int64_t diff = int64_t(v) * 9 - sum;
    int64_t delta = diff * amount;
    // The divisor is 9 from the mean times 1000 from the amount, rounded alike for both signs. A
    // pixel of 100 among neighbours of 91 has sum 828 and diff 72; amount 500 gives 40500 / 9000 =
    // 4, so 104. Negative amounts pull the pixel towards the mean.
    int64_t q = delta >= 0 ? (delta + 4500) / 9000 : -((-delta + 4500) / 9000);
    return int(v + q);
  });
}

int KitSpatialFilter(KitBitmap& bitmap, int code) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  // Each kernel's weights add up to zero, so flat areas come out black. kSobelH compares the row
  // below with the row above, kSobelV the right column with the left.
  static const int kLaplace[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  static const int kSobelH[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
  static const int kSobelV[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
  const int* k;
  switch (code) {
    case KIT_FILTER_EDGE_ALL: k = kLaplace; break;
    case KIT_FILTER_EDGE_HORIZONTAL: k = kSobelH; break;
    case KIT_FILTER_EDGE_VERTICAL: k = kSobelV; break;
    default: return KIT_INVALID_PARAMETER;
  }
  return ApplyNeighbourhood(bitmap, [k](const Rows3& s, int x, int c) {
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) sum += k[(dy + 1) * 3 + dx + 1] * s.At(x + dx, dy, c);
    // The sign tells only which side of the edge is brighter; dropping it shows both kinds.
    // ApplyNeighbourhood caps the result at 255.
    return std::abs(sum);
  });
}

int KitAverage(KitBitmap& bitmap, int size) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (size < 0 || size > 1000) return KIT_INVALID_PARAMETER;
  if (size <= 1) return KIT_SUCCESS;
  const int w = bitmap.width, ch = Channels(bitmap), bpp = Bpp(bitmap);
  // An even box has no middle pixel, so the extra one lies right and below: size 4 spans x - 1 to
  // x + 2.
  const int lo = (size - 1) / 2, hi = size / 2;
  const size_t n = size_t(w) * size_t(bpp);
  // Column sums slide down each band; each row then slides its box along
  // them. The window carries the row above the box, which leaves the sums.
  kit::KitRowBands bands(bitmap, lo + 1, hi, n * sizeof(uint32_t));
  if (!bands.Allocated()) return KIT_NO_MEMORY;
  // Box sums stay below 2^28; (sum * m) >> k is then exactly sum / area.
  const uint32_t area = uint32_t(size) * uint32_t(size);
  // Replaces division by area with a multiplication by 2^k / area, rounded up. For size 3 the area
  // is 9, k becomes 32 and m is 477218589. At size 1000 the largest sum is 255000000, still under
  // 2^28 with area / 2 added, and the product fits 64 bits.
  int k = 28;
  while ((uint64_t(1) << (k - 28)) < area) ++k;
  const uint64_t m = ((uint64_t(1) << k) + area - 1) / area;
  const uint8_t* const region = bitmap.region.empty() ? nullptr : bitmap.region.data();
  bands.Run([=](int y, const uint8_t* const* rows, uint8_t* out, uint8_t* scratch, bool fresh) {
    uint32_t* const sum = reinterpret_cast<uint32_t*>(scratch);
    // The window has size + 1 rows: rows[0] has left the box and rows[1] to rows[size] are in it.
    // The first row of a band has no earlier sums to slide from and adds up its box in full.
    if (fresh) {
      std::fill(sum, sum + n, 0u);
      for (int i = 1; i <= size; ++i)
        for (size_t j = 0; j < n; ++j) sum[j] += rows[i][j];
    } else {
      // Relies on the band's rows arriving in order from top to bottom. A negative difference
      // wraps, but the unsigned sum still comes out right.
      for (size_t j = 0; j < n; ++j) sum[j] += uint32_t(rows[size][j]) - uint32_t(rows[0][j]);
    }
    const uint8_t* const inside = region ? region + size_t(y) * size_t(w) : nullptr;
    for (int c = 0; c < ch; ++c) {
      auto column = [&](int x) { return sum[size_t(std::clamp(x, 0, w - 1)) * size_t(bpp) + size_t(c)]; };
      uint32_t acc = 0;
      for (int i = -lo; i <= hi; ++i) acc += column(i);
      for (int x = 0; x < w; ++x) {
        if (!inside || inside[x]) out[size_t(x) * bpp + c] = uint8_t(((acc + area / 2) * m) >> k);
        // Must run for masked-out pixels too, or the box would be wrong for the rest of the row.
        acc += column(x + hi + 1) - column(x - lo);
      }
    }
  });
  return KIT_SUCCESS;
}

int KitMosaic(KitBitmap& bitmap, int tile) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (tile < 0 || tile > 1000) return KIT_INVALID_PARAMETER;
  if (tile <= 1) return KIT_SUCCESS;
  int ch = Channels(bitmap), bpp = Bpp(bitmap);
  // Rounded up, so a height of 100 with tiles of 30 gives 4 rows of tiles, the last 10 pixels
  // high.
  const int down = (bitmap.height + tile - 1) / tile;
  // Each tile reads and writes only itself: rows of tiles go to the cores.
#pragma omp parallel for schedule(dynamic, 1)
  for (int row = 0; row < down; ++row) {
    if (OperationCancelPoint()) continue;  // stopped: the caller drops the tiles
    const int ty = row * tile;
    for (int tx = 0; tx < bitmap.width; tx += tile) {
      int x1 = std::min(tx + tile, bitmap.width), y1 = std::min(ty + tile, bitmap.height);
      uint64_t sum[3] = {0, 0, 0};
      // Tiles cut off by the right or bottom border divide by their real pixel count. The mean
      // covers the whole tile, including pixels outside the region, and is complete before the
      // first write.
      uint64_t n = uint64_t(x1 - tx) * uint64_t(y1 - ty);
      for (int y = ty; y < y1; ++y)
        for (int x = tx; x < x1; ++x)
          for (int c = 0; c < ch; ++c) sum[c] += bitmap.Row(y)[size_t(x) * bpp + c];
      for (int y = ty; y < y1; ++y)
        for (int x = tx; x < x1; ++x)
          if (InRegion(bitmap, x, y))
            for (int c = 0; c < ch; ++c) bitmap.Row(y)[size_t(x) * bpp + c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return KIT_SUCCESS;
}

int KitEmboss(KitBitmap& bitmap, int direction, int depth) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (direction < 0 || direction > 7 || depth < 0 || depth > 1000) return KIT_INVALID_PARAMETER;
  // Directions run clockwise from straight up: 0 is up, 2 is right, 4 is down.
  static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  int dx = kDx[direction], dy = kDy[direction];
  return ApplyNeighbourhood(bitmap, [dx, dy, depth](const Rows3& s, int x, int c) {
    int d = s.At(x + dx, dy, c) - s.At(x - dx, -dy, c);
    // Flat areas become middle grey. Depth is a percentage: a difference of 40 at depth 50 gives
    // 148.
    return 128 + d * depth / 100;
  });
}

int KitBinaryFilter(KitBitmap& bitmap, int code) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (code < 0 || code > 7) return KIT_INVALID_PARAMETER;
  // Codes 0 to 3 take the darkest neighbour and 4 to 7 the brightest. The low two bits choose the
  // neighbours: the full square, the row, the column, or the diagonal from top left to bottom
  // right. Code 6 is thus the brightest in the column.
  bool dilate = code >= 4;
  int dir = code & 3;
  return ApplyNeighbourhood(bitmap, [dilate, dir](const Rows3& s, int x, int c) {
    int best = s.At(x, 0, c);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        bool take = dir == 0 || (dir == 1 && dy == 0) || (dir == 2 && dx == 0) || (dir == 3 && dx == dy);
        if (!take) continue;
        int v = s.At(x + dx, dy, c);
        best = dilate ? std::max(best, v) : std::min(best, v);
      }
    return best;
  });
}

int KitAddNoise(KitBitmap& bitmap, int range, int channel) {
  if (!Processable(bitmap)) return KIT_BAD_BITMAP;
  if (range < 0 || range > 1000 || channel < 0 || channel > 3) return KIT_INVALID_PARAMETER;
  // Range is in thousandths of full scale. Range 100 gives amp 25 and an offset of -25 to 25;
  // ranges below 4 round down to no noise.
  int amp = range * 255 / 1000;
  if (amp == 0) return KIT_SUCCESS;
  int ro, go, bo;
  RgbOffsets(bitmap, ro, go, bo);
  int bpp = Bpp(bitmap);
  int offsets[3];
  int count = 0;
  // An 8-bit picture has one level per pixel, so the channel choice is ignored.
  if (bitmap.bitsPerPixel == 8) {
    offsets[count++] = 0;
  } else if (channel == KIT_CHANNEL_ALL) {
    offsets[count++] = ro; offsets[count++] = go; offsets[count++] = bo;
  } else {
    offsets[count++] = channel == KIT_CHANNEL_RED ? ro : channel == KIT_CHANNEL_GREEN ? go : bo;
  }
  // Pixels are visited in order on one thread, and those outside the region use up no random
  // numbers.
  for (int y = 0; y < bitmap.height; ++y) {
    uint8_t* p = bitmap.Row(y);
    for (int x = 0; x < bitmap.width; ++x, p += bpp) {
      if (!InRegion(bitmap, x, y)) continue;
      for (int i = 0; i < count; ++i) {
        // Two draws make 30 bits, enough for any range.
        int r = (CrtRand() << 15 | CrtRand()) % (2 * amp + 1) - amp;
        p[offsets[i]] = Clamp(p[offsets[i]] + r);
      }
    }
  }
  return KIT_SUCCESS;
}
