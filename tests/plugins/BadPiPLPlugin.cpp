// Resources that promise more than they hold: a property count of a
// million, and a property whose length runs past the end.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
std::vector<unsigned char> Truncated()
{
    std::vector<unsigned char> v = PiPL({{"catg", Pascal("Broken")}, {"name", Pascal("Broken")}});
    v[6] = 0x40; // count 0x000F4240 = 1,000,000
    v[7] = 0x42;
    v[8] = 0x0F;
    // The last property's length claims 4 GB.
    v[v.size() - 7 - 4] = 0xFF;
    v[v.size() - 7 - 3] = 0xFF;
    v[v.size() - 7 - 2] = 0xFF;
    v[v.size() - 7 - 1] = 0xFF;
    return v;
}
const std::vector<unsigned char> g_bad = Truncated();
const unsigned char g_tiny[3] = {1, 0, 0};
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_bad.data(), g_bad.size()},
    {"PiPL", 16001, g_tiny, sizeof g_tiny},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void wx86(int16_t, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
}
