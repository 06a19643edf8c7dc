/*
 * Checks the functions that create, fill, copy and convert raw pixel surfaces, and the float
 * matrix that transforms integer points and rectangles. The surface tests use tiny bitmaps and
 * compare single bytes with values worked out by hand. Pixel blocks allocated by CreateSurface or
 * CopySurface belong to the test, which hands them back with FreeSurface. The matrix tests build a
 * transform with one of the setters, send points through it and compare the rounded integer
 * results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "raster/Affine2D.h"
#include "raster/RasterSurface.h"

TEST(RasterSurface, CreateSetsClipAndZeroesPixels)
{
    RasterSurface s;
    ASSERT_EQ(CreateSurface(&s, 32, 0, 5, 3), 1);
    ASSERT_NE(s.pixels, nullptr);
    // 5 pixels of 4 bytes give a stride of 20 with no padding, and 3 rows make the 60 bytes
    // checked below.
    EXPECT_EQ(GetSurfaceStride(&s), 20);
    EXPECT_EQ(s.clip.right, 5);
    EXPECT_EQ(s.clip.bottom, 3);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(s.pixels[i], 0);
    FreeSurface(&s);
}

// A result of 1 does not promise pixels. For a depth of 16 the clip is still set, but the pixel
// pointer and padding keep their earlier values, here a local byte that must not be freed.
TEST(RasterSurface, UnsupportedDepthAllocatesNothing)
{
    RasterSurface s;
    uint8_t marker = 0;
    s.pixels = &marker;
    s.rowPadding = 7;
    EXPECT_EQ(CreateSurface(&s, 16, 0, 4, 4), 1);
    EXPECT_EQ(s.pixels, &marker);
    EXPECT_EQ(s.rowPadding, 7);
    EXPECT_EQ(s.clip.right, 4);
    EXPECT_EQ(s.clip.bottom, 4);
}

TEST(RasterSurface, CreateReportsImpossibleAllocation)
{
    RasterSurface s;
    // 2^20 x 2^20 pixels of 4 bytes need 2^42 bytes, a size that would wrap to 0 in 32-bit
    // arithmetic. The failure leaves a null pointer, so there is nothing to free.
    EXPECT_EQ(CreateSurface(&s, 32, 0, 1 << 20, 1 << 20), 0);
    EXPECT_EQ(s.pixels, nullptr);
}

TEST(RasterSurface, Fill32StoresBgra)
{
    RasterSurface s;
    CreateSurface(&s, 32, 0, 2, 2);
    // The colour carries alpha in the top byte, then blue, green and red. Blue, 0x10, is stored
    // first and alpha last. A null limit fills the whole clip.
    FillSurfaceRect(&s, nullptr, 0x80102030u);
    const uint8_t want[4] = {0x10, 0x20, 0x30, 0x80};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, std::memcmp(s.pixels + i * 4, want, 4));
    FreeSurface(&s);
}

TEST(RasterSurface, FillHonoursClipAndLimit)
{
    RasterSurface s;
    CreateSurface(&s, 8, 0, 4, 4);
    // The clip meets the limit below in columns 1 and 2 of row 1, so just two pixels are filled.
    s.clip = {1, 1, 4, 4};
    RasterRect limit{0, 0, 3, 2};
    FillSurfaceRect(&s, &limit, 0xFF);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.pixels[y * 4 + x], (y == 1 && x >= 1 && x < 3) ? 0xFF : 0) << x << "," << y;
    FreeSurface(&s);
}

TEST(RasterSurface, CopyRectWithNegativeDestinationKeepsSourceColumn)
{
    RasterSurface src, dst;
    CreateSurface(&src, 8, 0, 4, 1);
    CreateSurface(&dst, 8, 0, 4, 1);
    for (int x = 0; x < 4; ++x)
        src.pixels[x] = uint8_t(10 + x);
    // Destination columns below 0 are dropped without moving the source start, so column 0
    // receives source column 1. From there the source has three pixels left (11, 12, 13), and the
    // fourth destination pixel stays 0.
    CopySurfaceRect(&dst, -2, 0, 4, 1, &src, 1, 0);
    EXPECT_EQ(dst.pixels[0], 11);
    EXPECT_EQ(dst.pixels[1], 12);
    EXPECT_EQ(dst.pixels[2], 13);
    EXPECT_EQ(dst.pixels[3], 0);
    FreeSurface(&src);
    FreeSurface(&dst);
}

TEST(RasterSurface, ConvertChannelOrderTwiceRestores)
{
    RasterSurface s;
    CreateSurface(&s, 32, 0, 3, 2);
    s.clip = {1, 1, 2, 2};  // the whole surface converts, not the clip
    for (int i = 0; i < 24; ++i)
        s.pixels[i] = uint8_t(i);
    // Bytes 0 and 2 of a pixel trade places, so a second pass restores them. Byte 20 begins the
    // last pixel of row 1, which lies outside the clip and is converted too.
    ConvertChannelOrder(&s, 1);
    EXPECT_EQ(s.pixels[0], 2);
    EXPECT_EQ(s.pixels[2], 0);
    EXPECT_EQ(s.pixels[20], 22);
    ConvertChannelOrder(&s, 1);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(s.pixels[i], i);
    FreeSurface(&s);
}

TEST(RasterSurface, CopySurfaceDropsPadding)
{
    // Two rows of 4 pixels, each followed by 2 padding bytes marked 99.
    uint8_t block[2 * 6] = {1, 2, 3, 4, 99, 99, 5, 6, 7, 8, 99, 99};
    RasterSurface src;
    src.pixels = block;
    src.bitsPerPixel = 8;
    src.width = 4;
    src.height = 2;
    src.rowPadding = 2;
    src.clip = {1, 0, 3, 2};
    RasterSurface dst;
    ASSERT_EQ(CopySurface(&dst, &src), 1);
    EXPECT_EQ(dst.rowPadding, 0);
    // The second row now starts right after the first; with the padding copied, 99 would be here.
    // Column 0 lies outside the clip, so the copy takes in the full surface and carries the clip
    // over as a mere setting.
    EXPECT_EQ(dst.pixels[4], 5);
    EXPECT_EQ(dst.clip.left, 1);
    EXPECT_EQ(dst.clip.right, 3);
    // Only the copy is freed, since the source's pixels are a local array.
    FreeSurface(&dst);
}

// The origin is moved by a fraction, so the result shows the rounding alone: -0.5 goes to -1 and
// 2.5 to 3, while -0.49 goes to 0.
TEST(Affine2D, RoundsHalfAwayFromZero)
{
    struct Case { float tx, ty; int32_t x, y; };
    const Case cases[] = {{-0.5f, 0.5f, -1, 1}, {2.5f, -2.5f, 3, -3}, {0.f, 0.f, 0, 0}, {-0.49f, 0.49f, 0, 0}};
    for (const auto& c : cases) {
        Affine2D m;
        m.SetTranslate(c.tx, c.ty);
        RasterPoint p{0, 0};
        Affine2D::TransformPoint(m, p);
        EXPECT_EQ(p.x, c.x) << c.tx;
        EXPECT_EQ(p.y, c.y) << c.ty;
    }
}

TEST(Affine2D, ProductAppliesFirstThenSecond)
{
    Affine2D t, s, m;
    t.SetTranslate(5, 0);
    s.SetScale(2, 2);
    // Translation first: (1 + 5) * 2 = 12. In the opposite order below, 1 * 2 + 5 = 7.
    m.SetProduct(t, s);
    RasterPoint p{1, 1};
    Affine2D::TransformPoint(m, p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 2);
    m.SetProduct(s, t);
    p = {1, 1};
    Affine2D::TransformPoint(m, p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 2);
    // Multiply may take itself as the argument.
    m.SetScale(3, 3);
    // The product must be worked out before any element is overwritten, or later terms would read
    // new values. 3 * 3 gives 9.
    m.Multiply(m);
    EXPECT_FLOAT_EQ(m.m11, 9);
}

TEST(Affine2D, RotateAndRectToParallelogram)
{
    Affine2D r;
    r.SetRotate(float(M_PI / 2));
    RasterPoint p{10, 0};
    Affine2D::TransformPoint(r, p);
    EXPECT_EQ(p.x, 0);
    // A positive angle turns the x axis towards negative y, which is anticlockwise when y points
    // down.
    EXPECT_EQ(p.y, -10);

    Affine2D m;
    // Three corners fix the mapping: here a scale by 2 and a shift by 5. The unlisted fourth
    // corner (10, 20) must then land on (25, 45).
    m.SetRectToParallelogram({0, 0}, {10, 0}, {0, 20}, {5, 5}, {25, 5}, {5, 45});
    RasterPoint q{10, 20};
    Affine2D::TransformPoint(m, q);
    EXPECT_EQ(q.x, 25);
    EXPECT_EQ(q.y, 45);
}

TEST(Affine2D, InverseAndDegenerateMatrices)
{
    Affine2D m, inv;
    m.Set(2, 0, 10, 0, 4, -8);
    ASSERT_TRUE(inv.SetInverse(m));
    RasterPoint p{7, 3};
    // (7, 3) becomes (2 * 7 + 10, 4 * 3 - 8) = (24, 4), and the inverse brings it back.
    Affine2D::TransformPoint(m, p);
    Affine2D::TransformPoint(inv, p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 3);

    Affine2D singular;
    singular.SetScale(0, 1);
    Affine2D target;
    target.SetTranslate(1, 2);
    EXPECT_FALSE(target.SetInverse(singular));
    // A failed inversion leaves the target as it was.
    EXPECT_EQ(target.dx, 1);
    Affine2D nan;
    nan.m11 = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal to zero, so a plain test for a zero determinant would let it through.
    EXPECT_FALSE(target.SetInverse(nan));
}

TEST(Affine2D, TransformPointsShortcutAndRectBounds)
{
    Affine2D m;
    m.Set(2, 0, 1, 0, 3, -1);
    RasterPoint pts[2] = {{1, 1}, {-2, 5}};
    // Source and destination are the same array, so both coordinates of a point must be read
    // before either is written.
    Affine2D::TransformPoints(m, pts, pts, 2);
    EXPECT_EQ(pts[0].x, 3);
    EXPECT_EQ(pts[0].y, 2);
    EXPECT_EQ(pts[1].x, -3);
    EXPECT_EQ(pts[1].y, 14);

    Affine2D r;
    r.SetRotate(float(M_PI));
    RasterRect rect{0, 0, 10, 5};
    // The half turn swaps the sides, and the result must again have left <= right and top <=
    // bottom. Input and output are the same rectangle.
    Affine2D::TransformRectBounds(r, rect, rect);
    EXPECT_EQ(rect.left, -10);
    EXPECT_EQ(rect.top, -5);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
}
