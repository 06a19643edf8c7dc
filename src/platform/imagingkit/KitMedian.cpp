// The kit's median filter: a sorting network for 3 x 3, a sliding
// histogram for other sizes. Both run in place over row bands on every core.
#include <algorithm>
#include <cstring>

#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitRowBands.h"

namespace {

inline uint8_t Min8(uint8_t a, uint8_t b) { return a < b ? a : b; }
inline uint8_t Max8(uint8_t a, uint8_t b) { return a < b ? b : a; }
inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) { return Max8(Min8(a, b), Min8(Max8(a, b), c)); }

using Bytes32 = uint8_t __attribute__((vector_size(32)));

// Sorts the columns of three at bytes [0, n) of the rows into lo, mid and
// hi, 32 at a time.
__attribute__((target_clones("avx2", "default")))
void SortColumns(uint8_t* lo, uint8_t* mid, uint8_t* hi, const uint8_t* r0, const uint8_t* r1, const uint8_t* r2,
                 size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    Bytes32 x, y, z;
    std::memcpy(&x, r0 + i, 32);
    std::memcpy(&y, r1 + i, 32);
    std::memcpy(&z, r2 + i, 32);
    const Bytes32 a = x < y ? x : y, c = x < y ? y : x;
    const Bytes32 m = c < z ? c : z, h = c < z ? z : c;
    const Bytes32 l = a < m ? a : m, d = a < m ? m : a;
    std::memcpy(lo + i, &l, 32);
    std::memcpy(mid + i, &d, 32);
    std::memcpy(hi + i, &h, 32);
  }
  for (; i < n; ++i) {
    uint8_t a = Min8(r0[i], r1[i]), c = Max8(r0[i], r1[i]), m = Min8(c, r2[i]);
    hi[i] = Max8(c, r2[i]);
    lo[i] = Min8(a, m);
    mid[i] = Max8(a, m);
  }
}

// The median of each window of three sorted columns, `step` bytes apart:
// the median of the largest low, the middle middle and the smallest high.
__attribute__((target_clones("avx2", "default")))
void MedianOfColumns(uint8_t* out, const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, size_t step, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    Bytes32 v[3][3];  // lo, mid, hi of the three columns
    const uint8_t* rows[3] = {lo, mid, hi};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) std::memcpy(&v[k][j], rows[k] + i + size_t(j) * step, 32);
    Bytes32 l = v[0][0] < v[0][1] ? v[0][1] : v[0][0];
    l = l < v[0][2] ? v[0][2] : l;
    Bytes32 u = v[2][0] < v[2][1] ? v[2][0] : v[2][1];
    u = u < v[2][2] ? u : v[2][2];
    const Bytes32 mLow = v[1][0] < v[1][1] ? v[1][0] : v[1][1], mHigh = v[1][0] < v[1][1] ? v[1][1] : v[1][0];
    const Bytes32 mCap = mHigh < v[1][2] ? mHigh : v[1][2];
    const Bytes32 m = mLow < mCap ? mCap : mLow;
    const Bytes32 low = l < m ? l : m, high = l < m ? m : l;
    const Bytes32 cap = high < u ? high : u;
    const Bytes32 r = low < cap ? cap : low;
    std::memcpy(out + i, &r, 32);
  }
  for (; i < n; ++i) {
    uint8_t l = Max8(Max8(lo[i], lo[i + step]), lo[i + 2 * step]);
    uint8_t m = Median3(mid[i], mid[i + step], mid[i + 2 * step]);
    uint8_t u = Min8(Min8(hi[i], hi[i + step]), hi[i + 2 * step]);
    out[i] = Median3(l, m, u);
  }
}

// 3 x 3 median of one row: each column of three is sorted once and shared
// by three windows; the median of nine is then the median of the largest
// low, the middle middle and the smallest high. Scratch holds three rows
// of n + 2 * bpp bytes.
void Median3x3Row(const uint8_t* const* rows, uint8_t* out, uint8_t* scratch, size_t bpp, size_t n) {
  const size_t padded = n + 2 * bpp;
  uint8_t* const lo = scratch;
  uint8_t* const mid = lo + padded;
  uint8_t* const hi = mid + padded;
  SortColumns(lo + bpp, mid + bpp, hi + bpp, rows[0], rows[1], rows[2], n);
  // The border column repeats on both sides.
  for (uint8_t* p : {lo, mid, hi}) {
    std::memcpy(p, p + bpp, bpp);
    std::memcpy(p + bpp + n, p + n, bpp);
  }
  MedianOfColumns(out, lo, mid, hi, bpp, n);
}

}  // namespace

int KitMedian(KitBitmap& bitmap, int size) {
  if (bitmap.IsEmpty() || (bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 24 && bitmap.bitsPerPixel != 32))
    return KIT_BAD_BITMAP;
  if (size < 0 || size > 1000) return KIT_INVALID_PARAMETER;
  if (size <= 1) return KIT_SUCCESS;
  const int w = bitmap.width, bpp = bitmap.bitsPerPixel / 8, ch = bpp == 1 ? 1 : 3;
  const int lo = (size - 1) / 2, hi = size / 2;
  const size_t n = size_t(w) * size_t(bpp);
  kit::KitRowBands bands(bitmap, lo, hi, size == 3 ? 3 * (n + 2 * size_t(bpp)) : 0);
  if (!bands.Allocated()) return KIT_NO_MEMORY;
  if (size == 3) {
    bands.Run([bpp, n](int, const uint8_t* const* rows, uint8_t* out, uint8_t* scratch, bool) {
      Median3x3Row(rows, out, scratch, size_t(bpp), n);
    });
    return KIT_SUCCESS;
  }
  const int half = size * size / 2;  // the median is the (half+1)-th value
  const uint8_t* const region = bitmap.region.empty() ? nullptr : bitmap.region.data();
  // Each row slides its own histogram along itself; a histogram of sixteen
  // groups of sixteen levels finds the median's group before its level.
  bands.Run([=](int y, const uint8_t* const* rows, uint8_t* out, uint8_t*, bool) {
    const uint8_t* const inside = region ? region + size_t(y) * size_t(w) : nullptr;
    for (int c = 0; c < ch; ++c) {
      uint32_t hist[256] = {}, groups[16] = {};
      auto column = [&](int x, uint32_t delta) {
        const size_t at = size_t(std::clamp(x, 0, w - 1)) * size_t(bpp) + size_t(c);
        for (int i = 0; i < size; ++i) {
          const uint8_t v = rows[i][at];
          hist[v] += delta;
          groups[v >> 4] += delta;
        }
      };
      for (int i = -lo; i <= hi; ++i) column(i, 1);
      for (int x = 0; x < w; ++x) {
        if (!inside || inside[x]) {
          uint32_t below = 0;
          int g = 0;
          while (below + groups[g] <= uint32_t(half)) below += groups[g++];
          int v = g * 16;
          while (below + hist[v] <= uint32_t(half)) below += hist[v++];
          out[size_t(x) * bpp + c] = uint8_t(v);
        }
        column(x - lo, uint32_t(-1));
        column(x + hi + 1, 1);
      }
    }
  });
  return KIT_SUCCESS;
}
