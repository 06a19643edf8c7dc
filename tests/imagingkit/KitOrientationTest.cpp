// Pictures whose camera recorded an orientation load upright.
#include <tiffio.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "KitTestSupport.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// Quadrant colours of the stored 16 x 8 picture (B, G, R): top left red,
// top right green, bottom left blue, bottom right white.
enum Corner { TL, TR, BL, BR };
const std::array<std::array<uint8_t, 3>, 4> kColour = {{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}};

KitBitmap Quadrants() {
  KitBitmap b;
  KitCreateBitmap(b, 16, 8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const int corner = (y < 4 ? 0 : 2) + (x < 8 ? 0 : 1);
      std::copy(kColour[size_t(corner)].begin(), kColour[size_t(corner)].end(), b.Row(y) + x * 3);
    }
  return b;
}

// The stored corner that each shown corner (TL, TR, BL, BR) comes from,
// for orientations 1 to 8.
const Corner kShown[8][4] = {
    {TL, TR, BL, BR}, {TR, TL, BR, BL}, {BR, BL, TR, TL}, {BL, BR, TL, TR},
    {TL, BL, TR, BR}, {BL, TL, BR, TR}, {BR, TR, BL, TL}, {TR, BR, TL, BL},
};

// Checks the loaded picture against the stored one turned by orientation.
void ExpectUpright(const KitBitmap& b, int orientation, int tolerance) {
  const bool sideways = orientation >= 5;
  ASSERT_EQ(b.width, sideways ? 8 : 16);
  ASSERT_EQ(b.height, sideways ? 16 : 8);
  const int bytes = b.bitsPerPixel / 8;
  // A pixel well inside each shown corner's quadrant.
  const int xs[2] = {1, b.width - 2}, ys[2] = {1, b.height - 2};
  for (int shown = 0; shown < 4; ++shown) {
    const uint8_t* p = b.Row(ys[shown / 2]) + xs[shown % 2] * bytes;
    const auto& want = kColour[size_t(kShown[orientation - 1][shown])];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[size_t(c)], tolerance) << "corner " << shown << " channel " << c;
  }
}

// A JPEG of the quadrants with an Exif block recording the orientation.
std::vector<uint8_t> JpegWithOrientation(int orientation) {
  std::vector<uint8_t> jpeg;
  EXPECT_EQ(KitSaveMemory(jpeg, Quadrants(), KIT_FORMAT_JPEG, 24), KIT_SUCCESS);
  const std::vector<uint8_t> app1 = {
      0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,  // APP1, length, Exif
      'I', 'I', 42, 0, 8, 0, 0, 0,                   // TIFF header, first directory at 8
      1, 0,                                          // one entry:
      0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0,  // Orientation, SHORT, 1
      0, 0, 0, 0};                                   // no next directory
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

TEST(KitOrientation, JpegExifOrientationTurnsThePictureUpright) {
  TempDir dir;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string path = dir.File("photo.jpg");
    WriteBytes(path, JpegWithOrientation(orientation));
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.width, orientation >= 5 ? 8 : 16);
    EXPECT_EQ(info.height, orientation >= 5 ? 16 : 8);
    KitBitmap b;
    ASSERT_EQ(KitLoadFile(path, b, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    ExpectUpright(b, orientation, 24);
  }
}

TEST(KitOrientation, SavingWritesTheUprightPictureWithoutTheTag) {
  TempDir dir;
  const std::string path = dir.File("photo.jpg");
  WriteBytes(path, JpegWithOrientation(6));
  KitBitmap upright;
  ASSERT_EQ(KitLoadFile(path, upright, 24, KIT_ORDER_BGR), KIT_SUCCESS);
  for (int format : {KIT_FORMAT_JPEG, KIT_FORMAT_TIFF}) {
    SCOPED_TRACE(format);
    const std::string saved = dir.File(format == KIT_FORMAT_JPEG ? "saved.jpg" : "saved.tif");
    ASSERT_EQ(KitSaveFile(saved, upright, format, 24), KIT_SUCCESS);
    // Read again, it is not turned a second time.
    KitBitmap again;
    ASSERT_EQ(KitLoadFile(saved, again, 24, KIT_ORDER_BGR), KIT_SUCCESS);
    ExpectUpright(again, 6, 40);
  }
}

// Both of the TIFF reader's ways: plain RGB strips, and separate planes
// (libtiff's RGBA interface).
TEST(KitOrientation, TiffOrientationTagTurnsThePictureUpright) {
  TempDir dir;
  const KitBitmap stored = Quadrants();
  for (bool planes : {false, true})
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::to_string(orientation) + (planes ? " planes" : " strips"));
      const std::string path = dir.File("page.tif");
      TIFF* tif = TIFFOpen(path.c_str(), "w");
      ASSERT_NE(tif, nullptr);
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8u);
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8u);
      TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
      std::vector<uint8_t> row(16 * 3);
      for (int sample = 0; sample < (planes ? 3 : 1); ++sample)
        for (int y = 0; y < 8; ++y) {
          const uint8_t* s = stored.Row(y);
          for (int x = 0; x < 16; ++x) {
            // Stored B, G, R; the file wants R, G, B.
            if (planes) {
              row[size_t(x)] = s[x * 3 + 2 - sample];
            } else {
              for (int c = 0; c < 3; ++c) row[size_t(x * 3 + c)] = s[x * 3 + 2 - c];
            }
          }
          ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(sample)), 1);
        }
      TIFFClose(tif);

      KitFileInfo info;
      ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
      EXPECT_EQ(info.width, orientation >= 5 ? 8 : 16);
      KitBitmap b;
      ASSERT_EQ(KitLoadFile(path, b, 32, KIT_ORDER_BGR), KIT_SUCCESS);
      ExpectUpright(b, orientation, 0);
    }
}

}  // namespace
