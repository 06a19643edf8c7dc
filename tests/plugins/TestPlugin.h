// Shared by the test plug-in modules: builds PiPL bytes and walks the
// record's rectangles the way simple filters do.
#pragma once

#include "effects/core/PluginInterface.h"

#include <cstring>
#include <string>
#include <vector>

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace testplugin {

inline void Put32(std::vector<unsigned char>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

inline uint32_t Code(const char (&k)[5])
{
    return (uint32_t(uint8_t(k[0])) << 24) | (uint32_t(uint8_t(k[1])) << 16) | (uint32_t(uint8_t(k[2])) << 8) |
           uint32_t(uint8_t(k[3]));
}

struct Property {
    const char* key;
    std::string data;
};

inline std::vector<unsigned char> PiPL(const std::vector<Property>& props)
{
    std::vector<unsigned char> v = {1, 0};
    Put32(v, 0);
    Put32(v, uint32_t(props.size()));
    for (const Property& p : props) {
        Put32(v, Code("8BIM"));
        char key[5];
        std::memcpy(key, p.key, 5);
        Put32(v, (uint32_t(uint8_t(key[0])) << 24) | (uint32_t(uint8_t(key[1])) << 16) |
                     (uint32_t(uint8_t(key[2])) << 8) | uint32_t(uint8_t(key[3])));
        Put32(v, 0);
        Put32(v, uint32_t(p.data.size()));
        v.insert(v.end(), p.data.begin(), p.data.end());
    }
    return v;
}

inline std::string Pascal(const std::string& s)
{
    return std::string(1, char(s.size())) + s;
}

inline std::string Mode(bool grey, bool rgb)
{
    return std::string(1, char((grey ? 0x40 : 0) | (rgb ? 0x10 : 0))) + std::string(3, '\0');
}

inline std::string CStr(const std::string& s)
{
    return s + std::string(1, '\0');
}

// Inverts the planes of the filter rectangle in one continue call, leaving
// pixels the mask excludes (published polarity: 255 filters). Without a mask
// a row is one plain run of bytes, as a simple filter walks it.
inline void InvertContinue(FilterRecord* r)
{
    const int w = r->filterRect.right - r->filterRect.left;
    const int h = r->filterRect.bottom - r->filterRect.top;
    const int planes = r->outHiPlane - r->outLoPlane + 1;
    for (int y = 0; y < h; ++y) {
        const auto* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
        auto* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
        if (!r->haveMask) {
            for (int i = 0; i < w * planes; ++i)
                out[i] = uint8_t(255 - in[i]);
            continue;
        }
        const auto* mask = static_cast<const uint8_t*>(r->maskData) + y * r->maskRowBytes;
        for (int x = 0; x < w; ++x)
            if (mask[x] >= 128)
                for (int p = 0; p < planes; ++p)
                    out[x * planes + p] = uint8_t(255 - in[x * planes + p]);
    }
}

// Asks the host's colour picker for a colour and fills the output with it,
// reporting progress after each row when asked.
inline void FillWithPickedColour(FilterRecord* r, bool progress)
{
    ColorServicesInfo info{};
    info.infoSize = sizeof info;
    info.selector = 0;
    info.resultSpace = -1;
    r->colorServices(&info);
    const int w = r->filterRect.right - r->filterRect.left;
    const int h = r->filterRect.bottom - r->filterRect.top;
    for (int y = 0; y < h; ++y) {
        auto* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
        for (int x = 0; x < w; ++x)
            for (int p = 0; p < 3; ++p)
                out[3 * x + p] = uint8_t(info.colorComponents[p]);
        if (progress)
            r->progressProc(y + 1, h);
    }
}

inline void WholeRects(FilterRecord* r)
{
    r->inRect = r->filterRect;
    r->outRect = r->filterRect;
    r->maskRect = r->filterRect;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = int16_t(r->planes - 1);
}

inline void NoRects(FilterRecord* r)
{
    std::memset(&r->inRect, 0, sizeof r->inRect);
    std::memset(&r->outRect, 0, sizeof r->outRect);
    std::memset(&r->maskRect, 0, sizeof r->maskRect);
}

} // namespace testplugin
