// Writes through a null pointer as soon as it is called: the host program
// dies in the middle of a run.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Crash")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("CrashEntry")}});
int* volatile g_nowhere = nullptr;
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void CrashEntry(int16_t, FilterRecord*, intptr_t*, int16_t* result)
{
    *g_nowhere = 1;
    *result = 0;
}
