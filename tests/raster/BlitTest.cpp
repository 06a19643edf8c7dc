#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "BlendHarness.h"
#include "platform/framework/Random.h"
#include "raster/BlendSpanAvx2.h"
#include "raster/Blit.h"

using namespace blendharness;

namespace {

bool SamePixels(Surface& a, Surface& b)
{
    for (int y = 0; y < a.s.height; ++y)
        if (std::memcmp(a.At(0, y), b.At(0, y), size_t(a.s.width) * 4) != 0)
            return false;
    return true;
}

struct MatrixCase {
    const char* name;
    Affine2D m;
};

std::vector<MatrixCase> Matrices()
{
    std::vector<MatrixCase> out;
    Affine2D id;
    out.push_back({"identity", id});
    Affine2D shift;
    shift.SetTranslate(-3, 2);
    out.push_back({"translate", shift});
    Affine2D scale;
    scale.SetScale(0.5f, 0.75f);
    out.push_back({"scale", scale});
    Affine2D rot;
    rot.SetRotate(0.3f);
    rot.dx = 10.5f;
    rot.dy = -4.25f;
    out.push_back({"rotate", rot});
    return out;
}

// Runs body on the portable paths and, as far as the processor has them,
// on the AVX2 paths and on those built for AVX-512.
template <class Body>
void OnEachVectorWidth(Body body)
{
#if defined(LUMARBO_BLEND_AVX2)
    const bool avx2 = blendkernels::CpuHasAvx2(), avx512 = blendkernels::CpuHasAvx512();
    const char* names[] = {"portable paths", "AVX2 paths", "AVX-512 paths"};
    for (int level : {0, 1, 2}) {
        if ((level >= 1 && !avx2) || (level == 2 && !avx512))
            continue;
        blendkernels::CpuHasAvx2() = level >= 1;
        blendkernels::CpuHasAvx512() = level == 2;
        SCOPED_TRACE(names[level]);
        body();
    }
    blendkernels::CpuHasAvx2() = avx2;
    blendkernels::CpuHasAvx512() = avx512;
#else
    body();
#endif
}

}  // namespace

// Every mode, opacity 0, 128 and 255, protection on and off, with and
// without a mask, through the span path and the stepped paths.
TEST(BlitTransformed, MatchesBlendPixelForEveryCase)
{
    Surface src = GridSource(8);
    Surface mask = GridMask(src.s.width, src.s.height);
    // Mixed destination alphas, and opaque ones (runs of opaque pixels take
    // the vector path where there is one).
    Surface opaque = GridDestination();
    for (int y = 0; y < opaque.s.height; ++y)
        for (int x = 0; x < opaque.s.width; ++x)
            opaque.At(x, y)[3] = 255;
    for (const Surface& dst0 : {GridDestination(), opaque})
    for (const auto& mc : Matrices())
        for (int mode = 0; mode < kBlendModeCount; ++mode)
            for (int keep = 0; keep < 2; ++keep)
                for (int opacity : {0, 128, 255})
                    for (Surface* mk : {static_cast<Surface*>(nullptr), &mask}) {
                        Surface got = dst0, want = dst0;
                        CrtSrand(7);
                        ExpectedBlit(want, src, mc.m, opacity, mk, mode, keep);
                        CrtSrand(7);
                        BlitTransformed(&got.s, &src.s, mc.m, opacity, mk ? &mk->s : nullptr, mode, keep);
                        ASSERT_TRUE(SamePixels(got, want)) << mc.name << " mode " << mode << " keep " << keep
                                                           << " opacity " << opacity << " mask " << (mk != nullptr);
                    }
}

TEST(BlitSurface, TranslatesByTheClipOrigins)
{
    Surface src = GridSource();
    Surface mask = GridMask(src.s.width, src.s.height);
    const Surface dst0 = GridDestination();
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        Surface got = dst0, want = dst0;
        got.s.clip = want.s.clip = RasterRect{4, 2, 30, 20};
        src.s.clip = RasterRect{1, 5, 27, 23};
        Affine2D m;
        m.SetTranslate(1 - 4, 5 - 2);
        CrtSrand(3);
        ExpectedBlit(want, src, m, 200, &mask, mode, 0);
        CrtSrand(3);
        BlitSurface(&got.s, &src.s, 200, &mask.s, mode, 0);
        ASSERT_TRUE(SamePixels(got, want)) << mode;
    }
}

TEST(BlitTransformed, NegativeSourceColumnsAreLeftAlone)
{
    Surface src(32, 8, 1), dst(32, 8, 1);
    for (int x = 0; x < 8; ++x) {
        src.Set(x, 0, RasterPixel{uint8_t(x * 10), 0, 0, 255});
        dst.Set(x, 0, RasterPixel{200, 200, 200, 255});
    }
    Affine2D m;
    m.SetTranslate(-3, 0);
    BlitTransformed(&dst.s, &src.s, m, 255, nullptr, kBlendNormal, 0);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(dst.Get(x, 0).b, 200);
    for (int x = 3; x < 8; ++x)
        EXPECT_EQ(dst.Get(x, 0).b, (x - 3) * 10);
}

