// What palette exports make of partial transparency, how a TIFF palette
// shows transparent areas, and the colour resolution of high-quality JPEGs.
#include "FilterTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterLeadTools.h"
#include "platform/imagingkit/KitFile.h"

namespace {

using PaletteTransparencyTest = FilterTest;

// One row of red pixels with the given alphas.
KitBitmap RedRow(const std::vector<int>& alphas)
{
    KitBitmap b;
    KitCreateBitmap(b, int(alphas.size()), 1, 32);
    for (size_t x = 0; x < alphas.size(); ++x) {
        uint8_t* p = b.Row(0) + x * 4;
        p[0] = 0;
        p[1] = 0;
        p[2] = 255;
        p[3] = uint8_t(alphas[x]);
    }
    return b;
}

uint32_t Argb(const KitBitmap& b, int x, int y)
{
    const uint8_t* p = b.Row(y) + x * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Below half alpha a pixel becomes the transparent entry; from half up it is
// opaque, its colour composed on white: red at alpha a reads back as
// (255, 255 - a, 255 - a) with rounding.
TEST_F(PaletteTransparencyTest, SoftEdgesSplitAtHalfAlphaAndComposeOnWhite)
{
    const std::vector<int> alphas{0, 1, 60, 127, 128, 200, 255};
    const std::vector<uint32_t> expected{0, 0, 0, 0, 0xFFFF7F7F, 0xFFFF3737, 0xFFFF0000};
    for (const char* descriptor : {"L,-,GIF,2,0,R", "-,-,PNG,5,5,R"}) {
        SCOPED_TRACE(descriptor);
        const std::string path = Picture(descriptor[0] == 'L' ? "soft.gif" : "soft.png");
        ExportOptions o;
        o.nBitDepth = 8;
        o.nPalette = 1;
        o.nDither = 0;
        o.bTransparent = 1;
        KitBitmap picture = RedRow(alphas);
        ASSERT_EQ(CreateFilter("Export", descriptor)->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        KitBitmap back;
        ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        for (size_t x = 0; x < alphas.size(); ++x) {
            const uint32_t got = Argb(back, int(x), 0);
            if (expected[x] == 0)
                EXPECT_EQ(got >> 24, 0u) << "alpha " << alphas[x];
            else
                EXPECT_EQ(got, expected[x]) << "alpha " << alphas[x];
        }
    }
}

// A palette TIFF cannot mark an entry transparent: its transparent areas
// show the white background, never the reserved entry's colour.
TEST_F(PaletteTransparencyTest, PaletteTiffShowsTransparencyAsBackground)
{
    for (int depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        const std::string path = Picture("hole" + std::to_string(depth) + ".tif");
        ExportOptions o;
        o.nBitDepth = depth;
        o.nPalette = 1;
        o.nDither = 0;
        o.bTransparent = 1;
        KitBitmap picture = RedRow({255, 255, 0, 0, 255});
        ASSERT_EQ(CreateFilter("Export", "L,-,TIF,3,0,R")->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        KitBitmap back;
        ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        EXPECT_EQ(Argb(back, 2, 0), 0xFFFFFFFFu);
        EXPECT_EQ(Argb(back, 3, 0), 0xFFFFFFFFu);
        EXPECT_EQ(Argb(back, 0, 0), 0xFFFF0000u);
    }
}

// The sampling factors of the colour components in a JPEG's frame header:
// one byte per component, horizontal in the high nibble.
std::vector<int> JpegSampling(const std::vector<uint8_t>& jpeg)
{
    for (size_t p = 2; p + 4 < jpeg.size();) {
        if (jpeg[p] != 0xFF)
            return {};
        const int marker = jpeg[p + 1];
        const size_t length = size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            std::vector<int> sampling;
            const int components = jpeg[p + 9];
            for (int c = 0; c < components && p + 11 + size_t(c) * 3 < jpeg.size(); ++c)
                sampling.push_back(jpeg[p + 11 + size_t(c) * 3]);
            return sampling;
        }
        p += 2 + length;
    }
    return {};
}

TEST_F(PaletteTransparencyTest, HighQualityJpegKeepsFullColourResolution)
{
    struct Case {
        int quality;
        std::vector<int> sampling;
    } cases[] = {{100, {0x11, 0x11, 0x11}}, {90, {0x11, 0x11, 0x11}}, {80, {0x22, 0x11, 0x11}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::string path = Picture("q" + std::to_string(c.quality) + ".jpg");
        ExportOptions o;
        o.nBitDepth = 24;
        o.nQuality = c.quality;
        KitBitmap picture = MakeGradient(32, 16);
        ASSERT_EQ(CreateFilter("Export", "L,-,JPG,10,0,R")->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        EXPECT_EQ(JpegSampling(ReadBytes(path)), c.sampling);
    }
}

}  // namespace
