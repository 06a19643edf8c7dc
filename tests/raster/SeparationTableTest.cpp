/*
 * Checks the lookup from an RGB colour to four inks in a binary table, the refusal of files that
 * do not fit, and the choice of the table's path. A synthetic table, whose values mostly follow
 * from the node's indices, is built in memory, written to a temporary folder made for each fixture
 * test, loaded from there and queried. The plain tests need no folder, as they work on paths or on
 * a table that was never loaded.
 */
#include <gtest/gtest.h>

#include "raster/SeparationTable.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using Inks = std::array<BYTE, 4>;  // cyan, magenta, yellow, black

// Nodes stand 3 colour steps apart, so indices 0 to 85 cover 0 to 255. Blue varies fastest and a
// node takes 4 bytes: (1, 0, 0) starts at 86 * 86 * 4 = 29584.
size_t Offset(int r, int g, int b) { return size_t(((r * 86 + g) * 86 + b) * 4); }

// Arguments must lie within 0 to 255, or they spill into the neighbouring ink.
DWORD Packed(int c, int m, int y, int k) { return DWORD(c) << 24 | DWORD(m) << 16 | DWORD(y) << 8 | DWORD(k); }

// A synthetic table: each ink follows its primary, black falls as the
// colour brightens; a few nodes near black are set by hand.
std::vector<BYTE> SyntheticTable()
{
    std::vector<BYTE> bytes(size_t(SeparationTable::kFileSize));
    for (int r = 0; r < 86; ++r)
        for (int g = 0; g < 86; ++g)
            for (int b = 0; b < 86; ++b) {
                BYTE* node = &bytes[Offset(r, g, b)];
                node[0] = BYTE(r * 3);
                node[1] = BYTE(g * 3);
                node[2] = BYTE(b * 3);
                node[3] = BYTE(255 - std::max({r, g, b}) * 3);
            }
    // Has to run after the loops, which would overwrite these nodes.
    auto set = [&](int r, int g, int b, Inks inks) { std::copy(inks.begin(), inks.end(), &bytes[Offset(r, g, b)]); };
    set(0, 0, 0, {0, 91, 30, 200});
    set(1, 0, 0, {30, 0, 0, 0});
    set(1, 1, 1, {0, 0, 0, 50});
    return bytes;
}

class SeparationTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "lumarbo-separation-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the folder's name is known only after
        // the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string Write(const std::vector<BYTE>& bytes, const char* name = "table.bin")
    {
        const fs::path path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    fs::path folder_;
};

TEST_F(SeparationTableTest, LooksUpNodesAndMovesTowardTheFarNode)
{
    SeparationTable table;
    ASSERT_TRUE(table.Load(Write(SyntheticTable()).c_str())) << table.GetErrorMessage();
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetSize(), 2544224);

    // A channel splits into node = value / 3 and rest = value % 3, and the far node is one step on
    // in the channels that have a rest. Cyan moves by red's rest, magenta by green's, yellow by
    // blue's. For (1, 2, 2) the far node is (1, 1, 1): magenta is 91 + (0 - 91) * 2 / 3 = 31,
    // black 200 + (50 - 200) / 3 = 150.
    struct Case {
        COLORREF colour;
        DWORD inks;
    } cases[] = {
        {RGB(255, 255, 255), Packed(255, 255, 255, 0)},  // node (85, 85, 85) exactly
        {RGB(3, 6, 9), Packed(3, 6, 9, 246)},             // multiples of 3: the node itself
        {RGB(0, 0, 0), Packed(0, 91, 30, 200)},
        {RGB(1, 0, 0), Packed(10, 91, 30, 200)},          // cyan a third toward (1, 0, 0)
        {RGB(2, 0, 0), Packed(20, 91, 30, 200)},
        {RGB(0, 1, 0), Packed(0, 62, 30, 200)},           // 91 + (3 - 91) / 3, truncated toward zero
        {RGB(1, 2, 2), Packed(0, 31, 10, 150)},           // all move: black by the smallest third
        {RGB(254, 254, 254), Packed(254, 254, 254, 1)},
        {0xFF000000u | RGB(3, 6, 9), Packed(3, 6, 9, 246)},  // the top byte is not a colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Lookup(c.colour), c.inks) << std::hex << c.colour;
}

TEST_F(SeparationTableTest, ATableOfTheWrongSizeIsRefusedAndStaysEmpty)
{
    std::vector<BYTE> bytes = SyntheticTable();
    const std::string good = Write(bytes, "good.bin");
    // One byte too few here; the two pushes below then make it one too many.
    bytes.pop_back();
    const std::string shortFile = Write(bytes, "short.bin");
    bytes.push_back(0);
    bytes.push_back(0);
    const std::string longFile = Write(bytes, "long.bin");
    // A pipe nobody writes to would block a reader that waits for data.
    const std::string fifo = (folder_ / "fifo.bin").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string& path :
         {shortFile, longFile, (folder_ / "missing.bin").string(), folder_.string(), fifo}) {
        SeparationTable table;
        // A good table goes in first, so the checks below show that a refused file also drops what
        // was loaded before.
        ASSERT_TRUE(table.Load(good.c_str()));
        EXPECT_FALSE(table.Load(path.c_str())) << path;
        EXPECT_NE(std::string(table.GetErrorMessage().GetString()).find(path), std::string::npos)
            << table.GetErrorMessage().GetString();
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_EQ(table.GetSize(), 0);
        EXPECT_EQ(table.Lookup(RGB(255, 255, 255)), 0u);  // nothing prints from an empty table
    }
}

TEST(SeparationTable, SettingNamesTheFileBesideTheProgramOrAnAbsolutePath)
{
    // Ends in a slash, and relative names are joined to it as they are: the ".." below is not
    // resolved.
    const CString folder("/opt/lumarbo/");
    EXPECT_EQ(SeparationTable::ResolvePath(CString(), folder), "/opt/lumarbo/Separation.tbl");
    EXPECT_EQ(SeparationTable::ResolvePath(CString("press.tbl"), folder), "/opt/lumarbo/press.tbl");
    EXPECT_EQ(SeparationTable::ResolvePath(CString("../share/press.tbl"), folder), "/opt/lumarbo/../share/press.tbl");
    EXPECT_EQ(SeparationTable::ResolvePath(CString("/srv/press.tbl"), folder), "/srv/press.tbl");
}

TEST(SeparationTable, AnEmptyTableAnswersZero)
{
    const SeparationTable table;
    for (COLORREF c : {RGB(0, 0, 0), RGB(1, 2, 3), RGB(255, 255, 255)})
        EXPECT_EQ(table.Lookup(c), 0u);
    EXPECT_FALSE(table.IsLoaded());
}

} // namespace