TEST(BlitTransformed, DegenerateMatrixLeavesTheTarget)
{
    Surface src = GridSource();
    const Surface dst0 = GridDestination();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Affine2D bad[4];
    bad[0].SetScale(0, 0);
    bad[1].Set(1, 2, 0, 2, 4, 0);  // rank one
    bad[2].dx = nan;
    bad[3].m11 = inf;
    for (const auto& m : bad) {
        Surface got = dst0;
        BlitTransformed(&got.s, &src.s, m, 255, nullptr, kBlendMultiply, 0);
        EXPECT_EQ(got.bytes, dst0.bytes);
    }
}

// Clips reaching past the surfaces and masks smaller than the source touch
// nothing outside them (the sanitizer build checks the reads).
TEST(BlitTransformed, StaysInsideEverySurface)
{
    Surface src = GridSource();
    const Surface dst0 = GridDestination();
    Surface small = GridMask(5, 3);
    Surface got = dst0, want = dst0;
    got.s.clip = RasterRect{-7, -3, 500, 600};
    src.s.clip = RasterRect{-20, -1, 7, 9};
    BlitSurface(&got.s, &src.s, 255, nullptr, kBlendScreen, 0);
    Affine2D m;
    m.SetTranslate(-20 + 7, -1 + 3);
    ExpectedBlit(want, src, m, 255, nullptr, kBlendScreen, 0);
    EXPECT_TRUE(SamePixels(got, want));

    // Source pixels outside the mask count as uncovered.
    Surface g2 = dst0, w2 = dst0;
    Affine2D id;
    BlitTransformed(&g2.s, &src.s, id, 255, &small.s, kBlendNormal, 0);
    for (int y = 0; y < w2.s.height; ++y)
        for (int x = 0; x < w2.s.width; ++x) {
            if (x >= 5 || y >= 3)
                continue;
            RasterPixel s = src.Get(x, y);
            const int a = s.a * *small.At(x, y) / 255;
            if (s.a == 0 || a == 0)
                continue;
            s.a = uint8_t(a);
            w2.Set(x, y, BlendPixel(BlendPixelRecord{w2.Get(x, y), s, kBlendNormal, 0}));
        }
    EXPECT_TRUE(SamePixels(g2, w2));
}

// The vector paths over opaque (or protected) destinations, against the
// per-pixel blend for every pair of channel values: destination value by
// column, source value by row, alphas and mask values at their extremes and
// between. The odd width and the clipped, scaled and rotated runs leave
// tails and run starts that are not multiples of the vector width.
TEST(BlitTransformed, OpaqueDestinationsMatchForEveryChannelPair)
{
    const int w = 259, h = 256;
    Surface dst0(32, w, h), src(32, w, h), mask(8, w, h);
    const uint8_t alphas[] = {255, 1, 254, 128, 127, 2, 255, 0, 255, 200};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            dst0.Set(x, y, RasterPixel{uint8_t(x), uint8_t(255 - x), uint8_t(x * 7 + y), 255});
            src.Set(x, y, RasterPixel{uint8_t(y), uint8_t(x + y), uint8_t(255 - y), alphas[(x + y / 16) % 10]});
            *mask.At(x, y) = alphas[(x * 3 + y) % 10];
        }
    Affine2D id, scale, rot;
    scale.SetScale(0.75f, 0.9f);
    rot.SetRotate(-0.2f);
    rot.dx = 30.5f;
    for (const Affine2D* m : {&id, &scale, &rot})
        for (int mode = 0; mode < kBlendModeCount; ++mode) {
            if (mode == kBlendDissolve)
                continue;
            for (int keep = 0; keep < 2; ++keep)
                for (int opacity : {255, 77})
                    for (Surface* mk : {static_cast<Surface*>(nullptr), &mask}) {
                        Surface got = dst0, want = dst0;
                        got.s.clip = want.s.clip = RasterRect{1, 0, w - 1, h};
                        ExpectedBlit(want, src, *m, opacity, mk, mode, keep);
                        BlitTransformed(&got.s, &src.s, *m, opacity, mk ? &mk->s : nullptr, mode, keep);
                        ASSERT_TRUE(SamePixels(got, want)) << "mode " << mode << " keep " << keep << " opacity "
                                                           << opacity << " mask " << (mk != nullptr);
                    }
        }
}

