/*
 * Exercises the deformer at two levels: CDeformer on bare surfaces and outlines, then
 * CDeformerCrestoll on the layers, masks and selections of a document. A test gives the deformer a
 * map, either from a rectangle and a quad or as a matrix, then renders directly with DeformBitmap
 * or queues jobs that run in Run. Source pixels carry their own coordinates as colour, so an
 * expected result is written as the source position that should land there. Jobs write through the
 * pointers they are given, so the surfaces, layers and selections have to outlive Run. The
 * document tests share a fixture that fixes the canvas size and the background colour.
 */
#include "effects/core/Deformer.h"
#include "effects/core/DeformerCrestoll.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "effects/core/Quad.h"

#include "support/ArchiveBytes.h"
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
    // The buffer holds h + 2 packed rows filled with one value. For a 5 x 4 surface at 32 bits
    // that is 6 rows of 20 bytes, and the surface itself starts at byte 20.
    GuardedSurface(int w, int h, int bpp, BYTE fill) : buffer(size_t(w) * (bpp / 8) * (h + 2), fill)
    {
        s.bitsPerPixel = bpp;
        s.width = w;
        s.height = h;
        // This points into the buffer's heap storage. Returning the struct by value moves the
        // vector and keeps that storage, so the pointer stays valid; a copy would still point at
        // the source's buffer.
        s.pixels = buffer.data() + size_t(w) * (bpp / 8);
        s.clip = RasterRect{0, 0, w, h};
        guard = fill;
    }
    uint8_t* At(int x, int y) { return s.pixels + (size_t(y) * s.width + x) * (s.bitsPerPixel / 8); }
    DWORD Pixel(int x, int y)
    {
        uint8_t* p = At(x, y);
        // Handles 8 and 32 bits only: any depth other than 8 is read as four bytes, blue lowest
        // and alpha highest.
        return s.bitsPerPixel == 8 ? p[0] : DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
    }
    bool GuardsIntact() const
    {
        const size_t row = size_t(s.width) * (s.bitsPerPixel / 8);
        // One index walks the first row forwards and the last row backwards, so row bytes at each
        // end are compared with the fill.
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

// The value Pixel returns for a CoordinateSource pixel: (3, 2) gives 0xFF070203. Coordinates have
// to stay below 256, because the source wraps them to a byte while a larger x here would spill
// into green.
DWORD Coord(int x, int y)
{
    return 0xFF000000u | 7u << 16 | DWORD(y) << 8 | DWORD(x);
}

// Takes the corners as points but stores all four x before all four y, the layout SetQuad reads.
// The points (3, 9), (10, 9), (10, 2), (3, 2) become {3, 10, 10, 3, 9, 9, 2, 2}.
void Quad(double q[8], double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double v[8] = {x0, x1, x2, x3, y0, y1, y2, y3};
    std::memcpy(q, v, sizeof v);
}

} // namespace

// CRect's right and bottom are exclusive, so the corners that must land on the quad are the last
// pixels inside: for (2, 3, 12, 8) these are x 2 and 11, y 3 and 7.
TEST(Deformer, SetQuadMapsInclusiveCornersAndPicksTheMatrixKind)
{
    const CRect rect(2, 3, 12, 8);
    struct Case {
        const char* name;
        double quad[8];
        // True only when P0 + P2 equals P1 + P3, which makes the quad a parallelogram. In x the
        // first case gives 10 + 25 = 30 + 5, while the trapezoid gives 0 + 30 against 40 + 10.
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
            // Maps in place, so x and y hold the source corner before the call and the quad's
            // corner after it.
            d.MapPointD(x, y);
            EXPECT_NEAR(x, c.quad[i], 1e-9) << c.name << " P" << i;
            EXPECT_NEAR(y, c.quad[i + 4], 1e-9) << c.name << " P" << i;
        }
        // The inverse is the adjugate: forward x inverse is a multiple of the identity.
        CMatrix product;
        CMatrix::Multiply(product, d.GetForwardMatrix(), d.GetInverseMatrix());
        // The multiple is the determinant. Dividing by one diagonal element removes it, which
        // works because SetQuad has accepted the quad and the matrix is not singular.
        product.ScaleAll(1.0 / product.GetAt(2, 2));
        EXPECT_TRUE(product.IsIdentity(1e-9)) << c.name;
    }
}

