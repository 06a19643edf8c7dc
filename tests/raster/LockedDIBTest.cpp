/*
 * Checks a bitmap kept as one block of header, palette and rows, from creation and file loading to
 * flipping, separation, copying and painting. BMP files are assembled in memory with header fields
 * that can contradict the data, written to temporary files and loaded, so both accepted and
 * refused layouts are covered. The remaining cases set pixels directly in memory and follow them
 * through an operation, watching that the sign of the header's height and the order of the rows
 * stay in agreement.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>

#include "raster/LockedDIB.h"

namespace {

// Appends the low byte first, as BMP fields need, whatever the host's byte order.
void Le32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A BMP file: header fields as given, then `rowBytes` of pixel data.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, int bits, uint32_t colours, size_t paletteEntries,
                         size_t rowBytes, uint32_t compression = 0)
{
    // The colour count, palette length and data length are independent, so a header can claim what
    // the file does not hold. The pixel offset is 14 + 40 header bytes plus four per palette
    // entry.
    std::vector<uint8_t> v = {'B', 'M'};
    Le32(v, 0), Le32(v, 0), Le32(v, uint32_t(54 + paletteEntries * 4));
    Le32(v, 40), Le32(v, uint32_t(width)), Le32(v, uint32_t(height));
    v.push_back(1), v.push_back(0), v.push_back(uint8_t(bits)), v.push_back(0);
    Le32(v, compression), Le32(v, 0), Le32(v, 3780), Le32(v, 3780), Le32(v, colours), Le32(v, 0);
    for (size_t i = 0; i < paletteEntries; ++i)
        Le32(v, uint32_t(i * 0x010101));
    // Pixel bytes count up from 0, so the first one identifies the start of the rows.
    for (size_t i = 0; i < rowBytes; ++i)
        v.push_back(uint8_t(i));
    return v;
}

std::string WriteTemp(const std::vector<uint8_t>& bytes)
{
    // mkstemp creates the file and rewrites the name in place; its descriptor is closed before the
    // stream reopens the path. The stream is a temporary, so the data is flushed by the end of
    // that statement. The caller deletes the file.
    char name[] = "/tmp/lockeddib-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    return name;
}

// Returns the same word for any key, so a plate level depends only on which byte of the word an
// ink selects.
struct FixedTable {
    uint32_t value = 0;
    mutable int calls = 0;
    uint32_t Lookup(uint32_t) const { return ++calls, value; }
};

}  // namespace

TEST(LockedDIB, CreateLaysOutHeaderPaletteAndRows)
{
    LockedDIB plate;
    // Rows are rounded up to four bytes, so five 8-bit pixels take 8. The last argument asks for
    // bytes of 255, while the row order follows the depth: height 3 here but -3 for the 24-bit
    // bitmap below.
    ASSERT_TRUE(plate.Create(5, 3, 8, true));
    EXPECT_EQ(GetSurfaceStride(&plate.surface), 8);
    EXPECT_EQ(plate.header->biHeight, 3);
    EXPECT_EQ(plate.header->biSize, 40u);
    EXPECT_EQ(plate.surface.pixels, reinterpret_cast<uint8_t*>(plate.header) + 40 + 1024);
    const RGBQUAD* palette = plate.bitmapInfo->bmiColors;
    // The plate's palette runs from white at 0 to black at 255, so a level reads as an amount of
    // ink.
    EXPECT_EQ(palette[0].rgbRed, 255);
    EXPECT_EQ(palette[255].rgbBlue, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(plate.surface.pixels[y * 8 + x], 255);
    EXPECT_EQ(plate.storage, LockedDIB::kCreated);

    LockedDIB colour;
    ASSERT_TRUE(colour.Create(5, 3, 24, false));
    EXPECT_EQ(GetSurfaceStride(&colour.surface), 16);
    EXPECT_EQ(colour.header->biHeight, -3);
    EXPECT_EQ(colour.GetHeight(), 3);
    EXPECT_EQ(colour.surface.channelOrder, 1);
    EXPECT_EQ(colour.surface.bottomUp, 0);

    LockedDIB bad;
    EXPECT_FALSE(bad.Create(-1, 3, 24, false));
    EXPECT_FALSE(bad.Create(3, 0, 24, false));
    EXPECT_FALSE(bad.Create(3, 3, 16, false));
    // These dimensions would need 2^42 bytes, so the size must be refused before memory is
    // requested.
    EXPECT_FALSE(bad.Create(1 << 20, 1 << 20, 32, false));  // no allocation of that size
    EXPECT_EQ(bad.storage, LockedDIB::kNone);
}

TEST(LockedDIB, ResolutionIsDotsPerInch)
{
    LockedDIB d;
    ASSERT_TRUE(d.Create(1, 1, 32, false));
    d.header->biXPelsPerMeter = 3780;
    d.header->biYPelsPerMeter = 2835;
    // 3780 * 0.0254 = 96.01 and 2835 * 0.0254 = 72.01, rounded to whole dots.
    EXPECT_EQ(d.GetXResolution(), 96);
    EXPECT_EQ(d.GetYResolution(), 72);
}

TEST(LockedDIB, LoadsOnlyWhatItsRowsAreLaidOutFor)
{
    // Three pixels take 12 bytes a row at 24 bits and 4 at 8 bits, so two rows need 24 and 8
    // bytes. The 32-bit file has its full 24 bytes too and is refused for its depth, not its
    // length.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
    } cases[] = {
        {"24-bit bottom-up", Bmp(3, 2, 24, 0, 0, 24), true},
        {"24-bit top-down", Bmp(3, -2, 24, 0, 0, 24), true},
        {"8-bit full palette", Bmp(3, 2, 8, 0, 256, 8), true},
        {"8-bit 256 colours", Bmp(3, 2, 8, 256, 256, 8), true},
        {"8-bit short palette", Bmp(3, 2, 8, 16, 16, 8), false},
        {"4-bit", Bmp(3, 2, 4, 0, 16, 8), false},
        {"32-bit", Bmp(3, 2, 32, 0, 0, 24), false},
        {"rle", Bmp(3, 2, 8, 0, 256, 8, 1), false},
        {"rows cut short", Bmp(3, 2, 24, 0, 0, 23), false},
        {"huge claim", Bmp(100000, 100000, 24, 0, 0, 16), false},
        {"no BM", std::vector<uint8_t>(60, 'X'), false},
        {"short file header", std::vector<uint8_t>{'B', 'M', 0}, false},
    };
    for (const Case& c : cases) {
        const std::string path = WriteTemp(c.file);
        LockedDIB d;
        EXPECT_EQ(d.LoadFromFile(path.c_str()), c.ok) << c.what;
        std::remove(path.c_str());
        if (!c.ok) {
            // A refused file must leave the object empty rather than half filled.
            EXPECT_EQ(d.storage, LockedDIB::kNone) << c.what;
            continue;
        }
        EXPECT_EQ(d.GetWidth(), 3) << c.what;
        EXPECT_EQ(d.GetHeight(), 2) << c.what;
        // The surface height is positive even when the file's height is -2.
        EXPECT_EQ(d.surface.height, 2) << c.what;
        EXPECT_EQ(d.surface.bottomUp, 0);
        EXPECT_EQ(d.storage, LockedDIB::kLoaded);
        EXPECT_EQ(d.surface.channelOrder, d.surface.bitsPerPixel == 8 ? 0 : 1);
        EXPECT_EQ(d.surface.pixels[0], 0);  // first pixel byte of the file
    }
    LockedDIB none;
    EXPECT_FALSE(none.LoadFromFile(nullptr));
    EXPECT_FALSE(none.LoadFromFile("/nonexistent/file.bmp"));
}

TEST(LockedDIB, FlipAndSeparation)
{
    LockedDIB page;
    ASSERT_TRUE(page.Create(3, 2, 24, true));
    uint8_t* p = page.surface.pixels;
    // The bytes are blue, green, red, and offset 3 is the second pixel of the first row in memory.
    p[3] = 10, p[4] = 20, p[5] = 30;  // (1, 0) coloured, the rest white
    // Inks 0 to 3 pick bytes from the highest to the lowest, and ink 7 gives 255. White pixels
    // give 0 although the table would return a level for them.
    FixedTable table{0x11223344u};
    struct Case {
        int ink;
        uint8_t level;
    } cases[] = {{0, 0x11}, {1, 0x22}, {2, 0x33}, {3, 0x44}, {7, 255}};
    for (const Case& c : cases) {
        auto plate = page.ExtractSeparation(c.ink, table);
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->surface.bitsPerPixel, 8);
        const uint8_t* row0 = plate->surface.pixels;
        EXPECT_EQ(row0[0], 0) << c.ink;
        EXPECT_EQ(row0[1], c.level) << c.ink;
        EXPECT_EQ(row0[2], 0) << c.ink;
        EXPECT_EQ(row0[3], 0) << "padding is the allocation's, untouched";
    }
    LockedDIB grey;
    // An 8-bit bitmap is already a single plate, so separating it yields null.
    ASSERT_TRUE(grey.Create(2, 2, 8, false));
    EXPECT_EQ(grey.ExtractSeparation(0, table), nullptr);

    // The rows trade places and the height changes sign together. The coloured pixel moves from
    // offset 3 to 12 + 3 = 15.
    page.FlipVertical();
    EXPECT_EQ(page.header->biHeight, 2);
    EXPECT_EQ(page.surface.pixels[GetSurfaceStride(&page.surface) + 3], 10);
}

TEST(LockedDIB, DuplicateKeepsDepthAndPalette)
{
    const std::string path = WriteTemp(Bmp(3, 2, 8, 0, 256, 8));
    LockedDIB d;
    ASSERT_TRUE(d.LoadFromFile(path.c_str()));
    // The bitmap keeps its own data, so the file can go before the copy is made.
    std::remove(path.c_str());
    auto copy = d.Duplicate();
    ASSERT_NE(copy, nullptr);
    auto* dib = static_cast<LockedDIB*>(copy.get());
    EXPECT_EQ(dib->surface.bitsPerPixel, 8);
    EXPECT_EQ(std::memcmp(dib->surface.pixels, d.surface.pixels, 8), 0);
    // Entry 1 of the file's palette is 0x010101, which shows that the copy took the palette along
    // with the rows.
    EXPECT_EQ(dib->bitmapInfo->bmiColors[1].rgbRed, 1);  // the file's palette, not the grey plate's

    // After freeing, the size reads 0 and a copy is refused, with no access to the released
    // header.
    d.FreeStorage();
    EXPECT_EQ(d.header, nullptr);
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.Duplicate(), nullptr);
}

TEST(LockedDIB, PaintsThePictureTheHeaderDescribes)
{
    LockedDIB plate;
    // One pixel still takes a four-byte row, which is why the second row starts at pixels[4].
    ASSERT_TRUE(plate.Create(1, 2, 8, false));
    plate.surface.pixels[0] = 255;  // first row in memory: the bottom of a bottom-up DIB (black)
    plate.surface.pixels[4] = 0;    // white
    QImage target(1, 2, QImage::Format_RGB32);
    plate.PaintStretched(&target, 0, 0, 1, 2, 0, 0, 1, 2);
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(0, 1), qRgb(0, 0, 0));
    // Flipping both the rows and the height's sign must leave the painted picture unchanged.
    plate.FlipVertical();
    plate.Paint(&target, 0, 0, 1, 2, 0, 0);
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(0, 1), qRgb(0, 0, 0));
}
