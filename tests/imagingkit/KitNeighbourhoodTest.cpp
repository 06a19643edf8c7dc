// The kit's window filters against the plain definitions, computed pixel by
// pixel, on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

KitBitmap Noise(int w, int h, int bits, unsigned seed) {
  KitBitmap b;
  EXPECT_EQ(KitCreateBitmap(b, w, h, bits), KIT_SUCCESS);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * bits / 8; ++i) b.Row(y)[i] = uint8_t(rng() % 7 == 0 ? 255 : rng() & 255);
  return b;
}

std::vector<uint8_t> Bytes(const KitBitmap& b) {
  std::vector<uint8_t> v;
  for (int y = 0; y < b.height; ++y) v.insert(v.end(), b.Row(y), b.Row(y) + b.width * b.bitsPerPixel / 8);
  return v;
}

// pick(window) for every colour channel of every pixel in the region, over
// the size x size window, the border repeated.
template <typename Pick>
std::vector<uint8_t> Reference(const KitBitmap& b, int size, Pick pick) {
  std::vector<uint8_t> out = Bytes(b);
  int bpp = b.bitsPerPixel / 8, ch = bpp == 1 ? 1 : 3, lo = (size - 1) / 2, hi = size / 2;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      if (!b.region.empty() && !b.region[size_t(y) * b.width + x]) continue;
      for (int c = 0; c < ch; ++c) {
        std::vector<uint8_t> win;
        for (int dy = -lo; dy <= hi; ++dy)
          for (int dx = -lo; dx <= hi; ++dx)
            win.push_back(b.Row(std::clamp(y + dy, 0, b.height - 1))[std::clamp(x + dx, 0, b.width - 1) * bpp + c]);
        out[(size_t(y) * b.width + x) * bpp + c] = pick(win);
      }
    }
  return out;
}

struct Case { int w, h, bits, size; bool region; int perspective = KIT_TOP_DOWN; };

// Each case's picture through filter(bitmap, size) on 1, 3 and 8 threads
// gives the reference's bytes.
template <typename Filter, typename Pick>
void ExpectReferenceOnAnyThreads(const std::vector<Case>& cases, Filter filter, Pick pick) {
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << "x" << k.bits << " size " << k.size);
    KitBitmap b = Noise(k.w, k.h, k.bits, unsigned(k.w * 131 + k.bits));
    b.viewPerspective = k.perspective;
    if (k.region) {
      ASSERT_EQ(KitSetRegionRect(b, {2, 1, k.w - 3, k.h - 2}), KIT_SUCCESS);
    }
    const std::vector<uint8_t> want = Reference(b, k.size, pick);
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      KitBitmap c;
      ASSERT_EQ(KitCopyBitmap(c, b), KIT_SUCCESS);
      KitSetWorkerThreads(threads);
      ASSERT_EQ(filter(c, k.size), KIT_SUCCESS);
      EXPECT_EQ(Bytes(c), want);
    }
    KitSetWorkerThreads(0);
  }
}

// Every depth, with and without a region, narrow and tall pictures, rows
// stored bottom-up, windows reaching several rows past the bands the rows
// are cut into: the (size*size/2 + 1)-th smallest of the window.
TEST(KitMedian, MatchesThePlainMedianOnOneAndManyThreads) {
  ExpectReferenceOnAnyThreads(
      {{37, 23, 32, 3, false}, {37, 23, 24, 3, true}, {37, 23, 8, 3, false},
       {1, 5, 32, 3, false},   {6, 1, 24, 3, false},  {29, 17, 32, 2, false},
       {29, 17, 24, 5, true},  {64, 40, 32, 4, false}, {45, 203, 24, 3, false},
       {33, 157, 8, 3, true},  {19, 149, 32, 3, false, KIT_BOTTOM_UP},
       {23, 131, 32, 9, true}, {31, 97, 8, 6, false, KIT_BOTTOM_UP}},
      [](KitBitmap& c, int size) { return KitMedian(c, size); },
      [](std::vector<uint8_t>& win) {
        std::nth_element(win.begin(), win.begin() + win.size() / 2, win.end());
        return win[win.size() / 2];
      });
}

// Odd and even boxes, boxes larger than the picture: the rounded mean.
TEST(KitAverage, MatchesThePlainBoxMeanOnOneAndManyThreads) {
  ExpectReferenceOnAnyThreads(
      {{37, 123, 24, 3, false}, {37, 123, 32, 4, true}, {41, 97, 8, 5, false},
       {29, 150, 32, 8, false, KIT_BOTTOM_UP}, {13, 9, 24, 21, true},
       {1, 40, 8, 2, false}, {40, 1, 32, 3, false}},
      [](KitBitmap& c, int size) { return KitAverage(c, size); },
      [](const std::vector<uint8_t>& win) {
        int sum = 0;
        for (uint8_t v : win) sum += v;
        const int area = int(win.size());
        return uint8_t((sum + area / 2) / area);
      });
}

}  // namespace
