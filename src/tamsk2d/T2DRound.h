// Integer results of the geometry library: values are rounded half away from
// zero and saturate at the ends of the int range, so a huge, infinite or NaN
// coordinate can never reach an integer conversion as undefined behaviour.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace T2D {

// Clamps a value that is already integral (or about to be truncated) to int.
inline int SaturateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// Adds 0.5 above zero and subtracts it otherwise, then truncates: 2.5 -> 3,
// -2.5 -> -3, 0 -> 0.
inline int Round(double v)
{
    return SaturateToInt(v > 0 ? v + 0.5 : v - 0.5);
}

// Truncates toward zero.
inline int Trunc(double v)
{
    return SaturateToInt(v);
}

inline int SaturateToInt(int64_t v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

} // namespace T2D
