// Special blurs and colour replacement over a 4000 x 3000 layer, and one
// red-eye fix with full softening on pictures of growing size (its cost
// should follow the eye, not the picture).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "effects/core/ImageRedEyeFilter.h"
#include "effects/core/ImageReplaceColourFilter.h"
#include "effects/core/ImageSpecialBlurFilter.h"
#include "raster/LockedLTB.h"

namespace {

// Builds a generated 32-bit picture, runs one filter over it in the timed loop and reports a rate
// per second. The picture is made once per benchmark run, before the loop, and every iteration
// hands the same one to Process. The blur type is set on the class and not on the filter object,
// so the blur benchmark sets it first and puts radial back at the end. The red-eye benchmark
// repaints its eye before each pass, with the clock stopped.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Takes 4 bytes a pixel and checks no bounds, so x and y must lie inside the picture. The
// ptrdiff_t casts do the offset sums in pointer width rather than int.
uint32_t& At(LockedBitmap* b, int x, int y)
{
    return *reinterpret_cast<uint32_t*>(b->pixels + ptrdiff_t(y) * GetSurfaceStride(&b->surface) + ptrdiff_t(x) * 4);
}

// A photo-like picture: smooth colour ramps with some noise.
std::unique_ptr<LockedLTB> Picture(int width, int height)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    b->Create(width, height, 32, false);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The fixed start value gives the same noise in every run, so results can be compared.
            // Bits 16 to 19 of the seed make noise of 0 to 15.
            seed = seed * 214013 + 2531011;
            const uint32_t noise = (seed >> 16) & 15;
            // The mask keeps a channel from spilling into its neighbour: at x = 3999 of 4000 the
            // ramp gives 254, and noise 15 makes 269, which wraps to 13.
            At(b.get(), x, y) = 0xFF000000u | ((x * 255 / width + noise) & 0xFF) << 16 |
                                ((y * 255 / height + noise) & 0xFF) << 8 | ((x + y) & 0xFF);
        }
    return b;
}

void Rate(benchmark::State& state, int64_t pixels)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_SpecialBlur(benchmark::State& state)
{
    const int type = int(state.range(0));
    auto picture = Picture(kWidth, kHeight);
    ImageSpecialBlurFilter::SetBlurType(type);
    ImageSpecialBlurFilter blur;
    blur.m_nIntensity = ImageSpecialBlurFilter::kMaxIntensity;
    blur.m_nAngle = 30;
    for (auto _ : state) {
        blur.Process(0, 0, kWidth, kHeight, picture.get());
        benchmark::ClobberMemory();
    }
    ImageSpecialBlurFilter::SetBlurType(ImageSpecialBlurFilter::kRadial);
    Rate(state, int64_t(kWidth) * kHeight);
}
// Radial, zoom and motion at intensity 40.
BENCHMARK(BM_SpecialBlur)
    ->Arg(ImageSpecialBlurFilter::kRadial)
    ->Arg(ImageSpecialBlurFilter::kZoom)
    ->Arg(ImageSpecialBlurFilter::kMotion)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReplaceColourOneRange(benchmark::State& state)
{
    auto picture = Picture(kWidth, kHeight);
    ImageReplaceColourFilter replace;
    replace.SetHueRanges({{60, 120}}, 360, 0, 360);
    replace.m_nHue = 40;
    replace.m_nSaturation = 20;
    replace.m_nLightness = -10;
    for (auto _ : state) {
        replace.Process(0, 0, kWidth, kHeight, picture.get());
        benchmark::ClobberMemory();
    }
    Rate(state, int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_ReplaceColourOneRange)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 30 x 30 eye at blur 7; the argument is the picture's width (3:4).
void BM_RedEyeFixSoftened(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = width * 3 / 4;
    auto picture = Picture(width, height);
    CImageRedEyeFilter fix;
    EyeMask seed;
    seed.fields = EyeMask::kPoint | EyeMask::kBlur;
    seed.x = width / 2;
    seed.y = height / 2;
    seed.blur = 7;
    fix.AddMask(seed);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass must find a red eye again. For width 400 the seed is at (200, 150), so the
        // square covers x 185 to 214 and y 135 to 164.
        for (int y = seed.y - 15; y < seed.y + 15; ++y)
            for (int x = seed.x - 15; x < seed.x + 15; ++x)
                At(picture.get(), x, y) = 0xFFC81428u;
        state.ResumeTiming();
        fix.Process(0, 0, width, height, picture.get());
        benchmark::ClobberMemory();
    }
    state.counters["eyes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedEyeFixSoftened)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
