#include "platform/common/TCFraction.h"

#include <cmath>
#include <numeric>

namespace {

int Sign(__int128 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int TCFraction::Compare(const TCFraction& other) const
{
    // Put both over positive denominators, then compare the cross products.
    __int128 a = m_nNum, b = m_nDen, c = other.m_nNum, d = other.m_nDen;
    if (b < 0) { a = -a; b = -b; }
    if (d < 0) { c = -c; d = -d; }
    if (b == 0 || d == 0) {
        // x/0 stands for an infinite value of x's sign, 0/0 for zero.
        auto value = [](__int128 n, __int128 q) {
            if (q == 0)
                return n > 0 ? HUGE_VALL : (n < 0 ? -HUGE_VALL : 0.0L);
            return (long double)n / (long double)q;
        };
        const long double x = value(a, b), y = value(c, d);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return Sign(a * d - c * b);
}

void TCFraction::SetReduced(int64_t num, int64_t den)
{
    if (den < 0) {
        // Keep the sign on the numerator; the negations stay in range since
        // the products of two int32 are above INT64_MIN.
        num = -num;
        den = -den;
    }
    const int64_t g = std::gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    const int64_t limit = 0x7FFFFFFF;
    while (num > limit || num < -limit || den > limit) {
        if (den < 2) {
            // Beyond 31 bits: keep the largest value of that sign.
            num = num < 0 ? -limit : limit;
            den = 1;
            break;
        }
        num /= 2;
        den /= 2;
    }
    m_nNum = int32_t(num);
    m_nDen = int32_t(den);
}

TCFraction& TCFraction::operator*=(const TCFraction& other)
{
    SetReduced(int64_t(m_nNum) * other.m_nNum, int64_t(m_nDen) * other.m_nDen);
    return *this;
}

TCFraction& TCFraction::operator/=(const TCFraction& other)
{
    SetReduced(int64_t(m_nNum) * other.m_nDen, int64_t(m_nDen) * other.m_nNum);
    return *this;
}