// A rectangle one pixel wide or high has opposite inclusive corners that coincide, so no map can
// send them to different points. Quads collapsed to a line or a point, or with a NaN coordinate,
// are refused as well.
TEST(Deformer, SetQuadRefusesThinRectanglesAndDegenerateQuads)
{
    double square[8];
    Quad(square, 0, 9, 9, 9, 9, 0, 0, 0);
    double line[8];
    Quad(line, 0, 0, 3, 3, 6, 6, 9, 9);
    double point[8];
    Quad(point, 4, 4, 4, 4, 4, 4, 4, 4);
    double nan[8];
    // Only the x of the top-left corner is NaN; the other seven values are those of the square
    // that is accepted below.
    Quad(nan, 0, 9, 9, 9, 9, 0, std::nan(""), 0);

    // One deformer takes all the refused calls, so the identity check after them would show a
    // change made by any of them.
    CDeformer d;
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 1, 10), square));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 1), square));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 10), line));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 10), point));
    EXPECT_FALSE(d.SetQuad(CRect(0, 0, 10, 10), nan));
    EXPECT_TRUE(d.GetForwardMatrix().IsIdentity(0.0));  // failures leave the matrices alone
    // Two pixels each way is the smallest rectangle that works: its inclusive corners are one
    // pixel apart.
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
    // The bounds come back in CRect's form with right and bottom exclusive, so they equal the
    // source rectangle and not its inclusive corners.
    EXPECT_EQ(d.MapRectBounds(rect), rect);

    // The 0x55 fill marks what was not written: pixels outside rect must still hold it after the
    // copy.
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
    // The 8 x 8 source has inclusive corners 0 and 7, so a shift by (3, 2) puts them at x 3 and
    // 10, y 2 and 9. The exclusive bounds then end at (11, 10).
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
    // The bottom edge spans x 0 to 14 and the top edge only 4 to 10. Pixel (0, 0) is therefore
    // inside the bounding box but left of the slanted side, which makes it a background pixel.
    Quad(q, 0, 14, 14, 14, 10, 0, 4, 0);
    ASSERT_TRUE(trap.SetQuad(rect, q));
    EXPECT_FALSE(trap.GetForwardMatrix().IsAffine(1e-6));
    GuardedSurface out(15, 15, 32, 0);
    trap.DeformBitmap(false, &out.s, &src.s, rect, 0, false, 0x00332211);
    EXPECT_EQ(out.Pixel(4, 0), Coord(0, 0));
    EXPECT_EQ(out.Pixel(10, 0), Coord(7, 0));
    EXPECT_EQ(out.Pixel(14, 14), Coord(7, 7));
    EXPECT_EQ(out.Pixel(0, 14), Coord(0, 7));
    // The colour argument keeps red in its low byte while the pixel keeps blue there, so 0x332211
    // comes out as 0x112233 under full alpha.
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
    // Each quality is run against a fresh 5 x 4 target that the quad overshoots on all four sides,
    // so every setting has to clip its own writes.
    for (int quality = 0; quality <= 2; ++quality) {
        GuardedSurface dst(5, 4, 32, 0xAB);
        d.DeformBitmap(false, &dst.s, &src.s, rect, quality, true, 0);
        EXPECT_TRUE(dst.GuardsIntact()) << quality;
    }
    GuardedSurface mask(5, 4, 8, 0xAB);
    // An 8-bit source and target take the same clipping check to one-byte pixels.
    GuardedSurface mask8(8, 8, 8, 200);
    d.DeformBitmap(false, &mask.s, &mask8.s, rect, 1, false, 0);
    EXPECT_TRUE(mask.GuardsIntact());

    CMatrix3x3 zero;  // all zeros
    CDeformer singular;
    // A singular matrix is accepted here without complaint; the jobs queued afterwards must then
    // leave both the bitmap and the outline as they were.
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

