// OS/2 bitmaps, and what the kit says about files it refuses or reads only
// in part.
#include <gtest/gtest.h>

#include <cstring>

#include "KitTestSupport.h"
#include "platform/imagingkit/KitFile.h"

namespace {

std::vector<uint8_t> Le(uint32_t v, int bytes) {
  std::vector<uint8_t> out;
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); }

// "BM", file size, reserved, offset of the rows.
std::vector<uint8_t> FileHeader(uint32_t fileSize, uint32_t offBits) {
  std::vector<uint8_t> v = {'B', 'M'};
  Append(v, Le(fileSize, 4));
  Append(v, Le(0, 4));
  Append(v, Le(offBits, 4));
  return v;
}

uint32_t PixelAt(const KitBitmap& b, int x, int y) {
  const uint8_t* p = b.Row(y) + x * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(KitOs2Bitmap, CoreHeaderWithShortPaletteAndVersionTwoHeader) {
  TempDir dir;
  // OS/2 1.x: 3 x 2 at 4 bits, a palette of two three-byte entries (the
  // rows' offset says so), bottom row first. Index 2 has no entry: black.
  std::vector<uint8_t> core = FileHeader(14 + 12 + 6 + 8, 14 + 12 + 6);
  Append(core, {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 4, 0});
  Append(core, {0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0});
  Append(core, {0x10, 0x20, 0, 0});  // bottom row: 1 0 2
  Append(core, {0x01, 0x00, 0, 0});  // top row: 0 1 0
  // OS/2 2.x: 2 x 1 at 24 bits, the Windows fields then 24 bytes of its own.
  std::vector<uint8_t> v2 = FileHeader(14 + 64 + 8, 14 + 64);
  Append(v2, Le(64, 4));
  Append(v2, Le(2, 4));
  Append(v2, Le(1, 4));
  Append(v2, Le(1, 2));
  Append(v2, Le(24, 2));
  v2.resize(14 + 64, 0);
  Append(v2, {1, 2, 3, 4, 5, 6, 0, 0});

  KitBitmap b;
  WriteBytes(dir.File("core.bmp"), core);
  KitFileInfo info;
  ASSERT_EQ(KitGetFileInfo(dir.File("core.bmp"), info), KIT_SUCCESS);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.bitsPerPixel, 4);
  ASSERT_EQ(KitLoadFile(dir.File("core.bmp"), b, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  EXPECT_EQ(PixelAt(b, 0, 0), 0x302010u);
  EXPECT_EQ(PixelAt(b, 1, 0), 0xD0E0F0u);
  EXPECT_EQ(PixelAt(b, 0, 1), 0xD0E0F0u);
  EXPECT_EQ(PixelAt(b, 2, 1), 0u);

  WriteBytes(dir.File("v2.bmp"), v2);
  ASSERT_EQ(KitLoadFile(dir.File("v2.bmp"), b, 32, KIT_ORDER_BGR), KIT_SUCCESS);
  EXPECT_EQ(PixelAt(b, 0, 0), 0x030201u);
  EXPECT_EQ(PixelAt(b, 1, 0), 0x060504u);
  // Its compression 3 is Huffman coding, not the Windows bit fields.
  v2[14 + 16] = 3;
  WriteBytes(dir.File("v2.bmp"), v2);
  EXPECT_EQ(KitLoadFile(dir.File("v2.bmp"), b, 32, KIT_ORDER_BGR), KIT_UNSUPPORTED);
}

std::vector<uint8_t> Saved(const KitBitmap& b, int format, int bits) {
  std::vector<uint8_t> out;
  EXPECT_EQ(KitSaveMemory(out, b, format, bits), KIT_SUCCESS);
  return out;
}

// Offset of a PNG chunk's length field.
size_t FindChunk(const std::vector<uint8_t>& png, const char* tag) {
  for (size_t i = 8; i + 8 <= png.size(); ++i)
    if (std::memcmp(&png[i + 4], tag, 4) == 0) return i;
  return 0;
}

// A GIF of two noisy 40 x 30 frames on a 48 x 36 screen, the second at
// (x, y); noisy enough that each frame's data spans many sub-blocks.
std::vector<uint8_t> TwoFrameGif(const TempDir& dir, int x, int y) {
  KitBitmapList list;
  list.width = 48;
  list.height = 36;
  for (int i = 0; i < 2; ++i) {
    KitBitmap f;
    KitCreateBitmap(f, 40, 30, 8);
    f.palette.assign(256, KitRGBQuad{});
    for (int c = 0; c < 256; ++c) f.palette[size_t(c)] = {uint8_t(c), uint8_t(c * 3), uint8_t(c * 7), 0};
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 40; ++c) f.Row(r)[c] = uint8_t((r * 97 + c * 31 + i * 13) * (c + 7) * (r + 3));
    KitListAppendMove(list, std::move(f), 10, 0, i ? x : 0, i ? y : 0);
  }
  std::string path = dir.File("two.gif");
  EXPECT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 8), KIT_SUCCESS);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Refused files carry the codec's words; partly decoded ones load and say
