// Effects keep their work memory (the custom kernel's rows, the warp's
// mapped picture) from one run to the next: a run after runs on other
// pictures, sizes and rectangles gives the bytes of a fresh effect.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "DocumentFixture.h"
#include "LockedPixels.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "raster/LockedLTB.h"

namespace {

std::unique_ptr<LockedLTB> Noise(int w, int h, uint32_t seed)
{
    return NoisyBitmap(w, h, seed);
}

std::vector<uint8_t> Bytes(const LockedLTB* b)
{
    return BitmapBytes(*b);
}

using EffectWorkMemoryTest = DocumentFixture;

TEST_F(EffectWorkMemoryTest, ARunAfterOtherRunsGivesTheBytesOfAFreshEffect)
{
    using Make = std::function<std::unique_ptr<ImageFilter>()>;
    const Make custom = [] {
        auto f = std::make_unique<ImageCustomFilter>();
        ImageCustomKernel* k = f->AddKernel("memory");
        k->Weight(-1, 0) = 2;
        k->Weight(0, 0) = 5;
        k->Weight(2, 3) = -1;
        k->divisor = 6;
        k->bias = 3;
        f->SetCurrentKernel(k);
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    const Make twirl = [] {
        auto f = std::make_unique<ImageTwirlDistortFilter>();
        f->SetAngle(120);
        f->SetCentre(70, 66);  // else the first picture's centre stays
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    const Make ripple = [] {
        auto f = std::make_unique<ImageRippleDistortFilter>();
        f->SetCentre(70, 66);
        f->SetAngle(30);
        f->SetIntensity(12);
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    const struct {
        const char* name;
        Make make;
    } cases[] = {{"custom", custom}, {"twirl", twirl}, {"ripple", ripple}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ImageFilter> used = c.make();
        // A larger picture, then one of the final size, over other
        // rectangles first.
        auto big = Noise(220, 190, 1);
        used->Process(0, 0, 220, 190, big.get());
        auto same = Noise(150, 120, 2);
        used->Process(10, 5, 140, 100, same.get());
        auto target = Noise(150, 120, 3);
        auto fresh = Noise(150, 120, 3);
        used->Process(3, 7, 149, 118, target.get());
        std::unique_ptr<ImageFilter> first = c.make();
        first->Process(3, 7, 149, 118, fresh.get());
        EXPECT_EQ(Bytes(target.get()), Bytes(fresh.get()));
        EXPECT_NE(Bytes(fresh.get()), Bytes(Noise(150, 120, 3).get())) << "the effect changed nothing";
        for (ImageFilter* f : {used.get(), first.get()})
            if (auto* k = dynamic_cast<ImageCustomFilter*>(f))
                k->RemoveKernel("memory");
    }
}

}  // namespace
