// Filled polygons pinned pixel for pixel: thin and wide diagonals, a
// polygon with holes, with and without anti-aliasing and a selection,
// through every compositing path of the drawing context. The checksums
// were taken from the fill that worked on the shape's whole bounding box;
// any change in which pixels are touched, or how, shows up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Random.h"
#include "raster/BlendModes.h"
#include "raster/Fill.h"
#include "raster/FillGradient.h"
#include "raster/PolygonRasterizer.h"
#include "raster/RasterContext.h"
#include "raster/Selection.h"
#include "raster/Trans.h"
#include "raster/TransGradient.h"
#include "StamperTestSupport.h"

namespace {

constexpr int kW = 240;
constexpr int kH = 160;

// Logical units are eighths of a pixel, as the line and shape tools use;
// the small offsets keep edges off the pixel grid.
RasterPoint P(int x, int y) { return {x * 8 + 3, y * 8 + 5}; }

// counts splits points into consecutive polygons, so its sum has to equal the number of points:
// the shape with holes has 8 + 4 + 3 + 2 = 17.
struct Shape {
    const char* name;
    std::vector<RasterPoint> points;
    std::vector<int32_t> counts;
};

std::vector<Shape> Shapes()
{
    return {
        // A 3-pixel line corner to corner.
        {"thin", {{23, 14}, {1903, 1230}, {1889, 1250}, {9, 34}}, {4}},
        // A 40-pixel line running off both sides.
        {"wide", {{-158, 1060}, {1922, -100}, {2078, 180}, {-2, 1340}}, {4}},
        // An octagon with a rectangular hole wound the other way, a triangle
        // wound the same way (a hole only under the alternate rule) and a
        // flat polygon on one row below it.
        {"holes",
         {P(40, 20), P(200, 20), P(220, 40), P(220, 130), P(200, 145), P(40, 145), P(20, 130), P(20, 40),
          P(70, 50), P(70, 110), P(150, 110), P(150, 50),
          P(165, 60), P(205, 60), P(185, 120),
          P(30, 150), P(210, 150)},
         {8, 4, 3, 2}},
    };
}

// Fills the bitmap with varying bytes, alpha included, so that a blend reading the wrong pixel or
// writing outside the shape is likely to change the hash. The casts wrap the products to a byte.
void Paint(LockedBitmap& b)
{
    const int bytes = b.surface.bitsPerPixel / 8;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x) {
            uint8_t* p = stampertest::At(b, x, y);
            const uint8_t v[4] = {uint8_t(x * 7), uint8_t(y * 5), uint8_t((x + y) * 3), uint8_t(x * y + 17)};
            for (int k = 0; k < bytes; ++k)
                p[k] = bytes == 1 ? uint8_t(x ^ y) : v[k];
        }
}

// Each byte is xored in and then multiplied, so the order of the bytes counts, and h is passed in
// so that several images chain into one value. Only the visible bytes of a row are read, which
// keeps any padding at its end out of the result.
uint64_t Hash(LockedBitmap& b, uint64_t h)
{
    const int rowBytes = b.GetWidth() * b.surface.bitsPerPixel / 8;
    for (int y = 0; y < b.GetHeight(); ++y) {
        const uint8_t* p = stampertest::At(b, 0, y);
        for (int i = 0; i < rowBytes; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

// The fills and transparencies the cases pick from.
struct Kit {
    WinRXFillSolid orange{CRefColour(0x2080F0, "")};
    WinRXFillNone none;
    WinRXFillLinear linearFill;
    WinRXTransNone opaque;
    WinRXTransSolid level128;
    WinRXTransSolid level200;
    WinRXTransLinear linearTrans;
    // The contexts hold plain pointers to these members, so a Kit has to stay alive while a
    // context uses it. The gradient end points go through P because they are in logical units,
    // like the shapes.
    Kit()
    {
        level128.SetLevel(128);
        level200.SetLevel(200);
        linearFill.SetPoints(P(30, 10).x, P(30, 10).y, P(200, 150).x, P(200, 150).y);
        linearTrans.SetPoints(P(220, 20).x, P(220, 20).y, P(10, 140).x, P(10, 140).y);
        linearTrans.startLevel = 250;
        linearTrans.endLevel = 40;
    }
};

// One way of filling and the hash it must give over twelve images: three shapes, each with and
// without anti-aliasing and with and without a selection. setup runs just before the fill, so it
// can override what the test has set on the context.
struct Case {
    std::string name;
    uint64_t expected;
    int bpp;
    std::function<void(RasterContext&, Kit&)> setup;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases = {
        {"paint", 0xd96232d45e1ec8ceull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.opaque;
         }},
        {"paint level", 0x723413a7456845acull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.level128;
         }},
        {"paint alpha", 0x5fbe5aee28a9bc85ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.linearTrans;
         }},
        {"copy", 0x3162d6563381461full, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.linearFill;
             c.transparency = &k.opaque;
         }},
        {"copy level", 0xef569e91faaa87a8ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.none;
             c.transparency = &k.level200;
         }},
        {"copy alpha", 0xbf159e2222a1eb04ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.linearFill;
             c.transparency = &k.linearTrans;
         }},
        {"alpha union", 0xc499bb1cc8e89145ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.level200;
             c.SetFlags(RasterContext::kFlagAlphaUnion, true);
         }},
        {"blend gradient", 0xc3dcabaa816a5827ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.linearFill;
             c.transparency = &k.level200;
             c.SetFlags(RasterContext::kFlagBlend, true);
             c.SetBlendMode(kBlendOverlay);
         }},
        {"blend keep alpha", 0xb43eb8dccd2a5d17ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.level200;
             c.SetFlags(RasterContext::kFlagBlend, true);
             c.keepAlpha = 1;
         }},
        {"blend mask", 0x6f6bfa21100789c1ull, 8,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.level200;
             c.SetFlags(RasterContext::kFlagBlend, true);
         }},
        {"clip", 0xbb8398baed478556ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.level128;
             // The clip is given in logical units too: P(50, 30).x is 403, or 50.375 pixels, so
             // its edges fall between pixels.
             const RasterRect logical{P(50, 30).x, P(50, 30).y, P(190, 120).x, P(190, 120).y};
             c.SetClipRect(&logical);
         }},
        {"feather", 0x949caf6427fddf06ull, 32,
         [](RasterContext& c, Kit& k) {
             c.fill = &k.orange;
             c.transparency = &k.opaque;
             c.feather = 5;
         }},
    };
    // Indexed by mode number, so the order must follow the mode constants. If kBlendModeCount
    // grew, the missing entries would be 0 and their cases would fail until hashes were added; if
    // it shrank, the list would no longer compile.
    const uint64_t modeHashes[kBlendModeCount] = {
        0x9721eee5ed915620ull, 0xba7ab53af0cc0dbfull, 0x1725361786e30e36ull,
        0xaea9693c87919941ull, 0x4b1b05f175aecebcull, 0xc01391f24c9dee6full,
        0x00f42941204b1adaull, 0xc445930a836d68afull, 0xf898614d7bfd8f10ull,
        0xfb950b4cc3235638ull, 0x2c8a824bdd24dbc3ull, 0x5eac21da93872f1dull,
        0xc1e0b94396781a3eull, 0x35cd3301da40df34ull, 0x41cfc914a754b46eull,
        0x7d1676da5cb374a2ull, 0x573d80bb3bb97376ull,
    };
    // The lambda captures mode by value because the setups run long after this loop has ended.
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        cases.push_back({"blend mode " + std::to_string(mode), modeHashes[mode], 32,
                         [mode](RasterContext& c, Kit& k) {
                             c.fill = &k.orange;
                             c.transparency = &k.level200;
                             c.SetFlags(RasterContext::kFlagBlend, true);
                             c.SetBlendMode(mode);
                         }});
    return cases;
}

