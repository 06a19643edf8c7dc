// Inverts the image (RGB and greyscale) in the continue loop; keeps a count
// in its parameters handle to show that the record's state persists.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Lumarbo Tests")},
                                                {"name", Pascal("Invert")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("InvertEntry")}});
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void InvertEntry(int16_t selector, FilterRecord* r, intptr_t* data, int16_t* result)
{
    *result = 0;
    switch (selector) {
    case filterSelectorParameters:
        if (!r->parameters)
            r->parameters = r->handleProcs->newProc(4);
        break;
    case filterSelectorStart:
        WholeRects(r);
        break;
    case filterSelectorContinue:
        InvertContinue(r);
        NoRects(r);
        break;
    case filterSelectorFinish:
        ++*data;
        break;
    default:
        break;
    }
}
