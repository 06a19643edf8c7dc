/*
 * Checks how brush tips build their masks and how they are stored. The round tip makes its mask
 * from size, hardness, angle and roundness when asked and keeps it until a setter changes a value,
 * so the tests fetch the pointer again after each change. The bitmap tip hands out a surface it
 * may or may not own. The record tests compare saved bytes with hex strings written out field by
 * field, load them back, and check that damaged input throws and leaves the tip as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/ArchiveBytes.h"
#include "raster/BrushTip.h"

using namespace ArchiveBytes;

namespace {

// Works for 8-bit masks only and does no range check. Returning int makes a failed expectation
// print a number instead of a character.
int Level(RasterSurface* m, int x, int y)
{
    return m->pixels[y * GetSurfaceStride(m) + x];
}

TEST(RoundBrushTip, HardTipIsTheDiscOfItsRadius)
{
    WinRXRoundBrushTip tip(10, 100, 25);
    RasterSurface* m = tip.GetTipMask();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->width, 10);
    ASSERT_EQ(m->height, 10);
    EXPECT_EQ(m->bitsPerPixel, 8);
    EXPECT_EQ(m->channelOrder, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The centre is pixel (5, 5), so the disc is not symmetric in a 10 x 10 mask: column 0
            // is exactly 5 away and is lit in row 5 alone, while column 9 is 4 away and lit from
            // row 2 to row 8.
            const int d2 = (x - 5) * (x - 5) + (y - 5) * (y - 5);
            EXPECT_EQ(Level(m, x, y), d2 <= 25 ? 255 : 0) << x << "," << y;
        }
}

TEST(RoundBrushTip, SoftTipFallsLinearlyFromTheCentre)
{
    WinRXRoundBrushTip tip(10, 0, 25);
    RasterSurface* m = tip.GetTipMask();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Level(m, 5, 5), 255);
    // With hardness 0 each pixel away from the centre costs 255 / 5 = 51 levels.
    const int expected[] = {255, 204, 153, 102, 51};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(Level(m, 5 + i, 5), expected[i], 1) << i;
        EXPECT_NEAR(Level(m, 5, 5 - i), expected[i], 1) << i;
    }
    // The edge pixel sits at o = 255 give or take the float inverse.
    EXPECT_LE(Level(m, 0, 5), 2);
    EXPECT_EQ(Level(m, 0, 0), 0);

    // Half hardness: full out to half the radius, then a ramp.
    tip.SetHardness(50);
    // The setter drops the cached mask, so the earlier pointer must not be used any more.
    m = tip.GetTipMask();
    EXPECT_EQ(Level(m, 7, 5), 255);  // o = 102 < t = 127
    // Distance 3 gives o = 153, which is 26 past the threshold of 127; the ramp then takes off 26
    // * 255 / 128 = 51 and leaves about 204.
    EXPECT_NEAR(Level(m, 8, 5), 255 - (153 - 127) * 255 / 128, 2);
    EXPECT_LE(Level(m, 0, 5), 4);
    EXPECT_EQ(Level(m, 0, 0), 0);
}

TEST(RoundBrushTip, RoundnessAndAngle)
{
    struct Case {
        int angle;
        int x, y;  // offsets from the centre
        int level;
    };
    // Size 20, roundness 50: long semi-axis 10, short semi-axis 5.
    const Case cases[] = {
        {0, 9, 0, 255}, {0, 0, 5, 255}, {0, 0, 6, 0}, {0, 0, -6, 0},
        {90, 0, -9, 255}, {90, 0, 9, 255}, {90, 5, 0, 255}, {90, 6, 0, 0}, {90, -6, 0, 0},
        // Positive angles turn the long axis up from the right (y grows down).
        {45, 6, -6, 255}, {45, -6, 6, 255}, {45, 5, 5, 0}, {45, -5, -5, 0},
    };
    // Hardness 100 leaves only the levels 0 and 255, so each case simply asks whether a point lies
    // in the ellipse. At 45 degrees (6, -6) is 8.5 along the long axis and inside, while (5, 5) is
    // 7.1 along the short axis and outside its 5.
    WinRXRoundBrushTip tip(20, 100, 25);
    tip.SetRoundness(50);
    for (const Case& c : cases) {
        tip.SetAngle(c.angle);
        RasterSurface* m = tip.GetTipMask();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Level(m, 10 + c.x, 10 + c.y), c.level) << c.angle << ": " << c.x << "," << c.y;
    }
}

TEST(RoundBrushTip, SettersDropTheCacheOnlyOnChange)
{
    WinRXRoundBrushTip tip(8, 100, 25);
    RasterSurface* m = tip.GetTipMask();
    tip.SetSize(8);
    tip.SetHardness(100);
    tip.SetAngle(0);
    tip.SetRoundness(100);
    // Setting a value the tip already has must keep the very same mask, so the pointers are
    // compared.
    EXPECT_EQ(tip.GetTipMask(), m);
    tip.SetSize(12);
    m = tip.GetTipMask();
    // The new mask is judged by its width, since a rebuilt mask could happen to lie at the old
    // address.
    EXPECT_EQ(m->width, 12);
    EXPECT_EQ(tip.width, 12);
    EXPECT_EQ(tip.height, 12);
}

TEST(RoundBrushTip, SizesAreBoundedAndTinyTipsAreCovered)
{
    WinRXRoundBrushTip tip;
    EXPECT_EQ(tip.spacing, 1);
    EXPECT_EQ(tip.GetRoundness(), 100);
    // The setter clamps out-of-range sizes at both ends, while loading a record with such a size
    // throws.
    tip.SetSize(1000000);
    EXPECT_EQ(tip.GetSize(), kMaxBrushTipSize);
    tip.SetSize(-4);
    EXPECT_EQ(tip.GetSize(), 0);
    RasterSurface* empty = tip.GetTipMask();
    ASSERT_NE(empty, nullptr);
    // A tip of size 0 still returns a surface, but one without pixels, so callers have to check
    // both pointers.
    EXPECT_EQ(empty->pixels, nullptr);

    for (int angle : {0, 30, 90}) {
        WinRXRoundBrushTip one(1, 0, 25);
        one.SetAngle(angle);
        RasterSurface* m = one.GetTipMask();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->pixels, nullptr);
        // The single pixel must stay fully covered at hardness 0 and at any of these angles, or a
        // one-pixel brush would paint nothing.
        EXPECT_EQ(m->pixels[0], 255) << angle;
    }
}

TEST(BrushTip, Spacing)
{
    WinRXRoundBrushTip round(20, 0, 25);
    // The round tip's spacing is a percentage of its size, 20 * 25 / 100 = 5, while the plain tip
    // returns the stored number as it is.
    EXPECT_DOUBLE_EQ(round.GetSpacing(), 5.0);
    WinRXBrushTip plain;
    plain.spacing = 7;
    EXPECT_DOUBLE_EQ(plain.GetSpacing(), 7.0);
    EXPECT_EQ(plain.GetTipMask(), nullptr);
}

// --- Stored records

const std::string kRoundRecord =
    "ffff 0000 1200" /* class record */ " 57696e525852 6f756e64 4272757368 546970"
    " 19000000" /* spacing 25 */ " 14000000" /* size 20 */ " 14000000 14000000" /* width, height */
    " 00000000 00000000" /* reserved */ " 32000000" /* hardness 50 */ " 2d000000" /* angle 45 */
    " 4b000000" /* roundness 75 */;

