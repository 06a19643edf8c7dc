/*
 * Checks a table that owns named colours: lookup, deep copying, the globally installed table, and
 * the archive form. Colours are moved in through unique pointers, and lookups then go by name or
 * index. The archive tests compare a saved table with bytes written out by hand, load those bytes
 * back, and feed in damaged ones to see which exception cause comes out.
 */
#include <gtest/gtest.h>

#include "support/ArchiveBytes.h"
#include "raster/ColourTable.h"
#include "raster/RefColour.h"

#include <climits>

namespace {

using ArchiveBytes::Hex;

// Builds a colour that names another one and tints it; its own colour value stays 0.
std::unique_ptr<CRefColour> Reference(const char* refName, int tint, const char* name = "")
{
    auto colour = std::make_unique<CRefColour>(0u, CString(name));
    colour->SetRefName(refName);
    colour->SetTint(tint);
    return colour;
}

TEST(ColourTable, FindsAssignsAndRemoves)
{
    CColourTable table;
    table.Add(std::make_unique<CRefColour>(RGB(1, 1, 1), "Same"));
    table.Add(std::make_unique<CRefColour>(RGB(2, 2, 2), "Same"));
    EXPECT_EQ(table.Find("Same"), 0);  // the first match wins
    EXPECT_EQ(table.Find("None"), -1);
    // A missing name gives 0, which is also RGB(0, 0, 0), so only Find can tell a missing entry
    // from a black one.
    EXPECT_EQ(table.GetColourByName("None"), 0u);

    CColourTable copy;
    copy.Add(std::make_unique<CRefColour>(RGB(9, 9, 9), "Old"));
    copy.Assign(table);
    ASSERT_EQ(copy.GetSize(), 2);
    EXPECT_NE(copy.GetAt(0), table.GetAt(0));  // deep copies
    EXPECT_TRUE(copy.GetAt(1)->IsEqual(*table.GetAt(1)));
    // Assigning a table to itself must keep its entries; emptying the target first would lose
    // them.
    copy.Assign(copy);
    EXPECT_EQ(copy.GetSize(), 2);
    copy.RemoveAll();
    EXPECT_EQ(copy.GetSize(), 0);

    SetColourTable(&copy);
    {
        CColourTable doomed;
        SetColourTable(&doomed);
    }
    // The installed table is now none at all: destroying doomed does not bring back copy, which
    // was installed before it.
    EXPECT_EQ(GetColourTable(), nullptr);  // a destroyed table is uninstalled
}

// --- Archive form

const auto kTableObject = ArchiveBytes::Concat({
    Hex("ff ff 01 00 0c 00"), ArchiveBytes::Text("CColourTable"), Hex("02 00"),
    Hex("ff ff 00 00 0a 00"), ArchiveBytes::Text("CRefColour"),
    Hex("04"), ArchiveBytes::Text("Base"), Hex("00 | 20 40 80 00 | 00 00 00 00"),
    Hex("03 80"),  // class reference to CRefColour
    Hex("05"), ArchiveBytes::Text("Light"), Hex("04"), ArchiveBytes::Text("Base"), Hex("00 00 00 00 | 32 00 00 00"),
});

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
    // The body starts at the entry count, without the class record of the table, and is read into
    // an existing object.
    const auto body = ArchiveBytes::SerializeToBytes(table);
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(target, body), 0u);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.Find("Old"), -1);
}

TEST(ColourTableArchive, RefusesEntriesItCannotOwn)
{
    const auto header = ArchiveBytes::Concat({Hex("ff ff 01 00 0c 00"), ArchiveBytes::Text("CColourTable")});
    // The ten zero bytes are a complete entry: two empty strings, a four-byte colour and a
    // four-byte tint.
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
        // The exception is caught by hand because its cause has to be compared, not just its type.
        try {
            ArchiveBytes::LoadObject<CColourTable>(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
    }
}

} // namespace