// The scale sends (3, 1) to (1.5, 1.5) and (5, -3) to (2.5, -4.5). The mapped points replace the
// old ones inside the outline that was queued.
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
        // A nonzero return lets the run go on; zero stops it.
        return 1;
    });
    d.AddOutlineJob(&outline);
    d.Run();
    // 1.5 and 2.5 round to even; -4.5 too.
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[0], CPoint(2, 2));
    EXPECT_EQ(outline.GetAt(1)->GetPoints()[1], CPoint(2, -4));
    // Progress advances by polygon: the single job holds two, so it reports 1/2 and then 2/2.
    EXPECT_EQ(reports, (std::vector<int>{50, 100}));
}

// The two jobs make 20 rows together, so 25 percent is reached after 5 rows of the first. Rows 0
// to 4 are written, row 5 still has its fill, and the second job does not start.
TEST(Deformer, StoppingAtHalfLeavesTheRestAsFilledAndSkipsLaterJobs)
{
    GuardedSurface src = CoordinateSource(10, 10);
    const CRect rect(0, 0, 10, 10);
    CMatrix3x3 flip;
    // Mirrors x about 4.5, the middle of ten columns, so x becomes 9 - x and source column 0 lands
    // in column 9.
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
    // The callback is not called again once it has returned zero, or a later percentage would be
    // stored here.
    EXPECT_EQ(lastPercent, 25);
    EXPECT_EQ(first.Pixel(9, 4), Coord(0, 4));
    EXPECT_EQ(first.Pixel(0, 5), 0x22222222u);
    EXPECT_EQ(second.Pixel(0, 0), 0x22222222u);
    // Clearing the queue also resets the stopped state, so the deformer can be used for another
    // run.
    d.ClearJobs();
    EXPECT_FALSE(d.IsStopped());
    EXPECT_EQ(d.GetJobCount(), 0);
}

// Queued jobs belong to the object they were added to. A copy starts with none, and assignment
// drops those the target already had: c holds one job before c = a and none after it.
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
    // This is the matrix's own part of the archive; the deformer's schema word is put in front of
    // it at each use. The translation sits in the third row, ahead of the last number.
    const std::string matrix = "0a000000 03000000 03000000"
                               " 000000000000f03f 0000000000000000 0000000000000000"
                               " 0000000000000000 000000000000f03f 0000000000000000"
                               " 0000000000002040 00000000000030c0 000000000000f03f";
    EXPECT_EQ(ToHex(SerializeToBytes(d)), ToHex(Hex("0a000000 " + matrix)));

    double q[8];
    Quad(q, 1, 37, 29, 8, 22, 17, 2, -3);
    ASSERT_TRUE(d.SetQuad(CRect(0, 0, 9, 9), q));
    // Starts at a value the load cannot leave by chance: 0 afterwards shows that the count was
    // written and that every byte was consumed.
    size_t left = 99;
    auto back = LoadObject<CDeformer>(SaveObject(&d), &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(back->GetForwardMatrix().IsEqual(d.GetForwardMatrix().GetData(), 0.0));
    CMatrix adjugate;
    d.GetForwardMatrix().Adjugate(adjugate);
    // A tolerance of zero is possible because the inverse is computed again from identical forward
    // values, not read back with its own rounding.
    EXPECT_TRUE(back->GetInverseMatrix().IsEqual(adjugate.GetData(), 0.0));
    // A null object can be saved, and it loads as null rather than as a default deformer.
    EXPECT_FALSE(LoadObject<CDeformer>(SaveObject(nullptr)));

    // Another schema stores nothing more.
    CDeformer old;
    EXPECT_EQ(SerializeFromBytes(old, Hex("09000000")), 0u);
    EXPECT_TRUE(old.GetForwardMatrix().IsIdentity(0.0));

    // A matrix that holds no finite numbers is damage.
    std::string nanMatrix = matrix;
    // Sixteen hex digits are the eight bytes of the last double, so only the bottom-right element
    // turns into a NaN. That one element is enough for the load to throw.
    nanMatrix.replace(nanMatrix.size() - 16, 16, "000000000000f87f");
    CDeformer bad;
    EXPECT_THROW(SerializeFromBytes(bad, Hex("0a000000 " + nanMatrix)), CArchiveException);
}

