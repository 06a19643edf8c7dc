#include <gtest/gtest.h>

#include <cstring>

#include "BlendHarness.h"
#include "raster/BlendNormalAvx2.h"
#include "raster/Blit.h"

using namespace blendharness;

#if defined(LUMARBO_BLEND_AVX2)
namespace {

// The first c in 0..255 whose normalisation by alpha A2, through the
// multipliers multipliers() gives, differs from trunc(255 c / A2), or -1.
template <__m256i (*Multipliers)(__m256i)>
__attribute__((target("avx2"))) int FirstWrongNormalised(int A2)
{
    const __m256i K = Multipliers(_mm256_set1_epi32(A2));
    const blendkernels::Halves kLow = blendkernels::SpreadWord<0>(K), kHigh = blendkernels::SpreadWord<1>(K);
    for (int x = 0; x < 256; x += 16) {
        alignas(32) uint16_t c[16], q[16];
        for (int k = 0; k < 16; ++k)
            c[k] = uint16_t(x + k);
        const __m256i cv = _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), blendkernels::NormaliseByAlpha(cv, kHigh.lo, kLow.lo));
        for (int k = 0; k < 16; ++k)
            if (q[k] != c[k] * 255 / A2)
                return c[k];
    }
    return -1;
}

}  // namespace

// The normalisation by the new alpha, every value and alpha it meets, with
// the multipliers of the other modes and those of Normal.
TEST(BlendNormal, NormalisingByTheNewAlphaIsExact)
{
    if (!blendkernels::CpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    for (int A2 = 1; A2 < 256; ++A2) {
        ASSERT_EQ(FirstWrongNormalised<blendkernels::NormaliseMultipliers<true>>(A2), -1) << "new alpha " << A2;
        ASSERT_EQ(FirstWrongNormalised<blendkernels::NormalMultipliers>(A2), -1) << "Normal, new alpha " << A2;
    }
}
#endif

// Every pair of source alpha (column a) and destination alpha ((a + row) %
// 256), each under channel values at the extremes and between, against the
// per-pixel blend; rows mix clear, opaque and translucent pixels, so groups
// of eight take every route.
TEST(BlendNormal, EveryAlphaPairMatchesThePerPixelBlend)
{
    static const uint8_t values[] = {0, 1, 2, 127, 128, 129, 200, 253, 254, 255};
    const int n = sizeof values;
    Surface src(32, 256, 256), dst0(32, 256, 256);
    for (int pass = 0; pass < n * n; pass += 3) {
        for (int y = 0; y < 256; ++y)
            for (int a = 0; a < 256; ++a) {
                // Channel i pairs source value (pass + i) / n with destination value (pass + i) % n.
                RasterPixel s{}, d{};
                uint8_t* sc = &s.b;
                uint8_t* dc = &d.b;
                for (int i = 0; i < 3; ++i) {
                    const int k = (pass + i + a) % (n * n);
                    sc[i] = values[k / n];
                    dc[i] = values[k % n];
                }
                s.a = uint8_t(a);
                d.a = uint8_t(a + y);
                src.Set(a, y, s);
                dst0.Set(a, y, d);
            }
        Surface got = dst0, want = dst0;
        ExpectedBlit(want, src, Affine2D{}, 255, nullptr, kBlendNormal, 0);
        BlitSurface(&got.s, &src.s, 255, nullptr, kBlendNormal, 0);
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(std::memcmp(got.At(0, y), want.At(0, y), 256 * 4), 0) << "row " << y << " pass " << pass;
    }
}
