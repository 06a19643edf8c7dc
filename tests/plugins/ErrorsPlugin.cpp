// RGB-only filters that fail at prepare with fixed codes; every call is
// counted so a test can see that none was made.
#include "TestPlugin.h"

using namespace testplugin;

// Publishes four RGB-only filters that share one helper, which returns the filter's own code at
// prepare and 0 for any other selector. The call counter is exported with C linkage, so a test can
// look it up by its plain name.
extern "C" __attribute__((visibility("default"))) int TestPluginCalls;
int TestPluginCalls = 0;

namespace {
std::vector<unsigned char> Entry(const char* name, const char* symbol)
{
    return PiPL({{"catg", Pascal("Errors")}, {"name", Pascal(name)}, {"mode", Mode(false, true)},
                 {"wx86", CStr(symbol)}});
}
const std::vector<unsigned char> g_e1 = Entry("Fail -30100", "Fail30100");
const std::vector<unsigned char> g_e2 = Entry("Fail -128", "Fail128");
const std::vector<unsigned char> g_e3 = Entry("Fail -30900", "Fail30900");
const std::vector<unsigned char> g_e4 = Entry("Fail -5", "Fail5");

// Counts before looking at the selector, so calls that succeed are included.
void Fail(int16_t selector, int16_t* result, int16_t code)
{
    ++TestPluginCalls;
    *result = selector == filterSelectorPrepare ? code : 0;
}
} // namespace

// Has to stay below the g_e vectors: data() and size() are read during dynamic initialisation,
// which follows the order of definition within a file.
TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_e1.data(), g_e1.size()}, {"PiPL", 16001, g_e2.data(), g_e2.size()},
    {"PiPL", 16002, g_e3.data(), g_e3.size()}, {"PiPL", 16003, g_e4.data(), g_e4.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void Fail30100(int16_t s, FilterRecord*, intptr_t*, int16_t* r) { Fail(s, r, -30100); }
TEST_PLUGIN_EXPORT void Fail128(int16_t s, FilterRecord*, intptr_t*, int16_t* r) { Fail(s, r, -128); }
TEST_PLUGIN_EXPORT void Fail30900(int16_t s, FilterRecord*, intptr_t*, int16_t* r) { Fail(s, r, -30900); }
TEST_PLUGIN_EXPORT void Fail5(int16_t s, FilterRecord*, intptr_t*, int16_t* r) { Fail(s, r, -5); }
