// Each distortion gives the same bytes on one thread and on eight. (The
// mapping itself is held to the plain formula by the quad-mapping tests; the
// distortions' own results are not pinned to digests here, because they go
// through sinf, whose last bit glibc may compute differently on another CPU.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "DocumentFixture.h"
#include "effects/core/ImageDistortions.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/LockedLTB.h"

namespace {

// 64-bit FNV-1a of the picture's rows.
uint64_t Digest(LockedLTB& b)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < b.GetHeight(); ++y) {
        const uint8_t* row = b.pixels + y * GetSurfaceStride(&b.surface);
        for (int i = 0; i < b.GetWidth() * 4; ++i)
            h = (h ^ row[i]) * 0x100000001b3ull;
    }
    return h;
}

uint64_t Distort(ImageDistortFilter& filter, int threads, int left, int top, int right, int bottom)
{
    KitSetWorkerThreads(threads);
    // Large enough for the quad rows to be split over the cores.
    LockedLTB b(1, 2);
    EXPECT_TRUE(b.Create(640, 480, 32, false));
    std::mt19937 rng(7);
    for (int y = 0; y < 480; ++y) {
        uint8_t* row = b.pixels + y * GetSurfaceStride(&b.surface);
        for (int i = 0; i < 640 * 4; ++i)
            row[i] = uint8_t(rng());
    }
    const uint64_t before = Digest(b);
    filter.Process(left, top, right, bottom, &b);
    EXPECT_NE(Digest(b), before) << "the distortion changed nothing";
    KitSetWorkerThreads(0);
    return Digest(b);
}

using DistortionBytesTest = DocumentFixture;

TEST_F(DistortionBytesTest, EveryDistortionKeepsItsBytesOnAnyThreadCount)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ImageDistortFilter>()> make;
        int left, top, right, bottom;
    };
    // Without a layer the pinch has no scale and only turns the picture.
    auto pinch = [](float amount, float angle) {
        return [amount, angle] {
            auto f = std::make_unique<ImagePinchPunchDistortFilter>();
            f->SetIntensity(amount);
            f->SetAngle(angle);
            return std::unique_ptr<ImageDistortFilter>(std::move(f));
        };
    };
    auto ripple = [] {
        auto f = std::make_unique<ImageRippleDistortFilter>();
        f->SetAngle(30);
        f->SetIntensity(10);
        return std::unique_ptr<ImageDistortFilter>(std::move(f));
    };
    auto twirl = [](float angle) {
        return [angle] {
            auto f = std::make_unique<ImageTwirlDistortFilter>();
            f->SetAngle(angle);
            return std::unique_ptr<ImageDistortFilter>(std::move(f));
        };
    };
    auto wave = [] {
        auto f = std::make_unique<ImageWaveDistortFilter>();
        f->SetAngle(20);
        f->SetIntensity(15);
        f->SetThirdParameter(40);
        return std::unique_ptr<ImageDistortFilter>(std::move(f));
    };
    const Case cases[] = {
        {"pinch", pinch(60, 15), 0, 0, 640, 480},
        {"punch", pinch(-60, -7.5f), 0, 0, 640, 480},
        {"ripple", ripple, 0, 0, 640, 480},
        {"twirl", twirl(90), 0, 0, 640, 480},
        {"twirl part", twirl(-400), 13, 7, 601, 479},
        {"wave", wave, 0, 0, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto one = c.make();
        auto many = c.make();
        const uint64_t single = Distort(*one, 1, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(Distort(*many, 8, c.left, c.top, c.right, c.bottom), single);
    }
}

}  // namespace
