// Crashes in its constructor, while the module is being loaded: before any
// of its resources can be read.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Never Loaded")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("NeverEntry")}});
int* volatile g_nowhere = nullptr;

__attribute__((constructor)) void CrashOnLoad()
{
    *g_nowhere = 1;
}
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void NeverEntry(int16_t, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
}
