/*
 * Checks a snap grid made of two separate axes: the spacing it starts with, how that widens in a
 * small view, which lines cover the visible range, what is stored in the settings and what is
 * drawn. A grid depends on the global units and on the settings store, so the fixture gives each
 * test a temporary settings folder and freshly set units. With the 1440 document units per inch
 * used here, 0.2 cm is 1440 / 2.54 * 0.2 = 113.386 and an eighth of an inch is 180.
 */
#include "document/SnapGrid.h"

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/Units.h"
#include "document/PaintContext.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// Resets the global unit state before setting it, so that nothing from an earlier call or test
// remains. Call it before building a grid, whose default spacing comes from the unit set at that
// time.
void UseUnits(int code)
{
    ResetUnitsForTests();
    SetDefaultUnit(code);
    SetSecondUnit(code);
    SetBaseResolution(1440.0);
}

class SnapGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-snapgrid-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the name is
        // only valid for folder_ after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
        // The variable is set before the store is reset and the keys are created, so that they are
        // set up with the new folder as root.
        setenv("LUMARBO_SETTINGS_ROOT", folder_.c_str(), 1);
        SettingsStore::ResetForTests();
        CreateRegistryKeys("Lumarbo", "6.0");
        UseUnits(kUnitCentimeters);
    }

    void TearDown() override
    {
        // The keys are deleted while the variable still names the temporary folder. Removing the
        // folder with an error code keeps a failed clean-up from throwing out of the test.
        DeleteRegistryKeys();
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        ResetUnitsForTests();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The result of ReadBinary is not checked here; a failed read shows up in the callers, which
    // compare the content or size of the bytes.
    static std::vector<BYTE> StoredValue()
    {
        std::vector<BYTE> bytes;
        GetRegistryKey(0)->ReadBinary("Preferences", "Snap Grid", bytes);
        return bytes;
    }

    std::string folder_;
};

// A context whose view shows scale device pixels per document unit.
CPaintContext Zoom(float scale, const RECT& update = CRect(0, 0, 1000, 1000), CDC* pDC = nullptr)
{
    // Only the two scale factors are set; shear and shift stay zero, so a device length is the
    // document length times scale.
    return CPaintContext(CLtGeneral(scale, 0.0f, 0.0, 0.0f, scale, 0.0), update, pDC);
}

size_t CountCalls(const CRecordingDC& dc, const char* name)
{
    size_t n = 0;
    for (const GdiRecord& r : dc.GetRecords())
        n += r.name == name;
    return n;
}

TEST_F(SnapGridTest, DefaultSpacingFollowsTheDefaultUnit)
{
    struct Case { int unit; float spacing; };
    // Only centimetres start at 0.2 cm; millimetres share the eighth of an inch used for inches
    // and points. The floats are compared exactly, so the constant has to be the nearest float to
    // the computed value.
    for (const Case c : {Case{kUnitCentimeters, 113.38582611083984f}, Case{kUnitMillimeters, 180.0f},
                         Case{kUnitInches, 180.0f}, Case{kUnitPoints, 180.0f}}) {
        UseUnits(c.unit);
        CSnapGrid grid;
        EXPECT_EQ(grid.GetHorizontal().GetSpacing(), c.spacing) << c.unit;
        EXPECT_EQ(grid.GetVertical().GetSpacing(), c.spacing) << c.unit;
        EXPECT_EQ(grid.GetVertical().GetAxis(), CSnapGridSlice::kVertical);
        EXPECT_TRUE(grid.IsShown());
        EXPECT_EQ(grid.GetColour(), 0x00FF0000u);
    }
}

TEST_F(SnapGridTest, StepWidensToDisplayUnitsOrDecades)
{
    struct Case { int unit; float spacing; int minStep; float step; };
    // The spacing is kept if it reaches minStep; otherwise the unit decides how it widens. In
    // inches, 300 leads to 720 and not to 360, although a quarter inch would reach it too. Points
    // multiply the spacing by 2, 5 or 10: for 1000, 180 * 5 = 900 is too small, so 1800 results.
    const Case cases[] = {
        {kUnitCentimeters, 113.38582611083984f, 50, 113.38582611083984f},  // spacing suffices
        {kUnitCentimeters, 113.38582611083984f, 100, 113.38582611083984f}, // a fifth of a cm
        {kUnitCentimeters, 113.38582611083984f, 200, 566.9291381835938f},  // no divisor fits: 1 cm
        {kUnitInches, 180.0f, 300, 720.0f},                                // half an inch
        {kUnitInches, 180.0f, 800, 1440.0f},                               // whole inch
        {kUnitPoints, 180.0f, 1000, 1800.0f},                              // f x 10
        {kUnitPoints, 180.0f, 200, 360.0f},                                // f x 2
        {kUnitPoints, 180.0f, 500, 900.0f},                                // f x 5
    };
    for (const Case& c : cases) {
        UseUnits(c.unit);
        CSnapGridSlice slice;
        slice.SetSpacing(c.spacing);
        EXPECT_EQ(slice.ComputeStep(c.minStep), c.step) << c.unit << " " << c.minStep;
    }
}

