// Inverts the filter rectangle in strips of two rows, one continue call per
// strip, reading each strip's output back from the host before writing it.
#include "TestPlugin.h"

#include <algorithm>

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Lumarbo Tests")},
                                                {"name", Pascal("Invert Strips")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("StripsEntry")}});

// Gives input, output and mask the same rows, so that StripsEntry can index all three with one y.
// The last strip is cut at the filter's bottom: a rectangle from 0 to 5 goes as 0-2, 2-4 and 4-5.
void Strip(FilterRecord* r, int top)
{
    r->inRect = r->filterRect;
    r->inRect.top = int16_t(top);
    r->inRect.bottom = int16_t(std::min<int>(top + 2, r->filterRect.bottom));
    r->outRect = r->inRect;
    r->maskRect = r->inRect;
    // Plane bounds are inclusive: three planes give 0 to 2.
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = int16_t(r->planes - 1);
}
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void StripsEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        Strip(r, r->filterRect.top);
    } else if (selector == filterSelectorContinue) {
        const int w = r->outRect.right - r->outRect.left;
        const int h = r->outRect.bottom - r->outRect.top;
        const int planes = r->outHiPlane - r->outLoPlane + 1;
        for (int y = 0; y < h; ++y) {
            const auto* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
            auto* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
            const auto* mask =
                r->haveMask ? static_cast<const uint8_t*>(r->maskData) + y * r->maskRowBytes : nullptr;
            // x counts samples, while the mask holds one byte per pixel: with three planes, x = 7
            // tests mask[2]. Samples under a mask value below 128 are skipped and keep what
            // outData held.
            for (int x = 0; x < w * planes; ++x)
                if (!mask || mask[x / planes] >= 128)
                    out[x] = uint8_t(255 - in[x]);
        }
        // outRect still describes the strip just finished, so its bottom is the next top and no
        // other state is needed between calls.
        if (r->outRect.bottom < r->filterRect.bottom)
            Strip(r, r->outRect.bottom);
        else
            NoRects(r);
    }
}