// --- Document jobs

namespace {

// A layer at pos whose pixel (x, y) is Coord(x, y).
std::unique_ptr<CLayer> CoordinateLayer(int w, int h, bool transparent, CPoint pos = CPoint(0, 0))
{
    auto layer = std::make_unique<CLayer>();
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so do
    // not compile in a function that returns one.
    EXPECT_TRUE(layer->CreateBitmap(w, h, transparent));
    RasterSurface& s = layer->GetImage()->surface;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are reached through the surface's stride here, unlike in GuardedSurface, which
            // lays out its own packed rows.
            uint8_t* p = s.pixels + y * GetSurfaceStride(&s) + x * 4;
            p[0] = BYTE(x);
            p[1] = BYTE(y);
            p[2] = 7;
            p[3] = 255;
        }
    // The position is the document coordinate of layer pixel (0, 0), so a document point minus the
    // position gives the layer pixel.
    layer->SetPosition(pos);
    return layer;
}

DWORD LayerPixel(const CLayer& layer, int x, int y)
{
    const RasterSurface& s = layer.GetImage()->surface;
    const uint8_t* p = s.pixels + y * GetSurfaceStride(&s) + x * 4;
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// Masks have one byte per pixel, so x is added to the row without scaling.
BYTE MaskValue(const CLayer& layer, int x, int y)
{
    const RasterSurface& s = layer.GetMask()->surface;
    return s.pixels[y * GetSurfaceStride(&s) + x];
}

// The quad of a rectangle in document coordinates.
void RectQuad(double q[8], int l, int t, int r, int b)
{
    QuadFromRect(q, CRect(l, t, r, b));
}

// Preferences are global, so they are deleted before and after each test to keep the background
// colour from reaching others. The colour 0x00332211 shows up in opaque layer pixels as
// 0xFF112233. Each test gets its own 10 x 8 document.
class DeformerJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeletePreferences();
        GetPreferences()->SetBackColour(0x00332211);
        doc.SetSize(10, 8);
    }
    void TearDown() override { DeletePreferences(); }

    CCrestollDoc doc;
};

} // namespace