TEST(BrushTipRecord, RoundTipRoundTrips)
{
    WinRXRoundBrushTip tip(20, 50, 25);
    tip.SetAngle(45);
    tip.SetRoundness(75);
    EXPECT_EQ(ToHex(SaveObject(&tip)), ToHex(Hex(kRoundRecord)));

    // Starting at 1 makes the later check for 0 meaningful: it passes only if the loader sets left
    // and has used up the record.
    size_t left = 1;
    auto loaded = LoadObject<WinRXRoundBrushTip>(Hex(kRoundRecord), &left);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(loaded->spacing, 25);
    EXPECT_EQ(loaded->GetSize(), 20);
    EXPECT_EQ(loaded->width, 20);
    EXPECT_EQ(loaded->GetHardness(), 50);
    EXPECT_EQ(loaded->GetAngle(), 45);
    EXPECT_EQ(loaded->GetRoundness(), 75);
    EXPECT_EQ(ToHex(SaveObject(loaded.get())), ToHex(Hex(kRoundRecord)));
}

TEST(BrushTipRecord, RoundTipKeepsTheReservedPairAndRejectsHugeSizes)
{
    WinRXRoundBrushTip tip;
    // This body has no class record, because the tip is serialized directly. In order: spacing 1,
    // size 5, width, height, the reserved 7 and 8, hardness 100, angle 0, roundness 100, each as a
    // little-endian 32-bit value.
    const auto body = Hex("01000000 05000000 05000000 05000000 07000000 08000000 64000000 00000000 64000000");
    EXPECT_EQ(SerializeFromBytes(tip, body), 0u);
    EXPECT_EQ(tip.GetReserved(0), 7);
    EXPECT_EQ(tip.GetReserved(1), 8);
    EXPECT_EQ(ToHex(SerializeToBytes(tip)), ToHex(body));

    for (const char* size : {"89130000" /* 5001 */, "ffffffff"}) {
        auto bad = Hex(std::string("01000000 ") + size + " 05000000 05000000 00000000 00000000 64000000 00000000 64000000");
        WinRXRoundBrushTip t2(5, 100, 25);
        EXPECT_THROW(SerializeFromBytes(t2, bad), CArchiveException) << size;
        // The old size survives, so the stored one has to be checked before it is taken over.
        EXPECT_EQ(t2.GetSize(), 5);
    }
}

