// The mesh warp machinery and the edge-padded copies of the kernel effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "effects/core/ImageDistortFilter.h"
#include "effects/core/ImageKernelFilter.h"
#include "raster/LockedLTB.h"

namespace {

// Rows are stepped by the surface's stride, not by width times pixel size, since they may be
// padded. The pixel size is 1 byte at 8 bits and 4 at 32. Coordinates are not checked.
uint8_t* Pixel(LockedBitmap* b, int x, int y)
{
    return b->pixels + y * GetSurfaceStride(&b->surface) + x * (b->surface.bitsPerPixel / 8);
}

// Each pixel tells where it came from: byte 0 is ten times the column and byte 1 ten times the
// row. Width and height must stay at 26 or below, or the values wrap past 255 and become
// ambiguous.
std::unique_ptr<LockedLTB> Gradient(int w, int h)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    EXPECT_TRUE(b->Create(w, h, 32, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = Pixel(b.get(), x, y);
            p[0] = uint8_t(x * 10);
            p[1] = uint8_t(y * 10);
            p[2] = 7;
            p[3] = 255;
        }
    return b;
}

// A warp whose mapping is set by the test.
class TestWarp : public ImageDistortFilter {
public:
    enum Kind { Identity, ShiftLeft, NotANumber, Huge };
    explicit TestWarp(Kind k, int step = 2) : kind(k) { m_nGridStep = step; }
    // The mapping goes from a target point to the source point it is read from. Adding 1 to x thus
    // fetches the right-hand neighbour, and the picture moves left.
    void MapPoint(float& x, float& y) override
    {
        switch (kind) {
        case Identity:
            break;
        case ShiftLeft:
            x += 1.0f;
            break;
        case NotANumber:
            x = std::numeric_limits<float>::quiet_NaN();
            break;
        case Huge:
            y = 1e9f;
            break;
        }
    }
    Kind kind;
};

class TestKernel : public ImageKernelFilter {
public:
    // A border of 2 is added on every side, so a 3 x 2 bitmap becomes 7 x 6.
    TestKernel() { m_nBorder = 2; }
};

}  // namespace

TEST(ImageDistortFilterTest, TablesAreSafeForAnyIndex)
{
    // Both squares exceed the largest 32-bit signed integer, 2147483647, so the result must be 64
    // bits wide. 46341 is the smallest magnitude for which this happens.
    EXPECT_EQ(ImageDistortFilter::Square(49999), 2499900001LL);
    EXPECT_EQ(ImageDistortFilter::Square(-46341), 2147488281LL);
    EXPECT_FLOAT_EQ(ImageDistortFilter::SinMilliDegrees(90000), 1.0f);
    EXPECT_NEAR(ImageDistortFilter::CosMilliDegrees(0), 1.0f, 1e-6);
    // Negative and out-of-table indices are reduced into the table.
    EXPECT_EQ(ImageDistortFilter::SinMilliDegrees(-270000), ImageDistortFilter::SinMilliDegrees(90000));
    EXPECT_EQ(ImageDistortFilter::CosMilliDegrees(720000 + 5), ImageDistortFilter::CosMilliDegrees(5));
    // The remainder of a negative number is negative in C++, so one full turn is added to bring it
    // into the table. The lowest 64-bit value also has no positive counterpart, so negating it
    // first would overflow.
    EXPECT_EQ(ImageDistortFilter::SinMilliDegrees(std::numeric_limits<int64_t>::min()),
              ImageDistortFilter::SinMilliDegrees(std::numeric_limits<int64_t>::min() % 360000 + 360000));
    EXPECT_EQ(ImageDistortFilter::MilliDegreesIndex(450.5), 90500);
    EXPECT_EQ(ImageDistortFilter::MilliDegreesIndex(std::nan("")), 0);
    // The angle is reduced to one turn before it is scaled and converted, because converting 1e300
    // itself to an integer is undefined. For 450.5 the steps are 90.5 and then 90500.
    EXPECT_EQ(ImageDistortFilter::MilliDegreesIndex(1e300), int64_t(std::fmod(1e300, 360.0) * 1000.0));
}

