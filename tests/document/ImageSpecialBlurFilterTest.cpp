// The special blurs on small fixtures: what intensity 0 and the centre
// keep, how many samples a radial blur averages, the border, and the
// ranges the intensity and angle are held to.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "effects/core/ImageSpecialBlurFilter.h"
#include "raster/LockedLTB.h"

namespace {

// Runs the special blur filter in place on small synthetic bitmaps and compares the bytes with a
// saved copy or with hand-worked averages. The blur mode is static state shared by the filter
// objects, while intensity and angle belong to the object, so the fixture's Run sets the mode
// before it builds a filter and calls Process. Make and Bytes go through the same stride-aware
// addressing, which is what lets one set of helpers serve 32-bit layers and 8-bit masks.
uint8_t* Px(LockedBitmap* b, int x, int y)
{
    return b->pixels + y * GetSurfaceStride(&b->surface) + x * (b->surface.bitsPerPixel / 8);
}

std::unique_ptr<LockedLTB> Make(int w, int h, int bits = 32)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(w, h, bits, false);
    const int n = bits / 8;
    // The factors make neighbours differ after the wrap to a byte: one step in x adds 259, which
    // is 3 modulo 256, one step in y adds 195 and one channel adds 115. A blur therefore has
    // something to change.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c)
                Px(b.get(), x, y)[c] = uint8_t((x * 37 + y * 101 + c * 53) * 7);
    return b;
}

// Copies the pixel bytes of each row and leaves out any stride padding, whose content must not
// decide a comparison. The result is packed, so byte y * width * n + x * n starts pixel (x, y).
std::vector<uint8_t> Bytes(LockedBitmap* b)
{
    const int n = b->surface.bitsPerPixel / 8;
    std::vector<uint8_t> out;
    for (int y = 0; y < b->GetHeight(); ++y)
        out.insert(out.end(), Px(b, 0, y), Px(b, 0, y) + b->GetWidth() * n);
    return out;
}

class SpecialBlurTest : public ::testing::Test {
protected:
    // The mode outlives the filter object, so without this the next test would start in whatever
    // mode the last Run chose.
    void TearDown() override { ImageSpecialBlurFilter::SetBlurType(ImageSpecialBlurFilter::kRadial); }
    void Run(int type, int intensity, LockedBitmap* b, int angle = 0)
    {
        ImageSpecialBlurFilter::SetBlurType(type);
        ImageSpecialBlurFilter f;
        f.m_nIntensity = intensity;
        f.m_nAngle = angle;
        f.Process(0, 0, b->GetWidth(), b->GetHeight(), b);
    }
};

TEST_F(SpecialBlurTest, IntensityZeroChangesNothingInAnyMode)
{
    for (int type = 0; type < 4; ++type) {
        auto b = Make(33, 21);
        const auto before = Bytes(b.get());
        Run(type, 0, b.get(), 45);
        EXPECT_EQ(Bytes(b.get()), before) << type;
    }
}

TEST_F(SpecialBlurTest, CentrePixelSurvivesZoomAndMotionWhileOthersBlur)
{
    for (int type : {ImageSpecialBlurFilter::kZoom, ImageSpecialBlurFilter::kMotion}) {
        auto b = Make(40, 30);
        const auto before = Bytes(b.get());
        uint32_t centre;
        // The four channels are compared as one 32-bit value; (20, 15) is half of 40 x 30.
        std::memcpy(&centre, Px(b.get(), 20, 15), 4);
        Run(type, 40, b.get(), 30);
        uint32_t after;
        std::memcpy(&after, Px(b.get(), 20, 15), 4);
        EXPECT_EQ(after, centre) << type;
        // Guards against a filter that keeps the centre merely because it did nothing.
        EXPECT_NE(Bytes(b.get()), before) << type;
    }
}

