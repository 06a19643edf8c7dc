// The older resource form: a PIMI category and an _8BFM name, entry point
// ENTRYPOINT1. Sets every pixel of the rectangle to mid grey.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
const std::string g_pimi = std::string(2, '\0') + CStr("Old Style");
const std::string g_name = std::string(2, '\0') + CStr("Mid Grey");
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PIMI", 1, reinterpret_cast<const unsigned char*>(g_pimi.data()), g_pimi.size()},
    {"_8BFM", 1, reinterpret_cast<const unsigned char*>(g_name.data()), g_name.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void ENTRYPOINT1(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        WholeRects(r);
    } else if (selector == filterSelectorContinue) {
        const int w = r->filterRect.right - r->filterRect.left;
        const int h = r->filterRect.bottom - r->filterRect.top;
        for (int y = 0; y < h; ++y)
            std::memset(static_cast<uint8_t*>(r->outData) + y * r->outRowBytes, 128, size_t(w * r->planes));
        NoRects(r);
    }
}