// A 3 x 2 mask with one byte of row padding, spacing 7.
const std::string kBitmapBody =
    "07000000" /* spacing */ " 03000000 02000000" /* width, height */
    " 00000000 08000000 01000000 00000000" /* address, bits, order, bottom-up */
    " 03000000 02000000 01000000" /* width, height, padding */
    " 01000000 00000000 02000000 01000000" /* clip */
    " 010203ee 040506ee" /* pixels */;

TEST(BrushTipRecord, BitmapTipRoundTrips)
{
    uint8_t pixels[8] = {1, 2, 3, 0xee, 4, 5, 6, 0xee};
    RasterSurface s{};
    s.pixels = pixels;
    s.bitsPerPixel = 8;
    s.channelOrder = 1;
    s.width = 3;
    s.height = 2;
    // One padding byte makes the stride 3 + 1 = 4, hence eight bytes for two rows.
    s.rowPadding = 1;
    s.clip = RasterRect{1, 0, 2, 1};
    // The last argument says the tip does not own the surface; both s and its pixels live on the
    // stack and must not be freed by the tip.
    WinRXBitmapBrushTip tip(&s, 7, false);
    EXPECT_EQ(tip.width, 3);
    EXPECT_EQ(tip.GetTipMask(), &s);
    // The address field is written as zero, so the bytes do not depend on where the pixels are in
    // memory.
    EXPECT_EQ(ToHex(SerializeToBytes(tip)), ToHex(Hex(kBitmapBody)));

    auto stored = Concat({Hex("ffff 0000 1300"), Text("WinRXBitmapBrushTip"), Hex(kBitmapBody)});
    EXPECT_EQ(ToHex(SaveObject(&tip)), ToHex(stored));
    size_t left = 1;
    auto loaded = LoadObject<WinRXBitmapBrushTip>(stored, &left);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(left, 0u);
    RasterSurface* m = loaded->GetTipMask();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(loaded->ownsSurface, 1);
    EXPECT_EQ(loaded->spacing, 7);
    EXPECT_EQ(m->rowPadding, 1);
    // All eight bytes are compared, so the 0xee padding must survive the round trip as well.
    EXPECT_EQ(0, std::memcmp(m->pixels, pixels, 8));
    // The clip is the whole tip, whatever was stored.
    EXPECT_EQ(m->clip.left, 0);
    EXPECT_EQ(m->clip.top, 0);
    EXPECT_EQ(m->clip.right, 3);
    EXPECT_EQ(m->clip.bottom, 2);
    EXPECT_DOUBLE_EQ(loaded->GetSpacing(), 7.0);
}

TEST(BrushTipRecord, DamagedBitmapTipsAreRefused)
{
    // Overwrites bytes of a good body from the given offset, and the patch must fit inside it. The
    // fields are four bytes each: tip width at 4, height at 8, bits at 16, mask width at 28, mask
    // height at 32, padding at 36.
    auto patch = [](size_t offset, const char* hex) {
        auto bytes = Hex(kBitmapBody);
        const auto v = Hex(hex);
        std::copy(v.begin(), v.end(), bytes.begin() + ptrdiff_t(offset));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // The size cases patch the tip and the mask alike, so that they fail on the size itself and
    // not on a mismatch between the two.
    const Case cases[] = {
        {"32 bits per pixel", patch(16, "20000000")},
        {"mask wider than the tip", patch(28, "04000000")},
        {"mask taller than the tip", patch(32, "03000000")},
        {"zero size", patch(4, "00000000 02000000 00000000 08000000 01000000 00000000 00000000")},
        {"negative size", patch(4, "ffffffff 02000000 00000000 08000000 01000000 00000000 ffffffff")},
        {"beyond the size limit", patch(8, "ffffff7f 00000000 08000000 01000000 00000000 03000000 ffffff7f")},
        {"padding 4", patch(36, "04000000")},
        {"negative padding", patch(36, "ffffffff")},
        {"short pixels", [] {
             auto bytes = Hex(kBitmapBody);
             bytes.pop_back();
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        uint8_t keep[1] = {9};
        RasterSurface s{};
        s.pixels = keep;
        s.bitsPerPixel = 8;
        s.width = s.height = 1;
        s.clip = RasterRect{0, 0, 1, 1};
        WinRXBitmapBrushTip tip(&s, 3, false);
        EXPECT_THROW(SerializeFromBytes(tip, c.bytes), CArchiveException) << c.what;
        // A failed load must leave the earlier mask and dimensions in place, so the new data can
        // replace them only once it has been read and checked completely.
        EXPECT_EQ(tip.GetTipMask(), &s) << c.what;
        EXPECT_EQ(tip.width, 1) << c.what;
    }
}

}  // namespace
