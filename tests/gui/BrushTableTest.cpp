/*
 * Checks that brush tips survive storing and loading, that damaged input is refused, and that the
 * shared table handles its file correctly. The plain tests build their own tables and work in
 * memory. The fixture tests go through GetBrushTable and a real file in a temporary folder, which
 * they reach through the settings store. Because that table is shared, the fixture resets it
 * before and after each test, so that no tips carry over.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Libraries/General/ObjectFile.h"
#include "Libraries/General/RegistryKey.h"
#include "support/ArchiveBytes.h"
#include "platform/framework/MessageBox.h"
#include "platform/settings/SettingsStore.h"
#include "raster/BrushTip.h"
#include "tools/BrushTable.h"

namespace {

// Two round tips: the first brings its class record, the second refers to
// it (class index 1).
constexpr const char* kTwoTipsHex =
    "0b00 | 0b000000 | 02000000"
    "| ffff 0000 1200 57696e5258526f756e64427275736854 6970"
    "  19000000 05000000 05000000 05000000 00000000 00000000 50000000 00000000 64000000"
    "| 0180"
    "  32000000 2d000000 2d000000 2d000000 00000000 00000000 00000000 1e000000 32000000";

// A file that cannot be opened gives an empty vector, so a missing file shows up as a mismatch in
// the byte comparisons.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The stream closes when it goes out of scope, so the bytes are in the file before the caller
// loads it.
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives nullptr when the entry is not a round tip.
WinRXRoundBrushTip* Round(BrushTable& table, int index)
{
    return dynamic_cast<WinRXRoundBrushTip*>(table.GetAt(index));
}

class BrushTableFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The environment variable and the store reset come first, so the writes below go to this
        // test's own settings and not to those left by an earlier test.
        setenv("LUMARBO_SETTINGS_ROOT", m_dir.path().toUtf8().constData(), 1);
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
        m_tipsDir = m_dir.path().toStdString() + "/tips";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_tipsDir)));
        // This value names the folder the table loads from. UnnamedFolderFallsBackToTheUserFolder
        // deletes it again to reach the other path.
        ASSERT_TRUE(SettingsStore::Instance().WriteString(SettingsStore::Root::MachineApp, "Directories",
                                                          "BrushTipsDir", m_tipsDir));
        m_file = m_tipsDir + "/BrushTips";
        ResetBrushTable();
    }
    void TearDown() override
    {
        ResetBrushTable();
        DeleteRegistryKeys();
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
    }

    // Removes the folder when the fixture is destroyed, which is after TearDown has finished with
    // it.
    QTemporaryDir m_dir;
    std::string m_tipsDir;
    std::string m_file;
};

}  // namespace

// Comparing with fixed bytes in both directions catches a change made to writer and reader alike,
// which a plain round trip would miss.
TEST(BrushTable, StoresTipsInTheFileFormatAndReadsThemBack)
{
    BrushTable table;
    // The arguments are size, hardness and spacing in percent: 5, 80 and 25 here.
    table.Add(new WinRXRoundBrushTip(5, 80, 25));
    auto* second = new WinRXRoundBrushTip(45, 0, 50);
    second->SetAngle(30);
    second->SetRoundness(50);
    table.Add(second);

    const std::vector<BYTE> expected = ArchiveBytes::Hex(kTwoTipsHex);
    EXPECT_EQ(StoreObjectToBytes(&table), expected);

    BrushTable loaded;
    ASSERT_TRUE(LoadObjectFromBytes(&loaded, expected.data(), expected.size()));
    ASSERT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(Round(loaded, 0)->GetSize(), 5);
    EXPECT_EQ(Round(loaded, 0)->GetHardness(), 80);
    EXPECT_EQ(Round(loaded, 1)->GetSize(), 45);
    EXPECT_EQ(Round(loaded, 1)->GetAngle(), 30);
    EXPECT_EQ(Round(loaded, 1)->GetRoundness(), 50);
    EXPECT_EQ(Round(loaded, 1)->spacing, 50);
    EXPECT_EQ(StoreObjectToBytes(&loaded), expected);
}

TEST(BrushTable, DamagedStreamsAreRefusedWholeAndLeaveNoEmptyEntries)
{
    const std::vector<BYTE> good = ArchiveBytes::Hex(kTwoTipsHex);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    // Cuts into the end of the second tip, so the first has already been read when the load fails.
    std::vector<BYTE> truncated(good.begin(), good.end() - 3);
    std::vector<BYTE> hugeCount = good;
    // Overwrites the four count bytes, lowest first, with 0x7fffffff, far more tips than the
    // stream holds.
    hugeCount[6] = 0xff, hugeCount[7] = 0xff, hugeCount[8] = 0xff, hugeCount[9] = 0x7f;
    const Case cases[] = {
        {"truncated", truncated},
        {"count beyond the stream", hugeCount},
        {"null tip", ArchiveBytes::Hex("0b00 0b000000 01000000 0000")},
        // A second reference to the first tip object (index 2).
        {"tip listed twice",
         ArchiveBytes::Hex("0b00 0b000000 02000000 ffff 0000 1200 57696e5258526f756e64427275736854 6970"
                           "19000000 05000000 05000000 05000000 00000000 00000000 50000000 00000000 64000000"
                           "0200")},
        // An object that is not a brush tip.
        {"not a tip", ArchiveBytes::Hex("0b00 0b000000 01000000 ffff 0000 0a00 4272757368546162 6c65"
                                        "0b000000 00000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrushTable table;
        // With one tip already present, a refused load that cleared the table would show up as
        // well as one that added to it.
        table.Add(new WinRXRoundBrushTip(9, 0, 25));
        EXPECT_FALSE(LoadObjectFromBytes(&table, c.bytes.data(), c.bytes.size()));
        // The tips it had stay, and nothing half-read joins them.
        ASSERT_EQ(table.GetSize(), 1);
        EXPECT_NE(table.GetAt(0), nullptr);
    }
}

TEST(BrushTable, RemovingStopsAtTheLastTip)
{
    BrushTable table;
    table.AddDefaultTips();
    ASSERT_EQ(table.GetSize(), BrushTable::kDefaultTipCount);
    // Kept to show that removal does not destroy the tip at once. Default tip 3 has size 9 and
    // spacing 25 percent, so its step is 9 * 0.25 = 2.25.
    WinRXBrushTip* removed = table.GetAt(3);
    // Removing at index 0 shifts the rest down. The assertion also ends the loop if a removal is
    // refused early.
    while (table.GetSize() > 1)
        ASSERT_TRUE(table.RemoveTip(0));
    EXPECT_FALSE(table.RemoveTip(0));
    EXPECT_FALSE(table.RemoveTip(5));
    EXPECT_EQ(table.GetSize(), 1);
    // A removed tip stays usable for a tool that still paints with it.
    EXPECT_EQ(removed->GetSpacing(), 9 * 0.25);
    EXPECT_EQ(table.Find(removed), -1);
}

TEST_F(BrushTableFile, FirstStartBuildsTheDefaultTipsAndSavesThem)
{
    BrushTable* table = GetBrushTable();
    EXPECT_FALSE(table->IsLoaded());
    table->Load();
    EXPECT_TRUE(table->IsLoaded());
    ASSERT_EQ(table->GetSize(), 16);
    const int sizes[16] = {1, 3, 5, 9, 13, 19, 5, 9, 13, 17, 21, 27, 35, 45, 65, 100};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        WinRXRoundBrushTip* tip = Round(*table, i);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->GetSize(), sizes[i]);
        // The first six default tips are hard and the other ten are soft.
        EXPECT_EQ(tip->GetHardness(), i < 6 ? 80 : 0);
        EXPECT_EQ(tip->spacing, 25);
        EXPECT_EQ(tip->GetAngle(), 0);
        EXPECT_EQ(tip->GetRoundness(), 100);
    }
    EXPECT_EQ(ReadFile(m_file), StoreObjectToBytes(table));

    // Loaded once only: a second load keeps what is in memory.
    table->RemoveTip(0);
    table->Load();
    EXPECT_EQ(table->GetSize(), 15);

    // The next start reads the saved file.
    ResetBrushTable();
    GetBrushTable()->Load();
    EXPECT_EQ(GetBrushTable()->GetSize(), 16);
}

TEST_F(BrushTableFile, DamagedFileGivesDefaultsAndIsKeptUntilATipChanges)
{
    std::vector<BYTE> damaged = ArchiveBytes::Hex(kTwoTipsHex);
    damaged.resize(damaged.size() - 5);
    WriteFile(m_file, damaged);

    std::vector<std::string> messages;
    // The handler writes to a local vector, so the previous one is put back before the first
    // assertion that could leave the test.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const CString& text, UINT, UINT) {
        messages.push_back(text.GetString());
        return IDOK;
    });
    BrushTable* table = GetBrushTable();
    table->Load();
    table->Load();   // the second load pass of start-up
    SetMessageBoxHandler(previous);
    // Two loads give one message, because the second does not try the damaged file again.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(m_file), std::string::npos) << messages[0];
    EXPECT_EQ(table->GetSize(), 16);
    EXPECT_TRUE(table->IsKeepingDamagedFile());
    table->Save();  // the save pass at exit
    EXPECT_EQ(ReadFile(m_file), damaged);

    // A real change ends the protection of the damaged file, so the next save replaces it.
    table->RemoveTip(15);
    table->Save();
    EXPECT_EQ(ReadFile(m_file), StoreObjectToBytes(table));
}

TEST_F(BrushTableFile, UnnamedFolderFallsBackToTheUserFolder)
{
    ASSERT_TRUE(SettingsStore::Instance().DeleteValue(SettingsStore::Root::MachineApp, "Directories",
                                                      "BrushTipsDir"));
    CFileName configured;
    EXPECT_FALSE(BrushTable::GetConfiguredFileName(configured));
    GetBrushTable()->Load();
    const std::string fallback = BrushTable::GetFallbackFileName().GetStdString();
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // fallback path lies under the temporary folder.
    EXPECT_EQ(fallback.rfind(m_dir.path().toStdString(), 0), 0u);
    EXPECT_EQ(ReadFile(fallback), StoreObjectToBytes(GetBrushTable()));
}
