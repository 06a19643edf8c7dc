// The custom colour table: what it reads from and leaves in the settings.
#include "ShellFixture.h"
#include "commands/RegColourTable.h"

namespace {

// Fills the shared colour table, deletes it so that it saves, and then checks both the raw text in
// the user settings and the table loaded from them. DeleteRegColourTable and the next
// GetRegColourTable together act as save and reload, so that pair has to come between changing the
// table and looking at the result.
class RegColourTableTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Deleting the table writes to the settings, so it happens before the base fixture is torn
        // down.
        DeleteRegColourTable();
        ShellTest::TearDown();
    }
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
    // Colours are saved as signed 32-bit text: 0x80000000 comes out as -2147483648 and must load
    // back as the same bits.
    EXPECT_EQ(Value("1"), "-2147483648");

    CRegColourTable* table = GetRegColourTable();
    ASSERT_EQ(table->GetSize(), 2);
    EXPECT_EQ(table->GetAt(0), 0x00FFFFFFu);
    EXPECT_EQ(table->GetAt(1), 0x80000000u);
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
    DeleteRegColourTable();
    EXPECT_EQ(Value("Num Colours"), "5");
    EXPECT_EQ(Value("4"), "15");
    // The first save wrote values 0 to 7 and the second only 0 to 4, so value 7 still holds 8. The
    // saved count of 5 keeps it from being loaded.
    EXPECT_EQ(Value("7"), "8");
    EXPECT_EQ(GetRegColourTable()->GetSize(), 5);
}

TEST_F(RegColourTableTest, DamagedValuesReadAsZeroAndCountsAreBounded)
{
    CRegistryKey* user = GetRegistryKey(0);
    const struct {
        const char* count;
        // The size expected after loading: a negative or unreadable count gives 0, and a huge one
        // stops at kMaxColours.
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

}  // namespace
