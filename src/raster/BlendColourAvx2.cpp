/*
 * Defines four rows of multipliers, each one value repeated 32 times: 64 bytes, exactly what one
 * aligned 512-bit load reads.
 */
#include "raster/BlendColourAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)
namespace blendkernels {

#define LUMARBO_THIRTY_TWO(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
alignas(64) const int16_t kColourFactors[4][32] = {
    {LUMARBO_THIRTY_TWO(30)},
    {LUMARBO_THIRTY_TWO(59)},
    {LUMARBO_THIRTY_TWO(11)},
    {LUMARBO_THIRTY_TWO(100)},
};
#undef LUMARBO_THIRTY_TWO

}  // namespace blendkernels
#endif
