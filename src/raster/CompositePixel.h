// The one-pixel form of the masked composites (CompositeThroughMask and
// CompositeThroughTwoMasks), the reference every faster form must match byte
// for byte. Internal to the raster engine.
#pragma once

#include <cstdint>

// i / 255.0 for every byte, the same correctly rounded quotients the
// formulas divide out, without a division per pixel.
struct UnitTable {
    double v[256];
    UnitTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = i / 255.0;
    }
};

// The weight of a pixel is its numerator opacity * m (one mask) or
// opacity * m1 * m2 (two masks) over this denominator, in double precision.
constexpr int kOneMaskWeightDenominator = 65025;
constexpr int kTwoMasksWeightDenominator = 65025 * 255;

// Composites one 32-bit source pixel onto `d` at weight w > 0 (keep: the
// destination alpha is left), in double precision.
void CompositeOnePixel(uint8_t* d, const uint8_t* s, double w, bool keep, const UnitTable& unit);
