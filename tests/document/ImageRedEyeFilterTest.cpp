// Red-eye removal on small fixtures: what a seed finds, the grey a patch
// becomes, which pixels each blur amount softens, and the mask list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "effects/core/ImageRedEyeFilter.h"
#include "raster/LockedLTB.h"

namespace {

constexpr uint32_t kGrey = 0xFF646464u;  // 100, 100, 100: not red
constexpr uint32_t kRed = 0xFFC81428u;   // R 200, G 20, B 40: red at K 100

// Rows are stepped by the surface stride, which may exceed width x 4. Valid for 32-bit bitmaps
// only, and x and y are not checked.
uint32_t& At(LockedBitmap* b, int x, int y)
{
    return *reinterpret_cast<uint32_t*>(b->pixels + y * GetSurfaceStride(&b->surface) + x * 4);
}

// A grey picture with a red square.
std::unique_ptr<LockedLTB> Picture(int size, const CRect& red)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(size, size, 32, false);
    // PtInRect leaves out the right and bottom edges, so CRect(5, 6, 10, 9) paints x 5 to 9 and y
    // 6 to 8, 15 pixels.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            At(b.get(), x, y) = red.PtInRect(CPoint(x, y)) ? kRed : kGrey;
    return b;
}

// Collects the pixels row by row without any row padding, so two snapshots differ only where the
// picture does.
std::vector<uint32_t> Pixels(LockedBitmap* b)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < b->GetHeight(); ++y)
        for (int x = 0; x < b->GetWidth(); ++x)
            out.push_back(At(b, x, y));
    return out;
}

// Only the members flagged in fields count. Factor and offset are left unflagged, so AddMask fills
// in its defaults for them.
EyeMask Seed(int x, int y, int blur)
{
    EyeMask record;
    record.fields = EyeMask::kPoint | EyeMask::kBlur;
    record.x = x;
    record.y = y;
    record.blur = blur;
    return record;
}

TEST(RedEyeFilter, SeedsThatFindNoEyeChangeNothing)
{
    // The large square has 40 x 40 = 1600 red pixels, over the limit of 1000. The second seed lies
    // at x 60 in a picture 48 wide and must be turned down without reading a pixel there.
    const struct {
        const char* what;
        CRect red;
        CPoint seed;
        int status;
    } cases[] = {
        {"grey seed", CRect(10, 10, 15, 15), CPoint(2, 2), EyeMask::kNotRed},
        {"off the picture", CRect(10, 10, 15, 15), CPoint(60, 2), EyeMask::kNotRed},
        {"over 1000 red pixels", CRect(0, 0, 40, 40), CPoint(20, 20), EyeMask::kTooLarge},
    };
    for (const auto& c : cases) {
        auto b = Picture(48, c.red);
        const auto before = Pixels(b.get());
        CImageRedEyeFilter f;
        // AddMask hands back the filter's own record, and Process reports its result in that
        // record's status and rect.
        EyeMask* mask = f.AddMask(Seed(c.seed.x, c.seed.y, 7));
        f.Process(0, 0, 48, 48, b.get());
        EXPECT_EQ(mask->status, c.status) << c.what;
        EXPECT_EQ(Pixels(b.get()), before) << c.what;
    }
}

TEST(RedEyeFilter, PatchBecomesGreyOfGreenAndBlueWithHardEdges)
{
    auto b = Picture(20, CRect(5, 6, 10, 9));
    CImageRedEyeFilter f;
    EyeMask* mask = f.AddMask(Seed(7, 7, 0));
    f.Process(0, 0, 20, 20, b.get());
    EXPECT_EQ(mask->status, EyeMask::kDone);
    EXPECT_EQ(mask->rect, CRect(5, 6, 10, 9));
    // The grey is the mean of green and blue, (20 + 40) / 2 = 30 = 0x1E, with red ignored. Blur 0
    // leaves the pixels next to the patch untouched.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(b.get(), x, y), mask->rect.PtInRect(CPoint(x, y)) ? 0xFF1E1E1Eu : kGrey) << x << "," << y;
}

TEST(RedEyeFilter, BlurAmountsSoftenTheirRingsAndLayers)
{
    // An 11 x 11 patch in the middle of 31 x 31: (10, 10) .. (20, 20).
    const CRect patch(10, 10, 21, 21);
    const uint32_t patchGrey = 0xFF1E1E1Eu;
    auto run = [&](int blur) {
        auto b = Picture(31, patch);
        CImageRedEyeFilter f;
        f.AddMask(Seed(15, 15, blur));
        f.Process(0, 0, 31, 31, b.get());
        return b;
    };
    // With blur 1 only the outermost pixels of the patch itself are softened.
    auto one = run(1);
    EXPECT_NE(At(one.get(), 10, 15), patchGrey);  // the boundary
    EXPECT_EQ(At(one.get(), 11, 15), patchGrey);  // just inside it
    EXPECT_EQ(At(one.get(), 9, 15), kGrey);       // just outside it

    auto seven = run(7);  // 3 rings outside, the boundary and 3 layers inside
    for (int x : {7, 8, 9})
        EXPECT_NE(At(seven.get(), x, 15), kGrey) << x;
    EXPECT_EQ(At(seven.get(), 6, 15), kGrey);
    // Rings grow by horizontal and vertical steps: from (10, 10) to (8, 8) is 2 + 2 = 4, one more
    // than the three rings reach, though each coordinate differs by only 2.
    EXPECT_EQ(At(seven.get(), 8, 8), kGrey);  // 4 steps from the patch's corner
    for (int x : {10, 11, 12, 13})
        EXPECT_NE(At(seven.get(), x, 15), patchGrey) << x;
    EXPECT_EQ(At(seven.get(), 14, 15), patchGrey);
    EXPECT_EQ(At(seven.get(), 15, 15), patchGrey);
    // Smoothing sets the fourth byte.
    EXPECT_EQ(At(seven.get(), 8, 15) >> 24, 255u);
}

