// The warps' mesh, however it is built and split over the cores, gives the
// bytes of the plain mesh: every grid point mapped, every cell mapped on its
// own through LockedLTB::MapQuad into a separate picture, and the rectangle
// copied back. Both run through the same MapPoint and sinf on this machine,
// so the comparison holds on any CPU; MapQuad itself is held to the formula
// by the quad-mapping tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "DocumentFixture.h"
#include "LockedPixels.h"
#include "effects/core/ImageDistortions.h"
#include "platform/imagingkit/KitThreads.h"
#include "raster/LockedLTB.h"

namespace {

std::unique_ptr<LockedLTB> Noise(int w, int h, uint32_t seed)
{
    auto b = NoisyBitmap(w, h, seed);
    EXPECT_NE(b->pixels, nullptr);
    return b;
}

std::vector<uint8_t> Bytes(const LockedLTB& b)
{
    return BitmapBytes(b);
}

// The mesh warp cell by cell, as written down for one thread.
void PlainMesh(ImageDistortFilter& f, int left, int top, int right, int bottom, LockedLTB& bitmap)
{
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    LockedLTB dest(1, 2);
    ASSERT_TRUE(dest.Create(w, h, 32, false));
    f.Setup();
    dest.PrepareQuadMapping();
    const int s = f.GetGridStep();
    const int rows = (bottom - top) / s + 3, cols = (right - left) / s + 3;
    std::vector<float> gx(size_t(rows) * cols), gy(size_t(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float px = float(std::min(left + c * s, right)), py = float(std::min(top + r * s, bottom));
            float x = px, y = py;
            f.MapPoint(x, y);
            // Points the 16.16 sampler cannot hold stay where they were.
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 32767.0f || std::fabs(y) > 32767.0f) {
                x = px;
                y = py;
            }
            gx[size_t(r) * cols + c] = x;
            gy[size_t(r) * cols + c] = y;
        }
    auto fixed = [](float v) { return int32_t(v * 65536.0f); };
    for (int y = top, r = 0; y < bottom; y += s, ++r)
        for (int x = left, c = 0; x < right; x += s, ++c) {
            const size_t tl = size_t(r) * cols + c, bl = tl + cols;
            dest.MapQuad(CRect(x, y, std::min(right, x + s), std::min(bottom, y + s)), &bitmap, fixed(gx[tl]),
                         fixed(gy[tl]), fixed(gx[bl]), fixed(gy[bl]), fixed(gx[tl + 1]), fixed(gy[tl + 1]),
                         fixed(gx[bl + 1]), fixed(gy[bl + 1]));
        }
    for (int y = top; y < bottom; ++y)
        std::copy_n(dest.pixels + (size_t(y) * w + left) * 4, size_t(right - left) * 4,
                    bitmap.pixels + (size_t(y) * w + left) * 4);
}

using DistortionMeshTest = DocumentFixture;
using MakeWarp = std::function<std::unique_ptr<ImageDistortFilter>()>;

// Makes a fresh warp of the kind with the intensity and angle.
template <typename Filter>
MakeWarp Warp(float intensity, float angle)
{
    return [intensity, angle] {
        auto f = std::make_unique<Filter>();
        f->SetIntensity(intensity);
        f->SetAngle(angle);
        return f;
    };
}

TEST_F(DistortionMeshTest, EveryWarpGivesThePlainMeshBytesOnOneThreadAndOnMany)
{
    using Make = MakeWarp;
    auto pinch = [](float amount, float angle) { return Warp<ImagePinchPunchDistortFilter>(amount, angle); };
    auto ripple = [](float ripples, float angle) { return Warp<ImageRippleDistortFilter>(ripples, angle); };
    auto twirl = [](float intensity, float angle) { return Warp<ImageTwirlDistortFilter>(intensity, angle); };
    const Make wave = [] {
        auto f = std::make_unique<ImageWaveDistortFilter>();
        f->SetAngle(20);
        f->SetIntensity(15);
        f->SetThirdParameter(40);
        return f;
    };
    const struct {
        const char* name;
        Make make;
        int w, h, left, top, right, bottom;
    } cases[] = {
        {"pinch", pinch(60, 15), 640, 480, 0, 0, 640, 480},
        // A width and height the grid step does not divide.
        {"punch part", pinch(-60, -7.5f), 643, 487, 5, 3, 642, 486},
        // Points thrown beyond what 16.16 holds.
        {"pinch too far", pinch(1e7f, 0), 640, 480, 0, 0, 640, 480},
        {"ripple", ripple(10, 30), 640, 480, 0, 0, 640, 480},
        {"ripple part", ripple(40, 200), 640, 480, 11, 17, 633, 479},
        {"twirl", twirl(0, 90), 640, 480, 0, 0, 640, 480},
        {"twirl swirl part", twirl(37, -400), 641, 482, 13, 7, 601, 481},
        {"wave", wave, 640, 480, 0, 0, 640, 480},
        // Too small to be split: stays on this thread.
        {"twirl small", twirl(25, 10), 50, 40, 0, 0, 50, 40},
        // One row and one column of cells.
        {"pinch strip", pinch(30, 5), 700, 480, 0, 200, 700, 203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = c.make();
        plain->SetCentre(c.w / 2 + 7, c.h / 2 - 5);
        auto expected = Noise(c.w, c.h, 5);
        PlainMesh(*plain, c.left, c.top, c.right, c.bottom, *expected);
        EXPECT_NE(Bytes(*expected), Bytes(*Noise(c.w, c.h, 5))) << "the warp changed nothing";
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            KitSetWorkerThreads(threads);
            auto f = c.make();
            f->SetCentre(c.w / 2 + 7, c.h / 2 - 5);
            auto b = Noise(c.w, c.h, 5);
            f->Process(c.left, c.top, c.right, c.bottom, b.get());
            KitSetWorkerThreads(0);
            EXPECT_TRUE(Bytes(*b) == Bytes(*expected));
        }
    }
}

// A picture a pixel wide or high has no bilinear neighbours to sample: the
// warp leaves it as it was rather than laying down whatever its work memory
// held.
TEST_F(DistortionMeshTest, APictureTooThinToSampleIsLeftAsItWas)
{
    for (auto [w, h] : {std::pair{1, 300}, std::pair{300, 1}}) {
        SCOPED_TRACE(w);
        ImageTwirlDistortFilter twirl;
        twirl.SetAngle(90);
        // A run on a real picture first fills the work memory.
        auto big = Noise(300, 300, 1);
        twirl.Process(0, 0, 300, 300, big.get());
        auto b = Noise(w, h, 2);
        const std::vector<uint8_t> before = Bytes(*b);
        twirl.Process(0, 0, w, h, b.get());
        EXPECT_EQ(Bytes(*b), before);
    }
}

}  // namespace
