// Asks the host's colour picker for a colour and fills the filter rectangle
// with it; reports progress once per row.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Lumarbo Tests")},
                                                {"name", Pascal("Fill With Picked Colour")},
                                                {"mode", Mode(false, true)},
                                                {"wx86", CStr("ColourEntry")}});
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void ColourEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        WholeRects(r);
    } else if (selector == filterSelectorContinue) {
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
            r->progressProc(y + 1, h);
        }
        NoRects(r);
    }
}
