// A whole filter run inside the host gives the same picture on one thread
// and on several: the plane transfers and the final commit split their rows
// over the cores once the picture is large.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <vector>

#include "pluginhost/HostedModules.h"

#ifdef LUMARBO_TEST_PLUGIN_DIR
namespace {

constexpr int kW = 701, kH = 503; // above the size that goes to the cores, odd on purpose

std::vector<uint8_t> NoisyDib()
{
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(kW) * kH * 4);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = kW;
    hdr->biHeight = -kH;
    hdr->biPlanes = 1;
    hdr->biBitCount = 32;
    uint32_t x = 2463534242u;
    for (size_t i = sizeof(BITMAPINFOHEADER); i < dib.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        dib[i] = uint8_t(x);
    }
    return dib;
}

std::vector<uint8_t> RunOn(int threads, const char* module, int16_t mode, bool masked, bool part)
{
    omp_set_num_threads(threads);
    HostedModules modules;
    const auto filters = modules.Load(std::string(LUMARBO_TEST_PLUGIN_DIR) + "/" + module);
    EXPECT_EQ(filters.size(), 1u) << module;
    std::vector<uint8_t> dib = NoisyDib();
    if (filters.empty())
        return dib;
    std::vector<uint8_t> mask(size_t(kW) * kH);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = (i * 7919 % 13) < 5 ? 255 : 0; // 0 marks a pixel to filter
    HostedImage image;
    image.dib = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    image.mask = masked ? mask.data() : nullptr;
    image.imageMode = mode;
    if (part) {
        image.rect[0] = 33, image.rect[1] = 17, image.rect[2] = kW - 5, image.rect[3] = kH - 40;
    } else {
        image.rect[2] = kW, image.rect[3] = kH;
    }
    EXPECT_EQ(filters[0]->Run(image), 0);
    return dib;
}

} // namespace

TEST(HostedPluginThreads, ARunGivesTheSameBytesOnAnyNumberOfThreads)
{
    const int many = std::max(omp_get_max_threads(), 4);
    const std::vector<uint8_t> start = NoisyDib();
    for (const char* module : {"InvertPlugin.8bf", "TilesPlugin.8bf"})
        for (const int16_t mode : {int16_t(3), int16_t(1)})
            for (const bool masked : {false, true})
                for (const bool part : {false, true}) {
                    const auto one = RunOn(1, module, mode, masked, part);
                    const auto several = RunOn(many, module, mode, masked, part);
                    EXPECT_NE(one, start) << module << " changed nothing";
                    EXPECT_EQ(one, several) << module << " mode " << mode << (masked ? " masked" : "")
                                            << (part ? " part" : "");
                }
    omp_set_num_threads(many);
}
#endif
