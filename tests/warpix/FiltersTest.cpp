/*
 * Checks the warp filters as plain coordinate functions, along with the list that holds them and
 * the functions the library exports. Transform() changes a position in place, so no picture is
 * rendered here; a filter gets its size and parameters, then Prepare(), before it is used. The
 * list passes the source picture's size on to its filters and numbers them by position. The
 * exported enumeration keeps its place between calls, so its results depend on the calls made
 * before.
 */
#include "WarpixTestSupport.h"

#include "warpix/PlugInApp.h"
#include "warpix/PlugInFilter.h"
#include "warpix/PlugInFilterList.h"
#include "warpix/WarpixExports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <memory>

TEST(PlugInFilters, DefaultsAndNames)
{
    struct Row {
        const char* name;
        uint32_t v0, v1, v2;
        const char* p0;
        const char* p1;
    };
    // Rows stand in list order, since the loop also checks that each name is found at its own
    // index.
    const Row rows[] = {
        {"Twirl", 3, 0, 1, "Intensity", "Angle"},
        {"Ripples", 30, 0, 2, "Ripples", "Angle"},
        {"Wave", 28, 24, 1, "Intensity", "Waves"},
        {"Pinch/Punch", 28, 0, 1, "Intensity", "Angle"},
    };
    PlugInFilterList list;
    ASSERT_EQ(list.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The parameter getters read the selected filter, so the selection has to come first.
        list.SelectByName(rows[i].name);
        ASSERT_EQ(list.FindByName(rows[i].name), i);
        EXPECT_EQ(list.GetParameter(0), rows[i].v0) << rows[i].name;
        EXPECT_EQ(list.GetParameter(1), rows[i].v1) << rows[i].name;
        EXPECT_EQ(list.GetParameter(2), rows[i].v2) << rows[i].name;
        EXPECT_STREQ(list.GetParameterName(0), rows[i].p0);
        EXPECT_STREQ(list.GetParameterName(1), rows[i].p1);
        // A filter has three parameters, 0 to 2. Past them the name is an empty string, not null,
        // and the value is 0.
        EXPECT_STREQ(list.GetParameterName(3), "");
        EXPECT_EQ(list.GetParameter(7), 0u);
    }
    // Names are matched by exact case; -1 means not found.
    EXPECT_EQ(list.FindByName("twirl"), -1);
}

namespace {

// Builds one filter ready for Transform(), with ids in the same order as the list. Any id other
// than 0 to 2 gives PinchPunchFilter, and the third parameter keeps its default.
std::unique_ptr<PlugInFilter> Make(int id, uint32_t p0, uint32_t p1, int w, int h)
{
    std::unique_ptr<PlugInFilter> f;
    switch (id) {
    case 0: f = std::make_unique<TwirlFilter>(); break;
    case 1: f = std::make_unique<RipplesFilter>(); break;
    case 2: f = std::make_unique<WaveFilter>(); break;
    default: f = std::make_unique<PinchPunchFilter>(); break;
    }
    f->SetImageSize(w, h);
    f->SetParameter(0, p0);
    f->SetParameter(1, p1);
    // Comes last, when the size and both parameters are already in place.
    f->Prepare();
    return f;
}

} // namespace

TEST(PlugInFilters, NeutralSettingsMoveNothingAndAngleNineTurns270Degrees)
{
    const int W = 40, H = 30;
    struct Neutral {
        int id;
        uint32_t p0, p1;
    };
    // Zero is not neutral for every filter: pinch/punch rests at 18, where 0.75 - 18 / 24 is 0.
    // Wave is still with intensity 0 even though its wave count stays at 24.
    for (const Neutral& n : {Neutral{0, 0, 0}, Neutral{1, 0, 0}, Neutral{2, 0, 24}, Neutral{3, 18, 0}}) {
        auto f = Make(n.id, n.p0, n.p1, W, H);
        for (int y = 0; y < H; y += 3)
            for (int x = 0; x < W; x += 3) {
                float fx = float(x), fy = float(y);
                f->Transform(fx, fy);
                // One pixel of leeway allows for rounding inside a filter.
                EXPECT_LE(std::fabs(fx - x), 1.0f) << n.id << " at " << x << "," << y;
                EXPECT_LE(std::fabs(fy - y), 1.0f) << n.id << " at " << x << "," << y;
            }
    }
    // Angle 9: a = 270 turns the (otherwise neutral) result by 270 degrees:
    // (dx, dy) becomes (dy, -dx) about the centre.
    for (int id : {0, 1, 3}) {
        // Wave is left out because its second parameter is a wave count, not an angle. For
        // example, (25, 15) has dx = 5 and dy = 0 and must land on (20, 10).
        auto f = Make(id, id == 3 ? 18 : 0, 9, W, H);
        for (int y = 0; y < H; y += 5)
            for (int x = 0; x < W; x += 5) {
                float fx = float(x), fy = float(y);
                f->Transform(fx, fy);
                EXPECT_NEAR(fx, 20.0f + (y - 15.0f), 1e-3f) << id;
                EXPECT_NEAR(fy, 15.0f - (x - 20.0f), 1e-3f) << id;
            }
    }
}

