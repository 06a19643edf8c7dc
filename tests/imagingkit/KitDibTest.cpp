/*
 * Hand-built byte arrays are fed to the DIB readers, and the resulting pixels or error codes are
 * compared with expected ones. The builders size a vector first and then poke little-endian fields
 * into it at fixed header offsets, so tests can spoil one field of an otherwise valid block.
 * Direct reading to 32 bits is checked against a slower two-step reference, which also supplies
 * the expected error codes. The last test writes small files whose headers claim huge pictures, to
 * separate reading the header from loading the pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KitTestSupport.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// Stores the low 16 bits of x, low byte first, and drops the rest. The vector is not grown, so at
// + 1 must already lie inside it.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) { v[at] = uint8_t(x); v[at + 1] = uint8_t(x >> 8); }
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { Put16(v, at, x & 0xFFFF); Put16(v, at + 2, x >> 16); }

// A valid 8-bit 4x2 packed DIB with a full palette.
std::vector<uint8_t> ValidDib() {
  // 40 header bytes, 256 palette entries of 4 bytes, then two rows of 4 bytes. A row of four 8-bit
  // pixels already fills a multiple of 4, so there is no padding.
  std::vector<uint8_t> v(40 + 1024 + 8, 0);
  Put32(v, 0, 40);
  Put32(v, 4, 4);
  Put32(v, 8, 2);
  Put16(v, 12, 1);
  Put16(v, 14, 8);
  for (int i = 0; i < 256; ++i) v[size_t(40 + i * 4)] = uint8_t(i);
  // Pixels count from 1 to 8, so each indexes a different palette entry and none is left at zero.
  for (int i = 0; i < 8; ++i) v[40 + 1024 + size_t(i)] = uint8_t(i + 1);
  return v;
}

TEST(KitDib, RoundTripKeepsPixelsAndOrientation) {
  for (int bits : {8, 24, 32}) {
    KitBitmap src = MakeGradient(7, 5);
    KitBitmap conv;
    ASSERT_EQ(KitCopyBitmap(conv, src), KIT_SUCCESS);
    if (bits == 24) {
      KitBitmap b24;
      ASSERT_EQ(KitCreateBitmap(b24, 7, 5, 24), KIT_SUCCESS);
      // The 24-bit case is derived from the 32-bit gradient row by row; 7 pixels take 21 bytes, so
      // these rows need padding in the DIB.
      for (int y = 0; y < 5; ++y) KitConvertBuffer(b24.Row(y), 24, 1, {}, src.Row(y), 32, 1, {}, 7);
      conv = std::move(b24);
    } else if (bits == 8) {
      KitBitmap b8;
      ASSERT_EQ(KitCreateBitmap(b8, 7, 5, 8), KIT_SUCCESS);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) b8.Row(y)[x] = uint8_t(x * 30 + y);
      conv = std::move(b8);
    }
    std::vector<uint8_t> dib;
    ASSERT_EQ(KitToPackedDib(conv, dib), KIT_SUCCESS);
    KitBitmap back;
    ASSERT_EQ(KitFromPackedDib(back, dib.data(), dib.size()), KIT_SUCCESS);
    EXPECT_NE(back.viewPerspective, KIT_TOP_DOWN);  // positive height: bottom-up
    EXPECT_EQ(Pixels(back), Pixels(conv)) << bits;
    // The pixels must match both before and after this call: changing the stored row order may not
    // change what the picture shows.
    ASSERT_EQ(KitChangeViewPerspective(back, KIT_TOP_DOWN), KIT_SUCCESS);
    EXPECT_EQ(Pixels(back), Pixels(conv)) << bits;
  }
}

TEST(KitDib, ValidationTable) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
    size_t cut;  // bytes removed from the end
    int expected;
  };
  // Each row damages one thing in the valid block. For the cut palette, 1072 - 600 leaves 472
  // bytes, well short of the 1064 that header and palette need.
  const Case cases[] = {
      {"valid", [](std::vector<uint8_t>&) {}, 0, KIT_SUCCESS},
      {"top-down", [](std::vector<uint8_t>& v) { Put32(v, 8, uint32_t(-2)); }, 0, KIT_SUCCESS},
      {"header too small", [](std::vector<uint8_t>& v) { Put32(v, 0, 12); }, 0, KIT_INVALID_FORMAT},
      {"header beyond block", [](std::vector<uint8_t>& v) { Put32(v, 0, 5000); }, 0, KIT_INVALID_FORMAT},
      {"planes 2", [](std::vector<uint8_t>& v) { Put16(v, 12, 2); }, 0, KIT_INVALID_FORMAT},
      {"depth 7", [](std::vector<uint8_t>& v) { Put16(v, 14, 7); }, 0, KIT_INVALID_FORMAT},
      {"depth 0", [](std::vector<uint8_t>& v) { Put16(v, 14, 0); }, 0, KIT_INVALID_FORMAT},
      {"compression JPEG", [](std::vector<uint8_t>& v) { Put32(v, 16, 4); }, 0, KIT_UNSUPPORTED},
      {"bit fields at 8 bits", [](std::vector<uint8_t>& v) { Put32(v, 16, 3); }, 0, KIT_INVALID_FORMAT},
      {"257 colours", [](std::vector<uint8_t>& v) { Put32(v, 32, 257); }, 0, KIT_INVALID_FORMAT},
      {"huge colour count", [](std::vector<uint8_t>& v) { Put32(v, 32, 0xFFFFFFFF); }, 0, KIT_INVALID_FORMAT},
      {"zero width", [](std::vector<uint8_t>& v) { Put32(v, 4, 0); }, 0, KIT_INVALID_DIMENSIONS},
      {"negative width", [](std::vector<uint8_t>& v) { Put32(v, 4, uint32_t(-4)); }, 0, KIT_INVALID_DIMENSIONS},
      {"zero height", [](std::vector<uint8_t>& v) { Put32(v, 8, 0); }, 0, KIT_INVALID_DIMENSIONS},
      {"INT_MIN height", [](std::vector<uint8_t>& v) { Put32(v, 8, 0x80000000u); }, 0, KIT_INVALID_DIMENSIONS},
      {"100000 x 100000", [](std::vector<uint8_t>& v) { Put32(v, 4, 100000); Put32(v, 8, 100000); }, 0,
       KIT_INVALID_DIMENSIONS},
      {"rows cut short", [](std::vector<uint8_t>&) {}, 1, KIT_INVALID_FORMAT},
      {"palette cut short", [](std::vector<uint8_t>&) {}, 600, KIT_INVALID_FORMAT},
      {"rows that overflow 32 bits", [](std::vector<uint8_t>& v) { Put32(v, 4, 200000); Put32(v, 8, 1000); }, 0,
       KIT_INVALID_FORMAT},
      {"top-down RLE", [](std::vector<uint8_t>& v) { Put32(v, 16, 1); Put32(v, 8, uint32_t(-2)); }, 0,
       KIT_INVALID_FORMAT},
  };
  for (const Case& c : cases) {
    // A fresh block for each case keeps one case's damage out of the next. The cut comes after
    // spoil, which writes at fixed offsets and needs the full length.
    std::vector<uint8_t> v = ValidDib();
    c.spoil(v);
    v.resize(v.size() - c.cut);
    KitBitmap b;
    EXPECT_EQ(KitFromPackedDib(b, v.data(), v.size()), c.expected) << c.what;
    // A refusal must leave the bitmap empty, not half filled with the size or palette read so far.
    if (c.expected != KIT_SUCCESS) {
      EXPECT_TRUE(b.IsEmpty()) << c.what;
    }
  }
  KitBitmap b;
  EXPECT_EQ(KitFromPackedDib(b, nullptr, 0), KIT_INVALID_FORMAT);
  std::vector<uint8_t> v = ValidDib();
  // 39 bytes is one short of the smallest accepted header, although the data behind the pointer is
  // valid.
  EXPECT_EQ(KitFromPackedDib(b, v.data(), 39), KIT_INVALID_FORMAT);
}

TEST(KitDib, SixteenAndThirtyTwoBitFields) {
  // 2x1 565 DIB: pure red and pure blue.
  std::vector<uint8_t> v(40 + 12 + 4, 0);
  // Compression 3 puts three 4-byte colour masks after the header, at 40, 44 and 48, so the pixels
  // start at 52.
  Put32(v, 0, 40); Put32(v, 4, 2); Put32(v, 8, 1); Put16(v, 12, 1); Put16(v, 14, 16); Put32(v, 16, 3);
  Put32(v, 40, 0xF800); Put32(v, 44, 0x07E0); Put32(v, 48, 0x001F);
  Put16(v, 52, 0xF800); Put16(v, 54, 0x001F);
  KitBitmap b;
  ASSERT_EQ(KitFromPackedDib(b, v.data(), v.size()), KIT_SUCCESS);
  ASSERT_EQ(b.bitsPerPixel, 24);
  // Result bytes run blue, green, red. The 5-bit red value 31 must widen to the full 255, not to
  // 248 as a plain shift would give.
  EXPECT_EQ(b.Row(0)[2], 255);
  EXPECT_EQ(b.Row(0)[0], 0);
  EXPECT_EQ(b.Row(0)[3], 255);
  EXPECT_EQ(b.Row(0)[5], 0);
  Put32(v, 40, 0);  // a zero mask is refused
  EXPECT_EQ(KitFromPackedDib(b, v.data(), v.size()), KIT_INVALID_FORMAT);
}

// An uncompressed DIB of any depth with varied bytes (palette included).
std::vector<uint8_t> PatternDib(int bits, int width, int height, uint32_t compression = KIT_BI_RGB) {
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes.
  const size_t stride = size_t((width * bits + 31) / 32 * 4);
  const size_t colours = bits <= 8 ? size_t(1) << bits : 0;
  const size_t masks = compression == KIT_BI_BITFIELDS ? 12 : 0;
  // A negative height marks a top-down DIB; its magnitude still gives the number of rows.
  const size_t rows = stride * size_t(height < 0 ? -height : height);
  std::vector<uint8_t> v(40 + masks + colours * 4 + rows, 0);
  Put32(v, 0, 40); Put32(v, 4, uint32_t(width)); Put32(v, 8, uint32_t(height)); Put16(v, 12, 1);
  // The two resolutions, in pixels per metre, differ on purpose: about 300 and 72 dots per inch,
  // so swapped axes would show.
  Put16(v, 14, uint32_t(bits)); Put32(v, 16, compression); Put32(v, 24, 11811); Put32(v, 28, 2835);
  if (masks) { Put32(v, 40, 0x00FF0000); Put32(v, 44, 0x0000FF00); Put32(v, 48, 0x000000FF); }
  // Filling starts after the masks, which must stay intact. The second term shifts the sequence
  // every 32 bytes so that rows do not simply repeat.
  for (size_t i = 40 + masks; i < v.size(); ++i) v[i] = uint8_t(i * 37 + (i >> 5) * 11);
  return v;
}

// What reading a DIB and converting its rows to 32 bits gives.
int ReferenceTo32(KitBitmap& out, const std::vector<uint8_t>& dib, int order) {
  KitBitmap read;
  int rc = KitFromPackedDib(read, dib.data(), dib.size());
  // Early returns leave out untouched, so a failed reference stays empty and only its code is
  // compared.
  if (rc != KIT_SUCCESS) return rc;
  KitBitmap b;
  rc = KitCreateBitmap(b, read.width, read.height, 32, order, KIT_TOP_DOWN);
  if (rc != KIT_SUCCESS) return rc;
  for (int y = 0; y < read.height; ++y)
    KitConvertBuffer(b.Row(y), 32, order, {}, read.Row(y), read.bitsPerPixel, read.colourOrder, read.palette, read.width);
  // Converting rows carries pixels only, so the resolution has to be copied separately.
  b.xResolution = read.xResolution;
  b.yResolution = read.yResolution;
  out = std::move(b);
  return KIT_SUCCESS;
}

TEST(KitDib, ReadingStraightTo32BitsMatchesReadingThenConverting) {
  std::vector<std::vector<uint8_t>> dibs = {
      PatternDib(32, 5, 3), PatternDib(32, 5, -3), PatternDib(24, 3, 4), PatternDib(24, 3, -4),
      PatternDib(8, 6, 2),  PatternDib(4, 5, -2),  PatternDib(1, 9, 2),  PatternDib(16, 3, 2),
      PatternDib(32, 2, 2, KIT_BI_BITFIELDS), ValidDib()};
  // Damaged blocks fail as the reader fails.
  std::vector<uint8_t> shortRows = PatternDib(32, 5, 3);
  // One missing byte makes the last row incomplete.
  shortRows.pop_back();
  std::vector<uint8_t> zeroWidth = PatternDib(24, 3, 4);
  Put32(zeroWidth, 4, 0);
  std::vector<uint8_t> huge = PatternDib(32, 5, 3);
  // The header now claims rows of 1,200,000 bytes while the block still holds rows of 20.
  Put32(huge, 4, 300000);
  dibs.push_back(shortRows);
  dibs.push_back(zeroWidth);
  dibs.push_back(huge);
  for (size_t i = 0; i < dibs.size(); ++i) {
    for (int order : {KIT_ORDER_BGR, KIT_ORDER_RGB}) {
      KitBitmap want, got;
      // The expected code comes from the reference, so both paths must agree on failures as well
      // as on pixels.
      const int rc = ReferenceTo32(want, dibs[i], order);
      ASSERT_EQ(KitPackedDibTo32(got, dibs[i].data(), dibs[i].size(), order), rc) << i;
      if (rc != KIT_SUCCESS) {
        EXPECT_TRUE(got.IsEmpty()) << i;
        continue;
      }
      EXPECT_EQ(got.viewPerspective, KIT_TOP_DOWN);
      EXPECT_EQ(got.colourOrder, order);
      EXPECT_EQ(got.bitsPerPixel, 32);
      EXPECT_EQ(got.xResolution, want.xResolution) << i;
      EXPECT_EQ(got.yResolution, want.yResolution) << i;
      EXPECT_EQ(Pixels(got), Pixels(want)) << "dib " << i << " order " << order;
    }
  }
}

TEST(KitLimits, HugeDimensionsAreRefusedWithoutDecoding) {
  TempDir dir;
  // BMP header claiming 100000 x 100000 at 24 bits, with no pixels behind it.
  std::vector<uint8_t> bmp(54, 0);
  bmp[0] = 'B'; bmp[1] = 'M';
  Put32(bmp, 2, 54); Put32(bmp, 10, 54);
  // The info header begins at 14, after the file header, so width is at 14 + 4 = 18 and the depth
  // at 14 + 14 = 28.
  Put32(bmp, 14, 40); Put32(bmp, 18, 100000); Put32(bmp, 22, 100000); Put16(bmp, 26, 1); Put16(bmp, 28, 24);
  WriteBytes(dir.File("huge.bmp"), bmp);
  // PNG signature and an IHDR for 100000 x 100000 RGBA (CRC included).
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0};
  {
    // CRC-32 over type and data.
    uint32_t crc = 0xFFFFFFFF;
    // Starts at 12 to skip the 8-byte signature and the 4-byte length, which the PNG checksum does
    // not cover.
    for (size_t i = 12; i < png.size(); ++i) {
      crc ^= png[i];
      // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
      // is applied without a branch.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    // PNG stores numbers high byte first, so Put32 would write the checksum in the wrong order.
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
  }
  WriteBytes(dir.File("huge.png"), png);
  for (const char* name : {"huge.bmp", "huge.png"}) {
    KitFileInfo info;
    // Info must succeed from the header alone and report the claimed size; only the load below is
    // refused.
    ASSERT_EQ(KitGetFileInfo(dir.File(name), info), KIT_SUCCESS) << name;
    EXPECT_EQ(info.width, 100000);
    EXPECT_EQ(info.height, 100000);
    KitBitmap b;
    EXPECT_EQ(KitLoadFile(dir.File(name), b, 32, KIT_ORDER_BGR), KIT_INVALID_DIMENSIONS) << name;
    EXPECT_TRUE(b.IsEmpty());
  }
  KitBitmap b;
  EXPECT_EQ(KitCreateBitmap(b, 100000, 100000, 32), KIT_INVALID_DIMENSIONS);
  // One row of 524288 bytes is little memory, so this refusal concerns the length of a side, not
  // the total size.
  EXPECT_EQ(KitCreateBitmap(b, 1 << 19, 1, 8), KIT_INVALID_DIMENSIONS);
  EXPECT_EQ(KitCreateBitmap(b, 0, 5, 8), KIT_INVALID_DIMENSIONS);
  // The size is fine here; a depth of 13 is reported as a bad parameter instead of bad dimensions.
  EXPECT_EQ(KitCreateBitmap(b, 5, 5, 13), KIT_INVALID_PARAMETER);
}

}  // namespace
