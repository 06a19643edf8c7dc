/*
 * Reduces bitmaps to 1, 4 or 8 bits per pixel against a given, computed or built-in palette, and
 * converts them to 8-bit grey. A reduction first settles the palette and which entries may be
 * matched, then maps each pixel to an entry, with optional dithering. Both conversions build a
 * separate bitmap and move it over the caller's at the end, so a failed creation leaves the
 * original intact. Work without error diffusion is spread over threads when the picture is large;
 * error diffusion runs serially because each pixel depends on earlier ones.
 */
#include "platform/imagingkit/KitColour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/imagingkit/KitInternal.h"
#include "platform/imagingkit/KitParallel.h"

using namespace kit;

std::vector<KitRGBQuad> KitFixedPalette(int bitsPerPixel) {
  std::vector<KitRGBQuad> p;
  auto add = [&](int r, int g, int b) { p.push_back({uint8_t(b), uint8_t(g), uint8_t(r), 0}); };
  if (bitsPerPixel == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bitsPerPixel == 4) {
    add(0, 0, 0); add(128, 0, 0); add(0, 128, 0); add(128, 128, 0);
    add(0, 0, 128); add(128, 0, 128); add(0, 128, 128); add(192, 192, 192);
    add(128, 128, 128); add(255, 0, 0); add(0, 255, 0); add(255, 255, 0);
    add(0, 0, 255); add(255, 0, 255); add(0, 255, 255); add(255, 255, 255);
  } else if (bitsPerPixel == 8) {
    // A 6x6x6 colour cube in steps of 51 takes entries 0 to 215, with blue changing fastest.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
    // Forty greys from 6 to 248 fill entries 216 to 255. They fall between the cube's own greys:
    // around 51, for instance, they are 49 and 55.
    for (int i = 1; i <= 40; ++i) {
      int v = i * 255 / 41;
      add(v, v, v);
    }
  }
  return p;
}

namespace {

struct Colour {
  int r, g, b;
};

// Nearest palette entry with an exact-match table and a cache per 15-bit
// colour cell for everything else.
class Matcher {
 public:
  // Keeps references to both vectors, so they must outlive the matcher and stay unchanged while it
  // is in use. Where usable entries share a colour, emplace keeps the lowest index.
  Matcher(const std::vector<KitRGBQuad>& pal, const std::vector<bool>& usable) : pal_(pal), usable_(usable) {
    for (size_t i = 0; i < pal.size(); ++i)
      if (usable[i]) exact_.emplace(Key(pal[i].red, pal[i].green, pal[i].blue), int(i));
    // Up to 16 entries are cheap to search each time, so only larger palettes get the table of 32
    // x 32 x 32 cells, with -1 meaning not yet searched.
    if (pal.size() > 16) cache_.assign(32768, -1);
  }
  int Find(int r, int g, int b) {
    auto it = exact_.find(Key(r, g, b));
    if (it != exact_.end()) return it->second;
    if (cache_.empty()) return Search(r, g, b);
    int cell = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    int& c = cache_[size_t(cell)];
    // The search uses the middle of the cell, not the colour that happened to arrive first, so the
    // answer doesn't depend on pixel order or on which thread asks. For (200, 100, 50) the cell is
    // 25990 and the colour searched is (204, 100, 52).
    if (c < 0) c = Search((r & ~7) | 4, (g & ~7) | 4, (b & ~7) | 4);
    return c;
  }

