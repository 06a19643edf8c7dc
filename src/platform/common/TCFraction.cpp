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
    if (num > limit || num < -limit || den > limit) {
        // The closest fraction with terms in 31 bits: the last continued-
        // fraction convergent of |num|/den that still fits.
        const bool negative = num < 0;
        __int128 n = negative ? -__int128(num) : __int128(num), d = den;
        __int128 h1 = 1, h2 = 0, k1 = 0, k2 = 1;
        int64_t bestNum = limit, bestDen = 1;  // beyond 31 bits: the largest value
        while (d != 0) {
            const __int128 a = n / d;
            const __int128 h = a * h1 + h2, k = a * k1 + k2;
            if (h > limit || k > limit)
                break;
            bestNum = int64_t(h);
            bestDen = int64_t(k);
            h2 = h1; h1 = h;
            k2 = k1; k1 = k;
            const __int128 r = n - a * d;
            n = d;
            d = r;
        }
        num = negative ? -bestNum : bestNum;
        den = bestDen;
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