TEST(RedEyeFilter, SoftRingsStayOnThePictureAtItsEdge)
{
    // The patch touches the top left corner, so three rings around it would run to x and y -3;
    // those parts have to be skipped.
    auto b = Picture(16, CRect(0, 0, 4, 4));
    CImageRedEyeFilter f;
    EyeMask* mask = f.AddMask(Seed(0, 0, 7));
    f.Process(0, 0, 16, 16, b.get());
    EXPECT_EQ(mask->status, EyeMask::kDone);
    EXPECT_NE(At(b.get(), 0, 0), kRed);
    EXPECT_EQ(At(b.get(), 15, 15), kGrey);
}

TEST(RedEyeFilter, SecondSeedOnAFixedEyeFindsNoRed)
{
    auto b = Picture(20, CRect(5, 5, 10, 10));
    CImageRedEyeFilter f;
    EyeMask* first = f.AddMask(Seed(7, 7, 2));
    EyeMask* second = f.AddMask(Seed(8, 7, 2));
    // Masks are worked off in list order on the same bitmap. The first turns the whole square
    // grey, so the second seed at (8, 7) no longer meets a red pixel.
    f.Process(0, 0, 20, 20, b.get());
    EXPECT_EQ(first->status, EyeMask::kDone);
    EXPECT_EQ(second->status, EyeMask::kNotRed);
}

TEST(RedEyeFilter, LooserToleranceMakesAPaleSeedRed)
{
    // R 120, G 60, B 60: (K / 240 + 0.5) x 120 <= 120 needs K <= 120.
    auto b = Picture(8, CRect(0, 0, 0, 0));
    At(b.get(), 3, 3) = 0xFF783C3Cu;
    CImageRedEyeFilter f;
    EyeMask* mask = f.AddMask(Seed(3, 3, 0));
    EyeMask strict;
    strict.fields = EyeMask::kFactor;
    strict.factor = 150;
    // The return value tells whether anything changed: 150 replaces the default 100, then the same
    // value again gives false. Only the factor is flagged, so seed and blur stay.
    EXPECT_TRUE(f.SetMaskFields(mask, strict));
    EXPECT_FALSE(f.SetMaskFields(mask, strict));
    auto copy = Picture(8, CRect(0, 0, 0, 0));
    At(copy.get(), 3, 3) = 0xFF783C3Cu;
    f.Process(0, 0, 8, 8, copy.get());
    // (150 / 240 + 0.5) x 120 = 135, more than 120, so the seed is refused.
    EXPECT_EQ(mask->status, EyeMask::kNotRed);
    strict.factor = 100;
    f.SetMaskFields(mask, strict);
    // With factor 100 the product is 110, within 120. The same mask is judged afresh and its
    // status overwritten; the pixel becomes (60 + 60) / 2 = 60 = 0x3C.
    f.Process(0, 0, 8, 8, b.get());
    EXPECT_EQ(mask->status, EyeMask::kDone);
    EXPECT_EQ(At(b.get(), 3, 3), 0xFF3C3C3Cu);
}

TEST(RedEyeFilter, MaskListDefaultsSelectionAndFields)
{
    CImageRedEyeFilter f;
    EyeMask point;
    point.fields = EyeMask::kPoint;
    point.x = 4;
    point.y = 5;
    point.blur = 6;  // not flagged
    // The blur of 6 is ignored because kBlur is not set, which is why the default 2 appears below.
    EyeMask* a = f.AddMask(point);
    EXPECT_EQ(f.GetSelectedMask(), a);
    EXPECT_EQ(a->factor, 100.0);
    EXPECT_EQ(a->offset, 0.5);
    EXPECT_EQ(a->blur, 2);
    EXPECT_TRUE(a->rect.IsRectEmpty());
    EyeMask* b = f.AddMask(point);
    EyeMask* c = f.AddMask(point);

    EyeMask got;
    // In this direction fields selects what is copied out; the unflagged members of got keep their
    // values.
    got.fields = EyeMask::kPoint | EyeMask::kBlur;
    f.GetMaskFields(a, got);
    EXPECT_EQ(got.x, 4);
    EXPECT_EQ(got.y, 5);
    EXPECT_EQ(got.blur, 2);
    EXPECT_EQ(got.factor, 100.0);  // not asked for: the record's own

    f.DeleteMask(b);  // the following one
    EXPECT_EQ(f.GetSelectedMask(), c);
    f.DeleteMask(c);  // the last: the preceding one
    EXPECT_EQ(f.GetSelectedMask(), a);
    f.DeleteMask(a);
    EXPECT_EQ(f.GetSelectedMask(), nullptr);
    EXPECT_EQ(f.GetMaskCount(), 0);
}

TEST(RedEyeFilter, LayerMaskIsLeftAlone)
{
    // An 8-bit bitmap has no colours to judge, so Process must leave it alone. Bytes are indexed
    // directly below, since At steps four bytes per pixel.
    auto mask = std::make_unique<LockedLTB>(1, 2);
    mask->Create(8, 8, 8, false);
    std::memset(mask->pixels, 200, size_t(GetSurfaceStride(&mask->surface)) * 8);
    CImageRedEyeFilter f;
    f.AddMask(Seed(1, 1, 7));
    f.Process(0, 0, 8, 8, mask.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(mask->pixels[y * GetSurfaceStride(&mask->surface) + x], 200);
}

}  // namespace
