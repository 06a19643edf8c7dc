/*
 * Checks KitAverage byte for byte against a slow box mean worked out here. Random pictures are
 * built for each case, Reference computes the expected bytes from the untouched source, and
 * KitAverage then runs on a fresh copy for each thread count because it changes its bitmap in
 * place. The thread count is a setting outside the bitmap, so it is set before each run and put to
 * 0 after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

// Collects the pixel bytes row by row without the padding, whose content is no part of the result.
std::vector<uint8_t> Bytes(const KitBitmap& b) {
  std::vector<uint8_t> v;
  for (int y = 0; y < b.height; ++y) v.insert(v.end(), b.Row(y), b.Row(y) + b.width * b.bitsPerPixel / 8);
  return v;
}

// The rounded mean of the size x size box, the border repeated.
std::vector<uint8_t> Reference(const KitBitmap& b, int size) {
  // Starting from a copy leaves alpha and the pixels outside the region as they were.
  std::vector<uint8_t> out = Bytes(b);
  // An even box reaches one further right and down: size 4 covers -1 to 2, size 3 covers -1 to 1.
  const int bpp = b.bitsPerPixel / 8, ch = bpp == 1 ? 1 : 3, lo = (size - 1) / 2, hi = size / 2;
  const int area = size * size;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      if (!b.region.empty() && !b.region[size_t(y) * b.width + x]) continue;
      for (int c = 0; c < ch; ++c) {
        int sum = 0;
        for (int dy = -lo; dy <= hi; ++dy)
          for (int dx = -lo; dx <= hi; ++dx)
            sum += b.Row(std::clamp(y + dy, 0, b.height - 1))[std::clamp(x + dx, 0, b.width - 1) * bpp + c];
        // Adding half the area rounds to nearest. In a 3 by 3 box a sum of 13 gives 17 / 9 = 1,
        // and 14 gives 18 / 9 = 2.
        out[(size_t(y) * b.width + x) * bpp + c] = uint8_t((sum + area / 2) / area);
      }
    }
  return out;
}

// Every depth, with and without a region, odd and even boxes, boxes larger
// than the picture, rows stored bottom-up: the plain box mean on any number
// of threads.
TEST(KitAverage, MatchesThePlainBoxMeanOnOneAndManyThreads) {
  struct Case { int w, h, bits, size; bool region; int perspective = KIT_TOP_DOWN; };
  const Case cases[] = {{37, 123, 24, 3, false}, {37, 123, 32, 4, true},  {41, 97, 8, 5, false},
                        {29, 150, 32, 8, false, KIT_BOTTOM_UP},          {13, 9, 24, 21, true},
                        {1, 40, 8, 2, false},    {40, 1, 32, 3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << "x" << k.bits << " size " << k.size);
    KitBitmap b;
    ASSERT_EQ(KitCreateBitmap(b, k.w, k.h, k.bits), KIT_SUCCESS);
    b.viewPerspective = k.perspective;
    // Seeded from the case, so a failure repeats with the same picture.
    std::mt19937 rng(unsigned(k.w * 17 + k.bits));
    for (int y = 0; y < k.h; ++y)
      for (int i = 0; i < k.w * k.bits / 8; ++i) b.Row(y)[i] = uint8_t(rng());
    if (k.region) {
      ASSERT_EQ(KitSetRegionRect(b, {2, 1, k.w - 3, k.h - 2}), KIT_SUCCESS);
    }
    const std::vector<uint8_t> want = Reference(b, k.size);
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      KitBitmap c;
      ASSERT_EQ(KitCopyBitmap(c, b), KIT_SUCCESS);
      KitSetWorkerThreads(threads);
      ASSERT_EQ(KitAverage(c, k.size), KIT_SUCCESS);
      EXPECT_EQ(Bytes(c), want);
    }
    KitSetWorkerThreads(0);
  }
}

}  // namespace
