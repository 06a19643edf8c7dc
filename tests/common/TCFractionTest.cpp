/*
 * Checks fraction arithmetic and the integer square root against hand-worked tables. Comparison is
 * tried in both operand orders, the compound operators run in sequence on one object so that each
 * result feeds the next, and a product too big for an int is checked by its ratio, not by its
 * terms.
 */
#include <climits>

#include <gtest/gtest.h>

#include "platform/common/ISqrt.h"
#include "platform/common/TCFraction.h"

TEST(TCFraction, ComparesByValue)
{
    struct Case {
        TCFraction a, b;
        int sign;
    } cases[] = {
        {{1, 2}, {2, 4}, 0},
        {{1, 3}, {1, 2}, -1},
        {{5, 100}, {1, 20}, 0},
        {{1, -2}, {1, 3}, -1},
        {{-1, -2}, {1, 2}, 0},
        {{INT_MAX, 1}, {INT_MAX - 1, 1}, 1},
        {{INT_MAX, INT_MAX - 1}, {INT_MAX - 1, INT_MAX - 2}, -1},
        {{1000, 100}, {999, 100}, 1},
    };
    // INT_MAX * (INT_MAX - 2) is one less than (INT_MAX - 1) squared, so the sixth row needs
    // 62-bit cross products kept exact.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Compare(c.b), c.sign) << c.a.GetNumerator() << "/" << c.a.GetDenominator();
        EXPECT_EQ(c.b.Compare(c.a), -c.sign);
    }
}

TEST(TCFraction, MultiplyAndDivideReduce)
{
    TCFraction f(2, 3);
    f *= TCFraction(3, 4);
    EXPECT_EQ(f.GetNumerator(), 1);
    EXPECT_EQ(f.GetDenominator(), 2);
    f /= TCFraction(1, 4);
    EXPECT_EQ(f.GetNumerator(), 2);
    EXPECT_EQ(f.GetDenominator(), 1);
    // Dividing 2/1 by -3/5 gives 10/-3; the sign moves to the numerator.
    f /= TCFraction(-3, 5);
    EXPECT_EQ(f.GetNumerator(), -10);
    EXPECT_EQ(f.GetDenominator(), 3);
}

TEST(TCFraction, LargeProductsAreScaledIntoRange)
{
    TCFraction f(INT_MAX, 3);
    f *= TCFraction(7, 5);  // 7*(2^31-1)/15: too large a numerator for 31 bits
    EXPECT_LE(f.GetNumerator(), INT_MAX);
    EXPECT_GT(f.GetDenominator(), 0);
    const double value = double(f.GetNumerator()) / f.GetDenominator();
    EXPECT_NEAR(value / (double(INT_MAX) * 7 / 15), 1.0, 1e-6);
}

TEST(ISqrt, FloorOfTheSquareRoot)
{
    const struct {
        int n, r;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4}, {INT_MAX, 46340}};
    for (auto c : cases)
        EXPECT_EQ(isqrt(c.n), c.r) << c.n;
    // A root taken in double would round both arguments to 2^62 and return 2^31 twice.
    EXPECT_EQ(isqrt(int64_t(1) << 62), int64_t(1) << 31);
    EXPECT_EQ(isqrt((int64_t(1) << 62) - 1), (int64_t(1) << 31) - 1);
}