// Random colours over all 256 values of every channel, mostly over opaque
// destinations (where the vector paths run) with some translucent ones among
// them, against the per-pixel blend.
TEST(BlitTransformed, RandomPixelsMatchThePerPixelBlend)
{
    const int w = 251, h = 97;
    Surface dst0(32, w, h), src(32, w, h), mask(8, w, h);
    XorShift next{0x2545F491u};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t d = next(), s = next(), r = next();
            const uint8_t da = (r & 7) == 0 ? uint8_t(r >> 8) : 255;
            dst0.Set(x, y, RasterPixel{uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), da});
            src.Set(x, y, RasterPixel{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)});
            *mask.At(x, y) = uint8_t(r >> 16);
        }
    OnEachVectorWidth([&] {
        for (int mode = 0; mode < kBlendModeCount; ++mode) {
            if (mode == kBlendDissolve)
                continue;
            for (int keep = 0; keep < 2; ++keep)
                for (int opacity : {255, 131})
                    for (Surface* mk : {static_cast<Surface*>(nullptr), &mask}) {
                        Surface got = dst0, want = dst0;
                        ExpectedBlit(want, src, Affine2D{}, opacity, mk, mode, keep);
                        BlitTransformed(&got.s, &src.s, Affine2D{}, opacity, mk ? &mk->s : nullptr, mode, keep);
                        ASSERT_TRUE(SamePixels(got, want))
                            << "mode " << mode << " keep " << keep << " opacity " << opacity << " mask " << (mk != nullptr);
                    }
        }
    });
}

// Whole layers of one destination kind (opaque, translucent with every
// alpha 1..254, clear, or a mix; some pixels grey, some channels at the
// values the modes single out), against the per-pixel blend for every mode;
// the clip widths leave tails of every length below the vector width, and
// the last rows hold more blocks than the colour modes take in one run.
TEST(BlitSurface, EveryDestinationKindMatchesThePerPixelBlend)
{
    const int w = 167, h = 40;
    XorShift next{0x9E3779B9u};
    // Three channels of a quarter of the colours from 0, 1, 127, 128, 254, 255.
    auto edgy = [](uint32_t v) {
        static const uint8_t edges[] = {0, 1, 127, 128, 254, 255, 0, 255};
        return (v >> 30) == 0 ? uint32_t(edges[v & 7]) | uint32_t(edges[(v >> 3) & 7]) << 8
                                    | uint32_t(edges[(v >> 6) & 7]) << 16
                              : v;
    };
    Surface src(32, w, h), mask(8, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t s = edgy(next()), r = next();
            // Clear and opaque source pixels as well as partly covering ones.
            const uint8_t sa = (r & 3) == 0 ? uint8_t((r >> 2) & 1 ? 255 : 0) : uint8_t(r >> 8);
            src.Set(x, y, RasterPixel{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), sa});
            *mask.At(x, y) = (r >> 24) & 1 ? 255 : uint8_t(r >> 16);
        }
    struct Kind {
        const char* name;
        uint8_t (*alpha)(uint32_t r);
    };
    const Kind kinds[] = {
        {"opaque", [](uint32_t) { return uint8_t(255); }},
        {"translucent", [](uint32_t r) { return uint8_t(1 + r % 254); }},
        {"empty", [](uint32_t) { return uint8_t(0); }},
        {"mixed", [](uint32_t r) { return uint8_t(r & 1 ? 255 : r % 3 ? 0 : r >> 8); }},
    };
    OnEachVectorWidth([&] {
        for (const Kind& kind : kinds) {
            Surface dst0(32, w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // A quarter grey, which Hue and Saturation leave alone.
                    const uint32_t d = edgy(next());
                    const uint32_t c = (d >> 24) % 4 == 1 ? (d & 0xFF) * 0x010101u : d;
                    dst0.Set(x, y, RasterPixel{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), kind.alpha(next())});
                }
            for (int mode = 0; mode < kBlendModeCount; ++mode) {
                if (mode == kBlendDissolve)
                    continue;
                for (Surface* mk : {static_cast<Surface*>(nullptr), &mask}) {
                    Surface got = dst0, want = dst0;
                    // Row y is clipped to width y + 1 (and the whole width on the last rows).
                    for (int y = 0; y < h; ++y) {
                        const int width = std::min(w, y + 1 + (y >= h - 2) * w);
                        got.s.clip = want.s.clip = src.s.clip = RasterRect{0, y, width, y + 1};
                        if (mk)
                            mk->s.clip = got.s.clip;
                        ExpectedBlit(want, src, Affine2D{}, 201, mk, mode, 0);
                        BlitSurface(&got.s, &src.s, 201, mk ? &mk->s : nullptr, mode, 0);
                    }
                    src.s.clip = mask.s.clip = RasterRect{0, 0, w, h};
                    ASSERT_TRUE(SamePixels(got, want)) << kind.name << " mode " << mode << " mask " << (mk != nullptr);
                }
            }
        }
    });
}

