// Pictures open as their files describe them: TIFF alpha as stored, each
// page of a multi-page TIFF at its own size, a PNG's eXIf orientation, and
// an embedded colour profile that Save Original and the exports write back.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <QColorSpace>

#include <gtest/gtest.h>
#include <magick/api.h>
#include <tiffio.h>
#include <zlib.h>

#include "InstalledSettingsFixture.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/imagingkit/KitFile.h"
#include "raster/LockedLTB.h"

namespace {

class PictureFileFidelityTest : public InstalledSettingsFixture {};

// A layer pixel 0xAABBGGRR as its four levels.
struct Rgba {
    int r, g, b, a;
};
// Red sits in the lowest byte: 0xFF0000FF gives r 255, g 0, b 0, a 255.
Rgba Levels(uint32_t pixel)
{
    return {int(pixel & 0xFF), int(pixel >> 8 & 0xFF), int(pixel >> 16 & 0xFF), int(pixel >> 24)};
}

// A 2 x 1 TIFF: (100, 150, 200) at alpha 128, then an opaque (10, 20, 30);
// grey pictures keep the first level. Associated alpha stores the colour
// multiplied by the alpha, as the format says.
void WriteAlphaTiff(const std::string& path, int bits, bool grey, uint16_t alphaKind, bool separate, bool tiled)
{
    const int colour = grey ? 1 : 3;
    const int samples = colour + 1;
    const int width = tiled ? 16 : 2, height = tiled ? 16 : 1;  // tiles are 16 x 16 at least
    const int levels[2][4] = {{100, 150, 200, 128}, {10, 20, 30, 255}};
    // Every pixel after the first two repeats the opaque one.
    auto sample = [&](int x, int y, int s) {
        // Works out one sample as the file should store it. With associated alpha the first
        // pixel's 100 becomes (100 * 128 + 127) / 255 = 50, where the 127 rounds to nearest; alpha
        // itself is never multiplied.
        const int* p = levels[x == 0 && y == 0 ? 0 : 1];
        int v = s < colour ? p[s] : p[3];
        if (s < colour && alphaKind == EXTRASAMPLE_ASSOCALPHA)
            v = (v * p[3] + 127) / 255;
        // 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 128 becomes 0x8080.
        return bits == 16 ? v * 257 : v;
    };
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &alphaKind);
    const int bytes = bits / 8;
    const int planes = separate ? samples : 1;
    // Samples per pixel within one buffer: a separate plane holds one, an interleaved buffer all
    // of them.
    const int step = separate ? 1 : samples;
    auto fill = [&](std::vector<uint8_t>& buffer, int x0, int y0, int w, int h, int plane) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < step; ++k) {
                    const int v = sample(x0 + x, y0 + y, separate ? plane : k);
                    // Byte offset of sample k. For the alpha of pixel (1, 0) in interleaved RGB
                    // this is (1 * 4 + 3) * 1 = 7 at 8 bits and 14 at 16 bits.
                    const size_t at = (size_t(y * w + x) * size_t(step) + size_t(k)) * size_t(bytes);
                    if (bits == 16) {
                        const uint16_t word = uint16_t(v);
                        std::memcpy(&buffer[at], &word, 2);
                    } else {
                        buffer[at] = uint8_t(v);
                    }
                }
    };
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
        // libtiff computes the tile size from the tags, so they must all be set before this; the
        // scanline size below depends on them likewise.
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
        // Interleaved pictures go through once, as plane 0; separate ones need a write for each
        // sample, alpha last.
        for (int plane = 0; plane < planes; ++plane) {
            fill(tile, 0, 0, 16, 16, plane);
            ASSERT_GE(TIFFWriteTile(tif, tile.data(), 0, 0, 0, uint16_t(plane)), 0);
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
        for (int plane = 0; plane < planes; ++plane) {
            fill(row, 0, 0, width, 1, plane);
            ASSERT_GE(TIFFWriteScanline(tif, row.data(), 0, uint16_t(plane)), 0);
        }
    }
    // Closing writes the directory; until then the file cannot be opened as a picture.
    TIFFClose(tif);
}