TEST(ImageDistortFilterTest, CentreIsSetOnceFromTheFirstBitmap)
{
    TestWarp warp(TestWarp::Identity);
    EXPECT_FALSE(warp.IsCentreSet());
    auto big = Gradient(21, 10);
    warp.Process(0, 0, 21, 10, big.get());
    // Half of 21 x 10 in whole numbers is (10, 5). The 4 x 4 bitmap below would give (2, 2), but a
    // centre once set is kept.
    EXPECT_EQ(warp.GetCentre(), CPoint(10, 5));
    auto small = Gradient(4, 4);
    warp.Process(0, 0, 4, 4, small.get());
    EXPECT_EQ(warp.GetCentre(), CPoint(10, 5));
}

TEST(ImageDistortFilterTest, MeshMapsCellsAndIgnoresUnusableMappings)
{
    struct Case {
        TestWarp::Kind kind;
        int shift;  // expected source column offset inside the mapped area
    };
    // A NaN or far-off result must leave the cell as it was, so both of those cases expect a shift
    // of 0, just like the identity.
    for (const Case c : {Case{TestWarp::Identity, 0}, Case{TestWarp::ShiftLeft, 1}, Case{TestWarp::NotANumber, 0},
                         Case{TestWarp::Huge, 0}}) {
        auto bitmap = Gradient(12, 8);
        TestWarp warp(c.kind);
        // The area is 7 columns wide and the grid step is 2, so the last column has to be covered
        // by a narrower cell.
        warp.Process(2, 2, 9, 6, bitmap.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                // Right and bottom are exclusive. With ShiftLeft column 8 is the last to change
                // and takes 90 from column 9, which lies outside the rectangle and itself stays as
                // it is.
                const bool inside = x >= 2 && x < 9 && y >= 2 && y < 6;
                // The bilinear sampler may round one level down.
                const int expect = (inside ? x + c.shift : x) * 10;
                EXPECT_NEAR(Pixel(bitmap.get(), x, y)[0], expect, 1) << c.kind << " at " << x << "," << y;
                EXPECT_NEAR(Pixel(bitmap.get(), x, y)[1], y * 10, 1);
            }
    }
}

TEST(ImageDistortFilterTest, RectanglesBeyondTheBitmapAreCut)
{
    auto bitmap = Gradient(12, 8);
    TestWarp warp(TestWarp::Identity, 3);
    warp.Process(-50, -40, 500, 400, bitmap.get());
    // The sampler keeps one pixel inside the border; cells clear of it map
    // onto themselves.
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 9; ++x)
            EXPECT_NEAR(Pixel(bitmap.get(), x, y)[0], x * 10, 1) << x << "," << y;
    // One rectangle lies wholly outside the bitmap and the next has no width. Neither leaves
    // anything to do, and the calls only have to return without reaching outside the pixels.
    warp.Process(20, 20, 30, 30, bitmap.get());
    warp.Process(5, 5, 5, 9, bitmap.get());
}

TEST(ImageDistortFilterTest, MasksAreLeftAlone)
{
    LockedLTB mask(1, 2);
    ASSERT_TRUE(mask.Create(5, 5, 8, false));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            *Pixel(&mask, x, y) = uint8_t(x * 40 + y);
    TestWarp warp(TestWarp::ShiftLeft, 1);
    // The shifting warp would visibly change the values if it ran, so equality shows that 8-bit
    // bitmaps are passed over.
    warp.Process(0, 0, 5, 5, &mask);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(*Pixel(&mask, x, y), x * 40 + y);
}

