// Filters that start processes of their own: "Fork Children" leaves 30
// children that ignore SIGTERM and returns; "Fork Then Crash" leaves one
// (which keeps the host's socket open) and then dies; "Fork Then Hang"
// leaves one and never returns, whatever the abort test says. Each child's id is
// appended to the file $LUMARBO_TEST_PID_FILE, when set.
#include "TestPlugin.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace testplugin;

namespace {
const std::vector<unsigned char> g_children = PiPL({{"catg", Pascal("Hostile")},
                                                    {"name", Pascal("Fork Children")},
                                                    {"mode", Mode(true, true)},
                                                    {"wx86", CStr("ForkChildrenEntry")}});
const std::vector<unsigned char> g_crash = PiPL({{"catg", Pascal("Hostile")},
                                                 {"name", Pascal("Fork Then Crash")},
                                                 {"mode", Mode(true, true)},
                                                 {"wx86", CStr("ForkThenCrashEntry")}});
const std::vector<unsigned char> g_hang = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Fork Then Hang")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("ForkThenHangEntry")}});
int* volatile g_nowhere = nullptr;

void Fork()
{
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGTERM, SIG_IGN);
        for (;;)
            pause();
    }
    if (pid < 0)
        return;
    if (const char* file = std::getenv("LUMARBO_TEST_PID_FILE")) {
        const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            char line[32];
            const int n = std::snprintf(line, sizeof line, "%d\n", int(pid));
            if (write(fd, line, size_t(n)) != n)
                (void)0;
            close(fd);
        }
    }
}
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_children.data(), g_children.size()},
    {"PiPL", 16001, g_crash.data(), g_crash.size()},
    {"PiPL", 16002, g_hang.data(), g_hang.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void ForkChildrenEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        for (int i = 0; i < 30; ++i)
            Fork();
        NoRects(r);
    }
}

TEST_PLUGIN_EXPORT void ForkThenCrashEntry(int16_t selector, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        Fork();
        *g_nowhere = 1;
    }
}

TEST_PLUGIN_EXPORT void ForkThenHangEntry(int16_t selector, FilterRecord*, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        Fork();
        for (;;)
            pause();
    }
}
