/*
 * Checks which preference values reach the registry and when: a load fills in defaults, a save
 * writes what the object holds, and gates decide which sections take part. The tests seed the
 * store through AppKey(), load, change values through setters, save, and read the store back with
 * Stored(), so seeding has to come before LoadAll. CountingSettings stands in as a further
 * registered section whose calls can be counted.
 */
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/Preferences.h"

namespace {

class PreferencesTest : public DocumentFixture {
protected:
    // Reads the registry and not the preferences object, so a test sees what was really written.
    // The odd start value keeps a failed read that leaves it alone from passing as an expected 0
    // or 1.
    DWORD Stored(const char* name)
    {
        DWORD value = 0xDEADBEEF;
        EXPECT_TRUE(AppKey().ReadDword("Preferences", name, value)) << name;
        return value;
    }
};

// Counts its loads and saves.
class CountingSettings : public CConfigurable {
public:
    const char* GetSectionName() const override { return "Counting"; }
    void SaveSection(const char*) override { ++saves; }
    void LoadSection(const char*) override { ++loads; }
    int loads = 0;
    int saves = 0;
};

}  // namespace

TEST_F(PreferencesTest, FreshProfileWritesEveryDefault)
{
    CPreferences* prefs = GetPreferences();
    // The preferences object is itself registration 0, the base count that SaveGates returns to
    // once its own sections are unregistered.
    EXPECT_EQ(prefs->GetRegistrationCount(), 1);
    EXPECT_EQ(prefs->GetRegistration(0).m_pConfigurable, prefs);
    prefs->LoadAll();

    const struct {
        const char* name;
        DWORD value;
    } defaults[] = {
        {"Show Rulers", 1},         {"Units", 7},
        {"Print Zoom", 100},        {"Print Tile Overlap", 0},
        {"Print to Fit", 1},        {"Print File Info", 0},
        {"Print Crop Marks", 0},    {"Print Tile", 0},
        {"Startup Wizard", 1},      {"Show File Preview", 1},
        {"Image Width", 400},       {"Image Height", 400},
        {"Image Units", 0},         {"Image Background", 0},
        {"Image Resolution", 96},   {"Resolution Units", 0},
        {"Undo Enabled", 1},        {"Undo memory percentage", 50},
        {"Undo compression level", 5}, {"Undo use disk", 0},
        {"Undo disk size", 0x8000000}, {"CheckerSize", 8},
        {"CheckerColour1", 0xFFFFFF}, {"CheckerColour2", 0xCCCCCC},
        {"SnapgridSpacingX", 1000}, {"SnapgridSpacingY", 1000},
        {"SnapgridColour", 0xFF0000}, {"ViewWebPages", 1},
        {"ViewWebPagesDays", 30},   {"ViewWebPagesLast", 0},
        {"Save On Exit", 1},        {"Save Preferences", 1},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(Stored(d.name), d.value) << d.name;
    CString screen;
    EXPECT_TRUE(AppKey().ReadString("Preferences", "Screen", screen));
    EXPECT_TRUE(screen.IsEmpty());
    // The colours are not written on load.
    DWORD colour = 0;
    EXPECT_FALSE(AppKey().ReadDword("Preferences", "ForeColour", colour));
    EXPECT_EQ(prefs->GetForeColour(), 0u);
    EXPECT_EQ(prefs->GetBackColour(), 0xFFFFFFu);

    // Show Rulers goes from 1 after the load to 0 after the save, so the defaults have to be
    // compared before this call.
    prefs->SaveAll();
    EXPECT_EQ(Stored("Show Rulers"), 0u);
    EXPECT_EQ(Stored("ForeColour"), 0u);
    EXPECT_EQ(Stored("BackColour"), 0xFFFFFFu);
}

TEST_F(PreferencesTest, StoredValuesAndTheirConversions)
{
    AppKey().WriteDword("Preferences", "Print Tile Overlap", 5);
    // Spacings are stored in thousandths: 2500 loads as 2.5 and 1 as 0.001.
    AppKey().WriteDword("Preferences", "SnapgridSpacingX", 2500);
    AppKey().WriteDword("Preferences", "SnapgridSpacingY", 1);
    // 70000 does not fit in 16 bits: 70000 - 65536 = 4464 is what stays, and is also what the save
    // writes back.
    AppKey().WriteDword("Preferences", "Undo memory percentage", 70000);
    AppKey().WriteDword("Preferences", "ForeColour", 0x123456);
    AppKey().WriteString("Preferences", "BackColour", "not a number");
    AppKey().WriteString("Preferences", "Units", "wrong type");

    CPreferences* prefs = GetPreferences();
    prefs->LoadAll();
    int h = 0, v = 0;
    prefs->GetPrintTileOverlap(h, v);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(v, 5);
    EXPECT_FLOAT_EQ(prefs->GetSnapgridSpacingX(), 2.5f);
    EXPECT_FLOAT_EQ(prefs->GetSnapgridSpacingY(), 0.001f);
    // Kept in 16 bits; budgets use it brought into 1..100.
    EXPECT_EQ(prefs->GetUndoMemoryPercentage(), 4464);
    EXPECT_EQ(prefs->GetUndoMemoryBudgetPercent(), 100);
    EXPECT_EQ(prefs->GetForeColour(), 0x123456u);
    EXPECT_EQ(prefs->GetBackColour(), 0xFFFFFFu);
    // A value of the wrong type is replaced by the default.
    EXPECT_EQ(prefs->GetUnits(), 7);
    EXPECT_EQ(Stored("Units"), 7u);

    // The store has one number for both directions: the horizontal 5 is saved, and the vertical 8
    // would be 5 after the next load.
    prefs->SetPrintTileOverlap(5, 8);
    prefs->SaveAll();
    EXPECT_EQ(Stored("Print Tile Overlap"), 5u);
    EXPECT_EQ(Stored("SnapgridSpacingX"), 2500u);
    EXPECT_EQ(Stored("SnapgridSpacingY"), 1u);
    EXPECT_EQ(Stored("Undo memory percentage"), 4464u);
}

TEST_F(PreferencesTest, SnapSpacingAndBudgetEdges)
{
    EXPECT_FLOAT_EQ(CPreferences::SpacingFromStored(0), 1.0f);
    // DWORD(-5) is 4294967291; like 0 it gives the fallback of 1, not a spacing of about four
    // million.
    EXPECT_FLOAT_EQ(CPreferences::SpacingFromStored(DWORD(-5)), 1.0f);
    EXPECT_EQ(CPreferences::SpacingToStored(2.5f), 2500u);
    CPreferences* prefs = GetPreferences();
    prefs->SetUndoMemoryPercentage(0);
    EXPECT_EQ(prefs->GetUndoMemoryBudgetPercent(), 1);
    prefs->SetUndoMemoryPercentage(50);
    EXPECT_EQ(prefs->GetUndoMemoryBudgetPercent(), 50);
}

TEST_F(PreferencesTest, SaveGates)
{
    CountingSettings withPrefs, always, onExit;
    CPreferences* prefs = GetPreferences();
    prefs->RegisterConfigurable(&withPrefs, CPrefConfig::kSaveWithPreferences);
    prefs->RegisterConfigurable(&always, CPrefConfig::kSaveAlways);
    prefs->RegisterConfigurable(&onExit, CPrefConfig::kSaveOnExit);

    AppKey().WriteDword("Preferences", "Save Preferences", 0);
    prefs->LoadAll();
    EXPECT_EQ(withPrefs.loads, 1);
    EXPECT_FALSE(prefs->GetSavePreferences());
    prefs->SetForeColour(0x0000FF);
    prefs->SetSaveOnExit(false);
    // The 3 must not reach the store: the 7 that the load wrote as the default is still there
    // after the save.
    prefs->SetUnits(3);
    prefs->SaveAll();
    EXPECT_EQ(withPrefs.saves, 0);
    EXPECT_EQ(always.saves, 1);
    EXPECT_EQ(onExit.saves, 0);
    // The table itself is gated too; the four values are always written.
    EXPECT_EQ(Stored("Units"), 7u);
    EXPECT_EQ(Stored("ForeColour"), 0x0000FFu);
    EXPECT_EQ(Stored("Save On Exit"), 0u);
    EXPECT_EQ(Stored("Save Preferences"), 0u);

    // The registered objects are locals, so they have to be taken out before the test returns, or
    // a later load or save would call into dead objects.
    prefs->UnregisterConfigurable(&withPrefs);
    prefs->UnregisterConfigurable(&always);
    prefs->UnregisterConfigurable(&onExit);
    EXPECT_EQ(prefs->GetRegistrationCount(), 1);
}
