/*
 * Checks how the transparency classes are saved, loaded, placed, copied and rendered. The archive
 * tests hold each class against hand-written bytes: an object is built, saved and compared, then
 * the same bytes are loaded and saved once more. The other tests set points and levels directly,
 * read them back after fitting, assigning or cloning, and draw into a bitmap of four pixels.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/ArchiveBytes.h"
#include "raster/BitmapTable.h"
#include "raster/LockedDIB.h"
#include "raster/TransBitmap.h"
#include "raster/TransGradient.h"

namespace {

using ArchiveBytes::Concat;
using ArchiveBytes::Hex;

// Opens an object as CArchive does for a class it meets for the first time: tag 0xFFFF, a 16-bit
// schema of 0, the name's 16-bit length and its letters. The high length byte is fixed at 0, so
// names must stay under 256 letters.
std::vector<BYTE> NewClass(const std::string& name)
{
    std::vector<BYTE> out = Hex("ffff 0000");
    out.push_back(BYTE(name.size()));
    out.push_back(0);
    const auto text = ArchiveBytes::Text(name);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// version 11, start level 255, end level 0, reserved 1
const char* const kLevels = "0b000000 ff000000 00000000 01000000";
// Little-endian 32-bit pairs: e8030000 is 0x3E8 = 1000, so the points are (0, 0) and (1000, 0).
const char* const kTwoPoints = "00000000 00000000 e8030000 00000000";
// The same two points and (0, 1000).
const char* const kThreePoints = "00000000 00000000 e8030000 00000000 00000000 e8030000";

struct FixtureCase {
    const char* name;
    // A maker rather than a finished object: the cases pass through an initializer list, which
    // copies them, and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<WinRXTrans>()> make;
    std::vector<BYTE> bytes;
};

std::vector<FixtureCase> TransFixtures()
{
    return {
        {"none", [] { return std::make_unique<WinRXTransNone>(); },
         Concat({NewClass("WinRXTransNone"), Hex("0b000000")})},
        {"solid",
         [] {
             auto t = std::make_unique<WinRXTransSolid>();
             // Too large for a byte, so it is cut to 300 - 256 = 44, the 2c in the expected bytes.
             t->SetLevel(300);
             return t;
         },
         Concat({NewClass("WinRXTransSolid"), Hex("0b000000 2c000000")})},
        {"linear", [] { return std::make_unique<WinRXTransLinear>(); },
         Concat({NewClass("WinRXTransLinear"), Hex(kLevels), Hex(kTwoPoints)})},
        {"radial", [] { return std::make_unique<WinRXTransRadial>(); },
         Concat({NewClass("WinRXTransRadial"), Hex(kLevels), Hex(kTwoPoints)})},
        {"conical", [] { return std::make_unique<WinRXTransConical>(); },
         Concat({NewClass("WinRXTransConical"), Hex(kLevels), Hex(kTwoPoints)})},
        {"ellipse", [] { return std::make_unique<WinRXTransEllipse>(); },
         Concat({NewClass("WinRXTransEllipse"), Hex(kLevels), Hex(kThreePoints)})},
        {"square", [] { return std::make_unique<WinRXTransSquare>(); },
         Concat({NewClass("WinRXTransSquare"), Hex(kLevels), Hex(kThreePoints)})},
        {"bitmap",
         [] {
             auto t = std::make_unique<WinRXTransBitmap>();
             // Stored as a length byte of 5 and the letters; unlike the other classes here, this
             // one puts no version in front.
             t->bitmap.SetPath("m.png");
             return t;
         },
         Concat({NewClass("WinRXTransBitmap"), Hex("05 6d2e706e67"), Hex(kThreePoints), Hex("01000000")})},
        {"fractal", [] { return std::make_unique<WinRXTransFractal>(); },
         Concat({NewClass("WinRXTransFractal"), Hex(kLevels), Hex(kThreePoints),
                 Hex("01000000 | 01000000 28000000 80000000")})},
        {"four-level", [] { return std::make_unique<WinRXTransFourColour>(); },
         Concat({NewClass("WinRXTransFourColour"), Hex(kLevels), Hex(kThreePoints), Hex("e8030000 e8030000"),
                 Hex("00 7f ff 7f")})},
        {"three-level", [] { return std::make_unique<WinRXTransThreeColour>(); },
         Concat({NewClass("WinRXTransThreeColour"), Hex(kLevels), Hex(kThreePoints), Hex("00 7f ff")})},
        {"blend",
         [] {
             auto blend = std::make_unique<WinRXTransBlend>();
             auto solid = std::make_unique<WinRXTransSolid>();
             solid->SetLevel(128);
             // The blend takes over both parts. Each is written as a full object with its own
             // class tag, and the amount follows them, 75 = 0x4b.
             blend->SetParts(std::make_unique<WinRXTransNone>(), std::move(solid));
             blend->amount = 75;
             return blend;
         },
         Concat({NewClass("WinRXTransBlend"), Hex("0b000000"), NewClass("WinRXTransNone"), Hex("0b000000"),
                 NewClass("WinRXTransSolid"), Hex("0b000000 80000000"), Hex("4b000000")})},
    };
}

class TransArchiveTest : public ::testing::Test {
protected:
    // The table is shared by the whole process, so entries left by one test would still be there
    // in the next.
    void TearDown() override { GetBitmapTable().RemoveAll(); }
};

TEST_F(TransArchiveTest, EveryKindMatchesItsFixtureAndReadsBack)
{
    for (const FixtureCase& c : TransFixtures()) {
        SCOPED_TRACE(c.name);
        const auto trans = c.make();
        EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(trans.get())), ArchiveBytes::ToHex(c.bytes));
        // Starts at 1, so the 0 checked below must have been set by LoadObject.
        size_t left = 1;
        const auto loaded = ArchiveBytes::LoadObject<WinRXTrans>(c.bytes, &left);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(loaded->GetRuntimeClass(), trans->GetRuntimeClass());
        EXPECT_EQ(loaded->type, trans->type);
        // Saving once more catches a field that was read into the wrong place although the number
        // of bytes was right.
        EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(loaded.get())), ArchiveBytes::ToHex(c.bytes));
    }
}

TEST_F(TransArchiveTest, FractalVersionAndSeedRules)
{
    WinRXTransFractal fractal;
    fractal.seed = 9;
    fractal.roughness = 12;
    fractal.tileSize = 32;
    // Version 10 ends after the smooth flag. Seed, roughness and tile size are not in the data and
    // keep the values set above.
    const auto old = Hex("0a000000 ff000000 00000000 01000000 | 00000000 00000000 00000000 00000000 00000000 00000000"
                         "| 00000000");
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(fractal, old), 0u);
    EXPECT_EQ(fractal.seed, 9);
    EXPECT_EQ(fractal.roughness, 12);
    EXPECT_EQ(fractal.tileSize, 32);
    EXPECT_EQ(fractal.smooth, 0);

    // Version 11 carries all three numbers. A seed of 0 is replaced by 1, while 5 and 0x10 = 16
    // are taken as they stand.
    const auto zeroSeed = Hex("0b000000 ff000000 00000000 01000000 | 00000000 00000000 00000000 00000000 00000000"
                              "00000000 | 01000000 | 00000000 05000000 10000000");
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(fractal, zeroSeed), 0u);
    EXPECT_EQ(fractal.seed, 1);
    EXPECT_EQ(fractal.roughness, 5);
    EXPECT_EQ(fractal.tileSize, 16);
}

TEST_F(TransArchiveTest, BlendPartsMustBeNewObjects)
{
    // CArchive numbers classes and objects together, from 1, as they appear: blend class 1, blend
    // 2, none class 3, none object 4. The first case refers back to 4, so both parts would be one
    // object; the second names the blend itself, 2, as its own part. A blend owns its parts, so
    // neither may load.
    const std::vector<std::vector<BYTE>> bad = {
        Concat({NewClass("WinRXTransBlend"), Hex("0b000000"), NewClass("WinRXTransNone"), Hex("0b000000"),
                Hex("0400 00000000")}),
        Concat({NewClass("WinRXTransBlend"), Hex("0b000000"), Hex("0200 0000 00000000")}),
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(ArchiveBytes::LoadObject<WinRXTrans>(bad[i]), CArchiveException) << i;
}

TEST(TransGeometry, DefaultsAndFittingDifferFromFills)
{
    WinRXTransLinear linear;
    CPoint a, b, c;
    linear.GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(0, 0));
    EXPECT_EQ(b, CPoint(1000, 0));
    // The line is laid from the left to the right edge at half height, (10 + 60) / 2 = 35.
    linear.FitToRect(CRect(10, 10, 110, 60));
    linear.GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(10, 35));
    EXPECT_EQ(b, CPoint(110, 35));
    // Two points define a linear run; the third comes back equal to the first.
    EXPECT_EQ(c, a);

    WinRXTransFourColour four;
    // The corners come as bottom left, bottom right, top left, top right, with y growing
    // downwards.
    four.FitToRect(CRect(0, 0, 10, 20));
    CPoint d;
    four.GetCorners(a, b, c, d);
    EXPECT_EQ(a, CPoint(0, 20));
    EXPECT_EQ(b, CPoint(10, 20));
    EXPECT_EQ(c, CPoint(0, 0));
    EXPECT_EQ(d, CPoint(10, 0));

    WinRXTransEllipse ellipse;
    // The default points count in thousandths of the rectangle, so 1000 becomes 200 across and 100
    // down.
    ellipse.ToAbsolute(CRect(0, 0, 200, 100));
    ellipse.GetPoints(a, b, c);
    EXPECT_EQ(b, CPoint(200, 0));
    EXPECT_EQ(c, CPoint(0, 100));
}

TEST(TransAssign, OnlyTheSameClassIsCopied)
{
    WinRXTransSolid solid;
    solid.SetLevel(300);
    EXPECT_EQ(solid.level, 44);

    WinRXTransRadial radial;
    radial.SetPoints(1, 2, 3, 4);
    radial.startLevel = 10;
    WinRXTransLinear linear;
    // The classes differ, so neither points nor levels are taken over and linear keeps its
    // defaults.
    linear.Assign(radial);
    CPoint a, b, c;
    linear.GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(0, 0));
    EXPECT_EQ(linear.startLevel, 255);
    EXPECT_EQ(linear.type, kFillTypeLinear);

    linear.SetPoints(5, 6, 7, 8);
    linear.startLevel = 0x1FF;  // only the low byte travels
    linear.endLevel = 20;
    const auto clone = linear.Clone();
    // Clone hands back the base type; the cast proves that the copy has the real class.
    auto* copy = dynamic_cast<WinRXTransLinear*>(clone.get());
    ASSERT_NE(copy, nullptr);
    copy->GetPoints(a, b, c);
    EXPECT_EQ(a, CPoint(5, 6));
    EXPECT_EQ(b, CPoint(7, 8));
    EXPECT_EQ(copy->startLevel, 255);
    EXPECT_EQ(copy->endLevel, 20);

    WinRXTransFourColour four;
    four.SetLevels(1, 2, 3, 4);
    const auto fourCopy = four.Clone();
    BYTE l[4];
    // A cast to a reference throws on a wrong class, so the test fails here without a null check.
    dynamic_cast<WinRXTransFourColour&>(*fourCopy).GetLevels(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(l[3], 4);
}

TEST(TransRender, SingleLevelsAndRampPreview)
{
    LockedDIB target;
    ASSERT_TRUE(target.Create(4, 1, 32, false));
    // Joins the bytes one by one, so blue ends up lowest whatever the machine's byte order.
    auto pixel = [&](int x) {
        const uint8_t* p = target.surface.pixels + 4 * x;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    WinRXTransSolid solid;
    // A level is drawn as inverted grey in blue, green and red, with the fourth byte 0: level 200
    // gives 255 - 200 = 55, and a fresh solid gives 255, white.
    solid.Render(&target, false, false, false);
    EXPECT_EQ(pixel(3), 0x00FFFFFFu);
    solid.SetLevel(200);
    solid.Render(&target, false, false, false);
    EXPECT_EQ(pixel(0), 55 * 0x010101u);
    WinRXTransNone().Render(&target, false, false, false);
    EXPECT_EQ(pixel(2), 0u);

    // Black to white from the left edge, whatever the points.
    WinRXTransSquare square;
    // The ramp is spread over the 4 pixels, so x = 2 lies halfway.
    square.Render(&target, true, true, false);
    EXPECT_EQ(pixel(0), 0u);
    EXPECT_EQ(pixel(2), 125 * 0x010101u);  // ramp entry 127
}

} // namespace
