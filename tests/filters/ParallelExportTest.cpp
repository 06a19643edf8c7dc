// The exports that prepare large pictures' rows on all cores write the
// bytes of one thread.
#include "FilterTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterLeadTools.h"
#include "interchange/filters/FilterList.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

using ParallelExportTest = FilterTest;

// Large enough to be split, with partial alpha for the composition.
KitBitmap Translucent()
{
    // The caller needs the same picture for both thread counts, so everything here depends only on
    // x, y and a generator with a fixed seed.
    KitBitmap b;
    EXPECT_EQ(KitCreateBitmap(b, 700, 520, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    std::mt19937 rng(3);
    // Every fourth byte is alpha and follows x / 4 + y without noise, so it runs through all
    // values from 0 to 255. Colour bytes get 0 to 15 of noise on top and wrap in the cast: 250 +
    // 10 becomes 4.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width * 4; ++x)
            b.Row(y)[x] = uint8_t(x % 4 == 3 ? (x / 4 + y) % 256 : (x + y * 3) / 5 % 256 + int(rng() % 16));
    return b;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ParallelExportTest, ExportsWriteTheBytesOfOneThread)
{
    struct Case {
        const char* extension;
        int kitCode, bitDepth;
    };
    const Case cases[] = {
        {"jpg", KIT_FORMAT_JPEG, 24},
        {"bmp", KIT_FORMAT_BMP, 24},
        {"tif", KIT_FORMAT_TIFF, 24},
        {"gif", KIT_FORMAT_GIF, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        std::vector<uint8_t> got[2];
        // Run 0 uses one worker thread and is the reference; run 1 uses eight. Each has its own
        // file name, such as 0.jpg and 1.jpg.
        for (int t = 0; t < 2; ++t) {
            KitSetWorkerThreads(t == 0 ? 1 : 8);
            const std::string descriptor = std::string("L,-,") + c.extension + "," + std::to_string(c.kitCode) + ",0,R";
            std::unique_ptr<CFilter> filter = CreateFilter(c.extension, descriptor.c_str());
            ASSERT_TRUE(filter);
            ExportOptions o;
            o.nBitDepth = c.bitDepth;
            o.nPalette = 1;
            o.nNumColours = 0;
            KitBitmap picture = Translucent();
            const std::string path = Picture(std::to_string(t) + "." + c.extension);
            ASSERT_EQ(filter->ExportBitmap(path.c_str(), &picture, 0, &o), FILTER_OK);
            got[t] = FileBytes(path);
        }
        KitSetWorkerThreads(0);
        // FileBytes gives an empty vector for a file it cannot open, and two empty vectors would
        // compare equal, so the size is checked too.
        EXPECT_GT(got[0].size(), 1000u);
        EXPECT_TRUE(got[0] == got[1]);
    }
}

}  // namespace
