// The kit's effects that split rows over the cores give the bytes of one
// thread.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

// Runs each effect on two copies of one noise picture, first with one worker thread and then with
// six, and requires the same pixel bytes from both. Eight effects at three depths, with and
// without a region, make 48 cases. The worker count is not tied to a bitmap, so it is set before
// each run, and 0 is passed after both so that neither 1 nor 6 stays in force.
TEST(KitParallelEffects, RowSplitEffectsMatchOneThread)
{
    const std::pair<const char*, std::function<int(KitBitmap&)>> effects[] = {
        {"average", [](KitBitmap& b) { return KitAverage(b, 4); }},
        {"sharpen", [](KitBitmap& b) { return KitSharpen(b, 700); }},
        {"edges", [](KitBitmap& b) { return KitSpatialFilter(b, KIT_FILTER_EDGE_ALL); }},
        {"emboss", [](KitBitmap& b) { return KitEmboss(b, 3, 250); }},
        {"dilate", [](KitBitmap& b) { return KitBinaryFilter(b, 5); }},
        {"mosaic", [](KitBitmap& b) { return KitMosaic(b, 3); }},
        {"hue", [](KitBitmap& b) { return KitChangeHue(b, 77); }},
        {"posterize", [](KitBitmap& b) { return KitPosterize(b, 5); }},
    };
    for (int bits : {8, 24, 32})
        for (bool region : {true, false})
            for (const auto& [name, effect] : effects) {
                SCOPED_TRACE(testing::Message() << name << " " << bits << (region ? " region" : ""));
                KitBitmap start;
                ASSERT_EQ(KitCreateBitmap(start, 53, 131, bits), KIT_SUCCESS);
                // Seeded by depth alone, so at one depth all the effects start from the same
                // noise, with a region or without, and a failure can be repeated.
                std::mt19937 rng{uint32_t(bits)};
                for (int y = 0; y < start.height; ++y)
                    for (int i = 0; i < start.width * bits / 8; ++i)
                        start.Row(y)[i] = uint8_t(rng());
                if (region) {
                    ASSERT_EQ(KitSetRegionRect(start, {3, 5, 50, 120}), KIT_SUCCESS);
                }
                std::vector<uint8_t> got[2];
                for (int t = 0; t < 2; ++t) {
                    KitBitmap b;
                    ASSERT_EQ(KitCopyBitmap(b, start), KIT_SUCCESS);
                    KitSetWorkerThreads(t == 0 ? 1 : 6);
                    ASSERT_EQ(effect(b), KIT_SUCCESS);
                    // Gathers only the pixel bytes, 53 * 24 / 8 = 159 a row at 24 bits; what a row
                    // holds past them is not compared.
                    for (int y = 0; y < b.height; ++y)
                        got[t].insert(got[t].end(), b.Row(y), b.Row(y) + b.width * bits / 8);
                }
                KitSetWorkerThreads(0);
                EXPECT_EQ(got[0], got[1]);
            }
}

}  // namespace
