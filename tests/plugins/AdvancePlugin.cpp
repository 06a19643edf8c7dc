// Does all its work during start through the advance-state callback and
// leaves both rectangles empty.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
// Publishes one filter for greyscale and RGB that inverts the whole filter rectangle within the
// start call; every other selector just reports success.
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Lumarbo Tests")},
                                                {"name", Pascal("Advance Invert")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("AdvanceEntry")}});
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void AdvanceEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector != filterSelectorStart)
        return;
    // The rectangles go in first: advanceState() supplies the buffers for the area they name, and
    // InvertContinue() works through those buffers.
    WholeRects(r);
    *result = r->advanceState();
    InvertContinue(r);
    NoRects(r);
}
