#include "raster/BlendColourAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)
namespace blendkernels::colour16 {

alignas(32) const int16_t kFactors[4][16] = {
    {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59},
    {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11},
    {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
};

}  // namespace blendkernels::colour16
#endif
