// Colour and level ramps and the look-up tables shared by the gradient
// rasterisers.
#pragma once

#include <cstdint>

// The colour stops of a gradient: colour words 0x00BBGGRR with positions
// 0..100, first at 0, last at 100, strictly increasing.
struct GradientStops {
    const uint32_t* colours = nullptr;
    const int32_t* positions = nullptr;
    int32_t count = 0;
};

// A colour word as a colour buffer stores it: 0x00RRGGBB (bytes B, G, R, 0)
// for a non-zero channel order, the word itself (bytes R, G, B, 0) for 0.
uint32_t GradientPixelWord(uint32_t colour, int32_t channelOrder);

// Fills out[0..size] (size + 1 pixel words) with the ramp through the stops;
// entry i lies at i * 10000 / size hundredths of a percent.
void BuildColourRamp(const uint32_t* colours, const int32_t* positions, int32_t count,
                     int32_t channelOrder, int32_t size, uint32_t* out);
// Entries first..last of the same ramp, into out[0..last - first]: lets a
// long ramp be built only where a buffer can reach it.
void BuildColourRampRange(const uint32_t* colours, const int32_t* positions, int32_t count,
                          int32_t channelOrder, int64_t size, int64_t first, int64_t last, uint32_t* out);

// 256 levels from l0 towards l1: entry i = l0 + trunc(i * (l1 - l0) / 255).
void BuildLevelRamp(int32_t l0, int32_t l1, uint8_t* out256);

// Binary search that stops on the first entry not below x or the one
// before it; the result lies in 0..top.
int32_t TableSearch(const int32_t* table, int32_t top, int64_t x);

// i * i for i = 0..255.
extern const int32_t kGradientSquareTable[256];
// tan of the 128 conical steps, scaled by 1024, and a final sentinel.
extern const int32_t kGradientAngleTable[128];