// A selection with levels varying across it, off the bitmap's corner.
void MakeSelection(CSelection& selection)
{
    RasterSurface s{};
    ASSERT_TRUE(CreateSurface(&s, 8, 1, 170, 115));
    // Columns 0 to 19 are unselected and the rest wrap at 256: in row 0 the level climbs from 60
    // at x = 20 to 255 at x = 85, then drops to 2 at x = 86. That gives zero, partial and full
    // levels as well as a sharp edge.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[y * GetSurfaceStride(&s) + x] = uint8_t(x < 20 ? 0 : x * 3 + y * 2);
    selection.SetFromSurface(&s);
    // The selection covers x 35 to 204 and y 25 to 139, and the octagon reaches past it on all
    // four sides, so its edges cut through filled pixels.
    selection.SetOrigin(CPoint(35, 25));
    FreeSurface(&s);
}

}  // namespace

TEST(FillPolygonGolden, EveryPathMatchesTheWholeBoxFill)
{
    Affine2D eighths;
    // Turns eighths into pixels: P(40, 20).x is 323, and 323 * 0.125 is 40.375.
    eighths.SetScale(0.125f, 0.125f);
    CSelection selection;
    MakeSelection(selection);
    const std::vector<Shape> shapes = Shapes();
    for (const Case& c : Cases()) {
        // Restarted for each case and carried through its images, so a wrong pixel affects the
        // hash of its own case and no other.
        uint64_t h = 0xcbf29ce484222325ull;
        for (const Shape& shape : shapes)
            for (int antiAlias = 0; antiAlias < 2; ++antiAlias)
                for (int selected = 0; selected < 2; ++selected) {
                    // The rasterizer's settings live outside the context, so they are reset before
                    // anti-aliasing is chosen. With the fixed seed and a newly painted bitmap,
                    // this keeps an image from depending on those drawn before it, even for a mode
                    // that draws random numbers.
                    ResetPolygonRasterizerState();
                    SetPolygonAntiAlias(antiAlias);
                    CrtSrand(7);
                    auto bitmap = stampertest::MakeBitmap(kW, kH, c.bpp);
                    Paint(*bitmap);
                    // Declared before the context, so it is destroyed after it and the context's
                    // pointers stay valid throughout.
                    Kit kit;
                    RasterContext context;
                    context.Attach(bitmap.get());
                    context.SetDeviceMatrix(eighths);
                    context.selection = selected ? &selection : nullptr;
                    c.setup(context, kit);
                    context.FillPolyPolygon(shape.points.data(), shape.counts.data(),
                                            int32_t(shape.counts.size()));
                    // The hash covers pixels only, so a fill that drew correctly but did not
                    // report the change would otherwise pass.
                    EXPECT_EQ(context.modified, 1) << c.name << " " << shape.name;
                    h = Hash(*bitmap, h);
                }
        char text[32];
        // Comparing as text makes a failure print both values in hex, as the table writes them.
        // EXPECT lets the remaining cases run, so one run lists all the mismatches.
        std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(h));
        char want[32];
        std::snprintf(want, sizeof want, "0x%016llx", static_cast<unsigned long long>(c.expected));
        EXPECT_STREQ(text, want) << c.name;
    }
    // Keeps the last anti-aliasing setting from carrying over into other tests in the same
    // process.
    ResetPolygonRasterizerState();
}
