/*
 * Exercises the filter that saves and loads pictures through the imaging kit. Static rules for
 * bits, formats and colour reduction are checked first on bitmaps in memory; the later tests write
 * files, import them again and compare pixels, size, masks or animation frames. Helpers turn an
 * imported picture back into a kit bitmap, and look into GIF files and ask GraphicsMagick about
 * written ones, so that the result does not rest on the kit's own reader alone. Exporting empties
 * the bitmap passed in, so tests that need the source later keep a copy.
 */
#include "FilterTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "Libraries/WindowsObjects/TransparentBitmap.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterLeadTools.h"
#include "interchange/filters/PictureWriters.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitFile.h"

namespace {

using LeadToolsTest = FilterTest;

// Builds the descriptor text that CreateFilter parses; only the extension and the kit code vary
// between the tests.
std::unique_ptr<CFilter> KitFilter(const char* extension, int kitCode)
{
    const std::string descriptor = std::string("L,-,") + extension + "," + std::to_string(kitCode) + ",0,R";
    return CreateFilter(extension, descriptor.c_str());
}

// What `gm identify` says about the file; empty when it cannot tell.
std::string GmIdentify(const std::string& path)
{
    // The quotes keep a path with spaces in one piece, and error output is dropped so that only a
    // real answer is returned.
    const std::string command = "gm identify '" + path + "' 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return {};
    std::string out;
    char buffer[512];
    // A line longer than the buffer arrives in several pieces, which are simply joined.
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    return out;
}

// Bits of the first colour table of a GIF file (global, else the first
// image's), 0 when there is none.
int GifColourTableBits(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The signature and the screen descriptor take 6 + 7 = 13 bytes; a shorter file has no colour
    // table to look for.
    if (b.size() < 13)
        return 0;
    // The top bit of the flags says that a global table follows, and the low three bits hold its
    // size less one: 6 there means 7 bits, or 128 entries.
    if (b[10] & 0x80)
        return (b[10] & 7) + 1;
    size_t p = 13;
    while (p < b.size()) {
        if (b[p] == 0x21) {  // extension: label, then sub-blocks
            p += 2;
            // Each sub-block starts with its length, and a length of zero ends the extension. The
            // bound check ends the loop on a file that is cut off.
            while (p < b.size() && b[p] != 0)
                p += size_t(b[p]) + 1;
            ++p;
        } else if (b[p] == 0x2C && p + 9 < b.size()) {
            // The image descriptor is a separator and four 2-byte numbers, so its flags are at
            // offset 9. They are read in the same way as the global ones.
            return (b[p + 9] & 0x80) ? (b[p + 9] & 7) + 1 : 0;
        } else {
            return 0;
        }
    }
    return 0;
}

// The picture a filter imported, as a kit bitmap of its DIB.
bool PictureBitmap(CGdiFile* picture, KitBitmap& bitmap)
{
    CDIBitmap* dib = dynamic_cast<CDIBitmap*>(picture);
    // A transparent picture holds an image and a mask; the image is taken, and the mask has to be
    // fetched by the test itself.
    if (auto* transparent = dynamic_cast<CTransparentBitmap*>(picture))
        dib = transparent->GetImage();
    if (!dib || !dib->GetDib())
        return false;
    return KitFromPackedDib(bitmap, reinterpret_cast<const uint8_t*>(dib->GetDib()), DibTotalSize(dib->GetDib())) ==
           KIT_SUCCESS;
}

TEST(LeadToolsRules, QualityBitsAndSaveFormats)
{
    // The kit's scale runs the other way from the option: the best quality, 100, becomes 2 and the
    // worst, 0, becomes 255.
    EXPECT_EQ(CFilterLeadTools::GetJpegQualityFactor(100), 2);
    EXPECT_EQ(CFilterLeadTools::GetJpegQualityFactor(50), 128);
    EXPECT_EQ(CFilterLeadTools::GetJpegQualityFactor(0), 255);

    ExportOptions o;
    struct BitsCase {
        int kitCode, bitDepth, colours, bits;
    } bits[] = {
        {KIT_FORMAT_GIF, 8, 100, 7}, {KIT_FORMAT_GIF, 8, 4, 2}, {KIT_FORMAT_GIF, 8, 256, 8},
        {KIT_FORMAT_GIF, 8, 1, 0},   {KIT_FORMAT_GIF, 24, 4, 24}, {KIT_FORMAT_BMP, 4, 4, 4},
    };
    for (const BitsCase& c : bits) {
        o.nBitDepth = c.bitDepth;
        o.nNumColours = c.colours;
        EXPECT_EQ(CFilterLeadTools::GetSaveBitsPerPixel(c.kitCode, o), c.bits) << c.kitCode << " " << c.colours;
    }

    struct FormatCase {
        int kitCode, bitDepth, cmyk, compression, format;
    } formats[] = {
        {KIT_FORMAT_TIFF, 24, 0, 0, KIT_FORMAT_TIFF},
        {KIT_FORMAT_TIFF, 24, 1, 0, KIT_FORMAT_TIFF_CMYK},
        {KIT_FORMAT_TIFF, 8, 1, 0, KIT_FORMAT_TIFF},
        {KIT_FORMAT_TIFF, 24, 1, 1, KIT_FORMAT_TIFF_CMYK_LZW},
        {KIT_FORMAT_TIFF, 24, 0, 1, KIT_FORMAT_TIFF_LZW},
        {KIT_FORMAT_TIFF, 24, 1, 2, KIT_FORMAT_TIFF_CMYK_PACKBITS},
        {KIT_FORMAT_TIFF, 24, 0, 2, KIT_FORMAT_TIFF_PACKBITS},
        {KIT_FORMAT_BMP, 8, 0, 1, KIT_FORMAT_BMP_RLE},
        {KIT_FORMAT_TIFF_CMYK, 24, 0, 2, KIT_FORMAT_TIFF_CMYK_PACKBITS},
        {KIT_FORMAT_PCX, 8, 1, 1, KIT_FORMAT_PCX},
    };
    for (const FormatCase& c : formats) {
        o.nBitDepth = c.bitDepth;
        o.bCMYK = c.cmyk;
        o.nCompression = c.compression;
        EXPECT_EQ(CFilterLeadTools::GetSaveFormat(c.kitCode, o), c.format) << c.kitCode << " " << c.compression;
    }
}

TEST(LeadToolsReduce, PalettesAndTransparentEntry)
{
    ExportOptions o;  // the default colour count of 256 does not fit one bit
    o.nBitDepth = 1;
    KitBitmap mono = MakeGradient(16, 16);
    // ReduceColours works on the bitmap itself and returns 1 when it has succeeded.
    ASSERT_EQ(CFilterLeadTools::ReduceColours(mono, o), 1);
    EXPECT_EQ(mono.bitsPerPixel, 1);
    ASSERT_EQ(mono.palette.size(), 2u);
    EXPECT_EQ(mono.palette[0].red, 0);
    EXPECT_EQ(mono.palette[1].red, 255);

    o.nBitDepth = 4;
    o.nPalette = 0;
    o.nNumColours = 16;
    KitBitmap sixteen = MakeGradient(16, 16);
    ASSERT_EQ(CFilterLeadTools::ReduceColours(sixteen, o), 1);
    EXPECT_EQ(sixteen.bitsPerPixel, 4);
    ASSERT_EQ(sixteen.palette.size(), 16u);
    // With palette 0 the entries must match the fixed table one by one, so their order counts as
    // well.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(sixteen.palette[i].red, CFilterLeadTools::SixteenColourPalette()[i].red);
        EXPECT_EQ(sixteen.palette[i].blue, CFilterLeadTools::SixteenColourPalette()[i].blue);
    }

