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
        FillWithPickedColour(r, true);
        NoRects(r);
    }
}
