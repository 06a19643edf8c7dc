// Two filters in one module, named to show byte order in the menu; both do
// nothing. The second PiPL shares the category.
#include "TestPlugin.h"

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_alpha = PiPL({{"catg", Pascal("Lumarbo Tests")},
                                                 {"name", Pascal("alpha")},
                                                 {"mode", Mode(false, true)},
                                                 {"wx86", CStr("NoOpEntry")}});
const std::vector<unsigned char> g_zeta = PiPL({{"catg", Pascal("Lumarbo Tests")},
                                                {"name", Pascal("Zeta")},
                                                {"mode", Mode(false, true)},
                                                {"wx86", CStr("NoOpEntry")}});
// A PIMI beside PiPL resources is never read.
const std::string g_pimi = std::string(2, '\0') + CStr("Ignored");
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_alpha.data(), g_alpha.size()},
    {"PiPL", 16001, g_zeta.data(), g_zeta.size()},
    {"PIMI", 1, reinterpret_cast<const unsigned char*>(g_pimi.data()), g_pimi.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void NoOpEntry(int16_t, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
}
TEST_PLUGIN_EXPORT void ENTRYPOINT1(int16_t, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
}