TEST_F(DeformerJobs, LayerJobMovesPixelsAndMaskAndCoversTheCanvasWhenAsked)
{
    for (bool includeCanvas : {false, true}) {
        auto layer = CoordinateLayer(4, 3, true);
        ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
        // One mask value that differs from the surrounding 255 lets the test follow where mask
        // pixel (0, 0) goes.
        layer->GetMask()->surface.pixels[0] = 9;  // mask (0, 0)
        CDeformerCrestoll d;
        double q[8];
        RectQuad(q, 5, 2, 9, 5);  // the layer shifted by (5, 2)
        // The quad is in document coordinates and is set before the job is queued. The same
        // includeCanvas value goes to both calls, since it decides both the bounds and the size of
        // the new bitmap.
        ASSERT_TRUE(d.SetQuadForLayer(&doc, layer.get(), q, false, includeCanvas));
        d.AddLayerJob(&doc, layer.get(), 1, false, includeCanvas);
        d.Run();

        // Without the canvas the new bitmap is just the 4 x 3 result and the layer's position
        // moves to (5, 2). With it the layer becomes 10 x 8 at (0, 0) and the shift shows inside
        // the bitmap instead.
        const CPoint at = includeCanvas ? CPoint(5, 2) : CPoint(0, 0);  // (5, 2) inside the new bitmap
        EXPECT_EQ(layer->GetPosition(), includeCanvas ? CPoint(0, 0) : CPoint(5, 2));
        EXPECT_EQ(layer->GetSize(), includeCanvas ? CSize(10, 8) : CSize(4, 3));
        EXPECT_EQ(layer->GetMask()->GetWidth(), layer->GetWidth());
        EXPECT_EQ(LayerPixel(*layer, at.x, at.y), Coord(0, 0));
        EXPECT_EQ(LayerPixel(*layer, at.x + 3, at.y + 2), Coord(3, 2));
        EXPECT_EQ(MaskValue(*layer, at.x, at.y), 9);
        if (includeCanvas) {
            EXPECT_EQ(LayerPixel(*layer, 0, 0), 0x00FFFFFFu);  // transparent white where nothing landed
            // Mask pixels that nothing landed on are filled with 255, so they do not hide what is
            // there.
            EXPECT_EQ(MaskValue(*layer, 0, 0), 255);
        }
    }
}

TEST_F(DeformerJobs, OpaqueLayersFillUncoveredPixelsWithTheBackgroundColour)
{
    auto layer = CoordinateLayer(4, 4, false);
    CDeformerCrestoll d;
    double q[8];
    RectQuad(q, 0, 0, 4, 4);
    // Index 2 is the x of P2, because all x come first. It moves from 3 to 6, so P0 + P2 no longer
    // equals P1 + P3 and the map stops being affine.
    q[2] = 6;  // top-right corner pulled outwards: a projective map
    ASSERT_TRUE(d.SetQuadForLayer(&doc, layer.get(), q, false, true));
    d.AddLayerJob(&doc, layer.get(), 0, false, true);
    d.Run();
    EXPECT_EQ(layer->GetSize(), CSize(10, 8));
    EXPECT_EQ(LayerPixel(*layer, 0, 0), Coord(0, 0));
    EXPECT_EQ(LayerPixel(*layer, 9, 7), 0xFF112233u);
}

TEST_F(DeformerJobs, MovingASelectionLeavesAHoleAndPlacesThePixels)
{
    struct Case {
        bool transparent;
        int mode;
        DWORD hole;
    };
    const Case cases[] = {
        {true, CDeformerCrestoll::kSelectionMove, 0x00000000u},
        {false, CDeformerCrestoll::kSelectionMove, 0xFF112233u},
        {true, CDeformerCrestoll::kSelectionCopy, Coord(1, 1)},
    };
    for (const Case& c : cases) {
        auto layer = CoordinateLayer(8, 6, c.transparent, CPoint(1, 1));
        ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
        CSelection selection;
        // The selection is in document coordinates and the layer sits at (1, 1), so every expected
        // layer pixel below is the document position minus one: target (6, 4) becomes (5, 3).
        selection.SetRect(CRect(2, 2, 4, 4));  // layer pixels (1, 1)..(2, 2)
        CDeformerCrestoll d;
        double q[8];
        RectQuad(q, 6, 4, 8, 6);  // document (6, 4): layer pixel (5, 3)
        ASSERT_TRUE(d.SetQuadForSelection(&selection, q));
        // The result's origin is the top-left of the mapped selection in document coordinates, not
        // relative to the layer.
        EXPECT_EQ(d.GetResultOrigin(), CPoint(6, 4));
        d.AddLayerSelectionJob(&doc, layer.get(), &selection, c.mode, 0);
        d.Run();
        const DWORD hole = LayerPixel(*layer, 1, 1);
        // For a transparent hole only the alpha is pinned. The colour left under zero alpha is not
        // compared, so the hole value of that case goes unused.
        if (c.transparent && c.mode == CDeformerCrestoll::kSelectionMove)
            EXPECT_EQ(hole >> 24, 0u) << c.mode;
        else
            EXPECT_EQ(hole, c.hole) << c.transparent << c.mode;
        EXPECT_EQ(LayerPixel(*layer, 5, 3), Coord(1, 1));
        EXPECT_EQ(LayerPixel(*layer, 6, 4), Coord(2, 2));
        EXPECT_EQ(LayerPixel(*layer, 0, 0), Coord(0, 0));  // outside: untouched
        EXPECT_EQ(layer->GetPosition(), CPoint(1, 1));
        EXPECT_EQ(MaskValue(*layer, 5, 3), 255);
    }
}

