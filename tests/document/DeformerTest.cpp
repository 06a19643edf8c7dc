#include "effects/core/Deformer.h"
#include "effects/core/Quad.h"

#include "platform/framework/ArchiveBytes.h"
#include "raster/RasterSurface.h"
#include "tamsk2d/T2DOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace ArchiveBytes;

namespace {

// A surface over a buffer with one guard row above and below, so that a
// write outside the surface shows up.
struct GuardedSurface {
    GuardedSurface(int w, int h, int bpp, BYTE fill) : buffer(size_t(w) * (bpp / 8) * (h + 2), fill)
    {
        s.bitsPerPixel = bpp;
        s.width = w;
        s.height = h;
        s.pixels = buffer.data() + size_t(w) * (bpp / 8);
        s.clip = RasterRect{0, 0, w, h};
        guard = fill;
    }
    uint8_t* At(int x, int y) { return s.pixels + (size_t(y) * s.width + x) * (s.bitsPerPixel / 8); }
    DWORD Pixel(int x, int y)
    {
        uint8_t* p = At(x, y);
        return s.bitsPerPixel == 8 ? p[0] : DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
    }
    bool GuardsIntact() const
    {
        const size_t row = size_t(s.width) * (s.bitsPerPixel / 8);
        for (size_t i = 0; i < row; ++i)
            if (buffer[i] != guard || buffer[buffer.size() - 1 - i] != guard)
                return false;
        return true;
    }
    std::vector<uint8_t> buffer;
    RasterSurface s{};
    BYTE guard = 0;
};

// 32-bit source whose pixel (x, y) has blue x, green y, red 7, alpha 255.
GuardedSurface CoordinateSource(int w, int h)
{
    GuardedSurface src(w, h, 32, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = src.At(x, y);
            p[0] = BYTE(x);
            p[1] = BYTE(y);
            p[2] = 7;
            p[3] = 255;
        }
    return src;
}

DWORD Coord(int x, int y)
{
    return 0xFF000000u | 7u << 16 | DWORD(y) << 8 | DWORD(x);
}

void Quad(double q[8], double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double v[8] = {x0, x1, x2, x3, y0, y1, y2, y3};
    std::memcpy(q, v, sizeof v);
}

} // namespace

TEST(Deformer, SetQuadMapsInclusiveCornersAndPicksTheMatrixKind)
{
    const CRect rect(2, 3, 12, 8);
    struct Case {
        const char* name;
        double quad[8];
        bool affine;
    };
    const Case cases[] = {
        // x0..x3, y0..y3: P0 bottom-left, P1 bottom-right, P2 top-right, P3 top-left
        {"parallelogram", {10, 30, 25, 5, 20, 20, 0, 0}, true},
        {"trapezoid", {0, 40, 30, 10, 20, 20, 0, 0}, false},
        {"general", {1, 37, 29, 8, 22, 17, 2, -3}, false},
    };
    for (const Case& c : cases) {
        CDeformer d;
        ASSERT_TRUE(d.SetQuad(rect, c.quad)) << c.name;
        EXPECT_EQ(d.GetForwardMatrix().IsAffine(1e-9), c.affine) << c.name;
        const double corners[4][2] = {{2, 7}, {11, 7}, {11, 3}, {2, 3}};  // onto P0..P3
        for (int i = 0; i < 4; ++i) {
            double x = corners[i][0], y = corners[i][1];
            d.MapPointD(x, y);
            EXPECT_NEAR(x, c.quad[i], 1e-9) << c.name << " P" << i;
            EXPECT_NEAR(y, c.quad[i + 4], 1e-9) << c.name << " P" << i;
        }
        // The inverse is the adjugate: forward x inverse is a multiple of the identity.
        CMatrix product;
        CMatrix::Multiply(product, d.GetForwardMatrix(), d.GetInverseMatrix());
        product.ScaleAll(1.0 / product.GetAt(2, 2));
        EXPECT_TRUE(product.IsIdentity(1e-9)) << c.name;
    }
}

TEST(Deformer, SetQuadRefusesThinRectanglesAndDegenerateQuads)
{
    double square[8];
    Quad(square, 0, 9, 9, 9, 9, 0, 0, 0);
    double line[8];
    Quad(line, 0, 0, 3, 3, 6, 6, 9, 9);
    double point[8];
    Quad(point, 4, 4, 4, 4, 4, 4, 4, 4);
    double nan[8];
    Quad(nan, 0, 9, 9, 9, 9, 0, std::nan(""), 0);

    CDeformer d;
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 1, 10), square));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 1), square));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 10), line));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 10), point));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 10), nan));
    EXPECT_TRUE(d.GetForwardMatrix().IsIdentity(0.0));  // failures leave the matrices alone
    EXPECT_TRUE(d.SetQuad(CRect(0, 0, 2, 2), square));
}

