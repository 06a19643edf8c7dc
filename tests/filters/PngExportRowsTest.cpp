// The built-in PNG export takes a 32-bit picture's rows as they lie, in
// either channel order and either row order, and converts other depths:
// every kind reads back with the same pixels.
#include "FilterTestSupport.h"

#include <vector>

#include "interchange/filters/ExportOptions.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

using PngExportRowsTest = FilterTest;

// Blue, green, red, alpha of each pixel, top row first.
std::vector<uint8_t> Bgra(const KitBitmap& b)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < b.height; ++y) {
        std::vector<uint8_t> row(size_t(b.width) * 4);
        KitConvertBuffer(row.data(), 32, KIT_ORDER_BGR, {}, b.Row(y), b.bitsPerPixel, b.colourOrder, b.palette, b.width);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST_F(PngExportRowsTest, EveryRowOrderAndChannelOrderReadsBack)
{
    struct Case {
        int bits, order, perspective;
        bool hole;
    } cases[] = {{32, KIT_ORDER_BGR, KIT_TOP_DOWN, true},  {32, KIT_ORDER_RGB, KIT_TOP_DOWN, true},
                 {32, KIT_ORDER_BGR, KIT_BOTTOM_UP, true}, {32, KIT_ORDER_RGB, KIT_TOP_DOWN, false},
                 {24, KIT_ORDER_BGR, KIT_TOP_DOWN, false}, {24, KIT_ORDER_RGB, KIT_BOTTOM_UP, false}};
    // Tall enough that the rows are prepared on several threads.
    const int w = 301, h = 419;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, order " << c.order << ", perspective " << c.perspective);
        KitBitmap picture;
        ASSERT_EQ(KitCreateBitmap(picture, w, h, c.bits), KIT_SUCCESS);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * c.bits / 8; ++i)
                picture.Row(y)[i] = uint8_t(i * 7 + y * 3);
        if (c.bits == 32)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    picture.Row(y)[x * 4 + 3] = c.hole && x == 5 && y == 7 ? 0 : 255;
        // Colour order and row order only relabel the bytes already there.
        picture.colourOrder = c.order;
        ASSERT_EQ(KitChangeViewPerspective(picture, c.perspective), KIT_SUCCESS);
        const std::vector<uint8_t> want = Bgra(picture);
        ExportOptions o;
        o.nBitDepth = c.bits;
        o.png.nCompression = 2;
        o.png.nFilter = 5;
        const std::string path = Picture("rows.png");
        KitSetWorkerThreads(4);
        ASSERT_EQ(CreateFilter("Export", "-,-,PNG,5,5,R")->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
        KitSetWorkerThreads(0);
        KitBitmap back;
        ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        EXPECT_EQ(Bgra(back), want);
    }
}

}  // namespace
