// The writers and colour reductions that prepare rows on all cores write
// the bytes of one thread.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

// Large enough for the rows to be split: noise over gradients, so that the
// reductions meet many colours and many repeats.
KitBitmap Picture(int bits, int order)
{
    KitBitmap b;
    // EXPECT, because ASSERT needs a function that returns void.
    EXPECT_EQ(KitCreateBitmap(b, 730, 530, bits, order), KIT_SUCCESS);
    std::mt19937 rng(uint32_t(bits * 10 + order));
    // Each channel has its own slope: at x = 100, y = 40 channel 0 starts from (100 + 120) / 4 =
    // 55 and channel 2 from (300 + 40) / 4 = 85, then 0 to 23 of noise is added. Sums above 255
    // wrap, and a fourth channel follows x alone, since its y factor is 0.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            for (int c = 0; c < bits / 8; ++c)
                b.Row(y)[x * (bits / 8) + c] = uint8_t((x * (c + 1) + y * (3 - c)) / 4 + int(rng() % 24));
    return b;
}

using Writer = std::function<int(std::vector<uint8_t>&)>;

// Calls write once with one worker thread and once with eight. The ASSERT leaves only this helper,
// so one failing writer does not keep the caller's loop from the rest.
void ExpectSameBytes(const char* name, const Writer& write)
{
    SCOPED_TRACE(name);
    std::vector<uint8_t> got[2];
    for (int t = 0; t < 2; ++t) {
        KitSetWorkerThreads(t == 0 ? 1 : 8);
        ASSERT_EQ(write(got[t]), KIT_SUCCESS);
    }
    KitSetWorkerThreads(0);
    // Two empty results would compare equal, so a minimum size is asked for first.
    EXPECT_GT(got[0].size(), 1000u);
    EXPECT_TRUE(got[0] == got[1]);
}

TEST(KitParallelWriters, EveryFormatWritesTheBytesOfOneThread)
{
    const KitBitmap rgb32 = Picture(32, KIT_ORDER_RGB), bgr24 = Picture(24, KIT_ORDER_BGR);
    const KitBitmap rgb24 = Picture(24, KIT_ORDER_RGB);
    // Makes a Writer for one bitmap and format. The bitmap is held by reference and must outlive
    // the Writer, which rules out passing a temporary; the options are copied, since a default
    // argument is gone once save returns.
    auto save = [](const KitBitmap& b, int format, int bits, KitSaveOptions options = {}) {
        return [&b, format, bits, options](std::vector<uint8_t>& out) {
            return KitSaveMemory(out, b, format, bits, options);
        };
    };
    KitSaveOptions interlaced;
    interlaced.interlaced = true;
    KitSaveOptions global;
    global.globalPalette = KitFixedPalette(8);
    const std::pair<const char*, Writer> writers[] = {
        {"bmp 32 rgb", save(rgb32, KIT_FORMAT_BMP, 0)},
        {"bmp 24 bgr", save(bgr24, KIT_FORMAT_BMP, 0)},
        {"bmp 24 from 32", save(rgb32, KIT_FORMAT_BMP, 24)},
        {"bmp 8", save(rgb24, KIT_FORMAT_BMP, 8)},
        {"bmp rle 4", save(bgr24, KIT_FORMAT_BMP_RLE, 4)},
        {"bmp 1", save(rgb32, KIT_FORMAT_BMP, 1)},
        {"tiff 32", save(rgb32, KIT_FORMAT_TIFF, 0)},
        {"tiff lzw 24", save(bgr24, KIT_FORMAT_TIFF_LZW, 0)},
        {"tiff cmyk", save(rgb24, KIT_FORMAT_TIFF_CMYK, 0)},
        {"tiff cmyk bgr", save(bgr24, KIT_FORMAT_TIFF_CMYK, 0)},
        {"tiff packbits 8", save(rgb32, KIT_FORMAT_TIFF_PACKBITS, 8)},
        {"gif", save(rgb24, KIT_FORMAT_GIF, 0)},
        {"gif 4 interlaced", save(bgr24, KIT_FORMAT_GIF, 4, interlaced)},
        {"gif global palette", save(rgb32, KIT_FORMAT_GIF, 8, global)},
        {"jpeg", save(rgb32, KIT_FORMAT_JPEG, 0)},
        {"jpeg grey", save(bgr24, KIT_FORMAT_JPEG, 8)},
        {"packed dib", [&](std::vector<uint8_t>& out) { return KitToPackedDib(rgb24, out); }},
    };
    for (const auto& [name, write] : writers)
        ExpectSameBytes(name, write);
}

TEST(KitParallelWriters, ColourReductionsMatchOneThread)
{
    const KitBitmap start = Picture(32, KIT_ORDER_BGR);
    // The reductions change their bitmap in place, so each run starts from a fresh copy of start.
    // That keeps the second run from reducing the first one's result, and one reduction from
    // feeding the next.
    auto reduce = [&](std::function<int(KitBitmap&)> op) {
        return [&start, op](std::vector<uint8_t>& out) {
            KitBitmap b;
            int rc = KitCopyBitmap(b, start);
            if (rc == KIT_SUCCESS)
                rc = op(b);
            // Takes whole lines of bytesPerLine, so any bytes after the last pixel must match too.
            // After a failure no row is read, and rc carries the error to the caller's ASSERT.
            for (int y = 0; y < b.height && rc == KIT_SUCCESS; ++y)
                out.insert(out.end(), b.Row(y), b.Row(y) + b.bytesPerLine);
            // The palette is part of the result: equal indices into different palettes would be
            // different pictures.
            for (const KitRGBQuad& q : b.palette)
                out.insert(out.end(), {q.red, q.green, q.blue, q.reserved});
            return rc;
        };
    };
    const std::pair<const char*, Writer> reductions[] = {
        {"optimised 8", reduce([](KitBitmap& b) { return KitColourResolution(b, 8, KIT_CRF_OPTIMIZED_PALETTE); })},
        {"optimised 4 ordered",
         reduce([](KitBitmap& b) {
             return KitColourResolution(b, 4, KIT_CRF_OPTIMIZED_PALETTE | KIT_CRF_ORDERED);
         })},
        {"fixed 8 ordered", reduce([](KitBitmap& b) { return KitColourResolution(b, 8, KIT_CRF_ORDERED); })},
        {"fixed 1", reduce([](KitBitmap& b) { return KitColourResolution(b, 1, 0); })},
        {"diffused 8",
         reduce([](KitBitmap& b) {
             // Floyd-Steinberg hands part of each pixel's error to the row below, so the order in
             // which rows are worked could show in the output.
             return KitColourResolution(b, 8, KIT_CRF_OPTIMIZED_PALETTE | KIT_CRF_FLOYD_STEINBERG);
         })},
        {"grey", reduce([](KitBitmap& b) { return KitGrayScale(b); })},
    };
    for (const auto& [name, write] : reductions)
        ExpectSameBytes(name, write);
}

}  // namespace