// they are incomplete; sound files say nothing.
TEST(KitLoadReport, RefusedAndPartlyDecodedFiles) {
  TempDir dir;
  const KitBitmap picture = MakeGradient(64, 48, false);
  const std::vector<uint8_t> png = Saved(picture, KIT_FORMAT_PNG, 24);
  const std::vector<uint8_t> jpeg = Saved(picture, KIT_FORMAT_JPEG, 24);

  std::vector<uint8_t> badCrc = png;
  const size_t idat = FindChunk(png, "IDAT");
  badCrc[idat + 8 + (size_t(png[idat + 2]) << 8 | png[idat + 3])] ^= 0x55;
  std::vector<uint8_t> noImage(png.begin(), png.begin() + 8 + 25);
  noImage.insert(noImage.end(), png.end() - 12, png.end());  // IEND
  std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 6 / 10));
  std::vector<uint8_t> gif = TwoFrameGif(dir, 2, 2);
  std::vector<uint8_t> cutGif(gif.begin(), gif.end() - 8);
  // The second frame reaches 44 x 34; the screen says 42 x 32.
  std::vector<uint8_t> outside = TwoFrameGif(dir, 4, 4);
  outside[6] = 42;
  outside[8] = 32;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool loads;
    bool incomplete;
    const char* words;  // part of the message, or null for none
  };
  const Case cases[] = {
      {"sound.png", png, true, false, nullptr},
      {"sound.jpg", jpeg, true, false, nullptr},
      {"sound.gif", gif, true, false, nullptr},
      {"crc.png", badCrc, false, false, "CRC error"},
      {"noimage.png", noImage, false, false, ""},
      {"cut.jpg", cutJpeg, true, true, "Premature end of JPEG file"},
      {"cut.gif", cutGif, true, true, ""},
      // Every frame whole: what lies outside the screen is only not shown.
      {"outside.gif", outside, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File(c.name), c.bytes);
    KitBitmap b;
    EXPECT_EQ(KitLoadFile(dir.File(c.name), b, 32, KIT_ORDER_BGR) == KIT_SUCCESS, c.loads);
    const KitLoadReport& report = KitLastLoadReport();
    EXPECT_EQ(report.incomplete, c.incomplete);
    if (c.words) {
      EXPECT_NE(report.message.find(c.words), std::string::npos) << report.message;
      EXPECT_FALSE(report.message.empty());
    } else {
      EXPECT_EQ(report.message, "");
    }
  }
  // A cut frame keeps the rows before the cut, and the info counts it.
  KitBitmapList list;
  WriteBytes(dir.File("cut.gif"), cutGif);
  ASSERT_EQ(KitLoadFileList(dir.File("cut.gif"), list, 0, KIT_ORDER_BGR), KIT_SUCCESS);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(KitLastLoadReport().incomplete);
  KitBitmapList sound;
  WriteBytes(dir.File("sound.gif"), gif);
  ASSERT_EQ(KitLoadFileList(dir.File("sound.gif"), sound, 0, KIT_ORDER_BGR), KIT_SUCCESS);
  ASSERT_EQ(sound.Count(), 2);
  for (int c = 0; c < 40; ++c) EXPECT_EQ(list.items[1].bitmap.Row(0)[c], sound.items[1].bitmap.Row(0)[c]) << c;
  KitFileInfo info;
  ASSERT_EQ(KitGetFileInfo(dir.File("cut.gif"), info), KIT_SUCCESS);
  EXPECT_EQ(info.pageCount, 2);
}

}  // namespace
