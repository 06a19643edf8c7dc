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

// The normalisation by the new alpha, every value and alpha it meets.
TEST(BlendNormal, NormalisingByTheNewAlphaIsExact)
{
    if (!blendkernels::CpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    for (int A2 = 1; A2 < 256; ++A2)
        ASSERT_EQ(FirstWrongNormalised<blendkernels::NormaliseMultipliers<false>>(A2), -1) << "new alpha " << A2;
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

// Each kind of source block (nothing laid, full cover, partial cover, a
// mix of the three) over each kind of destination block (opaque, clear,
// translucent, a mix), without and with a mask or a partial opacity, so
// that whole blocks take every route; each row ends in a short tail.
TEST(BlendNormal, EveryKindOfBlockMatchesThePerPixelBlend)
{
    const int w = 16 * 4 + 8 + 3, h = 4 * 4;
    XorShift next{0x2545F491u};
    auto alpha = [&](int kind) {
        const uint32_t r = next();
        const uint8_t partial = uint8_t(1 + r % 254);
        switch (kind) {
        case 0: return uint8_t(0);
        case 1: return uint8_t(255);
        case 2: return partial;
        default: return (r >> 8) % 3 == 0 ? uint8_t(0) : (r >> 8) % 3 == 1 ? uint8_t(255) : partial;
        }
    };
    Surface src(32, w, h), dst0(32, w, h), mask(8, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t s = next(), d = next();
            // Row y: source kind y % 4, destination kind (y / 4 + 1) % 4.
            src.Set(x, y, RasterPixel{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), alpha(y % 4)});
            dst0.Set(x, y, RasterPixel{uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), alpha((y / 4 + 1) % 4)});
            // Whole blocks of 255 in the mask, and blocks of any value.
            *mask.At(x, y) = (x / 16) % 2 == 0 ? 255 : uint8_t(next());
        }
    struct Case {
        int opacity;
        Surface* mask;
    };
    for (const Case& c : {Case{255, nullptr}, Case{200, nullptr}, Case{255, &mask}}) {
        Surface got = dst0, want = dst0;
        ExpectedBlit(want, src, Affine2D{}, c.opacity, c.mask, kBlendNormal, 0);
        BlitSurface(&got.s, &src.s, c.opacity, c.mask ? &c.mask->s : nullptr, kBlendNormal, 0);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(got.At(0, y), want.At(0, y), w * 4), 0)
                << "row " << y << " opacity " << c.opacity << " mask " << (c.mask != nullptr);
    }
}
