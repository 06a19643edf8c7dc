// A plug-in run stopped by the user: from its progress (a module that asks
// the abort test gives up) or from the wait's cancel point (a module that
// never asks has its host process ended a grace later). Either way the
// layer keeps its bytes, the result is the user's cancel, the module is no
// crash, and the next run works.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "DocumentFixture.h"
#include "LockedPixels.h"
#include "document/ModelHost.h"
#include "document/Progress.h"
#include "effects/core/AdobePlugin.h"
#include "effects/core/PluginCrashList.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginHostProcess.h"
#include "effects/core/PluginManager.h"
#include "platform/framework/OperationCancel.h"
#include "raster/LockedLTB.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kModule = LUMARBO_TEST_HOSTILE_DIR "/SlowHostile.8bf";

std::vector<uint8_t> Bytes(const LockedLTB& b)
{
    return BitmapBytes(b);
}

// The progress in place of the program: asks for the stop at the n-th
// report, and notes when.
class StoppingProgress : public CModelHost {
public:
    explicit StoppingProgress(int at) : m_at(at) { Install(); }
    ~StoppingProgress() override { Uninstall(); }
    void SetProgressText(const char*) override {}
    void SendProgress(WPARAM, LPARAM) override
    {
        if (++m_reports == m_at) {
            stoppedAt = Clock::now();
            RequestOperationCancel();
        }
    }
    void EndProgress() override {}
    int Reports() const { return m_reports; }
    Clock::time_point stoppedAt{};

private:
    int m_at;
    int m_reports = 0;
};

class PluginCancelTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
        DestroyPluginManager();
        CreatePluginManager("None", "Default", kProgressMessage);
        ASSERT_EQ(GetPluginManager()->GetModuleList().LoadModule(kModule), 1);
        GetPluginManager()->RebuildCategories();
        SetPluginCancelGrace(kPluginCancelGraceMs);
    }
    void TearDown() override
    {
        DestroyPluginManager();
        DocumentFixture::TearDown();
    }
    static CAdobePlugin* Entry(const char* name) { return GetPluginManager()->FindPlugin("Hostile", name); }
    // A picture of height rows: 10 ms a row for the slow modules.
    static void Fill(LockedLTB& b, int width, int height)
    {
        ASSERT_TRUE(b.Create(width, height, 32, false));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x)
                b.pixels[y * GetSurfaceStride(&b.surface) + x] = uint8_t(x * 7 + y * 13);
    }
    static bool Inverted(const std::vector<uint8_t>& before, const LockedLTB& b)
    {
        const std::vector<uint8_t> after = Bytes(b);
        for (size_t i = 0; i < after.size(); ++i)
            if (i % 4 != 3 && after[i] != uint8_t(255 - before[i]))
                return false;
        return true;
    }
};

TEST_F(PluginCancelTest, AStoppedRunKeepsTheLayerAndTheNextRunWorks)
{
    const struct {
        const char* name;
        bool ended; // the module does not ask: its process is ended
    } cases[] = {{"Slow Invert", false}, {"Slow Deaf Invert", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LockedLTB layer;
        Fill(layer, 40, 300); // three seconds when nobody stops it
        const std::vector<uint8_t> before = Bytes(layer);
        const uint64_t generation = PluginHostProcess::Instance().Generation();
        CPluginFilter filter(Entry(c.name));
        ASSERT_NE(filter.GetEntry(), nullptr);
        filter.SetImageMode(3);
        filter.SetRepeat(true);

        StoppingProgress progress(3);
        Clock::time_point stoppedAt{};
        int pumps = 0;
        // A module that reports no progress is stopped from the wait's
        // cancel point instead, at its third look at the events.
        COperationCancelScope scope(
            [&] {
                if (++pumps == 3 && progress.Reports() == 0) {
                    stoppedAt = Clock::now();
                    RequestOperationCancel();
                }
            },
            20);
        const Clock::time_point start = Clock::now();
        const int result = filter.Apply(&layer);
        const Clock::time_point end = Clock::now();
        if (progress.Reports() >= 3)
            stoppedAt = progress.stoppedAt;
        ASSERT_NE(stoppedAt, Clock::time_point{}) << "the run was never stopped";
        EXPECT_EQ(result, kPluginUserCancelled);
        EXPECT_EQ(Bytes(layer), before);
        EXPECT_LT(end - start, std::chrono::seconds(2)) << "the run went on after the stop";
        RecordProperty(std::string(c.name) + " ms from stop to return",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(end - stoppedAt).count()));
        EXPECT_EQ(PluginHostProcess::Instance().Generation() != generation ||
                      !PluginHostProcess::Instance().IsAlive(),
                  c.ended);
        EXPECT_FALSE(CPluginCrashList::IsListed(kModule)) << "a stop is not a crash";
        EXPECT_FALSE(CAdobePlugin::IsRunning());
    }

    // Nobody stops them now: both finish, on a picture small enough for it,
    // in the host program started again after the one that was ended.
    for (const char* name : {"Slow Invert", "Slow Deaf Invert"}) {
        SCOPED_TRACE(name);
        LockedLTB layer;
        Fill(layer, 16, 8);
        const std::vector<uint8_t> before = Bytes(layer);
        CPluginFilter filter(Entry(name));
        filter.SetImageMode(3);
        filter.SetRepeat(true);
        COperationCancelScope scope;
        EXPECT_EQ(filter.Apply(&layer), 0);
        EXPECT_TRUE(Inverted(before, layer));
    }
}

TEST_F(PluginCancelTest, AModuleThatFinishesAfterTheStopChangesNothing)
{
    // The stop is asked for before the run starts: the module returns its
    // result all the same, but the stop wins.
    LockedLTB layer;
    Fill(layer, 16, 4);
    const std::vector<uint8_t> before = Bytes(layer);
    CPluginFilter filter(Entry("Slow Deaf Invert"));
    filter.SetImageMode(3);
    filter.SetRepeat(true);
    SetPluginCancelGrace(5000);
    {
        COperationCancelScope scope;
        RequestOperationCancel();
        EXPECT_EQ(filter.Apply(&layer), kPluginUserCancelled);
    }
    SetPluginCancelGrace(kPluginCancelGraceMs);
    EXPECT_EQ(Bytes(layer), before);
    EXPECT_TRUE(PluginHostProcess::Instance().IsAlive()) << "the module returned: its process goes on";
}

}  // namespace