 private:
  static uint32_t Key(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
  // Linear search by squared RGB distance. The strict comparison lets the lower index win a tie,
  // and the starting distance exceeds the largest possible one, 3 x 255 x 255 = 195075.
  int Search(int r, int g, int b) const {
    int best = -1, bestD = 1 << 30;
    for (size_t i = 0; i < pal_.size(); ++i) {
      if (!usable_[i]) continue;
      int dr = pal_[i].red - r, dg = pal_[i].green - g, db = pal_[i].blue - b;
      int d = dr * dr + dg * dg + db * db;
      if (d < bestD) { bestD = d; best = int(i); }
    }
    return best < 0 ? 0 : best;
  }
  const std::vector<KitRGBQuad>& pal_;
  const std::vector<bool>& usable_;
  std::unordered_map<uint32_t, int> exact_;
  std::vector<int> cache_;
};

// Gives red, green and blue whatever the depth or byte order, so the callers need no cases of
// their own. Alpha is dropped.
Colour PixelAt(const KitBitmap& b, const uint8_t* row, int x) {
  if (b.bitsPerPixel <= 8) {
    KitRGBQuad q = KitPaletteEntry(b, IndexAt(row, b.bitsPerPixel, x));
    return {q.red, q.green, q.blue};
  }
  const uint8_t* p = row + size_t(x) * (b.bitsPerPixel / 8);
  return b.colourOrder == KIT_ORDER_BGR ? Colour{p[2], p[1], p[0]} : Colour{p[0], p[1], p[2]};
}

// Pictures whose pixels are counted and mapped on all cores.
bool LargePicture(const KitBitmap& b) {
  // Counts four bytes per pixel at every depth, so the choice depends on the number of pixels and
  // not on their storage size.
  return size_t(b.width) * size_t(b.height) * 4 >= kit::kParallelFromBytes;
}

struct Box {
  int lo[3], hi[3];
  uint64_t count;
};

// Median cut over a 5-bit-per-channel histogram; `k` colours at most.
std::vector<KitRGBQuad> MedianCut(const KitBitmap& b, int k) {
  std::vector<KitRGBQuad> out;
  if (k <= 0) return out;
  // Few distinct colours: take them exactly, in order of first appearance.
  std::unordered_map<uint32_t, int> distinct;
  bool few = true;
  for (int y = 0; y < b.height && few; ++y) {
    const uint8_t* row = b.Row(y);
    for (int x = 0; x < b.width; ++x) {
      Colour c = PixelAt(b, row, x);
      uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
      if (distinct.emplace(key, int(distinct.size())).second) {
        // One colour more than `k` settles that exact colours won't do, so the scan stops there
        // and the partial list is thrown away below.
        if (int(distinct.size()) > k) { few = false; break; }
        out.push_back({uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 0});
      }
    }
  }
  if (few) return out;
  out.clear();
  std::vector<uint32_t> hist(32768, 0);
  // Sums need 64 bits: 2^28 pixels of level 255 add up to about 6.8 x 10^10. The counts still fit
  // in 32 bits.
  std::vector<uint64_t> sum(32768 * 3, 0);
  // Counts and sums are whole numbers: threads count bands of rows of their
  // own and add them up in any order to the same totals.
#pragma omp parallel if (LargePicture(b))
  {
    std::vector<uint32_t> h(32768, 0);
    std::vector<uint64_t> s(32768 * 3, 0);
#pragma omp for schedule(static) nowait
    for (int y = 0; y < b.height; ++y) {
      const uint8_t* row = b.Row(y);
      for (int x = 0; x < b.width; ++x) {
        Colour c = PixelAt(b, row, x);
        size_t i = size_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        ++h[i];
        s[i * 3] += uint64_t(c.r); s[i * 3 + 1] += uint64_t(c.g); s[i * 3 + 2] += uint64_t(c.b);
      }
    }
#pragma omp critical(kit_colour_histogram)
    {
      // One thread at a time adds its counts here, possibly while others are still counting. The
      // end of the parallel region waits for all of them, so the totals are complete before the
      // first box is measured.
      for (size_t i = 0; i < h.size(); ++i) hist[i] += h[i];
      for (size_t i = 0; i < s.size(); ++i) sum[i] += s[i];
    }
  }
  auto idx = [](int r, int g, int bl) { return size_t(r << 10 | g << 5 | bl); };
  // Counts the pixels in a box and tightens its bounds to the occupied cells. An empty box keeps
  // its bounds. The splitting below relies on tight bounds: both end planes of any axis then hold
  // pixels.
  auto shrink = [&](Box& box) {
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    box.count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
      for (int g = box.lo[1]; g <= box.hi[1]; ++g)
        for (int bl = box.lo[2]; bl <= box.hi[2]; ++bl) {
          uint32_t n = hist[idx(r, g, bl)];
          if (!n) continue;
          box.count += n;
          int v[3] = {r, g, bl};
          for (int c = 0; c < 3; ++c) { lo[c] = std::min(lo[c], v[c]); hi[c] = std::max(hi[c], v[c]); }
        }
    if (box.count) for (int c = 0; c < 3; ++c) { box.lo[c] = lo[c]; box.hi[c] = hi[c]; }
  };
  std::vector<Box> boxes;
  Box all{{0, 0, 0}, {31, 31, 31}, 0};
  shrink(all);
  boxes.push_back(all);
  while (int(boxes.size()) < k) {
    // Split the box with the most pixels among those that can still be split.
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& bx = boxes[i];
      // A box of a single cell can't be divided, however many pixels it holds.
      if (bx.lo[0] == bx.hi[0] && bx.lo[1] == bx.hi[1] && bx.lo[2] == bx.hi[2]) continue;
      if (pick < 0 || bx.count > boxes[size_t(pick)].count) pick = int(i);
    }
    if (pick < 0) break;
    Box bx = boxes[size_t(pick)];
    // Cut across the widest channel; on a tie red goes before green and green before blue.
    int axis = 0;
    for (int c = 1; c < 3; ++c)
      if (bx.hi[c] - bx.lo[c] > bx.hi[axis] - bx.lo[axis]) axis = c;
    std::vector<uint64_t> plane(32, 0);
    for (int r = bx.lo[0]; r <= bx.hi[0]; ++r)
      for (int g = bx.lo[1]; g <= bx.hi[1]; ++g)
        for (int bl = bx.lo[2]; bl <= bx.hi[2]; ++bl) {
          int v[3] = {r, g, bl};
          plane[size_t(v[axis])] += hist[idx(r, g, bl)];
        }
    uint64_t acc = 0;
    int cut = bx.lo[axis];
    // Finds the plane where the running count reaches half. Planes of 10, 50 and 40 pixels give
    // 10, then 60 of 100, so the cut falls after the second. Stopping short of the last plane
    // leaves the upper half at least one.
    for (int v = bx.lo[axis]; v < bx.hi[axis]; ++v) {
      acc += plane[size_t(v)];
      cut = v;
      if (acc * 2 >= bx.count) break;
    }
    Box a = bx, c = bx;
    a.hi[axis] = cut;
    c.lo[axis] = cut + 1;
    shrink(a);
    shrink(c);
    // The lower half takes the old box's place and the upper half is appended, so each split adds
    // one colour.
    boxes[size_t(pick)] = a;
    if (c.count) boxes.push_back(c);
  }
  for (const Box& bx : boxes) {
    uint64_t s[3] = {0, 0, 0}, n = 0;
    for (int r = bx.lo[0]; r <= bx.hi[0]; ++r)
      for (int g = bx.lo[1]; g <= bx.hi[1]; ++g)
        for (int bl = bx.lo[2]; bl <= bx.hi[2]; ++bl) {
          size_t i = idx(r, g, bl);
          n += hist[i];
          for (int ch = 0; ch < 3; ++ch) s[ch] += sum[i * 3 + size_t(ch)];
        }
    if (!n) continue;
    // The colour is the rounded mean of the original 8-bit levels, not the middle of the box: a
    // sum of 1005 over 10 pixels gives 101.
    out.push_back({uint8_t((s[2] + n / 2) / n), uint8_t((s[1] + n / 2) / n), uint8_t((s[0] + n / 2) / n), 0});
  }
  return out;
}

const int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The ordered dither's nudge of every channel at (x, y).
inline void AddOrderedDither(int& r, int& g, int& b, int x, int y, int spread) {
  // Maps thresholds 0 to 63 to offsets balanced around zero, just under half of `spread` either
  // way: a spread of 51 gives -25 to 25.
  const int off = (kBayer[y & 7][x & 7] * 2 + 1 - 64) * spread / 128;
  r = Clamp255(r + off); g = Clamp255(g + off); b = Clamp255(b + off);
}

}  // namespace

