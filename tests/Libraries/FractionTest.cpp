#include "KArrayTestSupport.h"

#include "Libraries/General/Fraction.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Fraction, SetFrom64)
{
    struct Case {
        int64_t n, d;
        int32_t num, den;
    };
    const Case cases[] = {
        {6, -4, 3, -2},  // gcd 2; only the numerator's sign is normalised
        {1, 0, INT_MAX, 1},
        {-1, 0, INT_MIN, 1},
        {10, 20, 1, 2},
        {-10, 20, -10, 20},  // the gcd is -10 here: not above 1, so not reduced
        {int64_t(1) << 32, 1, INT_MAX, 1},  // the denominator shifts to 0
        {-(int64_t(1) << 40) - 1, (int64_t(1) << 41) + 3, -536870912, 1073741824},
        // Large negative denominators are shifted too instead of being cut
        // to their low 32 bits.
        {-(int64_t(1) << 40) - 1, -(int64_t(1) << 41) - 3, -536870912, -1073741825},
        {5, -(int64_t(1) << 40) - 1, 0, -1073741825},
        {INT64_MIN, 3, INT_MIN, 1},
        {INT64_MIN, -1, -1073741824, -1},
        {INT64_MIN, int64_t(1) << 62, -2, 1},
    };
    for (const Case& c : cases) {
        CFraction f;
        f.SetFrom64(c.n, c.d);
        EXPECT_EQ(f.m_nNumerator, c.num) << c.n << "/" << c.d;
        EXPECT_EQ(f.m_nDenominator, c.den) << c.n << "/" << c.d;
    }
    EXPECT_EQ(Gcd64(6, -4), 2);
    EXPECT_EQ(Gcd64(-1, 0), -1);
}

TEST(Fraction, MultiplyDivideCompare)
{
    CFraction f(65536, 1);
    f.Multiply(CFraction(65536, 1));
    EXPECT_EQ(f, CFraction(INT_MAX, 1));

    CFraction g(3, 4);
    g.Multiply(CFraction(2, 3));
    EXPECT_EQ(g, CFraction(1, 2));
    g.Divide(CFraction(-3, 4));  // 1/2 / -3/4 = -2/3, the sign moves up
    EXPECT_EQ(g, CFraction(-2, 3));

    EXPECT_EQ(CFraction(1, 2).Compare(CFraction(2, 4)), 0);
    EXPECT_EQ(CFraction(1, 3).Compare(CFraction(1, 2)), -1);
    EXPECT_EQ(CFraction(1, 2).Compare(CFraction(1, 3)), 1);
    // Equal denominators: only the sign of the difference, which does not
    // fit in 32 bits here.
    EXPECT_EQ(CFraction(INT_MAX, 1).Compare(CFraction(INT_MIN, 1)), 1);
    EXPECT_EQ(CFraction(INT_MIN, 1).Compare(CFraction(INT_MAX, 1)), -1);
    EXPECT_EQ(CFraction(INT_MAX, 7).Compare(CFraction(INT_MIN, 5)), 1);
}

TEST(Fraction, DivideByZeroIsAFatalReport)
{
    ScriptedFatalReports reports(IDIGNORE);
    CFraction f(2, 3);
    f.Divide(CFraction(0, 5));
    EXPECT_EQ(f, CFraction(2, 3));
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0], "CFraction: divide by zero\n");
}