TEST(Deformer, QuadOfTheRectangleItselfCopiesThePixels)
{
    GuardedSurface src = CoordinateSource(6, 5);
    CRect rect(1, 1, 5, 4);
    double q[8];
    QuadFromRect(q, rect);
    CDeformer d;
    ASSERT_TRUE(d.SetQuad(rect, q));
    EXPECT_TRUE(d.GetForwardMatrix().IsIdentity(1e-6));
    EXPECT_EQ(d.MapRectBounds(rect), rect);

    GuardedSurface dst(6, 5, 32, 0x55);
    // Bicubic would soften the pixels if it were consulted.
    d.DeformBitmap(false, &dst.s, &src.s, rect, 2, false, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.Pixel(x, y), rect.PtInRect(CPoint(x, y)) ? Coord(x, y) : 0x55555555u) << x << "," << y;
}

TEST(Deformer, AffineAndProjectiveRenderingSampleTheRightSourcePixels)
{
    GuardedSurface src = CoordinateSource(8, 8);
    const CRect rect(0, 0, 8, 8);

    // A shift by (3, 2): affine, so every pixel is an exact source pixel.
    CDeformer shift;
    double q[8];
    Quad(q, 3, 9, 10, 9, 10, 2, 3, 2);
    ASSERT_TRUE(shift.SetQuad(rect, q));
    EXPECT_EQ(shift.MapRectBounds(rect), CRect(3, 2, 11, 10));
    GuardedSurface dst(12, 12, 32, 0);
    shift.DeformBitmap(false, &dst.s, &src.s, rect, 0, false, 0x00FFFFFF);
    EXPECT_EQ(dst.Pixel(3, 2), Coord(0, 0));
    EXPECT_EQ(dst.Pixel(10, 9), Coord(7, 7));
    EXPECT_EQ(dst.Pixel(6, 4), Coord(3, 2));
    EXPECT_EQ(dst.Pixel(0, 0), 0u);  // outside the bounds: untouched

    // A trapezoid: its corners still receive the source's corners, and
    // pixels of the bounds outside the quad get the opaque background.
    CDeformer trap;
    Quad(q, 0, 14, 14, 14, 10, 0, 4, 0);
    ASSERT_TRUE(trap.SetQuad(rect, q));
    EXPECT_FALSE(trap.GetForwardMatrix().IsAffine(1e-6));
    GuardedSurface out(15, 15, 32, 0);
    trap.DeformBitmap(false, &out.s, &src.s, rect, 0, false, 0x00332211);
    EXPECT_EQ(out.Pixel(4, 0), Coord(0, 0));
    EXPECT_EQ(out.Pixel(10, 0), Coord(7, 0));
    EXPECT_EQ(out.Pixel(14, 14), Coord(7, 7));
    EXPECT_EQ(out.Pixel(0, 14), Coord(0, 7));
    EXPECT_EQ(out.Pixel(0, 0), 0xFF112233u);  // B 0x33, G 0x22, R 0x11, opaque
}

TEST(Deformer, WritesStayOnTheDestinationAndSingularMatricesDoNothing)
{
    GuardedSurface src = CoordinateSource(8, 8);
    const CRect rect(0, 0, 8, 8);
    CDeformer d;
    double q[8];
    Quad(q, -6, 12, 14, 10, 11, -5, -3, -7);  // reaches past every side
    ASSERT_TRUE(d.SetQuad(rect, q));
    for (int quality = 0; quality <= 2; ++quality) {
        GuardedSurface dst(5, 4, 32, 0xAB);
        d.DeformBitmap(false, &dst.s, &src.s, rect, quality, true, 0);
        EXPECT_TRUE(dst.GuardsIntact()) << quality;
    }
    GuardedSurface mask(5, 4, 8, 0xAB);
    GuardedSurface mask8(8, 8, 8, 200);
    d.DeformBitmap(false, &mask.s, &mask8.s, rect, 1, false, 0);
    EXPECT_TRUE(mask.GuardsIntact());

    CMatrix3x3 zero;  // all zeros
    CDeformer singular;
    singular.SetForwardMatrix(zero);
    GuardedSurface dst(8, 8, 32, 0x11);
    singular.AddBitmapJob(&dst.s, &src.s, rect, 0, false, 0);
    T2DOutline outline;
    T2DArrayPoint pts;
    pts.Add(CPoint(5, 6));
    outline.Add(std::make_unique<T2DPolyPolygon>(pts), false);
    singular.AddOutlineJob(&outline);
    singular.Run();
    EXPECT_EQ(dst.Pixel(3, 3), 0x11111111u);
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[0], CPoint(5, 6));
}

