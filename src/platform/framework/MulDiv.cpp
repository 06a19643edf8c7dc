/*
 * Multiplies and divides through 64 bits with rounding, giving -1 for a zero divisor or an
 * overflow.
 */
#include "platform/framework/MulDiv.h"

#include <cstdint>

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const int64_t product = int64_t(nNumber) * nNumerator;
    const bool negative = (product < 0) != (nDenominator < 0);
    // Works on unsigned magnitudes: for -7 * 1 / 2, a is 7, d is 2 and q is (7 + 1) / 2 = 4, so
    // the result is -4.
    const uint64_t a = product < 0 ? uint64_t(0) - uint64_t(product) : uint64_t(product);
    const uint64_t d = nDenominator < 0 ? uint64_t(0) - uint64_t(int64_t(nDenominator)) : uint64_t(nDenominator);
    // Half away from zero: add half the divisor to the magnitude.
    const uint64_t q = (a + d / 2) / d;
    if (q > 2147483647u)
        return -1;
    return negative ? -int(q) : int(q);
}