TEST_F(PictureFileFidelityTest, TiffAlphaIsDividedOutOnlyWhereTheFileMultipliedItIn)
{
    struct Case {
        int bits;
        bool grey;
        uint16_t alpha;
        bool separate = false;
        bool tiled = false;
    };
    // Both depths, grey and colour, with each of the three alpha kinds: 12 cases, before the
    // special layouts are added. Unspecified alpha is written unmultiplied and so must open with
    // its colours unchanged.
    std::vector<Case> cases;
    for (int bits : {8, 16})
        for (bool grey : {true, false})
            for (uint16_t alpha : {EXTRASAMPLE_ASSOCALPHA, EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED})
                cases.push_back({bits, grey, alpha});
    // Planes stored apart, and tiles.
    cases.push_back({16, false, EXTRASAMPLE_UNASSALPHA, true, false});
    cases.push_back({8, true, EXTRASAMPLE_ASSOCALPHA, false, true});
    cases.push_back({16, false, EXTRASAMPLE_UNSPECIFIED, true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.grey ? " grey" : " rgb") + " alpha kind " +
                     std::to_string(c.alpha) + (c.separate ? " separate" : "") + (c.tiled ? " tiled" : ""));
        const std::string path = Path("alpha.tif");
        WriteAlphaTiff(path, c.bits, c.grey, c.alpha, c.separate, c.tiled);
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        const CLayer& layer = *doc.GetLayer(0);
        const Rgba half = Levels(layer.GetPixel(CPoint(0, 0)));
        const Rgba opaque = Levels(layer.GetPixel(CPoint(1, 0)));
        // Alpha must be exact, but colour may be off by one because multiplying has rounded it:
        // 200 is stored as 100, and 100 * 255 / 128 gives about 199. Colour left multiplied would
        // read 50 instead of 100 and fail.
        EXPECT_EQ(half.a, 128);
        EXPECT_NEAR(half.r, 100, 1);
        EXPECT_NEAR(half.g, c.grey ? 100 : 150, 1);
        EXPECT_NEAR(half.b, c.grey ? 100 : 200, 1);
        EXPECT_EQ(opaque.a, 255);
        // At alpha 255 multiplying changes nothing, so no tolerance is needed here.
        EXPECT_EQ(opaque.r, 10);
        EXPECT_EQ(opaque.b, c.grey ? 10 : 30);
    }
}

TEST_F(PictureFileFidelityTest, MultiPageTiffPagesKeepTheirOwnSizes)
{
    KitBitmapList list;
    for (const auto& [width, height, red] : {std::tuple{4, 4, 200}, std::tuple{4, 8, 60}}) {
        KitBitmap page;
        ASSERT_EQ(KitCreateBitmap(page, width, height, 24), KIT_SUCCESS);
        // Byte 2 of a 24-bit pixel is red. The level grows by one a row, so a shifted or scaled
        // page shows up in the pixel check.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                page.Row(y)[x * 3 + 2] = uint8_t(red + y);
        KitListAppendMove(list, std::move(page), 0, KIT_DISPOSAL_NONE);
    }
    const std::string path = Path("grows.tif");
    ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_TIFF, 24), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc.GetLayerCount(), 2);
    // The document takes the size of the taller page, while the first layer must stay 4 x 4 and
    // not be stretched to match.
    EXPECT_EQ(doc.GetSize(), CSize(4, 8));
    EXPECT_EQ(doc.GetLayer(0)->GetSize(), CSize(4, 4));
    EXPECT_EQ(doc.GetLayer(1)->GetSize(), CSize(4, 8));
    // The last row of the second page, 60 + 7 = 67, opaque, with red in the low byte.
    EXPECT_EQ(doc.GetLayer(1)->GetPixel(CPoint(3, 7)), 0xFF000000u | (60 + 7));
}

// The chunks of a PNG, with an eXIf chunk recording `orientation` put in
// after the header.
std::vector<uint8_t> WithExifOrientation(const std::vector<uint8_t>& png, int orientation)
{
    // A big-endian TIFF structure with one entry: Orientation, SHORT, 1.
    const std::vector<uint8_t> exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                       0, uint8_t(orientation), 0, 0, 0, 0, 0, 0};
    // The length field counts only the chunk's data, 26 bytes here, not its type or checksum.
    std::vector<uint8_t> chunk = {0, 0, 0, uint8_t(exif.size()), 'e', 'X', 'I', 'f'};
    chunk.insert(chunk.end(), exif.begin(), exif.end());
    // The checksum covers type and data but not the length, hence the 4 skipped bytes. It is
    // appended high byte first, as PNG stores its numbers.
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uint8_t(crc >> shift));
    // 33 bytes are the 8 of the signature and 25 of IHDR: length 4, type 4, data 13, checksum 4.
    // IHDR has to stay the first chunk.
    std::vector<uint8_t> out(png.begin(), png.begin() + 33);  // signature and IHDR
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

