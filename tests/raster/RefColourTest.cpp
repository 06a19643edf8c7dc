/*
 * Checks colours that hold either a value of their own or the name of another colour, plus a tint.
 * Names are looked up in a table installed globally through SetColourTable, and a lookup may pass
 * through several references, applying the tint of each. The tests cover the tint arithmetic,
 * lookup with and without a table, cycles, and the byte layout in an archive.
 */
#include <gtest/gtest.h>

#include "support/ArchiveBytes.h"
#include "raster/ColourTable.h"
#include "raster/RefColour.h"

#include <climits>

namespace {

using ArchiveBytes::Hex;

// The colour's own value is black, so any other result must come from the reference or the tint.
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
    // The global pointer must be cleared before the table it points to is destroyed with the
    // fixture.
    void TearDown() override { SetColourTable(nullptr); }
    CColourTable table_;
};

// The results fit c * 50 / 100 for tint -50 and 255 - (255 - c) * 50 / 100 for tint 50, both with
// integer division: 255 darkens to 127 and 64 lightens to 160. Tints beyond 100 either way act as
// 100.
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
    // Any tint other than 0 rebuilds the colour from its three channels, so the top byte is lost.
    EXPECT_EQ(ApplyTint(0x7F000000u | colour, 1) >> 24, 0u);
}

TEST(RefColour, ConstructsCopiesAndCompares)
{
    // A constructor argument of 1 gives white, while 0 and 2 give black.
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
    // Without a reference, unlinking keeps the value but still clears the name.
    a.Unlink();
    EXPECT_EQ(a.GetValue(), 0x00FF0000u);
    EXPECT_TRUE(a.GetName().IsEmpty());
    EXPECT_TRUE(a.GetRefName().IsEmpty());

    auto self = Reference("A", 0, "A");
    // Renaming changes the colour's own name and its reference where they match the old name, so
    // links survive a rename in the table.
    self->Rename("A", "B");
    EXPECT_EQ(self->GetName(), CString("B"));
    EXPECT_EQ(self->GetRefName(), CString("B"));
}

TEST(RefColour, WithoutATableAReferenceIsBlack)
{
    const auto dark = Reference("Missing", 0);
    EXPECT_EQ(dark->GetColour(), 0u);
    const auto tinted = Reference("Missing", 50);
    // The tint applies even to the black of a failed lookup: 255 - 255 * 50 / 100 = 128.
    EXPECT_EQ(tinted->GetColour(), RGB(128, 128, 128));
    EXPECT_FALSE(tinted->RefersTo("Missing2"));
    EXPECT_TRUE(tinted->RefersTo("Missing"));  // the first step needs no table
    tinted->Unlink();
    EXPECT_EQ(tinted->GetValue(), RGB(128, 128, 128));
    // Unlinking stores the tinted colour as the value, so the tint must return to 0 or it would be
    // applied twice.
    EXPECT_EQ(tinted->GetTint(), 0);
}

TEST_F(WithColourTable, ReferencesResolveThroughTheChainWithEachTint)
{
    table_.Add(std::make_unique<CRefColour>(RGB(32, 64, 128), "Base"));
    table_.Add(Reference("Base", 50, "Light"));
    const auto colour = Reference("Light", -50);

    // The tint nearest the base comes first: (32, 64, 128) lightens to (144, 160, 192), then
    // darkens to (72, 80, 96). The other order would give different numbers.
    EXPECT_EQ(colour->GetColour(), ApplyTint(ApplyTint(RGB(32, 64, 128), 50), -50));
    EXPECT_EQ(table_.GetColourByName("Light"), ApplyTint(RGB(32, 64, 128), 50));
    EXPECT_EQ(table_.GetColourByName("light"), 0u);  // names compare case-sensitively
    EXPECT_TRUE(colour->RefersTo("Base"));
    EXPECT_FALSE(colour->RefersTo("Other"));

    colour->Unlink();
    EXPECT_EQ(colour->GetValue(), ApplyTint(ApplyTint(RGB(32, 64, 128), 50), -50));
}

// Lookups must end even when names lead back to themselves. The colour then counts as black,
// though the asking colour's own tint still applies.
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
    // Searching a cycle for a name that is not in it has to stop with false, not run forever.
    EXPECT_FALSE(Reference("A", 0)->RefersTo("D"));
    EXPECT_FALSE(Reference("C", 0)->RefersTo("D"));
}

// --- Archive form

const auto kNamedColour = Hex("01 41 | 00 | 00 00 ff 00 | ce ff ff ff");  // "A", no reference, blue, tint -50

TEST(RefColourArchive, RecordMatchesItsBytesBothWays)
{
    CRefColour colour(0x00FF0000u, "A");
    colour.SetTint(-50);
    EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SerializeToBytes(colour)), ArchiveBytes::ToHex(kNamedColour));

    CRefColour loaded(1);
    // The record's empty reference must replace this leftover, or the comparison below fails.
    loaded.SetRefName("stale");
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(loaded, kNamedColour), 0u);
    EXPECT_TRUE(loaded.IsEqual(colour));

    // Dropping the last byte leaves three of the tint's four, so the read runs off the end and
    // throws.
    std::vector<BYTE> cut(kNamedColour.begin(), kNamedColour.end() - 1);
    EXPECT_THROW(ArchiveBytes::SerializeFromBytes(loaded, cut), CArchiveException);
}

} // namespace
