#include <gtest/gtest.h>

#include "platform/framework/ArchiveBytes.h"
#include "raster/ColourTable.h"
#include "raster/RefColour.h"

#include <climits>

namespace {

using ArchiveBytes::Hex;

std::unique_ptr<CRefColour> Reference(const char* refName, int tint, const char* name = "")
{
    auto colour = std::make_unique<CRefColour>(0u, CString(name));
    colour->SetRefName(refName);
    colour->SetTint(tint);
    return colour;
}

// Installs a table for the test and removes it afterwards.
class WithColourTable : public ::testing::Test {
protected:
    void SetUp() override { SetColourTable(&table_); }
    void TearDown() override { SetColourTable(nullptr); }
    CColourTable table_;
};

TEST(ApplyTint, LightensDarkensAndClamps)
{
    const COLORREF colour = RGB(64, 255, 128);
    struct Case {
        int tint;
        COLORREF expected;
    } cases[] = {
        {-50, RGB(32, 127, 64)},   {50, RGB(160, 255, 192)}, {-100, RGB(0, 0, 0)},
        {100, RGB(255, 255, 255)}, {-150, RGB(0, 0, 0)},     {150, RGB(255, 255, 255)},
        {INT_MIN, RGB(0, 0, 0)},   {INT_MAX, RGB(255, 255, 255)},  // stored tints of any size
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyTint(colour, c.tint), c.expected) << c.tint;
    EXPECT_EQ(ApplyTint(0x7F000000u | colour, 0), 0x7F000000u | colour);  // tint 0: all 32 bits kept
    EXPECT_EQ(ApplyTint(0x7F000000u | colour, 1) >> 24, 0u);
}

TEST(RefColour, ConstructsCopiesAndCompares)
{
    EXPECT_EQ(CRefColour(1).GetColour(), 0xFFFFFFu);
    EXPECT_EQ(CRefColour(0).GetColour(), 0u);
    EXPECT_EQ(CRefColour(2).GetColour(), 0u);

    CRefColour a(RGB(1, 2, 3), "A");
    a.SetRefName("B");
    a.SetTint(-20);
    const auto copy = CRefColour::CreateCopy(a);
    EXPECT_TRUE(copy->IsEqual(a));
    EXPECT_EQ(copy->GetRefName(), CString("B"));
    copy->SetTint(20);
    EXPECT_FALSE(copy->IsEqual(a));
    CRefColour b;
    b.Assign(a);
    EXPECT_TRUE(b.IsEqual(a));
}

TEST(RefColour, UnlinkAndRename)
{
    CRefColour a(0x00FF0000u, "A");
    a.Unlink();
    EXPECT_EQ(a.GetValue(), 0x00FF0000u);
    EXPECT_TRUE(a.GetName().IsEmpty());
    EXPECT_TRUE(a.GetRefName().IsEmpty());

    auto self = Reference("A", 0, "A");
    self->Rename("A", "B");
    EXPECT_EQ(self->GetName(), CString("B"));
    EXPECT_EQ(self->GetRefName(), CString("B"));
}

TEST(RefColour, WithoutATableAReferenceIsBlack)
{
    const auto dark = Reference("Missing", 0);
    EXPECT_EQ(dark->GetColour(), 0u);
    const auto tinted = Reference("Missing", 50);
    EXPECT_EQ(tinted->GetColour(), RGB(128, 128, 128));
    EXPECT_FALSE(tinted->RefersTo("Missing2"));
    EXPECT_TRUE(tinted->RefersTo("Missing"));  // the first step needs no table
    tinted->Unlink();
    EXPECT_EQ(tinted->GetValue(), RGB(128, 128, 128));
    EXPECT_EQ(tinted->GetTint(), 0);
}

TEST_F(WithColourTable, ReferencesResolveThroughTheChainWithEachTint)
{
    table_.Add(std::make_unique<CRefColour>(RGB(32, 64, 128), "Base"));
    table_.Add(Reference("Base", 50, "Light"));
    const auto colour = Reference("Light", -50);

    EXPECT_EQ(colour->GetColour(), ApplyTint(ApplyTint(RGB(32, 64, 128), 50), -50));
    EXPECT_EQ(table_.GetColourByName("Light"), ApplyTint(RGB(32, 64, 128), 50));
    EXPECT_EQ(table_.GetColourByName("light"), 0u);  // names compare case-sensitively
    EXPECT_TRUE(colour->RefersTo("Base"));
    EXPECT_FALSE(colour->RefersTo("Other"));

    colour->Unlink();
    EXPECT_EQ(colour->GetValue(), ApplyTint(ApplyTint(RGB(32, 64, 128), 50), -50));
}

TEST_F(WithColourTable, CyclesEndAsUnresolved)
{
    table_.Add(Reference("B", 0, "A"));
    table_.Add(Reference("A", 0, "B"));
    table_.Add(Reference("C", 0, "C"));  // refers to itself

    EXPECT_EQ(Reference("A", 0)->GetColour(), 0u);
    EXPECT_EQ(Reference("C", 0)->GetColour(), 0u);
    EXPECT_EQ(table_.GetColourByName("B"), 0u);
    EXPECT_EQ(Reference("A", 50)->GetColour(), RGB(128, 128, 128));
    EXPECT_TRUE(Reference("A", 0)->RefersTo("B"));
    EXPECT_FALSE(Reference("A", 0)->RefersTo("D"));
    EXPECT_FALSE(Reference("C", 0)->RefersTo("D"));
}

TEST(ColourTable, FindsAssignsAndRemoves)
{
    CColourTable table;
    table.Add(std::make_unique<CRefColour>(RGB(1, 1, 1), "Same"));
    table.Add(std::make_unique<CRefColour>(RGB(2, 2, 2), "Same"));
    EXPECT_EQ(table.Find("Same"), 0);  // the first match wins
    EXPECT_EQ(table.Find("None"), -1);
    EXPECT_EQ(table.GetColourByName("None"), 0u);

    CColourTable copy;
    copy.Add(std::make_unique<CRefColour>(RGB(9, 9, 9), "Old"));
    copy.Assign(table);
    ASSERT_EQ(copy.GetSize(), 2);
    EXPECT_NE(copy.GetAt(0), table.GetAt(0));  // deep copies
    EXPECT_TRUE(copy.GetAt(1)->IsEqual(*table.GetAt(1)));
    copy.Assign(copy);
    EXPECT_EQ(copy.GetSize(), 2);
    copy.RemoveAll();
    EXPECT_EQ(copy.GetSize(), 0);

    SetColourTable(&copy);
    {
        CColourTable doomed;
        SetColourTable(&doomed);
    }
    EXPECT_EQ(GetColourTable(), nullptr);  // a destroyed table is uninstalled
}

// --- Archive form

const auto kNamedColour = Hex("01 41 | 00 | 00 00 ff 00 | ce ff ff ff");  // "A", no reference, blue, tint -50

const auto kTableObject = ArchiveBytes::Concat({
    Hex("ff ff 01 00 0c 00"), ArchiveBytes::Text("CColourTable"), Hex("02 00"),
    Hex("ff ff 00 00 0a 00"), ArchiveBytes::Text("CRefColour"),
    Hex("04"), ArchiveBytes::Text("Base"), Hex("00 | 20 40 80 00 | 00 00 00 00"),
    Hex("03 80"),  // class reference to CRefColour
    Hex("05"), ArchiveBytes::Text("Light"), Hex("04"), ArchiveBytes::Text("Base"), Hex("00 00 00 00 | 32 00 00 00"),
});

TEST(RefColourArchive, RecordMatchesItsBytesBothWays)
{
    CRefColour colour(0x00FF0000u, "A");
    colour.SetTint(-50);
    EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SerializeToBytes(colour)), ArchiveBytes::ToHex(kNamedColour));

    CRefColour loaded(1);
    loaded.SetRefName("stale");
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(loaded, kNamedColour), 0u);
    EXPECT_TRUE(loaded.IsEqual(colour));

    std::vector<BYTE> cut(kNamedColour.begin(), kNamedColour.end() - 1);
    EXPECT_THROW(ArchiveBytes::SerializeFromBytes(loaded, cut), CArchiveException);
}