// The handle is at centre * zoom + origin, and a dragged point is turned back by (point - origin)
// / zoom. Press, move and release form one drag, and the return value tells whether the filter
// used the event.
TEST(ImageDistortFilterTest, PreviewDragMovesTheCentre)
{
    TestWarp warp(TestWarp::Identity);
    warp.SetCentre(20, 10);
    // Zoom 2, origin (5, 5): the handle sits at (45, 25) in the window.
    EXPECT_EQ(warp.OnPreviewMouseDown(nullptr, 60, 25, 5, 5, 2.0f), 0);
    // The press before this was 15 pixels off the handle and started no drag, so the move is not
    // taken.
    EXPECT_EQ(warp.OnPreviewMouseMove(nullptr, 60, 25, 5, 5, 2.0f), 0);
    // A press 9 pixels off in both directions still grabs the handle, on either side of it.
    EXPECT_EQ(warp.OnPreviewMouseDown(nullptr, 36, 16, 5, 5, 2.0f), 1);
    EXPECT_EQ(warp.OnPreviewMouseDown(nullptr, 54, 34, 5, 5, 2.0f), 1);
    // (105 - 5) / 2 = 50 and (45 - 5) / 2 = 20.
    EXPECT_EQ(warp.OnPreviewMouseMove(nullptr, 105, 45, 5, 5, 2.0f), 1);
    EXPECT_EQ(warp.GetCentre(), CPoint(50, 20));
    // A zoom of 0 is treated as 1 instead of dividing by it, giving (7 - 5, 9 - 5). The release
    // also ends the drag, so the second one returns 0.
    EXPECT_EQ(warp.OnPreviewMouseUp(nullptr, 7, 9, 5, 5, 0.0f), 1);
    EXPECT_EQ(warp.GetCentre(), CPoint(2, 4));
    EXPECT_EQ(warp.OnPreviewMouseUp(nullptr, 7, 9, 5, 5, 2.0f), 0);
}

TEST(ImageKernelFilterTest, PaddingReplicatesEdgesAndCopiesBack)
{
    for (int bits : {8, 32}) {
        LockedLTB target(1, 2);
        ASSERT_TRUE(target.Create(3, 2, bits, false));
        const int bytes = bits / 8;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memset(Pixel(&target, x, y), 10 * (y * 3 + x) + 1, size_t(bytes));
        TestKernel kernel;
        ASSERT_TRUE(kernel.MakePaddedBitmap(&target));
        LockedLTB* padded = kernel.GetPaddedBitmap();
        ASSERT_EQ(padded->GetWidth(), 7);
        ASSERT_EQ(padded->GetHeight(), 6);
        ASSERT_EQ(padded->surface.bitsPerPixel, bits);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 7; ++j) {
                // Padded coordinates less the border, held inside the 3 x 2 source: the corner (6,
                // 5) gives (2, 1), the last pixel, with the value 51.
                const int sx = std::clamp(j - 2, 0, 2), sy = std::clamp(i - 2, 0, 1);
                EXPECT_EQ(Pixel(padded, j, i)[bytes - 1], 10 * (sy * 3 + sx) + 1) << bits << ": " << j << "," << i;
            }
        // Moving into the padded bitmap adds 2 to each edge and widening for the kernel takes 2
        // off left and top and adds 2 to right and bottom. So (1, 1) stays and (3, 2) becomes (7,
        // 6).
        EXPECT_EQ(kernel.GetPaddedRect(CRect(1, 1, 3, 2)), CRect(1, 1, 7, 6));

        *Pixel(padded, 2, 2) = 99;
        *Pixel(padded, 0, 0) = 98;
        // Only the inner area goes back: padded (2, 2) lands in target (0, 0), while the 98 in the
        // border is dropped. The kernel then no longer holds the padded copy, so `padded` must not
        // be used after this.
        kernel.CopyBackFromPadded();
        EXPECT_EQ(kernel.GetPaddedBitmap(), nullptr);
        EXPECT_EQ(*Pixel(&target, 0, 0), 99);
        EXPECT_EQ(Pixel(&target, 2, 1)[0], 10 * 5 + 1);
    }
}
