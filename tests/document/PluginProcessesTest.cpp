// What a module does to the machine ends with its run: the processes it
// starts, its crash seen even while a child holds the host's socket, and its
// memory held to the cap.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "document/Preferences.h"
#include "effects/core/AdobePlugin.h"
#include "effects/core/PluginHostProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Picture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(40 + 8 * 8 * 4, 0x40);
    Picture()
    {
        auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
        *hdr = BITMAPINFOHEADER{};
        hdr->biSize = 40;
        hdr->biWidth = 8;
        hdr->biHeight = -8;
        hdr->biPlanes = 1;
        hdr->biBitCount = 32;
    }
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
};

int RunEntry(PluginModuleList& list, const char* name)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        CAdobePlugin* e = list.GetAt(i);
        if (e->GetName().GetStdString() != name)
            continue;
        Picture picture;
        e->SetDIB(picture.Header());
        e->SetFilterRect(0, 0, 8, 8);
        e->SetImageMode(3);
        return e->Run();
    }
    ADD_FAILURE() << name << " not loaded";
    return 1;
}

// Ended: gone, or a zombie waiting for whoever adopted it.
bool Ended(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class PluginProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
        m_pidFile = ::testing::TempDir() + "lumarbo-plugin-children-" + std::to_string(getpid());
        std::remove(m_pidFile.c_str());
        setenv("LUMARBO_TEST_PID_FILE", m_pidFile.c_str(), 1);
        // A host program started now knows the file.
        PluginHostProcess::Instance().Stop();
    }
    void TearDown() override
    {
        // Whatever is left is ended here, so that a failure leaves nothing
        // (a child holding the test's output open would hold up its reader).
        for (pid_t pid : m_seen)
            kill(pid, SIGKILL);
        std::remove(m_pidFile.c_str());
        unsetenv("LUMARBO_TEST_PID_FILE");
        SetPluginHostServices({});
        PluginHostProcess::Instance().Stop();
    }
    std::vector<pid_t> Children() const
    {
        std::vector<pid_t> pids;
        std::ifstream in(m_pidFile);
        for (int pid; in >> pid;)
            pids.push_back(pid_t(pid));
        m_seen.insert(m_seen.end(), pids.begin(), pids.end());
        return pids;
    }
    std::string m_pidFile;
    mutable std::vector<pid_t> m_seen;
};

TEST_F(PluginProcesses, NoProcessAModuleStartedOutlivesItsRun)
{
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(LUMARBO_TEST_HOSTILE_DIR "/ForkHostile.8bf"), 1);
    // The user gives up after a while: without the host's end being seen,
    // a crash would wait for that.
    const Clock::time_point start = Clock::now();
    PluginHostServices services;
    services.abortTest = [start] { return Clock::now() - start > std::chrono::seconds(3); };
    SetPluginHostServices(services);
    const struct {
        const char* name;
        int result;
        size_t children;
    } cases[] = {
        {"Fork Children", 0, 30},
        {"Fork Then Crash", kPluginModuleCrashed, 1},
        // Stopped by the user and ended after the grace.
        {"Fork Then Hang", kPluginUserCancelled, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_pidFile.c_str());
        EXPECT_EQ(RunEntry(list, c.name), c.result);
        const std::vector<pid_t> children = Children();
        ASSERT_EQ(children.size(), c.children);
        // Killed processes are reaped by whoever adopted them; allow it a moment.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(2);
        size_t left = children.size();
        while (left > 0 && Clock::now() < until) {
            left = 0;
            for (pid_t pid : children)
                left += Ended(pid) ? 0 : 1;
            if (left > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(left, 0u);
    }
}

TEST_F(PluginProcesses, AModuleThatAllocatesWithoutEndMeetsTheCap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room for the cap";
#endif
    CPreferences* prefs = GetPreferences();
    const DWORD limit = prefs->GetPictureMemoryLimit();
    prefs->SetPictureMemoryLimit(64);
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(LUMARBO_TEST_HOSTILE_DIR "/GreedyHostile.8bf"), 1);
    EXPECT_EQ(RunEntry(list, "Allocate Forever"), kPluginModuleOutOfMemory);
    prefs->SetPictureMemoryLimit(limit);
}

} // namespace