TEST_F(SnapGridTest, LinesStartAtTheOriginsStepTowardTheVisibleStart)
{
    CSnapGridSlice slice;
    float first = 0, step = 0;
    int count = 0;

    // 96 dpi at a twentieth: a tenth of an inch covers 192 document units,
    // so the 0.2 cm grid widens to whole centimetres.
    slice.ComputeLines(first, count, step, 100, 2000, Zoom(0.05f));
    // The four lines are at 0, 566.9, 1133.9 and 1700.8; the next, at 2267.7, lies beyond 2000.
    // The first line may lie before the visible start of 100.
    EXPECT_EQ(step, 566.9291381835938f);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(count, 4);

    // Before the origin the first line rounds toward it, after the start.
    slice.SetOrigin(100);
    slice.SetSpacing(50.0f);
    slice.ComputeLines(first, count, step, 20, 260, Zoom(1.0f));
    // The start is (20 - 100) / 50 = -1.6 steps from the origin, cut to -1, so the first line is
    // at 100 - 50 = 50. Lines at 50, 100, 150, 200 and 250 make five.
    EXPECT_EQ(step, 50.0f);
    EXPECT_EQ(first, 50.0f);
    EXPECT_EQ(count, 5);
}

TEST_F(SnapGridTest, UnusableSpacingFallsBackToTheDefault)
{
    CSnapGrid grid;
    grid.SetSpacing(0.0f, -3.0f);
    EXPECT_EQ(grid.GetHorizontal().GetSpacing(), 113.38582611083984f);
    EXPECT_EQ(grid.GetVertical().GetSpacing(), 113.38582611083984f);
    // NaN compares false with every number, so a test for "zero or less" alone would let it
    // through; infinity passes such a test too.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        grid.GetHorizontal().SetSpacing(bad);
        EXPECT_EQ(grid.GetHorizontal().GetSpacing(), 113.38582611083984f);
    }
}

TEST_F(SnapGridTest, StoredValueIsNineteenBytes)
{
    UseUnits(kUnitInches);
    CSnapGrid grid;
    grid.SetStyle(CSnapGrid::kStyleSolid);
    grid.Save();
    // Two bytes of schema, a four-byte origin and a four-byte float spacing per axis, and one byte
    // for the shown state: 2 + 2 * 8 + 1 = 19. The solid style set above has no place in the
    // value. 180.0f is 0x43340000, lowest byte first.
    const std::vector<BYTE> expected = {0x01, 0x00,                                      // schema
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x43,  // 0, 180.0
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x43,  // 0, 180.0
                                        0x01};
    EXPECT_EQ(StoredValue(), expected);

    // Each axis gets a different change, so a mix-up of axes or of origin and spacing would be
    // noticed on loading.
    grid.GetHorizontal().SetOrigin(-5);
    grid.GetVertical().SetSpacing(12.5f);
    grid.SetShown(FALSE);
    grid.Save();
    CSnapGrid loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetHorizontal().GetOrigin(), -5);
    EXPECT_EQ(loaded.GetVertical().GetSpacing(), 12.5f);
    EXPECT_FALSE(loaded.IsShown());
}

