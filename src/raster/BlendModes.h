// The seventeen blend modes and the per-pixel blend that every layer,
// brush stroke and blended fill goes through.
#pragma once

#include <cstdint>

// Stored by layers, tools and the flood fill; any other code acts as Normal.
enum BlendMode : int32_t {
    kBlendNormal = 0,
    kBlendMultiply = 1,
    kBlendDodge = 2,
    kBlendBurn = 3,
    kBlendScreen = 4,
    kBlendLighten = 5,
    kBlendDarken = 6,
    kBlendHue = 7,
    kBlendSaturation = 8,
    kBlendDifference = 9,
    kBlendExclusion = 10,
    kBlendSoftLight = 11,
    kBlendHardLight = 12,
    kBlendDissolve = 13,
    kBlendOverlay = 14,
    kBlendColor = 15,
    kBlendLightness = 16,
};

constexpr int kBlendModeCount = 17;

// One 32-bit pixel as it lies in memory.
struct RasterPixel {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;
};

struct BlendPixelRecord {
    RasterPixel destination;  // the pixel being changed
    RasterPixel source;       // colour laid on it; .a is the effective alpha,
                              // opacity and masks already folded in
    int32_t mode = kBlendNormal;
    int32_t keepAlpha = 0;    // protect transparency: destination alpha acts
                              // as 255 and is not changed
};

// Returns the new destination pixel. Dissolve consumes the process-wide
// generator (CrtRand) once per call.
RasterPixel BlendPixel(BlendPixelRecord record);
