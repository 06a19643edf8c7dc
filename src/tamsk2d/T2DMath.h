// Integer helpers shared by the curve and geometry code: 64-bit rounded
// multiply-divide and integer distances that cannot overflow.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/common/ISqrt.h"
#include "platform/framework/WinTypes.h"
#include "tamsk2d/T2DRound.h"

namespace T2D {

// a * b / c rounded half away from zero, the product in 64 bits (128 when
// needed); 0 for a zero divisor. Saturates to int.
inline int MulDivRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    const __int128 num = static_cast<__int128>(a) * b;
    const __int128 den = c < 0 ? -static_cast<__int128>(c) : static_cast<__int128>(c);
    __int128 q = (num < 0 ? -num : num);
    q = (q + den / 2) / den;
    const bool negative = (num < 0) != (c < 0);
    if (negative)
        q = -q;
    if (q > INT32_MAX)
        return INT32_MAX;
    if (q < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(q);
}

inline int64_t SquaredDistance(const POINT& a, const POINT& b)
{
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    // Differences reach 2^32, so squares and sum are taken in 128 bits.
    const __int128 s = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
    return s > INT64_MAX ? INT64_MAX : int64_t(s);
}

// Integer square root of the squared distance.
inline int64_t Length64(const POINT& a, const POINT& b)
{
    return isqrt(SquaredDistance(a, b));
}

} // namespace T2D