TEST(ColourTableArchive, TableMatchesItsBytesAndLoadingReplacesEntries)
{
    CColourTable table;
    table.Add(std::make_unique<CRefColour>(RGB(32, 64, 128), "Base"));
    table.Add(Reference("Base", 50, "Light"));
    EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(&table)), ArchiveBytes::ToHex(kTableObject));

    size_t left = 1;
    const auto loaded = ArchiveBytes::LoadObject<CColourTable>(kTableObject, &left);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_TRUE(loaded->GetAt(0)->IsEqual(*table.GetAt(0)));
    EXPECT_TRUE(loaded->GetAt(1)->IsEqual(*table.GetAt(1)));

    // Serialize on a table that holds entries replaces them all.
    CColourTable target;
    target.Add(std::make_unique<CRefColour>(RGB(9, 9, 9), "Old"));
    const auto body = ArchiveBytes::SerializeToBytes(table);
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(target, body), 0u);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.Find("Old"), -1);
}

TEST(ColourTableArchive, RefusesEntriesItCannotOwn)
{
    const auto header = ArchiveBytes::Concat({Hex("ff ff 01 00 0c 00"), ArchiveBytes::Text("CColourTable")});
    const auto firstEntry = ArchiveBytes::Concat(
        {Hex("ff ff 00 00 0a 00"), ArchiveBytes::Text("CRefColour"), Hex("00 00 00 00 00 00 00 00 00 00")});
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {"a null entry", ArchiveBytes::Concat({header, Hex("01 00 | 00 00")}), CArchiveException::badIndex},
        {"the same entry twice", ArchiveBytes::Concat({header, Hex("02 00"), firstEntry, Hex("04 00")}),
         CArchiveException::badIndex},
        {"an entry of another class", ArchiveBytes::Concat({header, Hex("01 00 | 01 80 | 00 00")}),
         CArchiveException::badClass},
        {"a count beyond the data", ArchiveBytes::Concat({header, Hex("ff ff ff ff ff 7f")}),
         CArchiveException::endOfFile},
        {"a cut entry", ArchiveBytes::Concat({header, Hex("02 00"), firstEntry}), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        try {
            ArchiveBytes::LoadObject<CColourTable>(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
    }
}

} // namespace
