// What exports keep of the picture: its own colours at low depths, the
// depth and resolution asked for in PNG, and the picture inside metafiles.
#include "FilterTestSupport.h"

#include <QImage>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterLeadTools.h"
#include "platform/gdi/ImageDC.h"
#include "platform/imagingkit/KitFile.h"

namespace {

using ExportFidelityTest = FilterTest;

// The colours are compared as whole 32-bit values, alpha included, so a pixel that comes back
// transparent fails even when its colour is right.
constexpr uint32_t kRed = 0xFFFF0000;   // 0xAARRGGBB
constexpr uint32_t kBlue = 0xFF0000FF;

// Left half red, right half blue, opaque; the pixel at `hole` fully
// transparent when given.
KitBitmap RedBlue(int width, int height, int holeX = -1, int holeY = -1)
{
    KitBitmap b;
    KitCreateBitmap(b, width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Bytes lie in the order blue, green, red, alpha. For an odd width the middle column
            // is blue: with width 9 the left half is columns 0 to 3.
            uint8_t* p = b.Row(y) + x * 4;
            const bool left = x < width / 2;
            p[0] = left ? 0 : 255;
            p[1] = 0;
            p[2] = left ? 255 : 0;
            p[3] = x == holeX && y == holeY ? 0 : 255;
        }
    return b;
}

uint32_t Argb(const KitBitmap& b, int x, int y)
{
    // Puts the four bytes of a 32-bit pixel together as 0xAARRGGBB, so the result can be compared
    // with kRed and kBlue.
    const uint8_t* p = b.Row(y) + x * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Be32(const uint8_t* p)
{
    // PNG stores its numbers with the highest byte first, whatever the byte order of the machine.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The data of the first PNG chunk of the type, empty when there is none.
std::vector<uint8_t> PngChunk(const std::vector<uint8_t>& png, const char* type)
{
    // Skips the 8-byte signature. Each chunk is then a 4-byte length, a 4-byte type, the data and
    // a 4-byte checksum, so a chunk takes 12 bytes more than its data.
    size_t p = 8;
    while (p + 12 <= png.size()) {
        const uint32_t length = Be32(&png[p]);
        // A length that runs past the end of the file ends the search, so the copy below stays
        // inside the buffer.
        if (p + 12 + length > png.size())
            break;
        if (std::equal(type, type + 4, png.begin() + long(p + 4)))
            return std::vector<uint8_t>(png.begin() + long(p + 8), png.begin() + long(p + 8 + length));
        p += 12 + length;
    }
    return {};
}

// Exit status of a command; -1 when it could not run.
int RunCommand(const std::string& command)
{
    // The output is thrown away; callers look only at the exit status, which has to be taken out
    // of the value system() returns.
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

bool HaveTool(const char* name)
{
    // Lets a test leave out checks by an outside program that is not installed, instead of
    // failing.
    return RunCommand(std::string("command -v ") + name) == 0;
}

std::unique_ptr<CFilter> Filter(const char* descriptor)
{
    return CreateFilter("Export", descriptor);
}

TEST_F(ExportFidelityTest, LowDepthsKeepThePicturesColours)
{
    // What saving a two-colour picture back asks for: one bit, its own
    // palette, with or without keeping transparency.
    struct Case {
        const char* descriptor;
        const char* extension;
        int transparent;
    } cases[] = {
        {"L,-,BMP,6,0,R", "bmp", 0}, {"L,-,BMP,6,0,R", "bmp", 1}, {"L,-,GIF,2,0,R", "gif", 0},
        {"L,-,GIF,2,0,R", "gif", 1}, {"L,-,TIF,3,0,R", "tif", 0}, {"L,-,TIF,3,0,R", "tif", 1},
        {"L,-,PCX,1,0,R", "pcx", 0}, {"L,-,PCX,1,0,R", "pcx", 1}, {"-,-,PNG,5,5,R", "png", 1},
    };
    // The picture is opaque even where transparency is asked for. One bit has room for two
    // entries, so giving one up for transparency would lose red or blue.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.transparent ? " transparent" : ""));
        const std::string path = Picture(std::string("two.") + c.extension);
        ExportOptions o;
        o.nBitDepth = 1;
        o.nPalette = 1;
        o.nDither = 2;
        o.bTransparent = c.transparent;
        // Built anew for each case, since an export may use up the bitmap it is given.
        KitBitmap picture = RedBlue(8, 4);
        ASSERT_EQ(Filter(c.descriptor)->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        KitBitmap back;
        // Read back at 32 bits, so that palette files and true-colour files can be checked with
        // the same pixel function.
        ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        EXPECT_EQ(Argb(back, 0, 0), kRed);
        EXPECT_EQ(Argb(back, 7, 3), kBlue);
    }

    // A fixed palette stays black and white; a fully transparent pixel takes
    // the last entry and reads back transparent.
    ExportOptions o;
    o.nBitDepth = 1;
    o.nPalette = 0;
    KitBitmap picture = RedBlue(8, 4);
    ASSERT_EQ(Filter("L,-,BMP,6,0,R")->ExportBitmap(Picture("fixed.bmp").c_str(), &picture, 0, &o), FILTER_OK);
    KitBitmap back;
    ASSERT_EQ(KitLoadFile(Picture("fixed.bmp"), back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    // Red has become black. The alpha byte is masked off because only the colour matters here.
    EXPECT_EQ(Argb(back, 0, 0) & 0xFFFFFF, 0u);

    o.nPalette = 1;
    o.bTransparent = 1;
    // The hole lies at column 2, row 1, in the red half. At one bit its entry leaves a single one
    // for all opaque pixels, so only alpha is checked below, not red and blue.
    picture = RedBlue(8, 4, 2, 1);
    ASSERT_EQ(Filter("L,-,GIF,2,0,R")->ExportBitmap(Picture("hole.gif").c_str(), &picture, 0, &o), FILTER_OK);
    ASSERT_EQ(KitLoadFile(Picture("hole.gif"), back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    EXPECT_EQ(Argb(back, 2, 1) >> 24, 0u);
    EXPECT_EQ(Argb(back, 0, 0) >> 24, 255u);
}

TEST_F(ExportFidelityTest, PngHonoursDepthAndResolution)
{
    const bool pngcheck = HaveTool("pngcheck");
    struct Case {
        int depth;
        int pngDepth;
        int colourType;  // 3 palette, 2 RGB, 6 RGBA
        bool hole;       // one transparent pixel
    } cases[] = {{1, 1, 3, false}, {4, 4, 3, false}, {8, 8, 3, false},
                 {24, 8, 2, false}, {32, 8, 2, false}, {32, 8, 6, true}};
    // At 32 bits the picture decides the colour type: opaque gives type 2, without alpha, and one
    // transparent pixel gives type 6. Palette depths keep the bit depth asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        SCOPED_TRACE(c.hole);
        const std::string path = Picture("depth" + std::to_string(c.depth) + (c.hole ? "hole" : "") + ".png");
        ExportOptions o;
        o.nBitDepth = c.depth;
        o.nPalette = 1;
        o.nResolution = 300;
        o.png.nBackground = 2;
        // An opaque picture is written without alpha: it reads back as opaque.
        KitBitmap picture = c.hole ? RedBlue(9, 5, 4, 2) : RedBlue(9, 5);
        ASSERT_EQ(Filter("-,-,PNG,5,5,R")->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        const std::vector<uint8_t> png = ReadBytes(path);
        const std::vector<uint8_t> header = PngChunk(png, "IHDR");
        // The header data is 13 bytes: width and height take the first eight, bit depth is byte 8
        // and colour type byte 9.
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(header[8], c.pngDepth);
        EXPECT_EQ(header[9], c.colourType);
        const std::vector<uint8_t> phys = PngChunk(png, "pHYs");
        ASSERT_EQ(phys.size(), 9u);
        // 300 / 0.0254 = 11811.02, stored as a whole number.
        EXPECT_EQ(Be32(&phys[0]), 11811u);  // 300 dpi in pixels per metre
        EXPECT_EQ(Be32(&phys[4]), 11811u);
        // Unit 1 means that the two numbers count pixels per metre; 0 would give only their ratio.
        EXPECT_EQ(phys[8], 1);
        if (pngcheck) {
            EXPECT_EQ(RunCommand("pngcheck -q '" + path + "'"), 0);
        }
        KitBitmap back;
        ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        // Converting back gives 11811 * 0.0254 = 299.9994, so the reader has to round; cutting off
        // the fraction would give 299.
        EXPECT_EQ(back.xResolution, 300);
        EXPECT_EQ(Argb(back, 0, 0), kRed);
        EXPECT_EQ(Argb(back, 8, 4), kBlue);
    }
}

TEST_F(ExportFidelityTest, MetafilesHoldThePicture)
{
    const bool gm = HaveTool("gm");
    struct Case {
        const char* descriptor;
        const char* name;
        bool enhanced;
        bool placeable;
    } cases[] = {
        {"-,-,WMF,0,0,V", "placeable.wmf", false, true},
        {"-,-,WMF,1,1,V", "plain.wmf", false, false},
        {"-,-,EMF,2,2,V", "enhanced.emf", true, false},
    };
    // The two WMF descriptors differ in their numbers, and the first must produce the placeable
    // header while the second must not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Picture(c.name);
        ExportOptions o;
        o.nBitDepth = 24;
        o.nResolution = 96;
        KitBitmap picture = RedBlue(40, 20);
        ASSERT_EQ(Filter(c.descriptor)->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 4u);
        // A placeable metafile begins with the key 0x9AC6CDD7, lowest byte first, so its first two
        // bytes are D7 and CD.
        EXPECT_EQ(bytes[0] == 0xD7 && bytes[1] == 0xCD, c.placeable);

        // Enhanced and plain metafiles need different classes to load them; the shared base lets
        // the drawing below serve both.
        std::unique_ptr<CGdiFile> back;
        if (c.enhanced)
            back = std::make_unique<CEnhMetafile>();
        else
            back = std::make_unique<CMetafile>();
        ASSERT_TRUE(back->LoadFromFile(path.c_str()));
        QImage image(40, 20, QImage::Format_RGB32);
        // The ground is white, so a metafile that draws nothing fails both colour checks.
        image.fill(Qt::white);
        CImageDC dc(&image);
        back->Draw(&dc, CRect(0, 0, 40, 20));
        // Columns 5 and 35 lie well inside the two halves, away from the edge at 20 where scaling
        // might blend the colours. Alpha is left out of the comparison.
        EXPECT_EQ(image.pixel(5, 10) & 0xFFFFFF, kRed & 0xFFFFFF);
        EXPECT_EQ(image.pixel(35, 10) & 0xFFFFFF, kBlue & 0xFFFFFF);

        // GraphicsMagick reads Windows metafiles (not enhanced ones).
        if (gm && !c.enhanced) {
            EXPECT_EQ(RunCommand("gm identify '" + path + "'"), 0);
        }
    }
}

}  // namespace
