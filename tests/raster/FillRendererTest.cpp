/*
 * Checks the off-screen buffers that hold a fill's colours (32 bits a pixel) and a transparency's
 * levels (8 bits a pixel). A test hands an object to FillBuffer or TransBuffer with a size and a
 * matrix, then compares the bytes with values worked out by hand or with a surface of the same
 * size painted by calling the rasteriser directly. For a direct call the points are already moved
 * by the matrix, so a swapped point or a skipped transform shows up as a difference. The textured
 * tests share the global bitmap table, which their fixture fills and empties.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "raster/BitmapTable.h"
#include "raster/FillBitmap.h"
#include "raster/FillFractal.h"
#include "raster/FillGradient.h"
#include "raster/FillRenderer.h"
#include "raster/Gradients.h"
#include "raster/LevelGradients.h"
#include "raster/LockedLTB.h"
#include "raster/Plasma.h"
#include "raster/Textures.h"
#include "raster/TransBitmap.h"
#include "raster/TransGradient.h"

namespace {

// Copies stride times height bytes in memory order, so a comparison says nothing about the
// surface's bottomUp flag. A surface without pixels gives an empty vector.
std::vector<uint8_t> Bytes(const RasterSurface& s)
{
    if (!s.pixels)
        return {};
    return std::vector<uint8_t>(s.pixels, s.pixels + size_t(GetSurfaceStride(&s)) * size_t(s.height));
}

// An empty surface counts as a mismatch; std::all_of alone would return true for it and let a
// buffer that was never allocated pass.
bool AllBytes(const RasterSurface& s, uint8_t value)
{
    const auto bytes = Bytes(s);
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == value; });
}

Affine2D Translation(float dx, float dy)
{
    Affine2D m;
    m.SetTranslate(dx, dy);
    return m;
}

// A 32-bit buffer of the same size drawn directly by a rasteriser.
std::vector<uint8_t> Direct(int w, int h, const std::function<void(RasterSurface*)>& draw, int bits = 32)
{
    RasterSurface s{};
    EXPECT_TRUE(CreateSurface(&s, bits, 1, w, h));
    draw(&s);
    auto bytes = Bytes(s);
    FreeSurface(&s);
    return bytes;
}

TEST(FillBuffer, NothingToDrawLeavesZero)
{
    const Affine2D identity;
    EXPECT_TRUE(AllBytes(FillBuffer(nullptr, 3, 2, identity, 1).surface, 0));
    WinRXFillNone none;
    EXPECT_TRUE(AllBytes(FillBuffer(&none, 3, 2, identity, 1).surface, 0));
    WinRXFill unknown;
    unknown.type = 42;
    EXPECT_TRUE(AllBytes(FillBuffer(&unknown, 3, 2, identity, 1).surface, 0));
    // A gradient that took a solid fill's type code through Assign is not a
    // solid fill: nothing is drawn rather than reading the wrong class.
    WinRXFillLinear linear;
    linear.Assign(WinRXFillSolid(CRefColour(0xFFFFFF, "")));
    EXPECT_TRUE(AllBytes(FillBuffer(&linear, 3, 2, identity, 1).surface, 0));
    // A zero width gives no pixel memory at all, which differs from the zeroed buffer of a fill
    // that draws nothing.
    EXPECT_EQ(FillBuffer(&none, 0, 2, identity, 1).surface.pixels, nullptr);
}

TEST(FillBuffer, SolidAndMappedLinearGoldens)
{
    // A COLORREF keeps red in its low byte: 0x00332211 is red 0x11, green 0x22, blue 0x33. Tint
    // 100 turns it white. The last argument of FillBuffer sets the byte order, and with 0 the
    // bytes come out red first.
    WinRXFillSolid solid(CRefColour(0x00332211, ""));
    solid.tint = 100;
    const FillBuffer white(&solid, 2, 1, Affine2D(), 1);
    EXPECT_EQ(Bytes(white.surface), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0}));
    solid.tint = 0;
    const FillBuffer rgbOrder(&solid, 1, 1, Affine2D(), 0);
    EXPECT_EQ(Bytes(rgbOrder.surface), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0}));

    // White to black from x = 10 to 14, moved to the buffer's origin.
    WinRXFillLinear linear;
    linear.SetPoints(10, 5, 14, 5);
    // The matrix moves the ramp to x = 0 to 4, so pixels 4 and 5 lie at or past its end and hold
    // the last stop. Byte 1 is green, which has the same place in both byte orders.
    const FillBuffer buffer(&linear, 6, 1, Translation(-10, -5), 1);
    const uint8_t levels[6] = {254, 192, 128, 64, 0, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(buffer.surface.pixels[4 * x + 1], levels[x]) << x;
}

TEST(FillBuffer, EachKindGetsItsPointsInTheirRoles)
{
    const int w = 16, h = 12;
    const Affine2D shift = Translation(-3, -2);
    auto at = [](int x, int y) { return RasterPoint{x - 3, y - 2}; };

    WinRXFillRadial radial;
    radial.SetPoints(8, 8, 14, 8);
    WinRXFillConical conical;
    conical.SetPoints(9, 7, 9, 1);
    WinRXFillEllipse ellipse;
    ellipse.SetPoints(9, 8, 15, 8, 9, 4);
    WinRXFillSquare square;
    square.SetPoints(9, 8, 14, 9, 8, 3);
    WinRXFillFourColour four;
    four.SetCorners(CPoint(3, 2), CPoint(3, 14), CPoint(19, 14), CPoint(19, 2));
    four.mode = 1;
    WinRXFillThreeColour three;
    three.SetPoints(CPoint(3, 14), CPoint(19, 14), CPoint(3, 2));
    three.tint = -30;

    // The result points into c and p, which the cases share, so it has to be used before the next
    // call resizes them.
    auto stops = [](const WinRXFillGradient& g, std::vector<uint32_t>& c, std::vector<int32_t>& p) {
        c.resize(size_t(g.GetStopCount()));
        p.resize(c.size());
        g.GetColours(c.data());
        g.GetPositions(p.data());
        return GradientStops{c.data(), p.data(), int32_t(c.size())};
    };
    std::vector<uint32_t> c;
    std::vector<int32_t> p;
    struct Case {
        const char* name;
        const WinRXFill* fill;
        std::function<void(RasterSurface*)> direct;
    } cases[] = {
        {"radial", &radial, [&](RasterSurface* s) { RasterizeRadial(s, at(8, 8), at(14, 8), stops(radial, c, p)); }},
        {"conical", &conical, [&](RasterSurface* s) { RasterizeConical(s, at(9, 7), at(9, 1), stops(conical, c, p)); }},
        {"ellipse", &ellipse,
         [&](RasterSurface* s) { RasterizeEllipse(s, at(9, 8), at(15, 8), at(9, 4), stops(ellipse, c, p)); }},
        {"square", &square,
         [&](RasterSurface* s) { RasterizeSquare(s, at(9, 8), at(14, 9), at(8, 3), stops(square, c, p)); }},
        // origin P0, first axis to P3, other axis to P1
        {"four-colour", &four,
         [&](RasterSurface* s) {
             stops(four, c, p);
             RasterizeFourColour(s, at(3, 2), at(19, 2), at(3, 14), c.data(), int32_t(c.size()), 1);
         }},
        {"three-colour", &three,
         [&](RasterSurface* s) {
             stops(three, c, p);
             RasterizeThreeColour(s, at(3, 14), at(19, 14), at(3, 2), c.data(), int32_t(c.size()), 0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const FillBuffer buffer(k.fill, w, h, shift, 1);
        const auto expected = Direct(w, h, k.direct);
        EXPECT_EQ(Bytes(buffer.surface), expected);
        // Without this, two untouched buffers would agree and the case would pass.
        EXPECT_FALSE(AllBytes(buffer.surface, 0));
    }
    // c still holds the colours of the three-colour case because that one ran last; a later case
    // that calls stops would break this check.
    EXPECT_EQ(c[0], ApplyTint(0xFF00FF, -30));  // tinted corner colours
}

TEST(FillBuffer, BlendsMixTheirPartsByAmount)
{
    WinRXFillSolid red(CRefColour(0x0000FF, "")), blue(CRefColour(0xFF0000, ""));
    auto blend = red.CreateBlend(blue, 0);
    auto& b = dynamic_cast<WinRXFillBlend&>(*blend);
    const Affine2D identity;
    auto first = [&] { return Bytes(FillBuffer(&b, 2, 2, identity, 1).surface); };
    const auto redBytes = Bytes(FillBuffer(&red, 2, 2, identity, 1).surface);
    const auto blueBytes = Bytes(FillBuffer(&blue, 2, 2, identity, 1).surface);
    // The mixing formula used below would give (255 * 255) >> 8 = 254 at either end, so matching a
    // part's bytes exactly means that amounts 0 and 100 return that part unmixed.
    EXPECT_EQ(first(), redBytes);
    b.amount = 100;
    EXPECT_EQ(first(), blueBytes);
    b.amount = 250;  // beyond 100: the second part
    EXPECT_EQ(first(), blueBytes);
    b.amount = -20;
    EXPECT_EQ(first(), redBytes);
    b.amount = 50;  // level 127: ((255 - 127) * 255) >> 8 and (127 * 255) >> 8
    // Byte 0 is blue, from the second part: 127 * 255 = 32385, and >> 8 gives 126. Byte 2 is red,
    // from the first part: 128 * 255 = 32640 gives 127.
    EXPECT_EQ(first()[0], 126);
    EXPECT_EQ(first()[2], 127);
    // A missing part counts as none: an empty buffer.
    delete b.second;
    // The blend reads this pointer when it renders, so it must not be left on the deleted part.
    b.second = nullptr;
    b.amount = 100;
    EXPECT_TRUE(AllBytes(FillBuffer(&b, 2, 2, identity, 1).surface, 0));
}

// Puts one 2 x 2 image into the global bitmap table under the name "texture", where fills and
// transparencies find it by path. The table outlives a test, so it is emptied before and after.
class TexturedBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetBitmapTable().RemoveAll();
        // Setting the path gives the table a slot for the name; the image is stored in that slot
        // below, so this has to come first.
        ref_.SetPath("texture");
        auto image = std::make_unique<LockedLTB>(1, 2);
        ASSERT_TRUE(image->Create(2, 2, 32, false));
        // Blue, green / red, white in bytes B, G, R, A.
        const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        std::memcpy(image->surface.pixels, pixels, 16);
        GetBitmapTable().GetAt(GetBitmapTable().Find("texture"))->bitmap = std::move(image);
    }
    void TearDown() override { GetBitmapTable().RemoveAll(); }

    // The texture's centre, right-edge middle and top-edge middle on a
    // 2 x 2 buffer.
    template <class T>
    static void Frame(T& object)
    {
        object.SetPoints(CPoint(1, 1), CPoint(2, 1), CPoint(1, 0));
    }

    CRefBitmap ref_;
};

TEST_F(TexturedBufferTest, BitmapFillShowsItsOwnColoursUnlessToldOtherwise)
{
    WinRXFillBitmap fill;
    fill.bitmap.SetPath("texture");
    Frame(fill);
    const FillBuffer plain(&fill, 2, 2, Affine2D(), 1);
    const auto sampled = Direct(2, 2, [&](RasterSurface* s) {
        SampleTexture(s, &GetBitmapTable().GetBitmap("texture")->surface, {1, 1}, {2, 1}, {1, 0}, 1);
    });
    EXPECT_EQ(Bytes(plain.surface), sampled);
    // Byte 4 starts the second pixel of the first stored row. It is white and its neighbour red,
    // so the texture's second stored row comes out first here.
    EXPECT_EQ(plain.surface.pixels[4], 255);  // white, unchanged
    EXPECT_EQ(plain.surface.pixels[0], 0);    // red, unchanged
    EXPECT_EQ(plain.surface.pixels[2], 255);

    fill.tint = -100;  // brightness by the tint: black
    EXPECT_TRUE(AllBytes(FillBuffer(&fill, 2, 2, Affine2D(), 1).surface, 0));

    fill.tint = 0;
    fill.colourise = 1;  // grey of each pixel through white-to-black stops
    const FillBuffer recoloured(&fill, 2, 2, Affine2D(), 1);
    EXPECT_EQ(recoloured.surface.pixels[4], 0);  // white became the last stop
    EXPECT_EQ(recoloured.surface.pixels[5], 0);

    fill.bitmap.SetPath("no such texture");  // slot 0 is empty: nothing drawn
    EXPECT_TRUE(AllBytes(FillBuffer(&fill, 2, 2, Affine2D(), 1).surface, 0));
}

TEST_F(TexturedBufferTest, BitmapTransparencyReadsLevelsAndKeepsRowOrder)
{
    WinRXTransBitmap trans;
    trans.bitmap.SetPath("texture");
    Frame(trans);
    trans.startLevel = 0;
    trans.endLevel = 255;
    const TransBuffer buffer(&trans, 2, 2, Affine2D());
    const auto expected = Direct(2, 2, [&](RasterSurface* s) {
        RasterizeBitmap8(s, &GetBitmapTable().GetBitmap("texture")->surface, {1, 1}, {2, 1}, {1, 0}, 0, 255, 1);
    }, 8);
    EXPECT_EQ(Bytes(buffer.surface), expected);
    EXPECT_FALSE(AllBytes(buffer.surface, 0));
    // Bytes compares memory only, so the row order flag needs a check of its own.
    EXPECT_EQ(buffer.surface.bottomUp, GetBitmapTable().GetBitmap("texture")->surface.bottomUp);
}

TEST(TransBuffer, NoneIsOpaqueAndNothingIsTransparent)
{
    const Affine2D identity;
    // A null or unrecognised transparency leaves level 0, while an explicit none fills with 255.
    // For fills both cases leave zeros.
    EXPECT_TRUE(AllBytes(TransBuffer(nullptr, 3, 2, identity).surface, 0));
    WinRXTransNone none;
    EXPECT_TRUE(AllBytes(TransBuffer(&none, 3, 2, identity).surface, 255));
    WinRXTrans unknown;
    unknown.type = -1;
    EXPECT_TRUE(AllBytes(TransBuffer(&unknown, 3, 2, identity).surface, 0));
    WinRXTransSolid solid;
    solid.SetLevel(77);
    EXPECT_TRUE(AllBytes(TransBuffer(&solid, 3, 2, identity).surface, 77));
    EXPECT_EQ(TransBuffer(&solid, 3, 2, identity).surface.channelOrder, 1);
}

TEST(TransBuffer, LevelKindsGetTheirPointsAndLevels)
{
    const int w = 14, h = 10;
    const Affine2D shift = Translation(2, 1);
    auto at = [](int x, int y) { return RasterPoint{x + 2, y + 1}; };

    WinRXTransLinear linear;
    linear.SetPoints(1, 1, 9, 4);
    linear.startLevel = 0x130;  // the low byte counts
    linear.endLevel = 200;
    WinRXTransRadial radial;
    radial.SetPoints(5, 5, 10, 5);
    WinRXTransConical conical;
    conical.SetPoints(5, 4, 1, 4);
    WinRXTransEllipse ellipse;
    ellipse.SetPoints(5, 5, 11, 5, 5, 1);
    WinRXTransSquare square;
    square.SetPoints(6, 4, 10, 4, 6, 0);
    WinRXTransFractal fractal;
    fractal.SetPoints(CPoint(6, 4), CPoint(12, 4), CPoint(6, 9));
    // Only the points and the tile size are set, so the 1, 40, 255, 0 and 1 in the direct call
    // stand for the object's defaults.
    fractal.tileSize = 16;
    WinRXTransFourColour four;
    // The fourth corner does not fit the other three and is not passed to the direct call, so
    // equal buffers show that it has no influence. The first three go through in order, unlike the
    // four-colour fill, whose axes run to P3 and P1.
    four.SetCorners(CPoint(0, 0), CPoint(12, 0), CPoint(0, 8), CPoint(50, 50));
    four.SetLevels(10, 60, 120, 250);
    WinRXTransThreeColour three;
    three.SetPoints(CPoint(0, 8), CPoint(12, 8), CPoint(0, 0));
    three.SetLevels(250, 10, 100);

    const uint8_t fourLevels[4] = {10, 60, 120, 250};
    const uint8_t threeLevels[3] = {250, 10, 100};
    struct Case {
        const char* name;
        const WinRXTrans* trans;
        std::function<void(RasterSurface*)> direct;
    } cases[] = {
        {"linear", &linear, [&](RasterSurface* s) { RasterizeLinear8(s, at(1, 1), at(9, 4), 0x30, 200); }},
        {"radial", &radial, [&](RasterSurface* s) { RasterizeRadial8(s, at(5, 5), at(10, 5), 255, 0); }},
        {"conical", &conical, [&](RasterSurface* s) { RasterizeConical8(s, at(5, 4), at(1, 4), 255, 0); }},
        {"ellipse", &ellipse, [&](RasterSurface* s) { RasterizeEllipse8(s, at(5, 5), at(11, 5), at(5, 1), 255, 0); }},
        {"square", &square, [&](RasterSurface* s) { RasterizeSquare8(s, at(6, 4), at(10, 4), at(6, 0), 255, 0); }},
        {"fractal", &fractal,
         [&](RasterSurface* s) { RasterizeFractal8(s, 1, 40, at(6, 4), at(12, 4), at(6, 9), 255, 0, 1, 16); }},
        {"four-level", &four,
         [&](RasterSurface* s) { RasterizeFourLevel8(s, at(0, 0), at(12, 0), at(0, 8), fourLevels); }},
        {"three-level", &three,
         [&](RasterSurface* s) { RasterizeThreeLevel8(s, at(0, 8), at(12, 8), at(0, 0), threeLevels); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TransBuffer buffer(k.trans, w, h, shift);
        EXPECT_EQ(Bytes(buffer.surface), Direct(w, h, k.direct, 8));
        EXPECT_FALSE(AllBytes(buffer.surface, 0));
    }
}

TEST(TransBuffer, LinearGoldenAndBlends)
{
    // Levels 255 down to 0 from x = 0 to x = 4.
    WinRXTransLinear linear;
    linear.SetPoints(0, 0, 4, 0);
    const TransBuffer ramp(&linear, 6, 1, Affine2D());
    // The level at the end point x = 4 is still 1; only x = 5 reaches 0. Six bytes in all also
    // means that an 8-bit row of width 6 carries no padding.
    EXPECT_EQ(Bytes(ramp.surface), (std::vector<uint8_t>{255, 192, 128, 65, 1, 0}));

    auto blend = std::make_unique<WinRXTransBlend>();
    auto solid = std::make_unique<WinRXTransSolid>();
    solid->SetLevel(0);
    blend->SetParts(std::move(solid), nullptr);  // the missing part counts as none
    blend->amount = 100;
    // A null part inside a blend behaves as none and gives 255, whereas a null transparency passed
    // to TransBuffer itself gives 0.
    EXPECT_TRUE(AllBytes(TransBuffer(blend.get(), 3, 3, Affine2D()).surface, 255));
    blend->amount = 0;
    EXPECT_TRUE(AllBytes(TransBuffer(blend.get(), 3, 3, Affine2D()).surface, 0));
    blend->amount = 1000;
    EXPECT_TRUE(AllBytes(TransBuffer(blend.get(), 3, 3, Affine2D()).surface, 255));
}

} // namespace