TEST(Deformer, OutlineJobsMapEveryPointRounded)
{
    CMatrix3x3 m;
    m.SetScale(0.5, 1.5);
    CDeformer d;
    d.SetForwardMatrix(m);
    T2DOutline outline;
    T2DArrayPoint a;
    a.Add(CPoint(3, 1));
    a.Add(CPoint(5, -3));
    outline.Add(std::make_unique<T2DPolyPolygon>(a), true);
    outline.Add(std::make_unique<T2DPolyPolygon>(a), true);
    std::vector<int> reports;
    d.SetProgressCallback([&](int p) {
        reports.push_back(p);
        return 1;
    });
    d.AddOutlineJob(&outline);
    d.Run();
    // 1.5 and 2.5 round to even; -4.5 too.
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[0], CPoint(2, 2));
    EXPECT_EQ(outline.GetAt(1)->GetPoints()[1], CPoint(2, -4));
    EXPECT_EQ(reports, (std::vector<int>{50, 100}));
}

TEST(Deformer, StoppingAtHalfLeavesTheRestAsFilledAndSkipsLaterJobs)
{
    GuardedSurface src = CoordinateSource(10, 10);
    const CRect rect(0, 0, 10, 10);
    CMatrix3x3 flip;
    flip.SetFlipHorizontal(4.5);  // not the identity: the sampling path runs
    CDeformer d;
    d.SetForwardMatrix(flip);
    GuardedSurface first(10, 10, 32, 0x22);
    GuardedSurface second(10, 10, 32, 0x22);
    d.AddBitmapJob(&first.s, &src.s, rect, 0, false, 0);
    d.AddBitmapJob(&second.s, &src.s, rect, 0, false, 0);
    int lastPercent = -1;
    d.SetProgressCallback([&](int p) {
        lastPercent = p;
        return p >= 25 ? 0 : 1;  // both jobs count: a quarter is half of the first
    });
    d.Run();
    EXPECT_TRUE(d.IsStopped());
    EXPECT_EQ(lastPercent, 25);
    EXPECT_EQ(first.Pixel(9, 4), Coord(0, 4));
    EXPECT_EQ(first.Pixel(0, 5), 0x22222222u);
    EXPECT_EQ(second.Pixel(0, 0), 0x22222222u);
    d.ClearJobs();
    EXPECT_FALSE(d.IsStopped());
    EXPECT_EQ(d.GetJobCount(), 0);
}

TEST(Deformer, CopiesTakeTheMatricesOnly)
{
    double q[8];
    Quad(q, 0, 14, 14, 14, 10, 0, 4, 0);
    CDeformer a;
    ASSERT_TRUE(a.SetQuad(CRect(0, 0, 8, 8), q));
    T2DOutline outline;
    a.AddOutlineJob(&outline);
    CDeformer b(a);
    EXPECT_EQ(b.GetJobCount(), 0);
    EXPECT_TRUE(b.GetForwardMatrix().IsEqual(a.GetForwardMatrix().GetData(), 0.0));
    CDeformer c;
    c.AddOutlineJob(&outline);
    c = a;
    EXPECT_EQ(c.GetJobCount(), 0);
    EXPECT_TRUE(c.GetInverseMatrix().IsEqual(a.GetInverseMatrix().GetData(), 0.0));
}

TEST(Deformer, StoredFormKeepsTheForwardMatrixAndRebuildsTheInverse)
{
    CMatrix3x3 m;
    m.SetTranslation(8.0, -16.0);
    CDeformer d;
    d.SetForwardMatrix(m);
    const std::string matrix = "0a000000 03000000 03000000"
                               " 000000000000f03f 0000000000000000 0000000000000000"
                               " 0000000000000000 000000000000f03f 0000000000000000"
                               " 0000000000002040 00000000000030c0 000000000000f03f";
    EXPECT_EQ(ToHex(SerializeToBytes(d)), ToHex(Hex("0a000000 " + matrix)));

    double q[8];
    Quad(q, 1, 37, 29, 8, 22, 17, 2, -3);
    ASSERT_TRUE(d.SetQuad(CRect(0, 0, 9, 9), q));
    size_t left = 99;
    auto back = LoadObject<CDeformer>(SaveObject(&d), &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(back->GetForwardMatrix().IsEqual(d.GetForwardMatrix().GetData(), 0.0));
    CMatrix adjugate;
    d.GetForwardMatrix().Adjugate(adjugate);
    EXPECT_TRUE(back->GetInverseMatrix().IsEqual(adjugate.GetData(), 0.0));
    EXPECT_FALSE(LoadObject<CDeformer>(SaveObject(nullptr)));

    // Another schema stores nothing more.
    CDeformer old;
    EXPECT_EQ(SerializeFromBytes(old, Hex("09000000")), 0u);
    EXPECT_TRUE(old.GetForwardMatrix().IsIdentity(0.0));

    // A matrix that holds no finite numbers is damage.
    std::string nanMatrix = matrix;
    nanMatrix.replace(nanMatrix.size() - 16, 16, "000000000000f87f");
    CDeformer bad;
    EXPECT_THROW(SerializeFromBytes(bad, Hex("0a000000 " + nanMatrix)), CArchiveException);
}
