// The custom colour table: what it reads from and leaves in the settings.
#include "Libraries/General/RegistryKey.h"
#include "controls/RegColourTable.h"
#include "platform/common/TCAppRegistry.h"
#include "platform/ui/TUIColourDialog.h"
#include "support/SettingsFolder.h"
#include "support/TestApp.h"

namespace {

// Gives a test its own settings folder and registry keys. The tests work by deleting the shared
// table, which saves it, and asking for it again, which loads what was stored.
class RegColourTableTest : public SettingsFolder {
protected:
    void SetUp() override
    {
        TestApp();
        SettingsFolder::SetUp();
        CreateRegistryKeys("Lumarbo", "6.0");
    }
    void TearDown() override
    {
        // Deleting the table writes to the registry, so it has to come before the keys and the
        // folder go.
        DeleteRegColourTable();
        DeleteRegistryKeys();
        TCAppRegistry::ResetInstance();
        SettingsFolder::TearDown();
    }
    // Reads a stored value as text. A failed read gives "(missing)", which tells an absent value
    // from a stored "0".
    static std::string Value(const char* name)
    {
        CString text;
        return GetRegistryKey(0)->ReadString("Colour Table", name, text) ? text.GetString() : "(missing)";
    }
};

TEST_F(RegColourTableTest, StartsEmptyAndSavesItsCountAsText)
{
    EXPECT_EQ(GetRegColourTable()->GetSize(), 0);
    GetRegColourTable()->Add(0x00FFFFFF);
    GetRegColourTable()->Add(0x80000000);
    DeleteRegColourTable();
    EXPECT_EQ(Value("Num Colours"), "2");
    EXPECT_EQ(Value("0"), "16777215");
    // Colours are stored as signed 32-bit decimals, so the top bit makes this one negative. It has
    // to load again as the same bits.
    EXPECT_EQ(Value("1"), "-2147483648");

    CRegColourTable* table = GetRegColourTable();
    ASSERT_EQ(table->GetSize(), 2);
    EXPECT_EQ(table->GetAt(0), 0x00FFFFFFu);
    EXPECT_EQ(table->GetAt(1), 0x80000000u);
}

TEST_F(RegColourTableTest, AnEmptyTableSavesACountOfZero)
{
    EXPECT_EQ(GetRegColourTable()->GetSize(), 0);
    DeleteRegColourTable();
    EXPECT_EQ(Value("Num Colours"), "0");
    EXPECT_EQ(Value("0"), "(missing)");
}

TEST_F(RegColourTableTest, TheDialogsSixteenSlotsTakeTheFirstColoursAndLaterOnesStay)
{
    CRegColourTable* table = GetRegColourTable();
    for (COLORREF c = 1; c <= 18; ++c)
        table->Add(c);
    TUIColourDialog dialog;
    table->FillColourDialog(dialog);
    EXPECT_EQ(dialog.GetCustomColour(0), 1u);
    EXPECT_EQ(dialog.GetCustomColour(15), 16u);
    dialog.setCustomColor(2, QColor(255, 255, 255));
    // Reading back replaces the sixteen entries the dialog can hold. Entry 2 changes from 3 to
    // white, while entries 16 and 17 keep their colours 17 and 18.
    table->ReadColourDialog(dialog);
    ASSERT_EQ(table->GetSize(), 18);
    EXPECT_EQ(table->GetAt(2), 0x00FFFFFFu);
    EXPECT_EQ(table->GetAt(17), 18u);
    DeleteRegColourTable();
    EXPECT_EQ(Value("2"), "16777215");

    // A short table offers white in the slots it does not fill.
    table = GetRegColourTable();
    // The new table has loaded the 18 saved colours, so it is emptied first.
    table->RemoveAll();
    table->Add(5);
    TUIColourDialog fresh;
    table->FillColourDialog(fresh);
    // The dialog hands back all its slots, so a table of one colour grows to kCustomColours
    // entries, white from entry 1 on.
    table->ReadColourDialog(fresh);
    ASSERT_EQ(table->GetSize(), TUIColourDialog::kCustomColours);
    EXPECT_EQ(table->GetAt(0), 5u);
    EXPECT_EQ(table->GetAt(1), 0x00FFFFFFu);
}

TEST_F(RegColourTableTest, AShorterTableLeavesTheHigherValuesUnread)
{
    for (COLORREF c = 1; c <= 8; ++c)
        GetRegColourTable()->Add(c);
    DeleteRegColourTable();
    CRegColourTable* table = GetRegColourTable();
    table->RemoveAll();
    for (COLORREF c = 11; c <= 15; ++c)
        table->Add(c);
    // The second save overwrites the count and values 0 to 4. Values 5 to 7 remain from the first
    // save, so value 7 still holds 8, and the count of 5 keeps them from being loaded.
    DeleteRegColourTable();
    EXPECT_EQ(Value("Num Colours"), "5");
    EXPECT_EQ(Value("4"), "15");
    EXPECT_EQ(Value("7"), "8");
    EXPECT_EQ(GetRegColourTable()->GetSize(), 5);
}

TEST_F(RegColourTableTest, DamagedValuesReadAsZeroAndCountsAreBounded)
{
    CRegistryKey* user = GetRegistryKey(0);
    // A negative count or one that is no number gives an empty table, and one too large for 32
    // bits ends at the maximum.
    const struct {
        const char* count;
        int size;
    } cases[] = {{"3", 3}, {"-4", 0}, {"junk", 0}, {"99999999999", CRegColourTable::kMaxColours}};
    for (const auto& c : cases) {
        ASSERT_TRUE(user->WriteString("Colour Table", "Num Colours", c.count));
        ASSERT_TRUE(user->WriteString("Colour Table", "0", "not a number"));
        ASSERT_TRUE(user->WriteString("Colour Table", "1", "255"));
        CRegColourTable table;
        ASSERT_EQ(table.GetSize(), c.size) << c.count;
        if (c.size >= 2) {
            EXPECT_EQ(table.GetAt(0), 0u);
            EXPECT_EQ(table.GetAt(1), 255u);
        }
        table.RemoveAll();
    }
}

TEST_F(RegColourTableTest, MissingColoursOfADamagedCountAreNotWrittenBack)
{
    CRegistryKey* user = GetRegistryKey(0);
    ASSERT_TRUE(user->WriteString("Colour Table", "Num Colours", "4096"));
    ASSERT_TRUE(user->WriteString("Colour Table", "1", "255"));
    ASSERT_TRUE(user->WriteString("Colour Table", "2", "junk"));
    {
        // The count fills the table although only values 1 and 2 are stored. The block ends the
        // table's life before the values are checked: entries that had no stored value are not
        // saved, so a damaged count does not fill the settings with zeros.
        CRegColourTable table;
        ASSERT_EQ(table.GetSize(), CRegColourTable::kMaxColours);
    }
    EXPECT_EQ(Value("Num Colours"), "4096");
    EXPECT_EQ(Value("0"), "(missing)");
    EXPECT_EQ(Value("1"), "255");
    EXPECT_EQ(Value("2"), "0");   // stored, so rewritten as what it read
    EXPECT_EQ(Value("4095"), "(missing)");
    CRegColourTable back;
    ASSERT_EQ(back.GetSize(), CRegColourTable::kMaxColours);
    EXPECT_EQ(back.GetAt(1), 255u);
    back.RemoveAll();
}

}  // namespace