// The mapped rectangle would end at (11, 9); the canvas cuts it to (10, 8), which leaves 3 x 2
// selected pixels.
TEST_F(DeformerJobs, SelectionJobMovesTheMaskAndCropsItToTheCanvas)
{
    CSelection selection;
    selection.SetRect(CRect(1, 1, 5, 4));
    CDeformerCrestoll d;
    double q[8];
    RectQuad(q, 7, 6, 11, 9);  // reaches past the 10 x 8 canvas
    ASSERT_TRUE(d.SetQuadForSelection(&selection, q));
    d.AddSelectionJob(&doc, &selection, 0);
    d.Run();
    EXPECT_EQ(selection.GetBoundsRect(), CRect(7, 6, 10, 8));
    EXPECT_EQ(selection.GetValueAt(7, 6), 255);
    EXPECT_EQ(selection.GetValueAt(9, 7), 255);

    // With nothing to take a rectangle from, namely an empty or null selection or a layer without
    // a bitmap, the setters return false.
    CSelection empty;
    EXPECT_FALSE(d.SetQuadForSelection(&empty, q));
    EXPECT_FALSE(d.SetQuadForSelection(nullptr, q));
    CLayer bare;
    EXPECT_FALSE(d.SetQuadForLayer(&doc, &bare, q, false, false));
}

