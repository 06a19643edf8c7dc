#include "Libraries/General/Fraction.h"

#include "Libraries/General/AssertException.h"

namespace {

constexpr int64_t kMax32 = 0x7fffffff;
constexpr int64_t kMin32 = -kMax32 - 1;

}  // namespace

int64_t Gcd64(int64_t a, int64_t b)
{
    while (b != 0) {
        // INT64_MIN % -1 traps on this processor; the remainder is 0.
        int64_t r = (b == -1) ? 0 : a % b;
        a = b;
        b = r;
    }
    return a;
}

void CFraction::SetFrom64(int64_t n, int64_t d)
{
    int64_t g = Gcd64(n, d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    // The magnitude is kept unsigned so that INT64_MIN has one too.
    bool negative = n < 0;
    uint64_t mag = negative ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    // Only the numerator's sign is normalised; a negative denominator keeps
    // its sign and is shifted while it does not fit either.
    while (mag > uint64_t(kMax32) || d > kMax32 || d < kMin32) {
        mag >>= 1;
        d >>= 1;
    }
    if (d == 0) {
        m_nNumerator = negative ? int32_t(kMin32) : int32_t(kMax32);
        m_nDenominator = 1;
        return;
    }
    int64_t num = negative ? -int64_t(mag) : int64_t(mag);
    m_nNumerator = int32_t(num);
    m_nDenominator = int32_t(d);
}

void CFraction::Multiply(const CFraction& other)
{
    SetFrom64(int64_t(m_nNumerator) * other.m_nNumerator, int64_t(m_nDenominator) * other.m_nDenominator);
}

void CFraction::Divide(const CFraction& other)
{
    if (other.m_nNumerator == 0) {
        FatalTrace("%s", LoadResStringShared(IDS_FRACTION_DIVIDE_BY_ZERO));
        return;
    }
    int64_t p = int64_t(other.m_nDenominator) * m_nNumerator;
    int64_t q = int64_t(m_nDenominator) * other.m_nNumerator;
    if (q < 0) {
        p = -p;
        q = -q;
    }
    SetFrom64(p, q);
}

int CFraction::Compare(const CFraction& other) const
{
    int64_t a, b;
    if (m_nDenominator == other.m_nDenominator) {
        a = m_nNumerator;
        b = other.m_nNumerator;
    } else {
        a = int64_t(m_nNumerator) * other.m_nDenominator;
        b = int64_t(other.m_nNumerator) * m_nDenominator;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}