TEST_F(SnapGridTest, MissingOrDamagedValueResetsHiddenAndIsWrittenBack)
{
    // The missing value has to stay first: it relies on the empty folder from SetUp, and each Load
    // in the loop leaves a valid value behind.
    const std::vector<std::vector<BYTE>> damaged = {
        {},                                    // missing
        {0x01, 0x00, 0x05, 0x00},              // cut short
        {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0x34, 0x43, 0, 0, 0, 0, 0, 0, 0x34, 0x43, 1},  // unknown schema
    };
    for (const auto& bytes : damaged) {
        if (!bytes.empty()) {
            ASSERT_TRUE(GetRegistryKey(0)->WriteBinary("Preferences", "Snap Grid", bytes.data(), DWORD(bytes.size())));
        }
        CSnapGrid grid;
        // Values other than the defaults, so that the checks prove Load resets the grid instead of
        // leaving it alone.
        grid.GetHorizontal().SetOrigin(7);
        grid.SetSpacing(33.0f, 44.0f);
        grid.Load();
        EXPECT_EQ(grid.GetHorizontal().GetOrigin(), 0);
        EXPECT_EQ(grid.GetHorizontal().GetSpacing(), 113.38582611083984f);
        EXPECT_EQ(grid.GetVertical().GetSpacing(), 113.38582611083984f);
        // A new grid is shown, but one reset by a failed load is hidden, and that state is what
        // gets written back as the last byte.
        EXPECT_FALSE(grid.IsShown());
        EXPECT_EQ(StoredValue().size(), 19u);
        EXPECT_EQ(StoredValue().back(), 0);
    }

    // A stored spacing of NaN or zero can never step the grid forward.
    std::vector<BYTE> nan = {0x01, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(GetRegistryKey(0)->WriteBinary("Preferences", "Snap Grid", nan.data(), DWORD(nan.size())));
    CSnapGrid grid;
    grid.Load();
    EXPECT_EQ(grid.GetHorizontal().GetSpacing(), 113.38582611083984f);
    EXPECT_EQ(grid.GetVertical().GetSpacing(), 113.38582611083984f);
    EXPECT_TRUE(grid.IsShown());
}

TEST_F(SnapGridTest, DrawsLinesOrDotsOverTheVisibleArea)
{
    UseUnits(kUnitInches);
    CRecordingDC dc(CSize(200, 200));
    CSnapGrid grid;
    grid.SetSpacing(100.0f, 100.0f);
    grid.SetColour(0x000000FF);

    // Identity view: lines at 0, 100, 200 across and down a 250 x 250 area.
    grid.SetStyle(CSnapGrid::kStyleSolid);
    grid.Draw(Zoom(1.0f, CRect(0, 0, 250, 250), &dc));
    const std::vector<std::string> log = dc.GetLog();
    std::vector<std::string> lines;
    for (const std::string& s : log) {
        // Compares only the start of each entry with the call name, which leaves out other
        // recorded calls such as those that set up the pen.
        if (s.rfind("MoveTo", 0) == 0 || s.rfind("LineTo", 0) == 0)
            lines.push_back(s);
    }
    // The order counts: all lines across come before all lines down, and each runs to the edge of
    // the update area, 250, not to the last grid line.
    const std::vector<std::string> expected = {
        "MoveTo(0,0)", "LineTo(250,0)", "MoveTo(0,100)", "LineTo(250,100)", "MoveTo(0,200)", "LineTo(250,200)",
        "MoveTo(0,0)", "LineTo(0,250)", "MoveTo(100,0)", "LineTo(100,250)", "MoveTo(200,0)", "LineTo(200,250)"};
    EXPECT_EQ(lines, expected);

    // Dots: one per intersection, in the grid colour.
    dc.ClearLog();
    grid.SetStyle(0);
    grid.Draw(Zoom(1.0f, CRect(0, 0, 250, 250), &dc));
    EXPECT_EQ(CountCalls(dc, "SetPixelV"), 9u);
    // Three positions on each axis give 3 * 3 = 9 dots, the last at (200, 200). It must also be
    // the last call recorded.
    EXPECT_EQ(dc.GetRecords().back().args, (std::vector<long long>{200, 200, 0xFF}));

    // Hidden, printed or off-screen output shows no grid.
    struct Case { BOOL shown; int flags; };
    // Each case has a single reason to draw nothing: the first has no flags, the other two have
    // the grid shown.
    for (const Case c : {Case{FALSE, 0}, Case{TRUE, CDrawContext::kDrawPrinting}, Case{TRUE, CDrawContext::kDrawOffscreen}}) {
        dc.ClearLog();
        grid.SetShown(c.shown);
        grid.Draw(CDrawContext(CLtGeneral(), CRect(0, 0, 250, 250), &dc, c.flags));
        EXPECT_TRUE(dc.GetRecords().empty()) << c.flags;
    }
}

TEST_F(SnapGridTest, LineCountPerDrawIsCapped)
{
    // A singular view transform gives no minimum step: a tiny spacing over a
    // huge area would otherwise ask for millions of lines.
    CRecordingDC dc(CSize(100, 100));
    CSnapGrid grid;
    grid.SetStyle(CSnapGrid::kStyleDashed);
    grid.SetSpacing(1.0f, 1.0f);
    grid.Draw(CPaintContext(CLtGeneral(0.0f, 0.0f, 0.0, 0.0f, 0.0f, 0.0), CRect(0, 0, 5000000, 5000000), &dc));
    // An exact count, not an upper bound: both axes must reach the cap, and a dashed line counts
    // as one LineTo.
    EXPECT_EQ(CountCalls(dc, "LineTo"), size_t(2 * CSnapGrid::kMaxLinesPerAxis));
}

}  // namespace
