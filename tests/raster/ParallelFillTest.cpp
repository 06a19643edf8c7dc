// The flood fill and the magic wand give the same bytes on one thread (the
// search testing and painting pixel by pixel) and on many (the tests made
// first and the painting done after the search, over the cores).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "StamperTestSupport.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/BlendModes.h"
#include "raster/Filler.h"
#include "raster/Selection.h"

using namespace stampertest;

namespace {

constexpr int kW = 421, kH = 317;  // large enough for the parallel path

class ThreadCount {
public:
    explicit ThreadCount(int n) { KitSetWorkerThreads(n); }
    ~ThreadCount() { KitSetWorkerThreads(0); }
};

// Blobs of a few colours, some pixels transparent, with noise within a
// few levels so that the tolerance decides.
std::unique_ptr<LockedLTB> Blobs(int bpp)
{
    auto b = MakeBitmap(kW, kH, bpp);
    std::mt19937 rng(11);
    const uint32_t colours[] = {0xFF806040u, 0xFF204080u, 0x00000000u, 0xFF808080u};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int cell = ((x / 37) * 7 + (y / 29) * 3 + ((x * y) >> 11)) % 4;
            uint32_t c = colours[cell];
            if (c >> 24)
                c += (rng() % 5) * 0x010101u;
            if (bpp == 32) {
                SetWord(*b, x, y, c);
            } else {
                *At(*b, x, y) = uint8_t(c);
            }
        }
    return b;
}

std::vector<uint8_t> Bytes(LockedLTB& b)
{
    std::vector<uint8_t> out;
    const int bytes = b.surface.bitsPerPixel / 8;
    for (int y = 0; y < kH; ++y)
        out.insert(out.end(), At(b, 0, y), At(b, 0, y) + size_t(kW) * size_t(bytes));
    return out;
}

TEST(ParallelFill, FloodFillGivesTheSameBytesOnAnyNumberOfThreads)
{
    struct Case {
        int bpp;
        CPoint seed;
        int tolerance, opacity, mode;
        bool selection, inPlace;
    } cases[] = {
        {32, {5, 5}, 4, 100, kBlendNormal, false, false},
        {32, {15, 15}, 4, 60, kBlendMultiply, true, false},
        {32, {80, 40}, 3, 100, kBlendNormal, false, true},  // a transparent seed
        {32, {200, 150}, 255, 40, kBlendScreen, true, true},
        {8, {5, 5}, 10, 100, kBlendNormal, false, false},
        {8, {300, 200}, 2, 70, kBlendNormal, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, seed " << c.seed.x << "," << c.seed.y << " mode " << c.mode
                                        << (c.selection ? " selection" : "") << (c.inPlace ? " in place" : ""));
        TestSelection sel(CRect(10, 7, 390, 300), 200);
        for (int y = 100; y < 140; ++y)
            for (int x = 10; x < 390; ++x)
                sel.Set(x, y, uint8_t(x));
        std::vector<uint8_t> got[2];
        for (int t = 0; t < 2; ++t) {
            ThreadCount threads(t == 0 ? 1 : 6);
            auto source = Blobs(c.bpp);
            auto target = c.inPlace ? nullptr : MakeBitmap(kW, kH, c.bpp, 0x11223344u);
            LockedLTB* into = c.inPlace ? source.get() : target.get();
            CFillerBitmap filler;
            filler.FloodFill(into, source.get(), c.seed.x, c.seed.y, c.tolerance, 0x0030C0F0, c.opacity, c.mode,
                             c.selection ? &sel : nullptr, 0);
            got[t] = Bytes(*into);
        }
        EXPECT_EQ(got[0], got[1]);
        // The fill did change something.
        auto untouched = c.inPlace ? Blobs(c.bpp) : MakeBitmap(kW, kH, c.bpp, 0x11223344u);
        EXPECT_NE(got[0], Bytes(*untouched));
    }
}

TEST(ParallelFill, MagicWandGivesTheSameMaskOnAnyNumberOfThreads)
{
    for (int bpp : {32, 8})
        for (int tolerance : {0, 4, 60}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, tolerance " << tolerance);
            auto source = Blobs(bpp);
            CRect bounds[2];
            std::vector<uint8_t> mask[2];
            for (int t = 0; t < 2; ++t) {
                ThreadCount threads(t == 0 ? 1 : 6);
                CSelection s;
                // Placed off the canvas's corner, so the working area is cut.
                ASSERT_TRUE(s.SelectContiguous(60, 50, tolerance, &source->surface, CRect(-3, -2, kW - 3, kH - 2),
                                               kW - 20, kH - 10, 200));
                bounds[t] = s.GetBoundsRect();
                ASSERT_NE(s.GetMask(), nullptr);
                mask[t].assign(s.GetMask(), s.GetMask() + size_t(bounds[t].Width()) * size_t(bounds[t].Height()));
            }
            EXPECT_EQ(bounds[0], bounds[1]);
            EXPECT_EQ(mask[0], mask[1]);
            EXPECT_GT(bounds[0].Width() * bounds[0].Height(), 1);
        }
}

}  // namespace
