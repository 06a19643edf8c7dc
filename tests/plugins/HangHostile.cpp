// Two filters that never finish by themselves: "Hang" ignores the abort
// test, "Until Cancelled" stops with -128 once the abort test says so.
#include "TestPlugin.h"

#include <unistd.h>

using namespace testplugin;

namespace {
// Publishes two filters that do their waiting inside the start call and so never reach a continue
// call. One can be ended only from outside; the other polls the host and leaves with an error code
// once told to abort.
const std::vector<unsigned char> g_hang = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Hang")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("HangEntry")}});
const std::vector<unsigned char> g_until = PiPL({{"catg", Pascal("Hostile")},
                                                 {"name", Pascal("Until Cancelled")},
                                                 {"mode", Mode(true, true)},
                                                 {"wx86", CStr("UntilCancelledEntry")}});
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_hang.data(), g_hang.size()},
    {"PiPL", 16001, g_until.data(), g_until.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void HangEntry(int16_t selector, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
    // pause() returns after a handled signal, so the loop is needed to go back to waiting.
    if (selector == filterSelectorStart)
        for (;;)
            pause();
}

TEST_PLUGIN_EXPORT void UntilCancelledEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector != filterSelectorStart)
        return;
    // The reported progress wraps from 99 back to 0 and never reaches the total: turn 250 reports
    // 50 of 100.
    for (int32_t done = 0;; ++done) {
        r->progressProc(done % 100, 100);
        if (r->abortProc()) {
            *result = -128;
            return;
        }
        // Waits a millisecond between polls instead of spinning on a core.
        usleep(1000);
    }
}
