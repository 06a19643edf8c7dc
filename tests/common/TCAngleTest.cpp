/*
 * Pins down an angle kept as a whole number of hundredths of a degree, so 9000 is a quarter turn.
 * Sums, comparisons and the stored form work on that integer, while radians, sine and cosine are
 * derived from it. The checks ask for exact results where rounding in floating point would
 * otherwise show.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "platform/common/TCAngle.h"

TEST(TCAngle, KeepsValuesExactlyAndAddsWithoutLoss)
{
    EXPECT_EQ(TCAngle().Get(), 0);
    EXPECT_EQ(TCAngle(36000).Get(), 36000);
    EXPECT_EQ(TCAngle(-9000).Get(), -9000);

    TCAngle a(35000);
    a += TCAngle(2000);
    EXPECT_EQ(a.Get(), 37000);  // no wrap
    EXPECT_EQ((TCAngle(100) - TCAngle(300)).Get(), -200);
    EXPECT_EQ((TCAngle(100) + TCAngle(300)).Get(), 400);
    EXPECT_TRUE(TCAngle(36000) == TCAngle(36000));
    // Equality compares the stored numbers and not the directions, so a full turn differs from
    // zero.
    EXPECT_FALSE(TCAngle(36000) == TCAngle(0));
}

TEST(TCAngle, FromRadiansStoresWholeHundredths)
{
    TCAngle a;
    a.SetFromRadians(std::numbers::pi / 2);
    EXPECT_EQ(a.Get(), 9000);
    a.SetFromRadians(std::atan(0.5));  // 26.5650512 degrees
    // 2656.505 hundredths round to 2657; cutting off the fraction would give 2656.
    EXPECT_EQ(a.Get(), 2657);
    a.SetFromRadians(-std::numbers::pi);
    EXPECT_EQ(a.Get(), -18000);
    // The angle holds -18000 here, so the 0 below is really set and not left over.
    a.SetFromRadians(NAN);
    EXPECT_EQ(a.Get(), 0);
    EXPECT_DOUBLE_EQ(TCAngle(18000).GetAsRadians(), std::numbers::pi);
}

TEST(TCAngle, SineAndCosineAreExactAtQuarterTurns)
{
    struct Case {
        int angle;
        double sin, cos;
    } cases[] = {
        {0, 0, 1},        {9000, 1, 0},      {18000, 0, -1}, {27000, -1, 0},
        {36000, 0, 1},    {-9000, -1, 0},    {-36000, 0, 1}, {45000, 1, 0},
    };
    for (const Case& c : cases) {
        // Compared without a tolerance: a plain sine of pi in doubles is about 1.2e-16, not 0, and
        // would fail.
        EXPECT_EQ(TCAngle(c.angle).Sin(), c.sin) << c.angle;
        EXPECT_EQ(TCAngle(c.angle).Cos(), c.cos) << c.angle;
    }
    EXPECT_NEAR(TCAngle(3000).Sin(), 0.5, 1e-15);
    EXPECT_NEAR(TCAngle(4500).Cos(), std::sqrt(0.5), 1e-15);
    // Mirrored quadrants give the same magnitudes bit for bit.
    EXPECT_EQ(TCAngle(3000).Sin(), TCAngle(15000).Sin());
    EXPECT_EQ(TCAngle(3000).Sin(), -TCAngle(-3000).Sin());
    EXPECT_EQ(TCAngle(1234).Cos(), TCAngle(-1234).Cos());
}

TEST(TCAngle, SerializesAsOne32BitInteger)
{
    TCAngle a(-9000);
    // -9000 is 0xFFFFDCD8 in two's complement, stored with the low byte first.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { a.Serialize(ar); }), (std::vector<BYTE>{0xD8, 0xDC, 0xFF, 0xFF}));
    TCAngle b;
    LoadBytes({0x28, 0x23, 0x00, 0x00}, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.Get(), 9000);
}
