/*
 * Saves pictures in each tested format and loads them back, from files and from memory, to see
 * what survives: pixels, palettes, transparency, pages, animation data and resolution. Sources
 * come from MakeIndexed for palette depths and mostly from MakeGradient for true colour. Lossless
 * formats are compared exactly and JPEG within a bound. The last tests cover failure: missing and
 * truncated input, saves that are refused, and libtiff's process-wide error handlers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <tiffio.h>

#include "KitTestSupport.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// Builds a palette picture of 1, 4 or 8 bits whose index changes from pixel to pixel, so a shifted
// row or swapped pixel shows up.
KitBitmap MakeIndexed(int w, int h, int bits) {
  KitBitmap b;
  KitCreateBitmap(b, w, h, bits);
  int n = 1 << bits;
  b.palette.clear();
  // The second value, 255 - i, differs for each index, so no two palette entries are alike and a
  // wrong index cannot hide behind an equal colour.
  for (int i = 0; i < n; ++i) b.palette.push_back({uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11), 0});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel (4, 2) gets 4 * 3 + 2 = 14 at 8 bits, and 14 % 2 = 0 at 1 bit.
      int v = (x * 3 + y) % n;
      uint8_t* row = b.Row(y);
      if (bits == 8) {
        row[x] = uint8_t(v);
      } else if (bits == 4) {
        // Two pixels share a byte, the even one in the high half, and each write keeps the other
        // half. In row 0, x = 2 writes 6 and x = 3 writes 9, which makes 0x69.
        row[x / 2] = uint8_t((x & 1) ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | v << 4);
      } else if (v) {
        // The leftmost pixel is the highest bit, so x = 3 sets 0x10. Bits are set but never
        // cleared, which relies on the new bitmap starting at zero.
        row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  return b;
}

// A width of 13 fills neither whole bytes at 1 and 4 bits nor whole 4-byte groups at 24, where a
// row has 39 bytes and is padded to 40.
TEST(KitCodecs, BmpRoundTripEveryDepth) {
  TempDir dir;
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    KitBitmap src;
    if (bits <= 8) {
      src = MakeIndexed(13, 7, bits);
    } else {
      src = MakeGradient(13, 7);
      if (bits == 24) { ASSERT_EQ(KitColourResolution(src, 24, 0), KIT_SUCCESS); }
    }
    // BMP stores pixels per metre, so 300 an inch is written as 11811. That is 299.9994 on the way
    // back and has to be rounded, not cut, to read 300 again.
    src.xResolution = src.yResolution = 300;
    std::string path = dir.File("a.bmp");
    ASSERT_EQ(KitSaveFile(path, src, KIT_FORMAT_BMP, 0), KIT_SUCCESS);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, KIT_FORMAT_BMP);
    EXPECT_EQ(info.bitsPerPixel, bits);
    EXPECT_EQ(info.width, 13);
    EXPECT_EQ(info.height, 7);
    EXPECT_EQ(info.xResolution, 300);
    KitBitmap back;
    // A depth of 0 keeps the one in the file, as the next check confirms.
    ASSERT_EQ(KitLoadFile(path, back, 0, KIT_ORDER_BGR), KIT_SUCCESS);
    EXPECT_EQ(back.bitsPerPixel, bits);
    // BMP files usually store the bottom row first; the loaded bitmap still has to say top-down.
    EXPECT_EQ(back.viewPerspective, KIT_TOP_DOWN);
    EXPECT_EQ(Pixels(back), Pixels(src));
    if (bits <= 8) { EXPECT_EQ(back.palette, src.palette); }
  }
}

// The odd width of 37 ends each 4-bit row in half a byte, a case the run-length coder has to
// handle.
TEST(KitCodecs, BmpRleRoundTrip) {
  TempDir dir;
  for (int bits : {4, 8}) {
    // Neighbouring indices differ by 3, so without the filled row below there would be no long
    // runs to code.
    KitBitmap src = MakeIndexed(37, 9, bits);
    // Long runs as well as varied stretches.
    std::memset(src.Row(3), bits == 8 ? 5 : 0x55, size_t(src.width * bits / 8));
    std::string path = dir.File("r.bmp");
    ASSERT_EQ(KitSaveFile(path, src, KIT_FORMAT_BMP_RLE, 0), KIT_SUCCESS);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, KIT_FORMAT_BMP_RLE);
    KitBitmap back;
    ASSERT_EQ(KitLoadFile(path, back, 0, KIT_ORDER_BGR), KIT_SUCCESS);
    EXPECT_EQ(Pixels(back), Pixels(src)) << bits;
  }
}

TEST(KitCodecs, PngKeepsAlphaAndLoadsInEitherOrder) {
  TempDir dir;
  KitBitmap src = MakeGradient(31, 17);
  std::string path = dir.File("a.png");
  ASSERT_EQ(KitSaveFile(path, src, KIT_FORMAT_PNG, 0), KIT_SUCCESS);
  KitFileInfo info;
  ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
  EXPECT_EQ(info.format, KIT_FORMAT_PNG);
  EXPECT_EQ(info.bitsPerPixel, 32);
  EXPECT_TRUE(info.hasAlpha);
  KitBitmap back;
  ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  EXPECT_EQ(Pixels(back), Pixels(src));
  KitBitmap rgb;
  ASSERT_EQ(KitLoadFile(path, rgb, 32, KIT_ORDER_RGB), KIT_SUCCESS);
  EXPECT_EQ(rgb.colourOrder, KIT_ORDER_RGB);
  // The same pixel, x = 3 in row 5: red is byte 0 in RGB order and byte 2 in BGR. Alpha is byte 3
  // in both.
  EXPECT_EQ(rgb.Row(5)[4 * 3 + 0], src.Row(5)[4 * 3 + 2]);
  EXPECT_EQ(rgb.Row(5)[4 * 3 + 3], src.Row(5)[4 * 3 + 3]);
}

TEST(KitCodecs, PngPaletteWithTransparentIndex) {
  TempDir dir;
  KitBitmap src = MakeIndexed(8, 4, 8);
  src.hasTransparentColour = true;
  // The flag marks the value as a palette index instead of a colour.
  src.transparentColour = KIT_PALETTE_INDEX | 3;
  std::string path = dir.File("p.png");
  ASSERT_EQ(KitSaveFile(path, src, KIT_FORMAT_PNG, 0), KIT_SUCCESS);
  KitBitmap back;
  ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  // Index 3 must come back with alpha 0 and the others with 255, so the transparent entry has to
  // pass through the file and the conversion to 32 bits.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back.Row(y)[x * 4 + 3], src.Row(y)[x] == 3 ? 0 : 255);
}

TEST(KitCodecs, JpegIsCloseAndQualityMatters) {
  TempDir dir;
  KitBitmap src;
  ASSERT_EQ(KitCreateBitmap(src, 64, 48, 32), KIT_SUCCESS);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = src.Row(y) + x * 4;
      // Smooth ramps that never wrap, since the largest values are 63 * 4 = 252, 47 * 5 = 235 and
      // 128 + 63 = 191. A wrap would make a hard edge, which JPEG reproduces poorly.
      p[0] = uint8_t(x * 4); p[1] = uint8_t(y * 5); p[2] = uint8_t(128 + x - y); p[3] = 255;
    }
  KitSaveOptions best, worst;
  // The quality scale runs backwards: 2 asks for a fine picture and a large file, 255 for a coarse
  // picture and a small one.
  best.quality = 2;
  worst.quality = 255;
  std::vector<uint8_t> big, small;
  ASSERT_EQ(KitSaveMemory(big, src, KIT_FORMAT_JPEG, 24, best), KIT_SUCCESS);
  ASSERT_EQ(KitSaveMemory(small, src, KIT_FORMAT_JPEG, 24, worst), KIT_SUCCESS);
  EXPECT_GT(big.size(), small.size());
  KitBitmap back;
  ASSERT_EQ(KitLoadMemory(big.data(), big.size(), back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  int worstDiff = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) worstDiff = std::max(worstDiff, std::abs(back.Row(y)[x * 4 + c] - src.Row(y)[x * 4 + c]));
  // JPEG is lossy, so the bound is on the worst single channel over the whole picture.
  EXPECT_LE(worstDiff, 12);
  // JPEG carries no alpha, so the loader has to fill it in as opaque.
  EXPECT_EQ(back.Row(10)[4 * 7 + 3], 255);
  KitFileInfo info;
  ASSERT_EQ(KitGetFileInfoMemory(big.data(), big.size(), info), KIT_SUCCESS);
  EXPECT_EQ(info.format, KIT_FORMAT_JPEG);
  EXPECT_EQ(info.compression, KIT_COMPRESSION_JPEG);
}

TEST(KitCodecs, TiffPagesAndCompression) {
  TempDir dir;
  KitBitmapList list;
  // The pages differ in size and depth, so a reader that returned the wrong page, or applied one
  // page's layout to the other, would be noticed.
  KitBitmap a = MakeGradient(20, 10), b = MakeIndexed(9, 5, 8);
  ASSERT_EQ(KitListAppend(list, a, 0, 0), KIT_SUCCESS);
  ASSERT_EQ(KitListAppend(list, b, 0, 0), KIT_SUCCESS);
  struct Case { int format; int compression; };
  for (Case c : {Case{KIT_FORMAT_TIFF, KIT_COMPRESSION_NONE}, Case{KIT_FORMAT_TIFF_LZW, KIT_COMPRESSION_LZW},
                 Case{KIT_FORMAT_TIFF_PACKBITS, KIT_COMPRESSION_PACKBITS}}) {
    std::string path = dir.File("m.tif");
    ASSERT_EQ(KitSaveFileList(path, list, c.format, 0), KIT_SUCCESS);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.pageCount, 2);
    EXPECT_EQ(info.compression, c.compression);
    // The information is that of the first page, 20 wide, not of the 9-wide second one.
    EXPECT_EQ(info.width, 20);
    KitBitmap p0, p1;
    ASSERT_EQ(KitLoadFile(path, p0, 32, KIT_ORDER_BGR, 0), KIT_SUCCESS);
    ASSERT_EQ(KitLoadFile(path, p1, 32, KIT_ORDER_BGR, 1), KIT_SUCCESS);
    EXPECT_EQ(Pixels(p0), Pixels(a));
    ASSERT_EQ(p1.width, 9);
    // Page 1 has a palette but is loaded at 32 bits, so its pixel (4, 2), index 14, must come back
    // as the colour of that entry.
    KitRGBQuad q = b.palette[b.Row(2)[4]];
    EXPECT_EQ(p1.Row(2)[4 * 4 + 0], q.blue);
    EXPECT_EQ(p1.Row(2)[4 * 4 + 2], q.red);
    KitBitmap none;
    // Pages count from 0, so 2 is past the end of a two-page file and gives a negative code.
    EXPECT_LT(KitLoadFile(path, none, 32, KIT_ORDER_BGR, 2), 0);
  }
}

TEST(KitCodecs, AnimatedGifKeepsFramesDelaysDisposalTransparencyAndLoop) {
  TempDir dir;
  KitBitmapList list;
  // The canvas is larger than any frame. The third frame is 4 by 5 at (2, 3), so it ends at 6
  // across and exactly at the bottom, 8.
  list.width = 10;
  list.height = 8;
  for (int i = 0; i < 3; ++i) {
    KitBitmap f = MakeIndexed(6 - i, 5, 8);
    // The middle frame has no transparent colour, which shows that the setting is kept for each
    // frame and does not leak from its neighbours.
    f.hasTransparentColour = i != 1;
    f.transparentColour = KIT_PALETTE_INDEX | uint32_t(i + 1);
    // Each frame gets its own delay, disposal, left and top, so values swapped between frames or
    // fields are caught. The bitmap is moved into the list, and f is not used afterwards.
    ASSERT_EQ(KitListAppendMove(list, std::move(f), 100 * (i + 1), i == 0 ? 0 : i == 1 ? 2 : 3, i, i + 1), KIT_SUCCESS);
  }
  KitSaveOptions opt;
  // 0 means the animation repeats without end.
  opt.loop = 0;
  std::string path = dir.File("anim.gif");
  ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 8, opt), KIT_SUCCESS);
  KitFileInfo info;
  ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
  EXPECT_EQ(info.format, KIT_FORMAT_GIF);
  EXPECT_EQ(info.pageCount, 3);
  EXPECT_EQ(info.loop, 0);
  EXPECT_EQ(info.width, 10);
  KitBitmapList back;
  // Loaded at the file's own depth, so the pixel check below compares palette indices and not
  // colours.
  ASSERT_EQ(KitLoadFileList(path, back, 0, KIT_ORDER_BGR), KIT_SUCCESS);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const KitListItem& it = back.items[size_t(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(it.delay, 100 * (i + 1));
    EXPECT_EQ(it.disposal, i == 0 ? 0 : i == 1 ? 2 : 3);
    EXPECT_EQ(it.left, i);
    EXPECT_EQ(it.top, i + 1);
    EXPECT_EQ(it.bitmap.hasTransparentColour, i != 1);
    if (i != 1) { EXPECT_EQ(it.bitmap.transparentColour, KIT_PALETTE_INDEX | uint32_t(i + 1)); }
    EXPECT_EQ(Pixels(it.bitmap), Pixels(list.items[size_t(i)].bitmap));
    for (int c = 0; c < 6; ++c) EXPECT_EQ(it.bitmap.palette[size_t(c)], list.items[size_t(i)].bitmap.palette[size_t(c)]);
  }
  // Loop counts other than endless, and no loop extension at all.
  for (int loop : {3, KIT_LOOP_NONE}) {
    opt.loop = loop;
    // Cleared in the list so that a count of 3 read back can have come from the save options
    // alone.
    list.loop = KIT_LOOP_NONE;
    ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 8, opt), KIT_SUCCESS);
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.loop, loop);
  }
}

TEST(KitCodecs, GifSingleLoadAt32BitsMakesTransparentPixelsClear) {
  TempDir dir;
  KitBitmap f = MakeIndexed(6, 4, 8);
  f.hasTransparentColour = true;
  f.transparentColour = KIT_PALETTE_INDEX | 2;
  std::string path = dir.File("t.gif");
  ASSERT_EQ(KitSaveFile(path, f, KIT_FORMAT_GIF, 8), KIT_SUCCESS);
  KitBitmap b;
  ASSERT_EQ(KitLoadFile(path, b, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  // The flag stays set even though the palette is gone and alpha now carries the transparency.
  EXPECT_TRUE(b.hasTransparentColour);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(b.Row(y)[x * 4 + 3], f.Row(y)[x] == 2 ? 0 : 255);
}

TEST(KitCodecs, GifOf32BitFramesReducesToRequestedBits) {
  KitBitmapList list;
  KitBitmap a = MakeGradient(16, 16, false);
  ASSERT_EQ(KitListAppend(list, a, 50, 2), KIT_SUCCESS);
  TempDir dir;
  std::string path = dir.File("r.gif");
  // Seven bits allow 128 colours, so the 32-bit frame has to be reduced to indices 0 to 127.
  ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 7), KIT_SUCCESS);
  KitBitmapList back;
  ASSERT_EQ(KitLoadFileList(path, back, 0, KIT_ORDER_BGR), KIT_SUCCESS);
  ASSERT_EQ(back.Count(), 1);
  int maxIndex = 0;
  // Loaded at the file's depth, so each byte of a row is one palette index.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) maxIndex = std::max<int>(maxIndex, back.items[0].bitmap.Row(y)[x]);
  EXPECT_LT(maxIndex, 128);
}

TEST(KitCodecs, FormatsOnlyGraphicsMagickReads) {
  TempDir dir;
  KitBitmap src = MakeGradient(12, 9, false);
  struct Case { int format; const char* name; };
  for (Case c : {Case{KIT_FORMAT_TGA, "x.tga"}, Case{KIT_FORMAT_PCX, "x.pcx"}, Case{KIT_FORMAT_SUN_RASTER, "x.ras"}}) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File(c.name);
    // Saved at 24 bits, so the comparison below covers the three colour channels and leaves alpha
    // out.
    ASSERT_EQ(KitSaveFile(path, src, c.format, 24), KIT_SUCCESS);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, 12);
    EXPECT_EQ(info.height, 9);
    KitBitmap back;
    ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    ASSERT_EQ(back.width, 12);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(back.Row(y)[x * 4 + k], src.Row(y)[x * 4 + k]);
  }
}

TEST(KitCodecs, MissingDamagedAndUnwritable) {
  TempDir dir;
  KitFileInfo info;
  KitBitmap b;
  EXPECT_EQ(KitGetFileInfo(dir.File("nothing.png"), info), KIT_FILE_NOT_FOUND);
  EXPECT_EQ(KitLoadFile(dir.File("nothing.png"), b, 32, KIT_ORDER_BGR), KIT_FILE_NOT_FOUND);
  // Truncated files of each codec fail cleanly.
  KitBitmap src = MakeGradient(40, 30);
  for (int format : {KIT_FORMAT_PNG, KIT_FORMAT_JPEG, KIT_FORMAT_BMP, KIT_FORMAT_GIF, KIT_FORMAT_TIFF}) {
    std::vector<uint8_t> bytes;
    // GIF holds at most 256 colours, so the 32-bit source is reduced to 8 bits for it; the other
    // formats are asked for depth 0.
    ASSERT_EQ(KitSaveMemory(bytes, src, format, format == KIT_FORMAT_GIF ? 8 : 0), KIT_SUCCESS) << format;
    bytes.resize(bytes.size() / 3);
    // A third of the file is too little for any of the five codecs, and the loader must return an
    // error code, not a partial picture.
    EXPECT_LT(KitLoadMemory(bytes.data(), bytes.size(), b, 32, KIT_ORDER_BGR), 0) << format;
  }
  std::vector<uint8_t> junk = {'h', 'e', 'l', 'l', 'o'};
  // Five letters that match no known format must be turned down as well.
  EXPECT_LT(KitLoadMemory(junk.data(), junk.size(), b, 32, KIT_ORDER_BGR), 0);
  EXPECT_EQ(KitSaveFile(dir.File("x.wpg"), src, KIT_FORMAT_WPG, 8), KIT_UNSUPPORTED);
  // The folder does not exist, so the format is fine but the write fails, and the code has to tell
  // the two apart.
  EXPECT_EQ(KitSaveFile(dir.File("no/such/dir.png"), src, KIT_FORMAT_PNG, 0), KIT_FILE_WRITE);
}

TEST(KitCodecs, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.File("keep.png");
  KitBitmap src = MakeGradient(5, 5);
  ASSERT_EQ(KitSaveFile(path, src, KIT_FORMAT_PNG, 0), KIT_SUCCESS);
  // Noted while the good file is in place, to show that the refused save below did not touch it.
  auto before = std::filesystem::file_size(path);
  EXPECT_EQ(KitSaveFile(path, src, KIT_FORMAT_WPG, 0), KIT_UNSUPPORTED);
  EXPECT_EQ(std::filesystem::file_size(path), before);
  // Counts the entries in the folder: just the old file, so the failed save left no half-written
  // one beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace

namespace {
// Set by the handler below and read once at the end of the test.
bool g_processHandlerCalled = false;
void ProcessHandler(const char*, const char*, va_list) { g_processHandlerCalled = true; }
}  // namespace

// Another library in the process may install libtiff handlers of its own
// that must never see our reads: a damaged TIFF fails through ours.
TEST(KitCodecs, DamagedTiffFailsWithoutTheProcessWideHandlers) {
  KitBitmap src;
  ASSERT_EQ(KitCreateBitmap(src, 6, 4, 32), KIT_SUCCESS);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(KitSaveMemory(bytes, src, KIT_FORMAT_TIFF, 24), KIT_SUCCESS);
  KitBitmap back;
  // The undamaged bytes must load first; otherwise the failures below would prove nothing about
  // the damage.
  ASSERT_EQ(KitLoadMemory(bytes.data(), bytes.size(), back, 32, KIT_ORDER_BGR), KIT_SUCCESS);

  // libtiff keeps these handlers for the whole process, so the old ones are kept and put back
  // before the test ends.
  const TIFFErrorHandler oldError = TIFFSetErrorHandler(ProcessHandler);
  const TIFFErrorHandler oldWarning = TIFFSetWarningHandler(ProcessHandler);
  std::vector<uint8_t> damaged = bytes;
  // Bytes 4 to 7 of a TIFF header give the position of the first directory. This one lies far past
  // the end, and so does 0xF0FFFF7F, which is how the same bytes read in the other byte order.
  const uint32_t farDirectory = 0x7FFFFFF0;
  std::memcpy(damaged.data() + 4, &farDirectory, 4);
  EXPECT_NE(KitLoadMemory(damaged.data(), damaged.size(), back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  damaged = bytes;
  damaged.resize(bytes.size() / 2);
  // The result is not checked, because half a file may or may not be readable. What counts is that
  // the process-wide handlers stay silent.
  KitLoadMemory(damaged.data(), damaged.size(), back, 32, KIT_ORDER_BGR);
  TIFFSetErrorHandler(oldError);
  TIFFSetWarningHandler(oldWarning);
  EXPECT_FALSE(g_processHandlerCalled);
}
