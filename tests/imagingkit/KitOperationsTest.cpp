/*
 * Small pictures with known bytes go through the kit's in-place operations, and single bytes or
 * whole pixel sets are compared with values worked out by hand. Most operations overwrite their
 * bitmap, so tests copy the source first when they need it again, and steps run on the same bitmap
 * build on the previous result. Byte offsets in a row follow blue, green, red and, at 32 bits,
 * alpha. Besides results, the tests pin what must stay untouched, such as alpha, pixels outside a
 * region and reserved palette entries, and which arguments are refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "KitTestSupport.h"
#include "platform/framework/Random.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitImageProcessing.h"

namespace {

// All 24 bytes except a few alphas are distinct across pixels: pixel n, counted row by row from 0,
// has blue 3n + 1 and alpha 10(n + 1), so the first byte tells where a pixel came from.
KitBitmap Small() {
  // 3 x 2, bytes B, G, R, A.
  KitBitmap b;
  KitCreateBitmap(b, 3, 2, 32);
  const uint8_t px[6][4] = {{1, 2, 3, 10}, {4, 5, 6, 20}, {7, 8, 9, 30},
                            {10, 11, 12, 40}, {13, 14, 15, 50}, {16, 17, 18, 60}};
  for (int i = 0; i < 6; ++i) std::memcpy(b.Row(i / 3) + (i % 3) * 4, px[i], 4);
  return b;
}

TEST(KitOperations, InvertKeepsAlphaAndRespectsRegion) {
  KitBitmap b = Small();
  ASSERT_EQ(KitInvert(b), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[0], 254);
  EXPECT_EQ(b.Row(0)[2], 252);
  EXPECT_EQ(b.Row(0)[3], 10);
  // Byte 8 + 2 is the red of the third pixel, the last one in the picture.
  EXPECT_EQ(b.Row(1)[8 + 2], 255 - 18);
  KitBitmap c = Small();
  // The right edge is exclusive, so the region covers column 1 only: there 4 becomes 251, while 1
  // in column 0 and 16 in column 2 stay.
  ASSERT_EQ(KitSetRegionRect(c, {1, 0, 2, 2}), KIT_SUCCESS);
  ASSERT_EQ(KitInvert(c), KIT_SUCCESS);
  EXPECT_EQ(c.Row(0)[0], 1);
  EXPECT_EQ(c.Row(0)[4], 251);
  EXPECT_EQ(c.Row(1)[8], 16);
}

TEST(KitOperations, FlipReverseAndQuarterTurns) {
  KitBitmap b = Small();
  ASSERT_EQ(KitFlip(b), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[0], 10);
  EXPECT_EQ(b.Row(1)[0], 1);
  // Runs on the flipped picture. Both mirrors together make a half turn, which brings the last
  // pixel, 16 with alpha 60, to the front.
  ASSERT_EQ(KitReverse(b), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[0], 16);
  EXPECT_EQ(b.Row(0)[3], 60);

  KitBitmap r = Small();
  // Angles are in hundredths of a degree, so 9000 is a quarter turn, and the 3 x 2 picture becomes
  // 2 x 3.
  ASSERT_EQ(KitRotate(r, 9000, KIT_ROTATE_RESIZE, 0), KIT_SUCCESS);
  ASSERT_EQ(r.width, 2);
  ASSERT_EQ(r.height, 3);
  // Clockwise: the bottom-left pixel comes to the top-left.
  EXPECT_EQ(r.Row(0)[0], 10);
  EXPECT_EQ(r.Row(0)[4], 1);
  EXPECT_EQ(r.Row(2)[4], 7);
  KitBitmap back = Small();
  // Turning back must restore every pixel exactly; a quarter turn moves pixels without blending
  // them.
  ASSERT_EQ(KitRotate(r, -9000, KIT_ROTATE_RESIZE, 0), KIT_SUCCESS);
  EXPECT_EQ(Pixels(r), Pixels(back));
  ASSERT_EQ(KitRotate(r, 18000, KIT_ROTATE_RESIZE, 0), KIT_SUCCESS);
  EXPECT_EQ(r.Row(0)[0], 16);
}

TEST(KitOperations, RotateByAnyAngleGrowsAndFills) {
  KitBitmap b;
  ASSERT_EQ(KitCreateBitmap(b, 40, 20, 32), KIT_SUCCESS);
  // The colour value holds alpha in the high byte and red in the low one, so this is opaque red,
  // found at byte 2 of a pixel.
  ASSERT_EQ(KitFillBitmap(b, 0xFF0000FF), KIT_SUCCESS);
  ASSERT_EQ(KitRotate(b, 4500, KIT_ROTATE_RESIZE | KIT_ROTATE_RESAMPLE, 0x0000FF00), KIT_SUCCESS);
  EXPECT_EQ(b.width, 43);  // ceil((40 + 20) * cos 45)
  EXPECT_EQ(b.height, 43);
  EXPECT_EQ(b.Row(0)[1], 255);   // corner: fill colour, alpha 0
  EXPECT_EQ(b.Row(0)[3], 0);
  EXPECT_EQ(b.Row(21)[21 * 4 + 2], 255);  // centre: the picture
  EXPECT_EQ(b.Row(21)[21 * 4 + 3], 255);
  KitBitmap k;
  ASSERT_EQ(KitCreateBitmap(k, 40, 20, 24), KIT_SUCCESS);
  // Without the resize flag the picture keeps its 40 x 20 size whatever the angle.
  ASSERT_EQ(KitRotate(k, 3000, 0, 0), KIT_SUCCESS);
  EXPECT_EQ(k.width, 40);
  EXPECT_EQ(k.height, 20);
}

TEST(KitOperations, ResizeNearestAndBilinear) {
  KitBitmap b;
  ASSERT_EQ(KitCreateBitmap(b, 2, 1, 24), KIT_SUCCESS);
  b.Row(0)[0] = 0;
  b.Row(0)[3] = 200;
  KitBitmap n;
  ASSERT_EQ(KitCopyBitmap(n, b), KIT_SUCCESS);
  ASSERT_EQ(KitResize(n, 4, 2, KIT_RESIZE_NORMAL), KIT_SUCCESS);
  // Each source pixel covers two columns, giving 0, 0, 200, 200, and the second row repeats the
  // first.
  EXPECT_EQ(n.Row(1)[0], 0);
  EXPECT_EQ(n.Row(1)[3], 0);
  EXPECT_EQ(n.Row(1)[6], 200);
  // Samples are taken at pixel centres: (x + 0.5) * 2 / 4 - 0.5 gives -0.25, 0.25, 0.75 and 1.25.
  // The ends clamp to 0 and 200, and the middle ones blend to 50 and 150.
  ASSERT_EQ(KitResize(b, 4, 1, KIT_RESIZE_RESAMPLE), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[0], 0);
  EXPECT_EQ(b.Row(0)[3], 50);
  EXPECT_EQ(b.Row(0)[6], 150);
  EXPECT_EQ(b.Row(0)[9], 200);
  EXPECT_EQ(KitResize(b, 0, 3, 0), KIT_INVALID_DIMENSIONS);
}

TEST(KitOperations, ColourReductionPaletteSizes) {
  KitBitmap src = MakeGradient(64, 64, false);
  struct Case { int bits; int flags; int colours; size_t expected; };
  // A colour count of 0 means as many as the depth allows, for example 16 at 4 bits; 100 limits an
  // 8-bit palette to 100 entries.
  const Case cases[] = {
      {1, 0, 0, 2},
      {4, 0, 0, 16},
      {8, 0, 0, 256},
      {8, KIT_CRF_OPTIMIZED_PALETTE, 0, 256},
      {8, KIT_CRF_OPTIMIZED_PALETTE | KIT_CRF_FLOYD_STEINBERG, 100, 100},
      {4, KIT_CRF_OPTIMIZED_PALETTE | KIT_CRF_ORDERED, 0, 16},
  };
  for (const Case& c : cases) {
    KitBitmap b;
    ASSERT_EQ(KitCopyBitmap(b, src), KIT_SUCCESS);
    ASSERT_EQ(KitColourResolution(b, c.bits, c.flags, {}, c.colours), KIT_SUCCESS);
    EXPECT_EQ(b.bitsPerPixel, c.bits);
    EXPECT_EQ(b.palette.size(), c.expected) << c.bits << " " << c.flags;
    // Collects the palette indices in use. At 4 bits the even pixel sits in the high half of the
    // byte; at 1 bit the leftmost pixel is the top bit.
    std::set<int> used;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        used.insert(c.bits == 8 ? b.Row(y)[x] : c.bits == 4 ? (b.Row(y)[x / 2] >> ((x & 1) ? 0 : 4)) & 15 : (b.Row(y)[x / 8] >> (7 - x % 8)) & 1);
    // The set is ordered, so its last element is the largest index, which must fall inside the
    // palette. The next check rules out a picture collapsed to one colour.
    EXPECT_LT(*used.rbegin(), int(c.expected));
    EXPECT_GT(used.size(), 1u);
  }
  // Few colours come through an optimised palette exactly.
  KitBitmap two;
  ASSERT_EQ(KitCreateBitmap(two, 4, 1, 24), KIT_SUCCESS);
  // Pixels are 3 bytes wide, so offsets 0, 4 and 8 are the blue of the first, the green of the
  // second and the red of the third.
  two.Row(0)[0] = 10; two.Row(0)[4] = 20; two.Row(0)[8] = 30;
  ASSERT_EQ(KitColourResolution(two, 8, KIT_CRF_OPTIMIZED_PALETTE), KIT_SUCCESS);
  EXPECT_EQ(two.palette[two.Row(0)[0]], (KitRGBQuad{10, 0, 0, 0}));
  EXPECT_EQ(two.palette[two.Row(0)[1]], (KitRGBQuad{0, 20, 0, 0}));
  EXPECT_EQ(two.palette[two.Row(0)[2]], (KitRGBQuad{0, 0, 30, 0}));
  // A reserved entry stays as given and takes no pixel.
  std::vector<KitRGBQuad> pal(4);
  pal[3] = {127, 0, 127, KIT_ENTRY_RESERVED};
  KitBitmap g;
  ASSERT_EQ(KitCopyBitmap(g, src), KIT_SUCCESS);
  ASSERT_EQ(KitColourResolution(g, 8, KIT_CRF_OPTIMIZED_PALETTE, pal, 4), KIT_SUCCESS);
  ASSERT_EQ(g.palette.size(), 4u);
  EXPECT_EQ(g.palette[3], (KitRGBQuad{127, 0, 127, KIT_ENTRY_RESERVED}));
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) ASSERT_NE(g.Row(y)[x], 3);
}

TEST(KitOperations, PointOperationsGolden) {
  KitBitmap b;
  ASSERT_EQ(KitCreateBitmap(b, 1, 1, 24), KIT_SUCCESS);
  // Sets a grey pixel. Each step below stores its own start value, so it does not depend on the
  // step before.
  auto set = [&](uint8_t v) { b.Row(0)[0] = b.Row(0)[1] = b.Row(0)[2] = v; };
  set(100);
  ASSERT_EQ(KitPosterize(b, 2), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[0], 0);
  set(200);
  ASSERT_EQ(KitSolarize(b, 128), KIT_SUCCESS);
  // Values at or above the threshold are inverted: 255 - 200 = 55.
  EXPECT_EQ(b.Row(0)[0], 55);
  set(100);
  ASSERT_EQ(KitChangeIntensity(b, 200), KIT_SUCCESS);
  // The scale runs to 1000, so 200 adds 200 * 255 / 1000 = 51 to 100.
  EXPECT_EQ(b.Row(0)[0], 151);
  set(228);
  ASSERT_EQ(KitChangeContrast(b, 500), KIT_SUCCESS);
  // The result stops at the top of the byte range and does not wrap.
  EXPECT_EQ(b.Row(0)[0], 255);
  EXPECT_EQ(KitPosterize(b, 1), KIT_INVALID_PARAMETER);
  EXPECT_EQ(KitSolarize(b, 300), KIT_INVALID_PARAMETER);
  // A pure red turned by 120 degrees becomes pure green.
  b.Row(0)[0] = 0; b.Row(0)[1] = 0; b.Row(0)[2] = 255;
  ASSERT_EQ(KitChangeHue(b, 120), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[1], 255);
  EXPECT_EQ(b.Row(0)[2], 0);
  // Works on the green left by the hue change; full desaturation makes the channels equal.
  ASSERT_EQ(KitChangeSaturation(b, -1000), KIT_SUCCESS);
  EXPECT_EQ(b.Row(0)[0], b.Row(0)[1]);
}

TEST(KitOperations, NeighbourhoodFiltersOnFlatAndEdge) {
  KitBitmap b;
  ASSERT_EQ(KitCreateBitmap(b, 8, 8, 32), KIT_SUCCESS);
  ASSERT_EQ(KitFillBitmap(b, 0x80505050), KIT_SUCCESS);
  // Flat areas stay flat under smoothing and sharpening; edges vanish.
  for (auto op : {+[](KitBitmap& x) { return KitAverage(x, 3); }, +[](KitBitmap& x) { return KitMedian(x, 5); },
                  +[](KitBitmap& x) { return KitSharpen(x, 1000); }, +[](KitBitmap& x) { return KitMosaic(x, 3); }}) {
    KitBitmap c;
    ASSERT_EQ(KitCopyBitmap(c, b), KIT_SUCCESS);
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type.
    ASSERT_EQ(op(c), KIT_SUCCESS);
    EXPECT_EQ(Pixels(c), Pixels(b));
  }
  KitBitmap e;
  ASSERT_EQ(KitCopyBitmap(e, b), KIT_SUCCESS);
  ASSERT_EQ(KitSpatialFilter(e, KIT_FILTER_EDGE_ALL), KIT_SUCCESS);
  EXPECT_EQ(e.Row(4)[16], 0);
  // Edge filtering clears the colours but keeps the alpha of 0x80.
  EXPECT_EQ(e.Row(4)[19], 0x80);
  // A single bright pixel: the median removes it, the average spreads it.
  b.Row(4)[16] = 255;
  KitBitmap m;
  ASSERT_EQ(KitCopyBitmap(m, b), KIT_SUCCESS);
  ASSERT_EQ(KitMedian(m, 3), KIT_SUCCESS);
  // Eight of the nine values in the window are 0x50, so the middle one is too.
  EXPECT_EQ(m.Row(4)[16], 0x50);
  ASSERT_EQ(KitAverage(b, 3), KIT_SUCCESS);
  // (255 + 640 + 4) / 9 = 99, where the 4 rounds to nearest. The pixel diagonally next to it has
  // the bright one in its window and gets the same mean; two rows up is out of reach.
  EXPECT_EQ(b.Row(4)[16], (255 + 8 * 0x50 + 4) / 9);
  EXPECT_EQ(b.Row(3)[12], (255 + 8 * 0x50 + 4) / 9);
  EXPECT_EQ(b.Row(2)[16], 0x50);
}

TEST(KitOperations, NoiseUsesTheSharedGenerator) {
  KitBitmap a = MakeGradient(16, 16), b = MakeGradient(16, 16), orig = MakeGradient(16, 16);
  CrtSrand(7);
  ASSERT_EQ(KitAddNoise(a, 300, KIT_CHANNEL_RED), KIT_SUCCESS);
  // Seeding again with the same value replays the random sequence, so both pictures must get
  // identical noise. Without it the second call would continue where the first stopped.
  CrtSrand(7);
  ASSERT_EQ(KitAddNoise(b, 300, KIT_CHANNEL_RED), KIT_SUCCESS);
  EXPECT_EQ(Pixels(a), Pixels(b));
  // Guards against a filter that does nothing, which would pass the comparison above.
  EXPECT_NE(Pixels(a), Pixels(orig));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(a.Row(y)[x * 4], orig.Row(y)[x * 4]);  // blue untouched
      EXPECT_EQ(a.Row(y)[x * 4 + 3], orig.Row(y)[x * 4 + 3]);
    }
}

TEST(KitOperations, AlphaPlaneAndPaletteDepthsRefused) {
  KitBitmap b = Small(), alpha;
  ASSERT_EQ(KitGetAlphaPlane(alpha, b), KIT_SUCCESS);
  EXPECT_EQ(alpha.bitsPerPixel, 8);
  // Three 8-bit pixels are padded to a 4-byte row.
  EXPECT_EQ(alpha.bytesPerLine, 4);
  EXPECT_EQ(alpha.Row(1)[2], 60);
  KitBitmap four;
  ASSERT_EQ(KitCreateBitmap(four, 5, 5, 4), KIT_SUCCESS);
  EXPECT_EQ(KitInvert(four), KIT_BAD_BITMAP);
  EXPECT_EQ(KitGetAlphaPlane(alpha, four), KIT_BAD_BITMAP);
  EXPECT_EQ(KitEmboss(b, 8, 100), KIT_INVALID_PARAMETER);
  // The same bitmap is accepted with 2, so the refusal above is due to the 8 alone.
  EXPECT_EQ(KitEmboss(b, 2, 100), KIT_SUCCESS);
}

}  // namespace