TEST_F(SpecialBlurTest, RadialAtFortyAveragesThePixelAndEightyTurnedSamples)
{
    // Every pixel 255 but one 0, far enough from the centre that only the
    // turn by 0 degrees lands on it again: 79 x 255 / 81.
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(128, 128, 32, false);
    for (int y = 0; y < 128; ++y)
        std::memset(Px(b.get(), 0, y), 255, 128 * 4);
    std::memset(Px(b.get(), 124, 64), 0, 4);
    Run(ImageSpecialBlurFilter::kRadial, 40, b.get());
    // The pixel lies 60 to the right of the centre (64, 64). Two of the 81 samples read the 0, so
    // the sum is 79 x 255 = 20145, and the integer division by 81 gives 248.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Px(b.get(), 124, 64)[c], 79 * 255 / 81) << c;
    // Out of range, the intensity is held to 40.
    auto again = std::make_unique<LockedLTB>(1, 2);
    again->Create(128, 128, 32, false);
    for (int y = 0; y < 128; ++y)
        std::memset(Px(again.get(), 0, y), 255, 128 * 4);
    std::memset(Px(again.get(), 124, 64), 0, 4);
    Run(ImageSpecialBlurFilter::kRadial, 1000, again.get());
    EXPECT_EQ(Bytes(again.get()), Bytes(b.get()));
}

TEST_F(SpecialBlurTest, FragmentOnTheBorderCountsOnlyInsideSamples)
{
    auto b = Make(10, 10);
    // With a distance of 3, the samples to the right of column 9 fall outside. What remains is the
    // pixel itself and the one 3 rows down: (10 + 30) / 2 = 20, not 40 / 4.
    std::memset(Px(b.get(), 9, 0), 10, 4);
    std::memset(Px(b.get(), 9, 3), 30, 4);   // (x, y + 3)
    std::memset(Px(b.get(), 9, 9), 77, 4);   // the corner has only itself
    Run(ImageSpecialBlurFilter::kFragment, 3, b.get());
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Px(b.get(), 9, 0)[c], 20) << c;
        EXPECT_EQ(Px(b.get(), 9, 9)[c], 77) << c;
    }
}

TEST_F(SpecialBlurTest, MaskBlursOneBytePerPixel)
{
    auto mask = Make(12, 12, 8);
    Px(mask.get(), 0, 0)[0] = 0;
    Px(mask.get(), 0, 2)[0] = 100;
    Px(mask.get(), 2, 0)[0] = 200;
    Px(mask.get(), 2, 2)[0] = 40;
    const auto before = Bytes(mask.get());
    Run(ImageSpecialBlurFilter::kFragment, 2, mask.get());
    // The samples sit at offsets 0 and 2 in both directions, 340 / 4 = 85. Stepping four bytes a
    // pixel, as on a layer, would read other values.
    EXPECT_EQ(Px(mask.get(), 0, 0)[0], (0 + 100 + 200 + 40) / 4);
    // The last column has only its own and the lower sample.
    EXPECT_EQ(Px(mask.get(), 11, 0)[0], (before[11] + before[2 * 12 + 11]) / 2);
}

TEST_F(SpecialBlurTest, MotionAngleIsReducedToOneTurn)
{
    auto reference = Make(30, 30);
    Run(ImageSpecialBlurFilter::kMotion, 12, reference.get(), 90);
    // 450 - 360, -270 + 360 and 360090 - 360000 are each 90. The comparison is byte for byte, so a
    // sample shifted by rounding a large angle would show.
    for (int angle : {450, -270, 90 + 360 * 1000}) {
        auto b = Make(30, 30);
        Run(ImageSpecialBlurFilter::kMotion, 12, b.get(), angle);
        EXPECT_EQ(Bytes(b.get()), Bytes(reference.get())) << angle;
    }
}

TEST_F(SpecialBlurTest, InterpolationTruncatesEachStep)
{
    ImageSpecialBlurFilter start, end;
    start.m_nIntensity = 0;
    start.m_nAngle = 10;
    end.m_nIntensity = 40;
    end.m_nAngle = 0;
    // The step is truncated before it is added: the angle moves by -3.3, cut to -3, and 10 - 3 =
    // 7. Truncating the sum 6.7 instead would give 6.
    auto mid = start.Interpolate(&end, 33.0f);
    auto* blur = dynamic_cast<ImageSpecialBlurFilter*>(mid.get());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->m_nIntensity, 13);  // 40 x 0.33 = 13.2
    EXPECT_EQ(blur->m_nAngle, 7);       // 10 - 3.3
}

}  // namespace