// A selection with partial levels mirrored in place: the pixels, the layer
// mask and the selection itself follow the mirrored levels; moving leaves
// holes only as deep as the selection was.
TEST_F(DeformerJobs, MirroringAFeatheredSelectionWeighsEveryPixelByItsLevel)
{
    // Selection levels over document (2, 2)..(3, 3).
    const BYTE levels[4] = {255, 0, 128, 255};
    for (int mode : {CDeformerCrestoll::kSelectionMove, CDeformerCrestoll::kSelectionCopy}) {
        SCOPED_TRACE(mode);
        // Layer at (1, 1): pixel (x, y) has blue 40x, green 40y; mask 10x + y.
        auto layer = std::make_unique<CLayer>();
        ASSERT_TRUE(layer->CreateBitmap(8, 6, true));
        layer->SetPosition(CPoint(1, 1));
        ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
        RasterSurface& s = layer->GetImage()->surface;
        RasterSurface& m = layer->GetMask()->surface;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t* p = s.pixels + y * GetSurfaceStride(&s) + x * 4;
                // Blue wraps past 255 from x = 7 on (280 becomes 24). The expectations only read
                // columns up to x = 3, where 40x is still exact.
                p[0] = BYTE(40 * x);
                p[1] = BYTE(40 * y);
                p[2] = 7;
                p[3] = 255;
                m.pixels[y * GetSurfaceStride(&m) + x] = BYTE(10 * x + y);
            }
        // Takes document coordinates and subtracts the layer's position: original(2, 2) is layer
        // pixel (1, 1), with blue 40 and green 40.
        const auto original = [](int docX, int docY) {
            return 0xFF070000u | DWORD(40 * (docY - 1)) << 8 | DWORD(40 * (docX - 1));
        };
        const auto originalMask = [](int docX, int docY) { return BYTE(10 * (docX - 1) + docY - 1); };
        // In layer coordinates.
        const auto pixel = [&](int docX, int docY) { return LayerPixel(*layer, docX - 1, docY - 1); };
        const auto mask = [&](int docX, int docY) { return MaskValue(*layer, docX - 1, docY - 1); };

        CSelection selection;
        RasterSurface levelSurface{};
        // The surface type wants a writable pointer, but the levels are a const array, so nothing
        // may be written through this surface.
        levelSurface.pixels = const_cast<BYTE*>(levels);
        levelSurface.bitsPerPixel = 8;
        levelSurface.width = 2;
        levelSurface.height = 2;
        levelSurface.clip = RasterRect{0, 0, 2, 2};
        selection.SetFromSurface(&levelSurface);
        selection.SetOrigin(CPoint(2, 2));

        double q[8];
        RectQuad(q, 2, 2, 4, 4);
        // Swaps the left and right corners: column 2 maps to 3 and column 3 to 2, while the bounds
        // stay the same.
        QuadFlipHorizontal(q);
        CDeformerCrestoll d;
        ASSERT_TRUE(d.SetQuadForSelection(&selection, q));
        // The layer job is queued ahead of the selection job, which rewrites the selection itself.
        // The pixel expectations below rest on the levels as they were before mirroring.
        d.AddLayerSelectionJob(&doc, layer.get(), &selection, mode, 0);
        d.AddSelectionJob(&doc, &selection, 0);
        int calls = 0;
        // Counts the reports and, since the count is never zero, also tells the run to continue.
        d.SetProgressCallback([&calls](int) { return ++calls; });
        d.Run();
        EXPECT_GT(calls, 1);

        // Full levels place the mirrored pixel and its mask.
        EXPECT_EQ(pixel(3, 2), original(2, 2));
        EXPECT_EQ(pixel(2, 3), original(3, 3));
        EXPECT_EQ(mask(3, 2), originalMask(2, 2));
        EXPECT_EQ(mask(2, 3), originalMask(3, 3));
        // Half a level of blue 40 from (2, 3) lands on (3, 3): over its
        // blue 80 when copying, over the hole (3, 3) left when moving.
        const DWORD mixed = pixel(3, 3);
        if (mode == CDeformerCrestoll::kSelectionMove) {
            // The hole at (3, 3) is fully transparent and adds no colour, so blue stays exactly 40
            // and only the alpha shows the half level, around 128.
            EXPECT_EQ(mixed & 0xFF, 40u);
            EXPECT_GT(mixed >> 24, 100u);
            EXPECT_LT(mixed >> 24, 160u);
        } else {
            // Level 128 mixes blue 40 and blue 80 about evenly, near 60. The wide range leaves
            // room for rounding.
            EXPECT_GT(mixed & 0xFF, 40u);
            EXPECT_LT(mixed & 0xFF, 80u);
            EXPECT_EQ(mixed >> 24, 255u);
        }
        EXPECT_EQ(pixel(4, 3), original(4, 3));  // beside the selection
        if (mode == CDeformerCrestoll::kSelectionMove) {
            // Fully taken and nothing landed: a hole whose mask is raised.
            EXPECT_EQ(pixel(2, 2) >> 24, 0u);
            EXPECT_EQ(mask(2, 2), 255);
        } else {
            // The level that lands on (2, 2) comes from (3, 2) and is 0, so a copy changes neither
            // the pixel nor its mask.
            EXPECT_EQ(pixel(2, 2), original(2, 2));
            EXPECT_EQ(mask(2, 2), originalMask(2, 2));
        }
        // The bounds do not shrink although (2, 2) is now 0: (3, 2) still holds the top row and
        // (2, 3) the left column.
        EXPECT_EQ(selection.GetBoundsRect(), CRect(2, 2, 4, 4));
        EXPECT_EQ(selection.GetValueAt(2, 2), 0);
        EXPECT_EQ(selection.GetValueAt(3, 2), 255);
        EXPECT_EQ(selection.GetValueAt(2, 3), 255);
        EXPECT_EQ(selection.GetValueAt(3, 3), 128);
    }
}
