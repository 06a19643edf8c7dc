// Point types passed around the geometry library besides the framework's CPoint.
#pragma once

#include <cstdint>

// A point in signed 16.16 fixed point: each coordinate holds the integer part
// in its high 16 bits and an unsigned fraction in its low 16 bits, the layout
// of glyph-outline data, so glyph points are copied in unchanged.
struct T2DFPoint {
    int32_t x = 0;
    int32_t y = 0;

    // Equality is equality of both bit patterns.
    friend bool operator==(const T2DFPoint&, const T2DFPoint&) = default;
};

namespace T2D {

// Integer part plus fraction / 65536, exactly.
inline double FixedToDouble(int32_t f)
{
    return static_cast<double>(f) / 65536.0;
}

} // namespace T2D

// A point in double precision: the argument and result of an unrounded mapping.
struct DPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const DPoint&, const DPoint&) = default;
};