    // Transparency on an opaque picture: no entry is given up, and nothing is
    // named transparent.
    o.nBitDepth = 8;
    o.nPalette = 1;
    o.nNumColours = 16;
    o.bTransparent = 1;
    KitBitmap opaque = MakeGradient(16, 16);
    ASSERT_EQ(CFilterLeadTools::ReduceColours(opaque, o), 1);
    EXPECT_FALSE(opaque.hasTransparentColour);
    // Sixteen colours fit 4 bits exactly; a spare entry kept for transparency would cost a colour
    // or a bit.
    ASSERT_EQ(opaque.bitsPerPixel, 4);
    for (const KitRGBQuad& entry : opaque.palette)
        EXPECT_FALSE(entry == kTransparentEntry);
}

// The index of pixel x in a row of 1, 4 or 8 bits a pixel.
int IndexAt(const KitBitmap& b, int x, int y)
{
    // Packed pixels start at the high end of each byte. At 4 bits, pixel 5 is the low half of byte
    // 2; at 1 bit, pixel 9 is bit 6 of byte 1.
    const uint8_t* row = b.Row(y);
    if (b.bitsPerPixel == 8)
        return row[x];
    if (b.bitsPerPixel == 4)
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

TEST(LeadToolsReduce, TransparentEntryFitsOddDepths)
{
    // Depths the options dialog never offers can still come from the
    // settings; the transparent entry must stay inside the palette.
    for (int depth : {2, 3, 5, 7}) {
        SCOPED_TRACE(depth);
        ExportOptions o;
        o.nBitDepth = depth;
        o.nPalette = 1;
        // 256 colours are more than any of these depths can hold, so the count has to be cut to
        // fit as well.
        o.nNumColours = 256;
        o.bTransparent = 1;
        KitBitmap picture = MakeGradient(16, 16);
        // Clears the alpha of column 5, row 3 alone; offset 3 is the alpha byte of a 4-byte pixel.
        picture.Row(3)[5 * 4 + 3] = 0;
        ASSERT_EQ(CFilterLeadTools::ReduceColours(picture, o), 1);
        ASSERT_TRUE(picture.hasTransparentColour);
        // The transparent colour is stored as a palette index with a flag bit added, which has to
        // come off before the value can be compared.
        const int index = int(picture.transparentColour & ~KIT_PALETTE_INDEX);
        ASSERT_LT(index, int(picture.palette.size()));
        EXPECT_EQ(index, int(picture.palette.size()) - 1);
        // The transparent entry counts towards the limit: at depth 2 it leaves three entries for
        // the visible colours.
        EXPECT_LE(int(picture.palette.size()), 1 << depth);
        EXPECT_EQ(IndexAt(picture, 5, 3), index);
        // The pixel to the left is opaque and must not share the transparent index.
        EXPECT_NE(IndexAt(picture, 4, 3), index);
    }
}

TEST(LeadToolsReduce, TransparencyMask)
{
    KitBitmap alpha;
    // The alpha plane is written below as one byte per pixel.
    ASSERT_EQ(KitCreateBitmap(alpha, 10, 2, 0), KIT_SUCCESS);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            alpha.Row(y)[x] = 255;
    KitBitmap mask;
    // An opaque plane needs no mask, which is reported as 0, apart from 1 for a mask built and -1
    // for an empty input.
    EXPECT_EQ(CFilterLeadTools::BuildTransparencyMask(mask, alpha), 0);
    alpha.Row(0)[0] = 0;
    alpha.Row(1)[9] = 127;  // below half: transparent
    alpha.Row(1)[8] = 128;  // half and above: opaque
    ASSERT_EQ(CFilterLeadTools::BuildTransparencyMask(mask, alpha), 1);
    EXPECT_EQ(mask.bitsPerPixel, 1);
    // Mask bits are set where the picture is transparent, and the leftmost pixel is the top bit.
    EXPECT_EQ(mask.Row(0)[0], 0x80);
    EXPECT_EQ(mask.Row(1)[0], 0x00);
    // Column 9 is the second pixel of the second byte, hence 0x40. Column 8, with alpha 128, would
    // be 0x80 and stays clear.
    EXPECT_EQ(mask.Row(1)[1], 0x40);
    KitBitmap none;
    EXPECT_EQ(CFilterLeadTools::BuildTransparencyMask(mask, none), -1);
}

TEST_F(LeadToolsTest, EveryWritableFormatReadsBack)
{
    // The size is the one expected in the file. It equals the 40 by 30 source in each row but
    // MacPaint, whose pages are always 576 by 720.
    struct Case {
        const char* extension;
        int kitCode;
        int bitDepth;
        int compression;
        int cmyk;
        const char* gmName;  // null: GraphicsMagick here does not read it
        int width, height;
    } cases[] = {
        {"bmp", KIT_FORMAT_BMP, 24, 0, 0, "BMP", 40, 30},
        {"bmp", KIT_FORMAT_BMP, 8, 1, 0, "BMP", 40, 30},
        {"bmp", KIT_FORMAT_BMP, 4, 0, 0, "BMP", 40, 30},
        {"bmp", KIT_FORMAT_BMP, 1, 0, 0, "BMP", 40, 30},
        {"gif", KIT_FORMAT_GIF, 8, 0, 0, "GIF", 40, 30},
        {"jpg", KIT_FORMAT_JPEG, 24, 0, 0, "JPEG", 40, 30},
        {"png", KIT_FORMAT_PNG, 32, 0, 0, "PNG", 40, 30},
        {"tif", KIT_FORMAT_TIFF, 24, 0, 0, "TIFF", 40, 30},
        {"tif", KIT_FORMAT_TIFF, 24, 1, 1, "TIFF", 40, 30},
        {"tif", KIT_FORMAT_TIFF, 32, 2, 0, "TIFF", 40, 30},
        {"tga", KIT_FORMAT_TGA, 24, 0, 0, "TGA", 40, 30},
        {"pcx", KIT_FORMAT_PCX, 8, 0, 0, "PCX", 40, 30},
        {"ras", KIT_FORMAT_SUN_RASTER, 24, 0, 0, "SUN", 40, 30},
        {"pct", KIT_FORMAT_PICT, 24, 0, 0, "PICT", 40, 30},
        {"mac", KIT_FORMAT_MACPAINT, 1, 0, 0, "MAC", 576, 720},
        {"psd", KIT_FORMAT_PSD, 32, 0, 0, nullptr, 40, 30},
        {"img", KIT_FORMAT_GEM_IMG, 1, 0, 0, nullptr, 40, 30},
        {"msp", KIT_FORMAT_MSP, 1, 0, 0, nullptr, 40, 30},
    };
    // Several rows share an extension, so the running number keeps their files apart.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " depth " + std::to_string(c.bitDepth));
        const std::string path = Picture("picture" + std::to_string(n++) + "." + c.extension);
        auto filter = KitFilter(c.extension, c.kitCode);
        ExportOptions o;
        o.nBitDepth = c.bitDepth;
        o.nCompression = c.compression;
        o.bCMYK = c.cmyk;
        o.nPalette = 1;
        o.nNumColours = 0;
        KitBitmap picture = MakeGradient(40, 30);
        ASSERT_EQ(filter->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        // The export has used up the bitmap it was given; callers must not expect their pixels
        // back.
        EXPECT_TRUE(picture.IsEmpty());
        if (c.kitCode == KIT_FORMAT_BMP) {
            // For BMP the depth stored in the file is read too, since the imported picture alone
            // might have been converted.
            KitFileInfo info;
            ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
            EXPECT_EQ(info.bitsPerPixel, c.bitDepth);
        }
        CGdiFile* imported = nullptr;
        ASSERT_EQ(filter->Import(path.c_str(), &imported, 0, nullptr), FILTER_OK);
        // Import hands the picture over to the caller, so it is given an owner before any later
        // ASSERT can leave the test.
        std::unique_ptr<CGdiFile> owned(imported);
        KitBitmap back;
        ASSERT_TRUE(PictureBitmap(imported, back));
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        if (c.gmName) {
            // A second program has to recognise the file by format and size, which catches a
            // writer and reader that share the same mistake. These rows need GraphicsMagick to be
            // installed.
            const std::string said = GmIdentify(path);
            EXPECT_NE(said.find(c.gmName), std::string::npos) << said;
            EXPECT_NE(said.find(std::to_string(c.width) + "x" + std::to_string(c.height)), std::string::npos) << said;
        }
    }
    // PostScript is written; reading it back needs a PostScript interpreter.
    auto eps = KitFilter("eps", KIT_FORMAT_EPS);
    KitBitmap picture = MakeGradient(40, 30);
    ExportOptions o;
    o.nBitDepth = 24;
    ASSERT_EQ(eps->ExportBitmap(Picture("a.eps").c_str(), &picture, 0, &o), FILTER_OK);
    std::FILE* f = std::fopen(Picture("a.eps").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte longer than what is read, and zeroed, so that the four bytes end as a string.
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(head, "%!PS");
}

TEST_F(LeadToolsTest, PixelsSurviveLosslessFormats)
{
    // Exact colours through the formats that keep them, at full depth.
    const struct {
        const char* extension;
        int kitCode;
        int bitDepth;
    } cases[] = {{"bmp", KIT_FORMAT_BMP, 24}, {"png", KIT_FORMAT_PNG, 32}, {"tif", KIT_FORMAT_TIFF, 24},
                 {"psd", KIT_FORMAT_PSD, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        KitBitmap source = MakeGradient(9, 7);
        KitBitmap picture;
        // The copy is exported and emptied, while source stays for the comparison.
        ASSERT_EQ(KitCopyBitmap(picture, source), KIT_SUCCESS);
        const std::string path = Picture(std::string("exact.") + c.extension);
        auto filter = KitFilter(c.extension, c.kitCode);
        ExportOptions o;
        o.nBitDepth = c.bitDepth;
        ASSERT_EQ(filter->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        CGdiFile* imported = nullptr;
        ASSERT_EQ(filter->Import(path.c_str(), &imported, 0, nullptr), FILTER_OK);
        std::unique_ptr<CGdiFile> owned(imported);
        KitBitmap back;
        ASSERT_TRUE(PictureBitmap(imported, back));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(PixelAt(back, x, y)[k], PixelAt(source, x, y)[k]) << x << "," << y;
    }
}

TEST_F(LeadToolsTest, MonochromeFormatsKeepBlackAndWhite)
{
    for (auto [extension, code] : {std::pair{"img", KIT_FORMAT_GEM_IMG}, std::pair{"msp", KIT_FORMAT_MSP},
                                   std::pair{"mac", KIT_FORMAT_MACPAINT}}) {
        SCOPED_TRACE(extension);
        KitBitmap picture;
        // The full MacPaint page size, so that format does not resize the picture and pixel
        // positions hold for all three.
        ASSERT_EQ(KitCreateBitmap(picture, 576, 720, 32), KIT_SUCCESS);
        KitFillBitmap(picture, 0xFFFFFFFF);
        // Draws a dotted diagonal: each third pixel (x, x) turns black. Three bytes are cleared
        // and the alpha byte stays 255. Since x stays below 720, x % 720 is x itself.
        for (int x = 0; x < 576; x += 3)
            std::fill_n(picture.Row(x % 720) + x * 4, 3, uint8_t(0));
        const std::string path = Picture(std::string("mono.") + extension);
        auto filter = KitFilter(extension, code);
        ExportOptions o;
        o.nBitDepth = 1;
        ASSERT_EQ(filter->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        CGdiFile* imported = nullptr;
        ASSERT_EQ(filter->Import(path.c_str(), &imported, 0, nullptr), FILTER_OK);
        std::unique_ptr<CGdiFile> owned(imported);
        KitBitmap back;
        ASSERT_TRUE(PictureBitmap(imported, back));
        for (int x = 0; x < 576; ++x) {
            const uint8_t want = x % 3 == 0 ? 0 : 255;
            // Diagonal points are a different bit position in each row, so a swapped bit order or
            // a wrong row length shows. One channel is enough for black and white.
            ASSERT_EQ(PixelAt(back, x, x % 720)[1], want) << x;
        }
    }
}

TEST(OwnReaders, RejectDamagedFiles)
{
    // The lengths are given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    const std::string msp = std::string("DanM") + std::string("\xFF\x7F\xFF\x7F", 4) + std::string(24, '\0');
    const std::string psd = std::string("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\x10\0\0\0\x10\0\x08\0\x03", 26) +
                            std::string("\xFF\xFF\xFF\xF0", 4);
    const std::string img = std::string("\0\1\0\x08\0\1\0\2\0\0\0\0\0\x10\0\x02", 16) + "\x80";
    // All three readers get the same bitmap, and a reader that fails must leave it empty.
    KitBitmap b;
    EXPECT_NE(ReadPictureMemory(reinterpret_cast<const uint8_t*>(msp.data()), msp.size(), KIT_FORMAT_MSP, b),
              KIT_SUCCESS);
    EXPECT_NE(ReadPictureMemory(reinterpret_cast<const uint8_t*>(psd.data()), psd.size(), KIT_FORMAT_PSD, b),
              KIT_SUCCESS);
    EXPECT_NE(ReadPictureMemory(reinterpret_cast<const uint8_t*>(img.data()), img.size(), KIT_FORMAT_GEM_IMG, b),
              KIT_SUCCESS);
    EXPECT_TRUE(b.IsEmpty());
}

TEST_F(LeadToolsTest, GifWithFewerColoursUsesFewerBits)
{
    auto gif = KitFilter("gif", KIT_FORMAT_GIF);
    ExportOptions o;
    o.nFormat = EXPORT_GIF;
    o.nPalette = 1;
    o.nNumColours = 100;
    KitBitmap picture = MakeGradient(64, 64);
    ASSERT_EQ(gif->ExportBitmap(Picture("100.gif").c_str(), &picture, 0, &o), FILTER_OK);
    // A table of 128 entries is the smallest power of two that holds 100 colours.
    EXPECT_EQ(GifColourTableBits(Picture("100.gif")), 7);
    KitBitmap back;
    // Depth 0 is passed in place of 32 so that the rows hold palette indexes, one byte per pixel.
    ASSERT_EQ(KitLoadFile(Picture("100.gif"), back, 0, KIT_ORDER_BGR), KIT_SUCCESS);
    int highest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            highest = std::max<int>(highest, back.Row(y)[x]);
    // Indexes stay within the 100 colours, and one above 64 shows that the seventh bit is really
    // used.
    EXPECT_LT(highest, 100);
    EXPECT_GT(highest, 64);
}

TEST_F(LeadToolsTest, TransparentGifImportsWithItsMask)
{
    KitBitmap picture = MakeGradient(8, 6);
    // Two pixels become transparent: column 3 of row 2 and the last pixel, column 7 of row 5.
    picture.Row(2)[3 * 4 + 3] = 0;
    picture.Row(5)[7 * 4 + 3] = 0;
    ExportOptions o;
    o.nFormat = EXPORT_GIF;
    o.nPalette = 1;
    o.nNumColours = 256;
    o.bTransparent = 1;
    auto gif = KitFilter("gif", KIT_FORMAT_GIF);
    ASSERT_EQ(gif->ExportBitmap(Picture("t.gif").c_str(), &picture, 0, &o), FILTER_OK);
    CGdiFile* imported = nullptr;
    ASSERT_EQ(gif->Import(Picture("t.gif").c_str(), &imported, 0, nullptr), FILTER_OK);
    std::unique_ptr<CGdiFile> owned(imported);
    // The import chooses the class: a GIF with a transparent colour arrives as an image with a
    // mask, not as a plain bitmap.
    auto* transparent = dynamic_cast<CTransparentBitmap*>(imported);
    ASSERT_NE(transparent, nullptr);
    KitBitmap image, mask;
    ASSERT_TRUE(PictureBitmap(transparent->GetImage(), image));
    ASSERT_TRUE(PictureBitmap(transparent->GetMask(), mask));
    // The image itself also carries the transparency in its alpha, so it must agree with the mask.
    EXPECT_EQ(PixelAt(image, 3, 2)[3], 0);
    EXPECT_EQ(PixelAt(image, 0, 0)[3], 255);
    // The mask is white on the transparent pixels.
    EXPECT_EQ(PixelAt(mask, 3, 2)[0], 255);
    // Different channels are read at each point, so a mask that is not grey would fail too.
    EXPECT_EQ(PixelAt(mask, 7, 5)[1], 255);
    EXPECT_EQ(PixelAt(mask, 0, 0)[0], 0);
    EXPECT_EQ(PixelAt(mask, 4, 2)[2], 0);

    // Without a transparent colour a GIF is a plain bitmap picture.
    o.bTransparent = 0;
    // Filled again, because the first export emptied it.
    picture = MakeGradient(8, 6);
    ASSERT_EQ(gif->ExportBitmap(Picture("o.gif").c_str(), &picture, 0, &o), FILTER_OK);
    ASSERT_EQ(gif->Import(Picture("o.gif").c_str(), &imported, 0, nullptr), FILTER_OK);
    // Frees the first picture and takes the second. The pointer transparent refers to the freed
    // one from here on.
    owned.reset(imported);
    EXPECT_EQ(dynamic_cast<CTransparentBitmap*>(imported), nullptr);
    EXPECT_NE(dynamic_cast<CDIBitmap*>(imported), nullptr);
}

TEST_F(LeadToolsTest, PngAlphaImports)
{
    KitBitmap picture = MakeGradient(5, 5);
    picture.Row(1)[1 * 4 + 3] = 0;
    // Half transparent, to show that alpha is kept in full and not reduced to on or off.
    picture.Row(2)[2 * 4 + 3] = 128;
    // The built-in PNG filter writes the file and the kit filter reads it, so the two have to
    // agree on alpha.
    auto builtIn = CreateFilter("Portable Network Graphics", "-,-,PNG,5,5,R");
    ExportOptions options;
    // Sets everything to zero, the PNG values included, so the depth must be filled in afterwards.
    options.Reset();
    options.nBitDepth = 32;
    ASSERT_EQ(builtIn->ExportBitmap(Picture("a.png").c_str(), &picture, 0, &options), FILTER_OK);
    auto kit = KitFilter("png", KIT_FORMAT_PNG);
    CGdiFile* imported = nullptr;
    ASSERT_EQ(kit->Import(Picture("a.png").c_str(), &imported, 0, nullptr), FILTER_OK);
    std::unique_ptr<CGdiFile> owned(imported);
    ASSERT_NE(dynamic_cast<CDIBitmap*>(imported), nullptr);
    EXPECT_EQ(dynamic_cast<CDIBitmap*>(imported)->GetDib()->biBitCount, 32);
    KitBitmap back;
    ASSERT_TRUE(PictureBitmap(imported, back));
    EXPECT_EQ(PixelAt(back, 1, 1)[3], 0);
    EXPECT_EQ(PixelAt(back, 2, 2)[3], 128);
    EXPECT_EQ(PixelAt(back, 0, 0)[3], 255);
}

TEST_F(LeadToolsTest, AnimatedGifRoundTrip)
{
    // Each frame has its own delay and disposal, so frames that are swapped or merged show up.
    const int delays[3] = {100, 250, 500};
    const int disposals[3] = {KIT_DISPOSAL_LEAVE, KIT_DISPOSAL_BACKGROUND, KIT_DISPOSAL_PREVIOUS};
    KitBitmapList frames;
    frames.width = 12;
    frames.height = 10;
    for (int i = 0; i < 3; ++i) {
        KitBitmap frame = MakeGradient(12, 10);
        // Frames are filled with 0xFF000040, 0xFF004000 and 0xFF400000. The lowest byte is red in
        // this call, so frame i has 0x40 in channel i of red, green, blue.
        KitFillBitmap(frame, 0xFF000000u | (0x40u << (8 * i)));
        // The list takes over the bitmap, and frame is not used again.
        ASSERT_EQ(KitListAppendMove(frames, std::move(frame), delays[i], disposals[i]), KIT_SUCCESS);
    }
    CFilterLeadTools filter;
    struct LoopCase {
        int exported;
        int imported;
    } loops[] = {{3, 3}, {-1, -1}, {0, 0}};
    for (const LoopCase& c : loops) {
        SCOPED_TRACE(c.exported);
        ExportOptions o;
        o.nFormat = EXPORT_ANIMATED_GIF;
        o.nPalette = 1;
        o.nLoopCount = c.exported;
        // Adding one keeps a minus sign out of the name: loop count -1 gives anim0.gif.
        const std::string path = Picture("anim" + std::to_string(c.exported + 1) + ".gif");
        ASSERT_EQ(filter.SaveAnimatedGif(path.c_str(), frames, 0, &o), 1);
        KitBitmapList back;
        // A value none of the cases expects, so an import that leaves it unset fails.
        int loop = 99;
        ASSERT_EQ(CFilterLeadTools::ImportAnimation(path.c_str(), back, loop), FILTER_OK);
        EXPECT_EQ(loop, c.imported);
        ASSERT_EQ(back.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.items[size_t(i)].delay, delays[i]);
            EXPECT_EQ(back.items[size_t(i)].disposal, disposals[i]);
            // Frames come back with a palette, so the byte at column 4, row 4 is an index that has
            // to be looked up.
            KitRGBQuad q = KitPaletteEntry(back.items[size_t(i)].bitmap, back.items[size_t(i)].bitmap.Row(4)[4]);
            const uint8_t channel[3] = {q.red, q.green, q.blue};
            EXPECT_EQ(channel[i], 0x40);
        }
    }
    KitBitmapList none;
    // An empty list is refused with 0. This method returns 1 for success, unlike ImportAnimation,
    // which returns a FILTER_ code.
    EXPECT_EQ(filter.SaveAnimatedGif(Picture("none.gif").c_str(), none, 0, nullptr), 0);
    KitBitmapList back;
    int loop = 0;
    EXPECT_EQ(CFilterLeadTools::ImportAnimation(Picture("missing.gif").c_str(), back, loop), FILTER_FILE_MISSING);
}

TEST_F(LeadToolsTest, MacPaintIsResizedProgressAndLongPaths)
{
    std::vector<std::pair<UINT, LPARAM>> sent;
    // The handler holds a reference to sent, so it must be taken away before the vector goes out
    // of scope.
    SetFilterProgressHandler([&](UINT message, WPARAM, LPARAM range) { sent.push_back({message, range}); });
    CFilter base;
    base.SetProgressMessage(1234);
    CFilterLeadTools kitFilter;
    // The filter that exports below is another object and gets no message of its own, yet it must
    // send this one: the number is shared between the kit filters, and the 1234 set on the base
    // filter is not used.
    kitFilter.SetProgressMessage(32930);
    // A path longer than any fixed buffer the format interfaces once had.
    std::string folder = folder_ + "/pictures";
    // Six nested folders add 61 characters each, 366 in all, which takes the path past 300
    // whatever the temporary folder is called.
    for (int i = 0; i < 6; ++i) {
        folder += "/" + std::string(60, char('a' + i));
        std::filesystem::create_directory(folder);
    }
    const std::string path = folder + "/picture.mac";
    ASSERT_GT(path.size(), 300u);
    auto mac = KitFilter("mac", KIT_FORMAT_MACPAINT);
    KitBitmap picture = MakeGradient(100, 100);
    ExportOptions o;
    o.nBitDepth = 1;
    ASSERT_EQ(mac->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
    SetFilterProgressHandler(nullptr);
    // The message numbers outlast these objects, so they are put back to 0 for the tests that
    // follow.
    base.SetProgressMessage(0);
    kitFilter.SetProgressMessage(0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().first, 32930u);
    // The last range is 720, the height of the page, although the picture has only 100 rows:
    // progress counts the rows of the resized picture.
    EXPECT_EQ(sent.back().second, 720);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.width, 576);
    EXPECT_EQ(info.height, 720);
    CFilterList::FilterArray filters;
    filters.push_back(KitFilter("MAC", KIT_FORMAT_MACPAINT));
    // The filter is listed as MAC and the file ends in .mac, so the search has to ignore case; 0
    // is the filter's index.
    EXPECT_EQ(CFilterList::FindFilterByExtension(path.c_str(), filters), 0);
}

TEST_F(LeadToolsTest, ExportObjectTakesBitmapPictures)
{
    auto bmp = KitFilter("bmp", KIT_FORMAT_BMP);
    // Neither a null picture nor a bitmap object without any data can be exported; both give
    // FILTER_FAILED.
    EXPECT_EQ(bmp->ExportObject(Picture("a.bmp").c_str(), nullptr, 0, nullptr), FILTER_FAILED);
    CDIBitmap empty;
    EXPECT_EQ(bmp->ExportObject(Picture("a.bmp").c_str(), &empty, 0, nullptr), FILTER_FAILED);
    KitBitmap source = MakeGradient(6, 4);
    std::vector<uint8_t> dib;
    ASSERT_EQ(KitToPackedDib(source, dib), KIT_SUCCESS);
    CDIBitmap picture;
    // Goes through a packed DIB because that is the form in which a bitmap picture takes its
    // pixels.
    ASSERT_TRUE(picture.SetFromPackedDib(DibFromBytes(dib.data(), dib.size()), FALSE));
    ExportOptions o;
    o.nBitDepth = 24;
    ASSERT_EQ(bmp->ExportObject(Picture("a.bmp").c_str(), &picture, 0, &o), FILTER_OK);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(Picture("a.bmp"), info), KIT_SUCCESS);
    EXPECT_EQ(info.width, 6);
    // The file has the 24 bits asked for in the options.
    EXPECT_EQ(info.bitsPerPixel, 24);
}

}  // namespace