TEST_F(PictureFileFidelityTest, PngExifOrientationTurnsThePictureUpright)
{
    // Stored 2 x 1: red, then blue.
    KitBitmap stored;
    ASSERT_EQ(KitCreateBitmap(stored, 2, 1, 24), KIT_SUCCESS);
    // Kit rows are in blue, green, red order: byte 2 is the red of the first pixel, byte 3 the
    // blue of the second.
    stored.Row(0)[2] = 255;
    stored.Row(0)[3] = 255;
    std::vector<uint8_t> png;
    ASSERT_EQ(KitSaveMemory(png, stored, KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    // Layer pixels have red in the low byte, the reverse of the kit's order.
    constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000;
    // Orientation 3 is a half turn, so the colours swap. 6 turns clockwise and brings the left
    // end, red, to the top; 8 turns the other way and brings blue there.
    const struct {
        int orientation;
        CSize size;
        uint32_t first, second;  // the top left pixel, then the one right of or below it
    } cases[] = {
        {1, CSize(2, 1), kRed, kBlue},
        {3, CSize(2, 1), kBlue, kRed},
        {6, CSize(1, 2), kRed, kBlue},
        {8, CSize(1, 2), kBlue, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string path = Path("turned.png");
        const std::vector<uint8_t> bytes = WithExifOrientation(png, c.orientation);
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the document opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        EXPECT_EQ(doc.GetSize(), c.size);
        const CLayer& layer = *doc.GetLayer(0);
        EXPECT_EQ(layer.GetPixel(CPoint(0, 0)), c.first);
        EXPECT_EQ(layer.GetPixel(c.size.cx > 1 ? CPoint(1, 0) : CPoint(0, 1)), c.second);
    }
}

// A phone's Display P3 profile, as Qt makes it.
std::vector<uint8_t> DisplayProfile()
{
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    return std::vector<uint8_t>(icc.begin(), icc.end());
}

// The ICC profile GraphicsMagick finds in a file (empty when none).
std::vector<uint8_t> ProfileOf(const std::string& path)
{
    // Each helper that uses GraphicsMagick initializes it, so none depends on another having run
    // first.
    InitializeMagick(nullptr);
    ImageInfo* info = CloneImageInfo(nullptr);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    // Stops one short of the buffer, leaving room for the terminator.
    std::strncpy(info->filename, path.c_str(), MaxTextExtent - 1);
    std::vector<uint8_t> profile;
    // A file that cannot be read also returns an empty profile, which then fails the comparison
    // with a real one.
    if (Image* image = ReadImage(info, &exception)) {
        size_t length = 0;
        // The data belongs to the image, so it is copied out before the image is destroyed.
        if (const unsigned char* data = GetImageProfile(image, "ICM", &length))
            profile.assign(data, data + length);
        DestroyImageList(image);
    }
    DestroyExceptionInfo(&exception);
    DestroyImageInfo(info);
    return profile;
}

// Writes a 6 x 4 colour picture with the profile through GraphicsMagick.
void WriteWithProfile(const std::string& path, const std::vector<uint8_t>& profile)
{
    InitializeMagick(nullptr);
    std::vector<uint8_t> rgb(6 * 4 * 3);
    // Steps of 11 that wrap at 256: the sample at index 24 is 264 - 256 = 8.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 11);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(6, 4, "RGB", CharPixel, rgb.data(), &exception);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(SetImageProfile(image, "ICM", profile.data(), profile.size()));
    ImageInfo* info = CloneImageInfo(nullptr);
    // GraphicsMagick picks the format from the extension of this name, so the caller's path
    // decides between JPEG, PNG and TIFF.
    std::strncpy(image->filename, path.c_str(), MaxTextExtent - 1);
    EXPECT_TRUE(WriteImage(info, image));
    DestroyImageInfo(info);
    DestroyImage(image);
    DestroyExceptionInfo(&exception);
}

TEST_F(PictureFileFidelityTest, ColourProfileTravelsToSaveOriginalAndExports)
{
    const std::vector<uint8_t> profile = DisplayProfile();
    ASSERT_FALSE(profile.empty());
    for (const char* from : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(from);
        const std::string source = Path(std::string("photo.") + from);
        WriteWithProfile(source, profile);
        // Shows that the source really carries the profile, so a later mismatch comes from the
        // document's own reading or saving.
        ASSERT_EQ(ProfileOf(source), profile);

        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(source.c_str()));
        // Save Original over the file, then into each format that holds a profile.
        doc.SetModifiedFlag(TRUE);
        ASSERT_TRUE(doc.OnSaveDocument(source.c_str()));
        EXPECT_EQ(ProfileOf(source), profile);
        // Crosses each source format with each target, nine exports in all, so a profile also has
        // to survive a change of format.
        for (const char* to : {"jpg", "png", "tif"}) {
            SCOPED_TRACE(to);
            const std::string target = Path(std::string("copy.") + to);
            ASSERT_TRUE(doc.SaveThroughFilter(target.c_str()));
            EXPECT_EQ(ProfileOf(target), profile);
        }
    }
    // No message may have appeared in any of the rounds. The front element is read only when the
    // check fails, when there is one.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
