/*
 * Blends a single pixel in a mode that is known only at run time. BlendPixel unpacks the record
 * into byte arrays and turns the protect setting into a template argument; Dispatch then picks the
 * BlendOne instantiation for the mode, which rewrites the destination bytes in place. The result
 * is returned as a new pixel.
 */
#include "raster/BlendModes.h"

#include "raster/BlendKernels.h"

using namespace blendkernels;

namespace {

template <bool Keep>
void Dispatch(int32_t mode, uint8_t* d, const uint8_t* s, int a)
{
    // A new mode needs a case here as well as its formula in BlendOne; without the case it would
    // silently blend as Normal.
    switch (mode) {
    case kBlendMultiply: BlendOne<kBlendMultiply, Keep>(d, s, a); break;
    case kBlendDodge: BlendOne<kBlendDodge, Keep>(d, s, a); break;
    case kBlendBurn: BlendOne<kBlendBurn, Keep>(d, s, a); break;
    case kBlendScreen: BlendOne<kBlendScreen, Keep>(d, s, a); break;
    case kBlendLighten: BlendOne<kBlendLighten, Keep>(d, s, a); break;
    case kBlendDarken: BlendOne<kBlendDarken, Keep>(d, s, a); break;
    case kBlendHue: BlendOne<kBlendHue, Keep>(d, s, a); break;
    case kBlendSaturation: BlendOne<kBlendSaturation, Keep>(d, s, a); break;
    case kBlendDifference: BlendOne<kBlendDifference, Keep>(d, s, a); break;
    case kBlendExclusion: BlendOne<kBlendExclusion, Keep>(d, s, a); break;
    case kBlendSoftLight: BlendOne<kBlendSoftLight, Keep>(d, s, a); break;
    case kBlendHardLight: BlendOne<kBlendHardLight, Keep>(d, s, a); break;
    case kBlendDissolve: BlendOne<kBlendDissolve, Keep>(d, s, a); break;
    case kBlendOverlay: BlendOne<kBlendOverlay, Keep>(d, s, a); break;
    case kBlendColor: BlendOne<kBlendColor, Keep>(d, s, a); break;
    case kBlendLightness: BlendOne<kBlendLightness, Keep>(d, s, a); break;
    default: BlendOne<kBlendNormal, Keep>(d, s, a); break;
    }
}

}  // namespace

RasterPixel BlendPixel(BlendPixelRecord record)
{
    // BlendOne addresses channels by index, so both arrays must be in the order B, G, R, A.
    uint8_t d[4] = {record.destination.b, record.destination.g, record.destination.r, record.destination.a};
    const uint8_t s[4] = {record.source.b, record.source.g, record.source.r, record.source.a};
    if (record.keepAlpha)
        Dispatch<true>(record.mode, d, s, s[3]);
    else
        Dispatch<false>(record.mode, d, s, s[3]);
    return RasterPixel{d[0], d[1], d[2], d[3]};
}