TEST(PlugInFilters, PinchPunchStrengthFollowsIntensity)
{
    // k = 0.75 - m / 24: 0.75, 0 and -0.75 at 0, 18 and 36. A point inside the
    // centre distance moves by sin(y·180/H) · (cx - r)/cx · dx · k.
    const int W = 100, H = 100;
    const float x = 30, y = 50; // dx = -20, dy = 0, r = 20, sin(90°) = 1
    // Worked through: (50 - 20) / 50 * -20 = -12, so x goes from 30 to 21 at intensity 0, stays at
    // 30 at 18, and reaches 39 at 36.
    for (auto [m, k] : {std::pair{0u, 0.75f}, std::pair{18u, 0.0f}, std::pair{36u, -0.75f}}) {
        auto f = Make(3, m, 0, W, H);
        float fx = x, fy = y;
        f->Transform(fx, fy);
        EXPECT_NEAR(fx, x + (50.0f - 20.0f) / 50.0f * -20.0f * k, 1e-3f) << m;
        EXPECT_NEAR(fy, y, 1e-3f) << m;
    }
}

TEST(PlugInFilters, ListGivesSizeToFiltersAddedBeforeAndAfterTheSource)
{
    PlugInFilterList list;
    // A negative height only marks the row order; the filters must see 7.
    TestDib dib(12, -7);
    list.SetSourceDib(dib.Header());
    list.SelectByName("Wave");
    EXPECT_EQ(list.GetCurrent()->GetWidth(), 12);
    EXPECT_EQ(list.GetCurrent()->GetHeight(), 7);
    // Added after the source was set, so Add() itself has to hand over the size. Index 4 follows
    // the four built-in filters, 0 to 3.
    auto* extra = new TwirlFilter;
    list.Add(extra);
    EXPECT_EQ(extra->GetWidth(), 12);
    EXPECT_EQ(extra->GetHeight(), 7);
    EXPECT_EQ(extra->GetParameterSet().index, 4);
}

TEST(PlugInFilters, ParamSetCopiesOnlyCountEntries)
{
    FilterParamSet a;
    a.name = "x";
    a.index = 2;
    // One less than the number of entries below, so the copy must go by count and drop the third
    // name and value.
    a.count = 2;
    a.names = {"a", "b", "c"};
    a.values = {1, 2, 3};
    FilterParamSet b = a;
    EXPECT_EQ(b.names.size(), 2u);
    EXPECT_EQ(b.values, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(b.index, 2);
}

TEST(WarpixExports, EnumerationHandsOutNamesAndIds)
{
    // Starting values no filter has, so a call that fails to write its results is noticed.
    CString name = "junk";
    int id = -1;
    // Next without First continues from wherever the last enumeration stopped.
    wx_GetFirstFilterIdentity(&name, &id);
    wx_GetNextFilterIdentity(&name, &id);
    EXPECT_STREQ(name, "Ripples");
    wx_GetNextFilterIdentity(&name, &id);
    EXPECT_STREQ(name, "Wave");
    EXPECT_EQ(id, 2);

    // Past the last filter the name turns empty while the id goes on counting and the call still
    // returns 1, so a caller has to stop at the empty name.
    const std::pair<const char*, int> expected[] = {{"Twirl", 0}, {"Ripples", 1}, {"Wave", 2},
                                                    {"Pinch/Punch", 3}, {"", 4}, {"", 5}};
    // Starts over from Twirl even though the enumeration above stopped at Wave.
    EXPECT_EQ(wx_GetFirstFilterIdentity(&name, &id), 1);
    EXPECT_STREQ(name, expected[0].first);
    EXPECT_EQ(id, expected[0].second);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(wx_GetNextFilterIdentity(&name, &id), 1);
        EXPECT_STREQ(name, expected[i].first) << i;
        EXPECT_EQ(id, expected[i].second) << i;
    }
}

TEST(WarpixExports, LibraryExportsOnlyItsThreeFunctions)
{
    // RTLD_NOW resolves the functions at load time, so a missing one fails here with a message
    // from dlerror(). RTLD_LOCAL keeps the library's symbols out of the global scope.
    void* lib = dlopen(WARPIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* fn : {"wx_GetFirstFilterIdentity", "wx_GetNextFilterIdentity", "wx_Go"})
        EXPECT_NE(dlsym(lib, fn), nullptr) << fn;
    // Internal C++ members must not be found. These are mangled names that encode the parameter
    // types, so they have to follow any change of signature or the lookup would find nothing for
    // the wrong reason.
    EXPECT_EQ(dlsym(lib, "_ZN14PlugInRenderer6RenderER12PlugInFilteriiiii"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN11PlugInApp8InstanceEv"), nullptr);
    dlclose(lib);
}
