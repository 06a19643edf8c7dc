/*
 * Checks fill objects in four ways: their archive bytes, their geometry, their colour stops and
 * copies, and the pixels they render. The archive tests build the expected records from hex
 * fragments, save an object and compare, then load the same bytes back; damaged records must throw
 * CArchiveException. The geometry tests convert points between thousandths of a box and absolute
 * units, fit them to a rectangle and transform them. The render tests paint a 6 x 2 target and
 * read its pixels. Bitmap paths and the fractal cache live outside the fill objects, so the two
 * fixtures clear them between tests.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/ArchiveBytes.h"
#include "raster/BitmapTable.h"
#include "raster/FillBitmap.h"
#include "raster/FillFractal.h"
#include "raster/FillGradient.h"
#include "raster/LockedDIB.h"

namespace {

using ArchiveBytes::Concat;
using ArchiveBytes::Hex;

// A new class record: tag, schema 0, name length, name.
std::vector<BYTE> NewClass(const std::string& name)
{
    std::vector<BYTE> out = Hex("ffff 0000");
    // The length is a 16-bit word, low byte first. Its high byte is fixed at 0, so a name may have
    // at most 255 characters.
    out.push_back(BYTE(name.size()));
    out.push_back(0);
    const auto text = ArchiveBytes::Text(name);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

const char* const kBase = "0b000000 00000000";  // version 11, tint 0
// White at 0, black at 100; the colour class is the archive's third index.
std::vector<BYTE> DefaultStops()
{
    // A count and the stop objects, then a second count and the positions. 0380 is the word
    // 0x8003: the high bit marks a class seen before and 3 is its index. The fill's class takes
    // index 1 and the fill itself 2, so this fragment fits only right after the head of the first
    // object.
    return Concat({Hex("0200"), NewClass("CRefColour"), Hex("00 00 ffffff00 00000000 | 0380 00 00 00000000 00000000"),
                   Hex("0200 0000 6400")});
}

struct FixtureCase {
    const char* name;
    std::function<std::unique_ptr<WinRXFill>()> make;
    std::vector<BYTE> bytes;
};

std::vector<FixtureCase> FillFixtures()
{
    const auto stops = DefaultStops();
    const auto p3 = Hex("f4010000 f4010000 e8030000 f4010000 f4010000 e8030000");  // (500,500) (1000,500) (500,1000)
    return {
        {"none", [] { return std::make_unique<WinRXFillNone>(); }, Concat({NewClass("WinRXFillNone"), Hex(kBase)})},
        {"solid",
         [] {
             auto f = std::make_unique<WinRXFillSolid>(CRefColour(0x00112233, "A"));
             f->tint = -5;
             return f;
         },
         Concat({NewClass("WinRXFillSolid"), Hex("0b000000 fbffffff | 01 41 00 33221100 00000000")})},
        {"linear", [] { return std::make_unique<WinRXFillLinear>(); },
         Concat({NewClass("WinRXFillLinear"), Hex(kBase), stops, Hex("00000000 f4010000 e8030000 f4010000")})},
        {"radial", [] { return std::make_unique<WinRXFillRadial>(); },
         Concat({NewClass("WinRXFillRadial"), Hex(kBase), stops, Hex("f4010000 f4010000 e8030000 f4010000")})},
        {"conical", [] { return std::make_unique<WinRXFillConical>(); },
         Concat({NewClass("WinRXFillConical"), Hex(kBase), stops, Hex("f4010000 f4010000 e8030000 f4010000")})},
        {"ellipse", [] { return std::make_unique<WinRXFillEllipse>(); },
         Concat({NewClass("WinRXFillEllipse"), Hex(kBase), stops, p3})},
        {"square", [] { return std::make_unique<WinRXFillSquare>(); },
         Concat({NewClass("WinRXFillSquare"), Hex(kBase), stops, p3})},
        {"bitmap",
         [] {
             auto f = std::make_unique<WinRXFillBitmap>();
             f->bitmap.SetPath("t.bmp");
             f->colourise = 1;
             return f;
         },
         Concat({NewClass("WinRXFillBitmap"), Hex(kBase), stops, Hex("05 742e626d70"), p3, Hex("01000000 01000000")})},
        {"fractal",
         [] {
             auto f = std::make_unique<WinRXFillFractal>();
             f->seed = 7;
             return f;
         },
         Concat({NewClass("WinRXFillFractal"), Hex(kBase), stops, p3, Hex("07000000 28000000 01000000 80000000")})},
        {"four-colour",
         [] {
             auto f = std::make_unique<WinRXFillFourColour>();
             f->mode = 1;
             return f;
         },
         Concat({NewClass("WinRXFillFourColour"), Hex(kBase), Hex("0400"), NewClass("CRefColour"),
                 Hex("00 00 ff00ff00 00000000 | 0380 00 00 ffff0000 00000000 | 0380 00 00 00ffff00 00000000"
                     "| 0380 00 00 ffff0000 00000000 | 0400 0000 2100 4300 6400"),
                 Hex("00000000 00000000 00000000 e8030000 e8030000 e8030000 e8030000 00000000 01000000")})},
        {"three-colour", [] { return std::make_unique<WinRXFillThreeColour>(); },
         Concat({NewClass("WinRXFillThreeColour"), Hex(kBase), Hex("0300"), NewClass("CRefColour"),
                 Hex("00 00 ff00ff00 00000000 | 0380 00 00 ffff0000 00000000 | 0380 00 00 00ffff00 00000000"
                     "| 0300 0000 3200 6400"),
                 Hex("00000000 00000000 e8030000 00000000 00000000 e8030000 00000000")})},
        {"blend",
         [] {
             // Both parts are saved as objects with their own class records, the first before the
             // second, and the amount 30 (1e) follows them.
             auto blend = WinRXFillNone().CreateBlend(WinRXFillSolid(CRefColour(0x0000FF, "")), 30);
             return blend;
         },
         Concat({NewClass("WinRXFillBlend"), Hex(kBase), NewClass("WinRXFillNone"), Hex(kBase),
                 NewClass("WinRXFillSolid"), Hex(kBase), Hex("00 00 ff000000 00000000"), Hex("1e000000")})},
    };
}

class FillArchiveTest : public ::testing::Test {
protected:
    void TearDown() override { GetBitmapTable().RemoveAll(); }
};

TEST_F(FillArchiveTest, EveryKindMatchesItsFixtureAndReadsBack)
{
    for (const FixtureCase& c : FillFixtures()) {
        SCOPED_TRACE(c.name);
        const auto fill = c.make();
        EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(fill.get())), ArchiveBytes::ToHex(c.bytes));
        // Starts at a value other than the expected 0, so the check below passes only if the
        // loader wrote it after reading all the bytes.
        size_t left = 1;
        const auto loaded = ArchiveBytes::LoadObject<WinRXFill>(c.bytes, &left);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(loaded->GetRuntimeClass(), fill->GetRuntimeClass());
        EXPECT_EQ(loaded->type, fill->type);
        EXPECT_TRUE(loaded->IsEqual(*fill));
        EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(loaded.get())), ArchiveBytes::ToHex(c.bytes));
    }
}

TEST_F(FillArchiveTest, OldFractalRecordKeepsTheTileSize)
{
    WinRXFillFractal fractal;
    fractal.tileSize = 64;
    // A version 10 record: no class header, as it is read straight into an existing object; no
    // stops; six zero coordinates; then 5, 10 and 0. It ends where version 11 has the tile size,
    // so the 64 set above must survive.
    const auto bytes = Concat({Hex("0a000000 00000000 0000 0000"),
                               Hex("00000000 00000000 00000000 00000000 00000000 00000000 05000000 0a000000 00000000")});
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(fractal, bytes), 0u);
    EXPECT_EQ(fractal.version, 10);
    EXPECT_EQ(fractal.seed, 5);
    EXPECT_EQ(fractal.roughness, 10);
    EXPECT_EQ(fractal.tileSize, 64);
}

TEST_F(FillArchiveTest, OwnedObjectsMustBeNewAndPresent)
{
    const auto head = Concat({NewClass("WinRXFillLinear"), Hex(kBase)});
    const auto colourClass = NewClass("CRefColour");
    // Twenty zero bytes, more than the 16 that a linear fill's points need. A reader that accepted
    // a bad stop would therefore not throw merely for lack of data.
    const auto points = Hex("0000 0000 00000000 00000000 00000000 00000000");
    // Classes and objects share one numbering in the order they appear: 1 the fill's class, 2 the
    // fill, 3 the next class, 4 the first object of that class. The words 0400 and 0200 below
    // refer back by these indices. A part has a single owner, so a reference to an earlier object
    // is refused.
    const std::vector<std::vector<BYTE>> bad = {
        // a null stop
        Concat({head, Hex("0200"), colourClass, Hex("00 00 ffffff00 00000000 | 0000 | 0200 0000 6400"), points}),
        // the second stop refers back to the first (object index 4)
        Concat({head, Hex("0200"), colourClass, Hex("00 00 ffffff00 00000000 | 0400 | 0200 0000 6400"), points}),
        // a stop that is the fill itself (object index 2)
        Concat({head, Hex("0100 0200 | 0100 0000"), points}),
        // more positions than stops
        Concat({head, Hex("0100"), colourClass, Hex("00 00 ffffff00 00000000 | 0200 0000 6400"), points}),
        // a count far beyond what is left
        Concat({head, Hex("ffff ffffff7f")}),
        // a blend whose second part refers back to its first (object index 4)
        Concat({NewClass("WinRXFillBlend"), Hex(kBase), NewClass("WinRXFillNone"), Hex(kBase), Hex("0400 00000000")}),
        // a blend that contains itself
        Concat({NewClass("WinRXFillBlend"), Hex(kBase), Hex("0200 0000 00000000")}),
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(ArchiveBytes::LoadObject<WinRXFill>(bad[i]), CArchiveException) << i;

    // Blends nested beyond any real use stop the read instead of the stack.
    std::vector<BYTE> deep = Concat({NewClass("WinRXFillBlend"), Hex(kBase)});
    // 0180 is the word 0x8001, a new object of the class at index 1, so each round opens another
    // blend as the first part of the one before, 200 deep.
    for (int i = 0; i < 200; ++i)
        deep = Concat({deep, Hex("0180"), Hex(kBase)});
    EXPECT_THROW(ArchiveBytes::LoadObject<WinRXFill>(deep), CArchiveException);
}

TEST(FillGeometry, ThousandthsConversionTruncatesBothWays)
{
    WinRXFillLinear linear;
    const CRect box(0, 0, 200, 100);
    // A fresh linear fill holds (0, 500) and (1000, 500). On a 200 x 100 box 500 * 100 / 1000
    // gives y = 50, and converting back gives 500 again.
    linear.ToAbsolute(box);
    EXPECT_EQ(linear.points[0].x, 0);
    EXPECT_EQ(linear.points[0].y, 50);
    EXPECT_EQ(linear.points[1].x, 200);
    EXPECT_EQ(linear.points[1].y, 50);
    linear.ToThousandths(box);
    EXPECT_EQ(linear.points[0].y, 500);
    EXPECT_EQ(linear.points[1].x, 1000);

    linear.SetPoints(1, 0, 2, 0);
    // 1 * 1000 / 3 is cut to 333, and 333 * 3 / 1000 to 0, so a round trip on a small box can lose
    // a unit.
    linear.ToThousandths(CRect(0, 0, 3, 3));
    EXPECT_EQ(linear.points[0].x, 333);
    linear.ToAbsolute(CRect(0, 0, 3, 3));
    EXPECT_EQ(linear.points[0].x, 0);

    // A box without width or height leaves the points alone.
    linear.SetPoints(7, 8, 9, 10);
    // One empty side is enough to stop the whole conversion: this box is 45 high, yet y stays as
    // it was. Going ahead would divide by zero.
    linear.ToThousandths(CRect(5, 5, 5, 50));
    linear.ToThousandths(CRect(5, 5, 50, 5));
    EXPECT_EQ(linear.points[0].x, 7);
    EXPECT_EQ(linear.points[1].y, 10);
}

TEST(FillGeometry, FittingPlacesEachKindsOwnPoints)
{
    const CRect r(10, 20, 110, 60);
    WinRXFillLinear linear(&r);
    WinRXFillEllipse ellipse(&r);
    WinRXFillFourColour four(&r);
    WinRXFillThreeColour three(&r);
    CPoint a, b, c, d;
    linear.GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(10, 40));
    EXPECT_EQ(b, CPoint(110, 40));
    EXPECT_EQ(c, a);  // two-point kinds give P0 again
    ellipse.GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(60, 40));
    EXPECT_EQ(b, CPoint(110, 40));
    EXPECT_EQ(c, CPoint(60, 20));
    four.GetCorners(a, b, c, d);
    EXPECT_EQ(a, CPoint(10, 60));
    EXPECT_EQ(b, CPoint(10, 20));
    EXPECT_EQ(c, CPoint(110, 20));
    EXPECT_EQ(d, CPoint(110, 60));
    three.GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(10, 60));
    EXPECT_EQ(b, CPoint(110, 60));
    EXPECT_EQ(c, CPoint(10, 20));
}

TEST(FillGeometry, TextureFramesRefuseDegenerateTransforms)
{
    WinRXFillBitmap bitmap;
    bitmap.SetPoints(CPoint(100, 100), CPoint(200, 100), CPoint(100, 0));
    Affine2D flatten;
    flatten.Set(1, 0, 0, 0, 0, 0);  // y collapses to 0: P2 falls onto P0
    // A refused matrix changes nothing, so the later move still starts from P0 = (100, 100) and
    // ends at x = 105.
    bitmap.Transform(flatten);
    EXPECT_EQ(bitmap.points[0].y, 100);
    Affine2D shrink;
    shrink.SetScale(0.4f, 0.4f);  // axes of 40 units
    bitmap.Transform(shrink);
    EXPECT_EQ(bitmap.points[1].x, 200);
    Affine2D move;
    move.SetTranslate(5, 6);
    bitmap.Transform(move);
    EXPECT_EQ(bitmap.points[0].x, 105);
    EXPECT_EQ(bitmap.points[2].y, 6);

    WinRXFillSquare square;  // unchecked kinds take any matrix
    // The default third point has y = 1000, so 0 shows that the matrix was applied.
    square.Transform(flatten);
    EXPECT_EQ(square.points[2].y, 0);
}

TEST(FillStops, SetColourStopReplacesOrInsertsInOrder)
{
    WinRXFillLinear fill;
    const CRefColour red(0x0000FF, ""), green(0x00FF00, "");
    // The default stops lie at 0 and 100. A position not in use is inserted, here at index 1; 100
    // is by then in use at index 2, so its colour is replaced and the count stays 3.
    EXPECT_EQ(fill.SetColourStop(&red, 50), 1);
    EXPECT_EQ(fill.SetColourStop(&green, 100), 2);
    // The arrays below have room for three entries and no size is passed on, so the test must stop
    // here if the count differs.
    ASSERT_EQ(fill.GetStopCount(), 3);
    int positions[3];
    COLORREF colours[3];
    fill.GetPositions(positions);
    fill.GetColours(colours);
    EXPECT_EQ(positions[0], 0);
    EXPECT_EQ(positions[1], 50);
    EXPECT_EQ(positions[2], 100);
    EXPECT_EQ(colours[1], 0x0000FFu);
    EXPECT_EQ(colours[2], 0x00FF00u);
    // The tint is worked in as the colours are read: 255 becomes 127. Applied twice it would give
    // 63 (0x3F).
    fill.tint = -50;
    fill.GetColours(colours);
    EXPECT_EQ(colours[0], 0x7F7F7Fu);  // the tint applied once
}

TEST(FillStops, ColourNamesReachEveryStop)
{
    WinRXFillRadial fill;
    CRefColour named(0x123456, "Sky");
    fill.SetColourStop(&named, 40);
    EXPECT_TRUE(fill.UsesColour("Sky"));
    EXPECT_FALSE(WinRXFillNone().UsesColour("Sky"));
    fill.RenameColour("Sky", "Sea");
    EXPECT_TRUE(fill.UsesColour("Sea"));
    fill.UnlinkColour("Sea");
    EXPECT_FALSE(fill.UsesColour("Sea"));
    EXPECT_EQ(fill.stops[1]->GetValue(), 0x123456u);
}

TEST(FillAssign, EachLevelCopiesOnlyFromItsOwnClass)
{
    WinRXFillSolid solid(CRefColour(0x0000FF, ""));
    solid.tint = 20;
    WinRXFillLinear linear;
    linear.SetPoints(1, 2, 3, 4);
    linear.Assign(solid);
    EXPECT_EQ(linear.type, kFillTypeSolid);
    EXPECT_EQ(linear.tint, 20);
    EXPECT_EQ(linear.points[1].x, 3);
    EXPECT_EQ(linear.GetStopCount(), 2);
    // Type and tint now agree, so the answer has to come from the class or its own fields.
    EXPECT_FALSE(linear.IsEqual(solid));

    WinRXFillRadial radial;
    radial.SetPoints(9, 9, 19, 9);
    const auto clone = radial.Clone();
    ASSERT_TRUE(clone->IsKindOf(RUNTIME_CLASS(WinRXFillRadial)));
    EXPECT_TRUE(clone->IsEqual(radial));
    radial.SetPoints(0, 0, 1, 1);
    EXPECT_FALSE(clone->IsEqual(radial));

    WinRXFillBitmap bitmap;
    bitmap.Assign(linear);  // nothing unless the other is a bitmap fill
    EXPECT_EQ(bitmap.type, kFillTypeBitmap);
}

TEST(FillAssign, BlendsOwnCopiesOfTheirParts)
{
    WinRXFillSolid red(CRefColour(0x0000FF, ""));
    WinRXFillLinear ramp;
    auto blend = red.CreateBlend(ramp, 40);
    auto* b = dynamic_cast<WinRXFillBlend*>(blend.get());
    ASSERT_NE(b, nullptr);
    red.colour.SetValue(0x00FF00);
    ramp.SetPoints(5, 5, 6, 6);
    EXPECT_EQ(dynamic_cast<WinRXFillSolid*>(b->first)->colour.GetValue(), 0x0000FFu);
    EXPECT_NE(dynamic_cast<WinRXFillLinear*>(b->second)->points[0].x, 5);
    EXPECT_EQ(b->amount, 40);

    b->SetTint(30);
    EXPECT_EQ(b->first->tint, 30);
    EXPECT_EQ(b->second->tint, 30);

    // Assigning a blend from one of its own parts' owner works on copies.
    WinRXFillBlend other;
    other.Assign(*b);
    b->Assign(other);
    ASSERT_NE(b->first, nullptr);
    EXPECT_EQ(b->first->tint, 30);
}

class FillRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target_.Create(6, 2, 32, false));
        WinRXFillFractal::FreeCache();
    }
    void TearDown() override { WinRXFillFractal::FreeCache(); }
    // Packs the bytes with the first one lowest, so blue is in the low bits: a COLORREF of
    // 0x336699 reads back as 0x996633.
    uint32_t Pixel(int x, int y) const
    {
        const uint8_t* p = target_.surface.pixels + y * GetSurfaceStride(&target_.surface) + x * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    std::vector<uint8_t> Bytes() const
    {
        return std::vector<uint8_t>(target_.surface.pixels,
                                    target_.surface.pixels + GetSurfaceStride(&target_.surface) * 2);
    }
    LockedDIB target_;
};

TEST_F(FillRenderTest, SingleColoursAndTintsPaintEveryPixel)
{
    WinRXFillSolid solid(CRefColour(0x336699, ""));
    solid.Render(&target_, false, false, false);
    EXPECT_EQ(Pixel(5, 1), 0x00996633u);  // bytes B, G, R; alpha untouched
    solid.tint = -100;
    solid.Render(&target_, false, false, false);
    EXPECT_EQ(Pixel(0, 0), 0u);
    solid.tint = 100;
    solid.Render(&target_, false, false, false);
    EXPECT_EQ(Pixel(3, 1), 0x00FFFFFFu);

    // None paints nothing, so the white from the step before remains. That white also makes the
    // zeros checked next prove that black was painted.
    WinRXFillNone().Render(&target_, false, false, false);
    EXPECT_EQ(Pixel(2, 0), 0x00FFFFFFu);

    WinRXFillLinear black;
    black.tint = -100;
    black.Render(&target_, false, false, false);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Pixel(x, 1), 0u) << x;
}

TEST_F(FillRenderTest, LinearRampGoldenRow)
{
    // White to black over 4 pixels: ramp entries 0, 63, 127, 191, 255.
    WinRXFillLinear linear;
    linear.SetPoints(0, 0, 4, 0);
    linear.Render(&target_, false, true, false);
    // Entry 63 gives 255 - 63 = 192, and so on. Pixels 4 and 5 are at or past the end point and
    // take the last entry.
    const uint8_t expected[6] = {254, 192, 128, 64, 0, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Pixel(x, 1), expected[x] * 0x010101u) << x;
    // The ramp preview ignores the points: 0 to the width.
    linear.Render(&target_, true, true, false);
    EXPECT_EQ(Pixel(0, 0), 254 * 0x010101u);
    // 261120 is 255 * 1024, so the shift by 10 yields an index of at most 255. Entry 212 gives 255
    // - 212 = 43, where the points set above would have given 0.
    EXPECT_EQ(Pixel(5, 0), 43 * 0x010101u);  // ramp entry 212 = 5 * 261120 / 6 >> 10
}

TEST_F(FillRenderTest, FractalCacheIsReusedWhileTheSizeHolds)
{
    WinRXFillFractal fractal;
    fractal.seed = 3;
    fractal.tileSize = 8;
    fractal.Render(&target_, false, false, true);
    const auto first = Bytes();
    // A changed seed alone does not refresh the cache; with the last argument true the old pattern
    // is painted again. Passing false draws it anew.
    fractal.seed = 99;
    fractal.Render(&target_, false, false, true);
    EXPECT_EQ(Bytes(), first);
    fractal.Render(&target_, false, false, false);
    EXPECT_NE(Bytes(), first);
}

} // namespace

namespace {

TEST(FillGeometry, DefaultTexturePlacementIsMovedUpAndRight)
{
    RasterPoint p0, p1, p2;
    // A square texture on 100 x 50: fitted to (25, 0)-(75, 50), then moved
    // by (25, -25).
    fillpoints::DefaultTextureFrame(100, 50, 2, 2, p0, p1, p2);
    // The fitted square has its centre at (50, 25), the middle of its right edge at (75, 25) and
    // of its top edge at (50, 0); adding (25, -25) gives these points. The last one lies above the
    // box.
    EXPECT_EQ(p0.x, 75);
    EXPECT_EQ(p0.y, 0);
    EXPECT_EQ(p1.x, 100);
    EXPECT_EQ(p1.y, 0);
    EXPECT_EQ(p2.x, 75);
    EXPECT_EQ(p2.y, -25);
}

} // namespace
