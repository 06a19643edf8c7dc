// Effects that split their rows over the cores give the bytes of one thread.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "DocumentFixture.h"
#include "LockedPixels.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/LockedLTB.h"

namespace {

// The seed depends on the size alone, so two calls with one size give equal pixels.
// ExpectSameOnAnyThreadCount relies on that for both its runs and its untouched reference.
std::unique_ptr<LockedLTB> Noise(int w, int h)
{
    return NoisyBitmap(w, h, uint32_t(w * 7 + h));
}

std::vector<uint8_t> Bytes(LockedLTB* b)
{
    return BitmapBytes(*b);
}

// The bytes of `effect` run with 1 thread and with `threads`.
void ExpectSameOnAnyThreadCount(const std::function<void(LockedLTB*)>& effect, int w, int h)
{
    std::vector<uint8_t> got[2];
    for (int i = 0; i < 2; ++i) {
        KitSetWorkerThreads(i == 0 ? 1 : 8);
        auto b = Noise(w, h);
        effect(b.get());
        got[i] = Bytes(b.get());
    }
    // Otherwise the 8 threads of the last run would stay set for later tests.
    KitSetWorkerThreads(0);
    // An effect that did nothing would pass the comparison below, so the result must also differ
    // from its input.
    EXPECT_NE(got[0], Bytes(Noise(w, h).get())) << "the effect changed nothing";
    EXPECT_EQ(got[0], got[1]);
}

using ParallelEffectsTest = DocumentFixture;

TEST_F(ParallelEffectsTest, CustomKernelAndGaussianBlurMatchOneThread)
{
    // 32-bit and 64-bit sums, over all of the picture and over part of it.
    struct Kernel {
        int centre, side, divisor;
    };
    // The second kernel forces the wide sums: 9000000 * 255 is 2295000000, above the 32-bit limit
    // of 2147483647. The first stays tiny, with 9 * 255 = 2295.
    for (const Kernel& k : {Kernel{9, -1, 1}, Kernel{9000000, -8000000, 5000000}}) {
        SCOPED_TRACE(k.centre);
        ImageCustomFilter filter;
        ImageCustomKernel* kernel = filter.AddKernel("parallel");
        kernel->Weight(0, 0) = k.centre;
        // Weights away from the centre make a row depend on neighbouring rows, which another
        // thread may be working on.
        kernel->Weight(-3, 2) = k.side;
        kernel->Weight(1, -1) = k.side;
        kernel->divisor = k.divisor;
        filter.SetCurrentKernel(kernel);
        // Large enough for the rows to be split.
        ExpectSameOnAnyThreadCount([&](LockedLTB* b) { filter.Process(0, 0, 300, 900, b); }, 300, 900);
        ExpectSameOnAnyThreadCount([&](LockedLTB* b) { filter.Process(5, 40, 290, 897, b); }, 300, 900);
        filter.RemoveKernel("parallel");
    }
    for (int radius : {3, 20}) {
        SCOPED_TRACE(radius);
        ImageGaussianFilter blur;
        blur.m_nRadius = radius;
        ExpectSameOnAnyThreadCount([&](LockedLTB* b) { blur.Process(0, 0, 64, 280, b); }, 64, 280);
        ExpectSameOnAnyThreadCount([&](LockedLTB* b) { blur.Process(9, 30, 50, 250, b); }, 64, 280);
    }
    // Twirl and ripple fetch pixels from elsewhere in the picture, so a thread can need source
    // rows outside its own share.
    ImageTwirlDistortFilter twirl;
    twirl.SetAngle(90);
    ExpectSameOnAnyThreadCount([&](LockedLTB* b) { twirl.Process(0, 0, 300, 900, b); }, 300, 900);
    ExpectSameOnAnyThreadCount([&](LockedLTB* b) { twirl.Process(2, 1, 299, 898, b); }, 300, 900);
    ImageRippleDistortFilter ripple;
    ripple.SetAngle(30);
    ripple.SetIntensity(10);
    ExpectSameOnAnyThreadCount([&](LockedLTB* b) { ripple.Process(0, 0, 300, 900, b); }, 300, 900);
}

}  // namespace
