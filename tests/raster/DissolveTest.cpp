// Dissolve draws its numbers for whole runs at once; the pixels and the
// generator's state afterwards must be those of drawing pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "BlendHarness.h"
#include "platform/framework/Random.h"
#include "raster/Blit.h"
#include "raster/CpuFeatures.h"

using namespace blendharness;

TEST(CrtRandFill, DrawsTheSequenceOfSingleCalls)
{
    for (const size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(1000)}) {
        CrtSrand(0xDEADBEEFu + unsigned(n));
        std::vector<int> want(n);
        for (int& v : want)
            v = CrtRand();
        const int nextWant = CrtRand();
        CrtSrand(0xDEADBEEFu + unsigned(n));
        std::vector<int> got(n + 1, -1);
        CrtRandFill(got.data(), n);
        got.pop_back();
        EXPECT_EQ(got, want) << n;
        EXPECT_EQ(CrtRand(), nextWant) << n;
    }
}

// Runs longer than a chunk and not a multiple of the lane count, through
// translations, scaling and rotation, with and without a mask and with
// protected transparency; the sources have transparent and masked-out
// pixels, which draw no number.
TEST(Dissolve, MatchesPixelByPixelDrawingAndLeavesTheGeneratorThere)
{
    const int w = 613, h = 41;
    Surface dst0(32, w, h), src(32, w, h), mask(8, w, h);
    XorShift next{0x9E3779B9u};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t d = next(), s = next(), r = next();
            dst0.Set(x, y, RasterPixel{uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)});
            const uint8_t sa = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : uint8_t(s >> 24);
            src.Set(x, y, RasterPixel{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), sa});
            *mask.At(x, y) = (r & 0x30) == 0 ? 0 : uint8_t(r >> 16);
        }
    Affine2D id, scale, rot;
    id.SetTranslate(3, -2);
    scale.SetScale(0.6f, 0.9f);
    rot.SetRotate(0.1f);
    rot.dx = 12.5f;
    // Both forms where the processor has AVX2.
    const bool avx2 = rastercpu::HasAvx2();
    for (const bool use : {false, true}) {
        rastercpu::HasAvx2() = use && avx2;
        for (const Affine2D* m : {&id, &scale, &rot})
            for (int keep = 0; keep < 2; ++keep)
                for (int opacity : {255, 90})
                    for (Surface* mk : {static_cast<Surface*>(nullptr), &mask}) {
                        Surface got = dst0, want = dst0;
                        CrtSrand(777);
                        ExpectedBlit(want, src, *m, opacity, mk, kBlendDissolve, keep);
                        const int wantNext = CrtRand();
                        CrtSrand(777);
                        BlitTransformed(&got.s, &src.s, *m, opacity, mk ? &mk->s : nullptr, kBlendDissolve, keep);
                        ASSERT_TRUE(got.bytes == want.bytes) << "keep " << keep << " opacity " << opacity << " mask "
                                                             << (mk != nullptr) << " avx2 " << use;
                        ASSERT_EQ(CrtRand(), wantNext);
                    }
    }
    rastercpu::HasAvx2() = avx2;
}
