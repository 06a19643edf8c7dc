#include <gtest/gtest.h>

#include "raster/BlendColourAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)
namespace {

using blendkernels::planes16::V;

__attribute__((target("avx2"))) V Lanes(int first)
{
    return _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(first)),
                            _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The first x in 0..25500 whose hundredths differ from x / 100, or -1.
__attribute__((target("avx2"))) int FirstWrongHundredths()
{
    for (int x = 0; x <= 25500; x += 16) {
        alignas(32) uint16_t q[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), blendkernels::planes16::Hundredths(Lanes(x)));
        for (int k = 0; k < 16 && x + k <= 25500; ++k)
            if (q[k] != (x + k) / 100)
                return x + k;
    }
    return -1;
}

// For the colour (range, middle, 0), the first chroma k whose stretched
// middle mulhi(k, F) differs from middle * k / range, or -1.
__attribute__((target("avx2"))) int FirstWrongStretch(int range, int middle)
{
    using namespace blendkernels::planes16;
    const Ranked c = Rank(Words(range), Words(middle), Words(0));
    const V fraction = MiddleFraction(c);
    for (int k = 0; k < 256; k += 16) {
        alignas(32) uint16_t q[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), _mm256_mulhi_epu16(Lanes(k), fraction));
        for (int j = 0; j < 16; ++j)
            if (q[j] != middle * (k + j) / range)
                return k + j;
    }
    return -1;
}

}  // namespace

// The two divisions the sixteen-pixel colour modes do by multiplying, over
// every value they meet.
TEST(BlendColour, DivisionsByMultiplyAreExact)
{
    if (!blendkernels::CpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    EXPECT_EQ(FirstWrongHundredths(), -1);
    for (int range = 1; range < 256; ++range)
        for (int middle = 0; middle < range; ++middle)
            ASSERT_EQ(FirstWrongStretch(range, middle), -1) << "range " << range << " middle " << middle;
}
#endif
