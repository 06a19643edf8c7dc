// Allocates and fills 64 MiB blocks without end, as a module with a runaway
// loop would. It gives up (and succeeds) only after 3 GiB, so that a host
// without a memory cap shows it without taking the machine.
#include "TestPlugin.h"

#include <cstring>
#include <vector>

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_pipl = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Allocate Forever")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("GreedyEntry")}});
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_pipl.data(), g_pipl.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void GreedyEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector != filterSelectorStart)
        return;
    constexpr size_t kBlock = size_t(64) << 20;
    std::vector<char*> blocks;
    for (size_t total = 0; total < (size_t(3) << 30); total += kBlock) {
        char* block = new char[kBlock];
        std::memset(block, 1, kBlock);
        blocks.push_back(block);
    }
    for (char* block : blocks)
        delete[] block;
    NoRects(r);
}