int KitColourResolution(KitBitmap& bitmap, int bits, int flags, const std::vector<KitRGBQuad>& palette,
                        int colours) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return KIT_INVALID_PARAMETER;
  // True-colour targets need no palette or dithering and are left entirely to ConvertLoaded.
  if (bits >= 24) {
    int order = (flags & KIT_CRF_BYTE_ORDER_BGR) ? KIT_ORDER_BGR : bitmap.colourOrder;
    return ConvertLoaded(bitmap, bits, order);
  }
  int n = 1 << bits;
  // `colours` can only lower the number of entries; zero or less means as many as the depth
  // allows.
  if (colours > 0) n = std::min(n, colours);
  std::vector<KitRGBQuad> pal;
  std::vector<bool> usable;
  if (flags & KIT_CRF_FIXED_PALETTE) {
    if (palette.empty()) return KIT_INVALID_PARAMETER;
    n = std::min<int>(n, int(palette.size()));
    pal.assign(palette.begin(), palette.begin() + n);
    // Reserved entries keep their place in the palette but are not offered to the matcher.
    for (const KitRGBQuad& q : pal) usable.push_back(q.reserved != KIT_ENTRY_RESERVED);
  } else if (flags & KIT_CRF_OPTIMIZED_PALETTE) {
    pal.assign(size_t(n), KitRGBQuad{});
    usable.assign(size_t(n), true);
    // Reserved entries of the caller's palette stay at their own indices, and the computed colours
    // fill the gaps. With 16 entries and 2 of them reserved, the median cut may choose at most 14.
    int free = 0;
    for (int i = 0; i < n; ++i) {
      if (i < int(palette.size()) && palette[size_t(i)].reserved == KIT_ENTRY_RESERVED) {
        pal[size_t(i)] = palette[size_t(i)];
        usable[size_t(i)] = false;
      } else {
        ++free;
      }
    }
    std::vector<KitRGBQuad> chosen = MedianCut(bitmap, free);
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
      if (!usable[size_t(i)]) continue;
      if (next < chosen.size()) {
        pal[size_t(i)] = chosen[next++];
        pal[size_t(i)].reserved = 0;
      } else {
        usable[size_t(i)] = false;  // more entries than colours: leave them black and unused
      }
    }
  } else {
    pal = KitFixedPalette(bits);
    n = std::min<int>(n, int(pal.size()));
    pal.resize(size_t(n));
    usable.assign(size_t(n), true);
  }
  // With every entry reserved there would be nothing to match, so all of them are opened up
  // instead.
  if (std::find(usable.begin(), usable.end(), true) == usable.end()) usable.assign(usable.size(), true);
  KitBitmap out;
  // The result is stored top-down whatever the source's perspective; going through Row on both
  // sides keeps the picture upright.
  int rc = KitCreateBitmap(out, bitmap.width, bitmap.height, bits, bitmap.colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  out.xResolution = bitmap.xResolution;
  out.yResolution = bitmap.yResolution;
  Matcher match(pal, usable);
  int dither = flags & KIT_CRF_DITHER_MASK;
  int w = bitmap.width;
  // Treats the palette as a cube and takes its step as the dither strength: 256 entries give 6
  // levels and a spread of 51, while 2 entries give 2 levels and 255.
  int levels = std::max(2, int(std::lround(std::cbrt(double(n)))));
  int spread = 255 / (levels - 1);
  std::vector<int> err, nextErr;
  if (dither == KIT_CRF_FLOYD_STEINBERG) {
    // One spare pixel at each end lets errors be pushed past the row's edges without bounds
    // checks. Pixel x lives in slot x + 1.
    err.assign(size_t(w + 2) * 3, 0);
    nextErr.assign(size_t(w + 2) * 3, 0);
  } else {
    // Without error diffusion every pixel is matched on its own: rows go to
    // the cores, each thread with a matcher (and cache) of its own, which
    // finds the same entries.
#pragma omp parallel if (LargePicture(bitmap))
    {
      // Find writes to its cache, so threads can't share one matcher.
      Matcher local(pal, usable);
#pragma omp for schedule(static)
      for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* src = bitmap.Row(y);
        uint8_t* dst = out.Row(y);
        for (int x = 0; x < w; ++x) {
          Colour c = PixelAt(bitmap, src, x);
          int r = c.r, g = c.g, b = c.b;
          if (dither == KIT_CRF_ORDERED) AddOrderedDither(r, g, b, x, y, spread);
          SetIndexAt(dst, bits, x, local.Find(r, g, b));
        }
      }
    }
  }
  // Runs for error diffusion only, since `err` stays empty otherwise.
  for (int y = 0; y < bitmap.height && !err.empty(); ++y) {
    const uint8_t* src = bitmap.Row(y);
    uint8_t* dst = out.Row(y);
    // After the swap this buffer still holds the errors of a row already used, so it must be
    // cleared before it collects new ones.
    if (!err.empty()) std::fill(nextErr.begin(), nextErr.end(), 0);
    for (int x = 0; x < w; ++x) {
      Colour c = PixelAt(bitmap, src, x);
      int r = c.r, g = c.g, b = c.b;
      if (dither == KIT_CRF_ORDERED) {
        AddOrderedDither(r, g, b, x, y, spread);
      } else if (!err.empty()) {
        size_t e = size_t(x + 1) * 3;
        // Errors are stored in sixteenths and divided only here, so the small shares aren't
        // rounded away one by one.
        r = Clamp255(r + err[e] / 16); g = Clamp255(g + err[e + 1] / 16); b = Clamp255(b + err[e + 2] / 16);
      }
      int i = match.Find(r, g, b);
      SetIndexAt(dst, bits, x, i);
      if (!err.empty()) {
        // The error is measured from the clamped value. A difference of 16 passes 7 to the right
        // neighbour and 3, 5 and 1 to the row below, from left to right.
        int d[3] = {r - pal[size_t(i)].red, g - pal[size_t(i)].green, b - pal[size_t(i)].blue};
        for (int ch = 0; ch < 3; ++ch) {
          err[size_t(x + 2) * 3 + size_t(ch)] += d[ch] * 7;
          nextErr[size_t(x) * 3 + size_t(ch)] += d[ch] * 3;
          nextErr[size_t(x + 1) * 3 + size_t(ch)] += d[ch] * 5;
          nextErr[size_t(x + 2) * 3 + size_t(ch)] += d[ch];
        }
      }
    }
    if (!err.empty()) std::swap(err, nextErr);
  }
  // Reserved marks survive in the new palette, so a later call given that palette can still honour
  // them.
  for (KitRGBQuad& q : pal)
    if (q.reserved != KIT_ENTRY_RESERVED) q.reserved = 0;
  out.palette = std::move(pal);
  bitmap = std::move(out);
  return KIT_SUCCESS;
}

int KitGrayScale(KitBitmap& bitmap) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  KitBitmap out;
  int rc = KitCreateBitmap(out, bitmap.width, bitmap.height, 8, bitmap.colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  out.xResolution = bitmap.xResolution;
  out.yResolution = bitmap.yResolution;
#pragma omp parallel for schedule(static) if (LargePicture(bitmap))
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* s = bitmap.Row(y);
    uint8_t* d = out.Row(y);
    for (int x = 0; x < bitmap.width; ++x) {
      Colour c = PixelAt(bitmap, s, x);
      // The weights add up to 1000 and 500 rounds to nearest: pure red gives 76 and white exactly
      // 255. An 8-bit bitmap without a palette reads as grey, so the level is stored directly.
      d[x] = uint8_t((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
    }
  }
  bitmap = std::move(out);
  return KIT_SUCCESS;
}
