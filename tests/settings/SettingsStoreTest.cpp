/*
 * Checks the settings store from the outside: what it answers at once, what stands in its files,
 * and what a fresh read finds after Reload. Each root maps to one file, so a test can plant or
 * replace a file to play the part of another process or of a folder that cannot be written. Reads
 * and queries give an empty result for a missing value, so EXPECT_FALSE on them tests absence and
 * not a stored zero. A write answers false when the change was refused, and then neither memory
 * nor file keeps it.
 */
#include "SettingsTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Root = SettingsStore::Root;
using Bytes = std::vector<uint8_t>;

class SettingsStoreTest : public SettingsFolderTest {};

TEST_F(SettingsStoreTest, TypedValuesSurviveAReloadFromDisk)
{
    const std::string tricky = "C:\\Data \"quoted\"\\ end\\";
    const std::string utf8 = "Grüße, 日本語, ✓";
    // Line breaks inside a text must survive although the file format is itself read line by line.
    const std::string lines = "one\ntwo\r\nthree\ttab";
    Bytes blob(300);
    // 7 is odd, so the first 256 entries take each byte value once; entry 37 is 259, stored as 3.
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = uint8_t(i * 7);

    SettingsStore& s = Store();
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Preferences", "Units", 7));
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Preferences", "Max", 0xFFFFFFFFu));
    ASSERT_TRUE(s.WriteString(Root::UserApp, "Preferences", "Path", tricky));
    ASSERT_TRUE(s.WriteString(Root::UserApp, "Preferences", utf8, utf8));
    ASSERT_TRUE(s.WriteString(Root::UserApp, "Preferences", "Lines", lines));
    ASSERT_TRUE(s.WriteString(Root::UserApp, "Preferences", "Empty", ""));
    ASSERT_TRUE(s.WriteString(Root::UserApp, "", "", "unnamed value of the key itself"));
    ASSERT_TRUE(s.WriteBinary(Root::UserApp, "Help\\Websites", "Blob", blob.data(), blob.size()));
    ASSERT_TRUE(s.WriteBinary(Root::UserApp, "Help\\Websites", "Nothing", nullptr, 0));
    ASSERT_TRUE(s.WriteDword(Root::UserCommon, "Misc", "Shared", 1));

    // s is used again after this, so ResetForTests has to empty the one store object and must not
    // replace it with another.
    Reload();
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Preferences", "Units"), 7u);
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Preferences", "Max"), 0xFFFFFFFFu);
    EXPECT_EQ(s.ReadString(Root::UserApp, "Preferences", "Path"), tricky);
    EXPECT_EQ(s.ReadString(Root::UserApp, "Preferences", utf8), utf8);
    EXPECT_EQ(s.ReadString(Root::UserApp, "Preferences", "Lines"), lines);
    EXPECT_EQ(s.ReadString(Root::UserApp, "Preferences", "Empty"), "");
    EXPECT_EQ(s.ReadString(Root::UserApp, "", ""), "unnamed value of the key itself");
    EXPECT_EQ(s.ReadBinary(Root::UserApp, "Help\\Websites", "Blob"), blob);
    EXPECT_EQ(s.ReadBinary(Root::UserApp, "Help\\Websites", "Nothing"), Bytes{});
    EXPECT_EQ(s.ReadDword(Root::UserCommon, "Misc", "Shared"), 1u);
    // Each root is a file of its own.
    EXPECT_FALSE(s.ReadDword(Root::UserApp, "Misc", "Shared"));
    EXPECT_FALSE(s.ReadDword(Root::MachineApp, "Preferences", "Units"));

    std::string text = ReadFile(root_ + "/user/Lumarbo-6.0.reg");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    // The section line and the first value are searched as one text, which also pins the value's
    // place right under the header and its eight digits.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0\\Preferences]\n"
                        "\"Units\"=dword:00000007\n"),
              std::string::npos);
    // In the file each quote and backslash has a backslash before it; a final backslash left
    // single would escape the closing quote.
    EXPECT_NE(text.find("\"Path\"=\"C:\\\\Data \\\"quoted\\\"\\\\ end\\\\\"\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"unnamed value of the key itself\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Blob\"=hex:00,07,0e,"), std::string::npos);
    EXPECT_NE(ReadFile(root_ + "/user/Common.reg")
                  .find("[HKEY_CURRENT_USER\\Software\\Tamsk\\Common\\Misc]\n\"Shared\"=dword:00000001\n"),
              std::string::npos);
}

TEST_F(SettingsStoreTest, AValueOfAnotherTypeReadsAsMissing)
{
    SettingsStore& s = Store();
    const uint8_t bytes[] = {1, 2, 3, 4};
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "T", "D", 5));
    ASSERT_TRUE(s.WriteString(Root::UserApp, "T", "S", "5"));
    ASSERT_TRUE(s.WriteBinary(Root::UserApp, "T", "B", bytes, 4));

    // No conversion takes place between types: the text 5 is no DWORD and the DWORD 5 is no text.
    EXPECT_FALSE(s.ReadString(Root::UserApp, "T", "D"));
    EXPECT_FALSE(s.ReadBinary(Root::UserApp, "T", "D"));
    EXPECT_FALSE(s.ReadDword(Root::UserApp, "T", "S"));
    EXPECT_FALSE(s.ReadBinary(Root::UserApp, "T", "S"));
    EXPECT_FALSE(s.ReadDword(Root::UserApp, "T", "B"));   // four bytes are still not a DWORD
    EXPECT_FALSE(s.ReadString(Root::UserApp, "T", "B"));

    struct Case { const char* name; uint32_t type; size_t size; };
    // The text 5 reports a size of 2, one more than its single character, so size is not the text
    // length.
    for (Case c : {Case{"D", SettingsStore::kTypeDword, 4}, Case{"S", SettingsStore::kTypeString, 2},
                   Case{"B", SettingsStore::kTypeBinary, 4}}) {
        auto info = s.QueryValue(Root::UserApp, "T", c.name);
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->type, c.type) << c.name;
        EXPECT_EQ(info->size, c.size) << c.name;
    }
    EXPECT_FALSE(s.QueryValue(Root::UserApp, "T", "None"));

    // Writing another type replaces the value in place.
    ASSERT_TRUE(s.WriteString(Root::UserApp, "T", "D", "now text"));
    EXPECT_FALSE(s.ReadDword(Root::UserApp, "T", "D"));
    EXPECT_EQ(s.ReadString(Root::UserApp, "T", "D"), "now text");
    // D is still first: deleting it and adding it again would have moved it to the end.
    EXPECT_EQ(s.EnumValues(Root::UserApp, "T"), (std::vector<std::string>{"D", "S", "B"}));
}

TEST_F(SettingsStoreTest, NamesKeepOrderAndSpellingAndCompareWithoutCase)
{
    SettingsStore& s = Store();
    for (const char* name : {"URL0", "Zeta", "alpha", "URL1"})
        ASSERT_TRUE(s.WriteDword(Root::UserApp, "Url History", name, 1));
    // Matches both names without case, so it updates Zeta where it stands and leaves the stored
    // spelling alone.
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "URL HISTORY", "ZETA", 2));
    EXPECT_EQ(s.ReadDword(Root::UserApp, "url history", "zeta"), 2u);

    Reload();
    const std::vector<std::string> expected{"URL0", "Zeta", "alpha", "URL1"};
    EXPECT_EQ(s.EnumValues(Root::UserApp, "Url History"), expected);
    EXPECT_EQ(s.EnumValues(Root::UserApp, "\\url history\\"), expected);

    ASSERT_TRUE(s.DeleteValue(Root::UserApp, "Url History", "ZETA"));
    EXPECT_FALSE(s.DeleteValue(Root::UserApp, "Url History", "Zeta"));
    EXPECT_FALSE(s.DeleteValue(Root::UserApp, "No Such", "Zeta"));
    EXPECT_EQ(s.EnumValues(Root::UserApp, "Url History"),
              (std::vector<std::string>{"URL0", "alpha", "URL1"}));
    // A section that does not exist gives no list, while the key itself exists without values and
    // gives an empty one.
    EXPECT_FALSE(s.EnumValues(Root::UserApp, "No Such"));
    EXPECT_EQ(s.EnumValues(Root::UserApp, ""), std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, SectionsNestAndDeleteWithWhatLiesBelow)
{
    SettingsStore& s = Store();
    ASSERT_TRUE(s.WriteString(Root::UserApp, "Help\\Websites", "Home", "x"));
    // help joins the Help of the line above, which is why EnumSubKeys lists one Help in the first
    // spelling.
    ASSERT_TRUE(s.WriteString(Root::UserApp, "help\\Other\\Deep", "A", "y"));
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Misc", "A", 1));
    ASSERT_TRUE(s.CreateSection(Root::UserApp, "Empty"));
    Reload();

    EXPECT_TRUE(s.SectionExists(Root::UserApp, ""));
    EXPECT_TRUE(s.SectionExists(Root::UserApp, "HELP"));   // above a stored section
    EXPECT_TRUE(s.SectionExists(Root::UserApp, "Empty"));  // created without values
    EXPECT_FALSE(s.SectionExists(Root::UserApp, "Hel"));
    // Help is only a step in longer paths and has no values, so it exists with an empty list.
    EXPECT_EQ(s.EnumValues(Root::UserApp, "Help"), std::vector<std::string>{});
    EXPECT_EQ(s.EnumSubKeys(Root::UserApp, ""),
              (std::vector<std::string>{"Help", "Misc", "Empty"}));
    EXPECT_EQ(s.EnumSubKeys(Root::UserApp, "Help"), (std::vector<std::string>{"Websites", "Other"}));
    EXPECT_EQ(s.EnumSubKeys(Root::UserApp, "Misc"), std::vector<std::string>{});
    EXPECT_FALSE(s.EnumSubKeys(Root::UserApp, "Nope"));

    EXPECT_FALSE(s.DeleteSection(Root::UserApp, ""));
    EXPECT_FALSE(s.DeleteSection(Root::UserApp, "Nope"));
    // Case is ignored, and both sections below Help go although Help has no entry of its own.
    ASSERT_TRUE(s.DeleteSection(Root::UserApp, "HELP"));
    Reload();
    EXPECT_FALSE(s.SectionExists(Root::UserApp, "Help\\Other\\Deep"));
    EXPECT_FALSE(s.ReadString(Root::UserApp, "Help\\Websites", "Home"));
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "A"), 1u);
}

TEST_F(SettingsStoreTest, UnwritableMachineRootKeepsDefaultsAndReportsFalse)
{
    // Works for root too, where folder permissions would not stop the write:
    // a folder under a regular file cannot be made.
    WriteFile(root_ + "/machine", "not a folder");
    SettingsStore& s = Store();
    EXPECT_FALSE(s.WriteDword(Root::MachineApp, "Directories", "X", 1));
    EXPECT_FALSE(s.WriteString(Root::MachineCommon, "Misc", "Y", "v"));
    EXPECT_FALSE(s.CreateSection(Root::MachineApp, "Directories"));
    // The failed write is not kept in memory either.
    EXPECT_FALSE(s.ReadDword(Root::MachineApp, "Directories", "X"));
    EXPECT_FALSE(s.SectionExists(Root::MachineApp, "Directories"));
    EXPECT_EQ(ReadFile(root_ + "/machine"), "not a folder");
    // The user's roots are unaffected.
    EXPECT_TRUE(s.WriteDword(Root::UserApp, "Directories", "X", 1));
}

TEST_F(SettingsStoreTest, MachineRootIsReadWhereItIs)
{
    WriteFile(root_ + "/machine/Lumarbo-6.0.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tamsk\\Lumarbo\\6.0\\Directories]\r\n"
              "\"BrushTipsDir\"=\"/usr/share/lumarbo/brushes\"\r\n");
    EXPECT_EQ(Store().ReadString(Root::MachineApp, "Directories", "BrushTipsDir"),
              "/usr/share/lumarbo/brushes");
    EXPECT_EQ(Store().FilePath(Root::MachineApp), root_ + "/machine/Lumarbo-6.0.reg");
    EXPECT_EQ(Store().FilePath(Root::UserCommon), root_ + "/user/Common.reg");
}

TEST_F(SettingsStoreTest, FailedWriteLeavesTheOldFileAndTheOldValue)
{
    SettingsStore& s = Store();
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Misc", "Kept", 42));
    const std::string path = root_ + "/user/Lumarbo-6.0.reg";
    const std::string before = ReadFile(path);

    // A file size limit makes the temp file's write fail half way, as a full
    // disk would (and it does so for root too).
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write call
    // fails with an error that the store can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. An ordinary process could not raise a lowered hard limit
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // As hex text a byte takes about three characters, so 64 KiB becomes over 190,000 characters,
    // far above the limit of 4096.
    Bytes big(64 * 1024, 0xAB);
    bool written = s.WriteBinary(Root::UserApp, "Misc", "Big", big.data(), big.size());
    // The limit holds for the whole process, so limit and handler are restored before any check
    // can leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(s.ReadBinary(Root::UserApp, "Misc", "Big"));
    EXPECT_EQ(ReadFile(path), before);
    // No temp file is left behind.
    size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(root_ + "/user"))
        ++files;
    EXPECT_EQ(files, 1u);
    Reload();
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "Kept"), 42u);
}

TEST_F(SettingsStoreTest, AFileTooLargeToReadIsNeverOverwritten)
{
    const std::string path = root_ + "/user/Lumarbo-6.0.reg";
    WriteFile(path, "Windows Registry Editor Version 5.00\n");
    // 64u << 20 is 67108864 bytes; one more makes the file too large to read.
    std::filesystem::resize_file(path, (64u << 20) + 1);   // sparse
    SettingsStore& s = Store();
    EXPECT_FALSE(s.ReadDword(Root::UserApp, "Misc", "A"));
    // Treating the unread file as empty would let this write replace it with a file holding only
    // A.
    EXPECT_FALSE(s.WriteDword(Root::UserApp, "Misc", "A", 1));
    EXPECT_EQ(std::filesystem::file_size(path), (64u << 20) + 1);
}

TEST_F(SettingsStoreTest, OversizedValuesAreRefused)
{
    SettingsStore& s = Store();
    Bytes big(SettingsStore::kMaxValueBytes + 1);
    EXPECT_FALSE(s.WriteBinary(Root::UserApp, "Misc", "Big", big.data(), big.size()));
    EXPECT_FALSE(s.QueryValue(Root::UserApp, "Misc", "Big"));
    // A text stops at its first zero character, as the registry's texts do.
    ASSERT_TRUE(s.WriteString(Root::UserApp, "Misc", "Z", std::string("ab\0cd", 5)));
    EXPECT_EQ(s.ReadString(Root::UserApp, "Misc", "Z"), "ab");
}

TEST_F(SettingsStoreTest, ChangesByAnotherProcessAreKeptOnTheNextWrite)
{
    SettingsStore& s = Store();
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Misc", "Mine", 1));
    const std::string path = root_ + "/user/Lumarbo-6.0.reg";
    // Another instance of the program replaces the file meanwhile.
    std::string other = ReadFile(path) + "\"Theirs\"=dword:00000002\n";
    std::string temp = path + ".other";
    WriteFile(temp, other);
    // A rename puts a new file under the old name, as a writer that saves through a temp file
    // does.
    std::filesystem::rename(temp, path);

    // This write has to start from the file as it is now; saving the copy in memory would lose
    // Theirs.
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Misc", "Later", 3));
    Reload();
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "Mine"), 1u);
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "Theirs"), 2u);
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "Later"), 3u);
}

TEST_F(SettingsStoreTest, DeferredChangesAreWrittenOnceWhenTheLastScopeEnds)
{
    SettingsStore& s = Store();
    const std::string user = root_ + "/user/Lumarbo-6.0.reg";
    const std::string common = root_ + "/user/Common.reg";
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Misc", "Before", 1));
    const std::string before = ReadFile(user);
    {
        // Saves are held back while a scope is open; the end of inner writes nothing because outer
        // is still there.
        SettingsStore::DeferredSaves outer;
        {
            SettingsStore::DeferredSaves inner;
            for (int i = 0; i < 40; ++i)
                ASSERT_TRUE(s.WriteDword(Root::UserApp, "Defaults", "V" + std::to_string(i), uint32_t(i)));
            ASSERT_TRUE(s.WriteString(Root::UserCommon, "Misc", "Shared", "yes"));
            // A deletion is deferred too, and has to be applied again to whatever the file holds
            // when it is saved.
            ASSERT_TRUE(s.DeleteValue(Root::UserApp, "Misc", "Before"));
            EXPECT_FALSE(s.DeleteValue(Root::UserApp, "Misc", "Never"));
        }
        // Read back from memory at once; the files wait for the outer scope.
        EXPECT_EQ(s.ReadDword(Root::UserApp, "Defaults", "V39"), 39u);
        EXPECT_FALSE(s.ReadDword(Root::UserApp, "Misc", "Before"));
        EXPECT_EQ(ReadFile(user), before);
        EXPECT_FALSE(std::filesystem::exists(common));

        // Another instance replaces the file meanwhile: its value stays.
        const std::string temp = user + ".other";
        // This text still holds Before, since it starts from the file as it was prior to the
        // deferred deletion.
        WriteFile(temp, before + "\"Theirs\"=dword:00000002\n");
        std::filesystem::rename(temp, user);
        EXPECT_TRUE(outer.Finish());
    }
    Reload();
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Defaults", "V0"), 0u);
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Defaults", "V39"), 39u);
    EXPECT_EQ(s.ReadString(Root::UserCommon, "Misc", "Shared"), "yes");
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "Theirs"), 2u);
    // The replaced file brought Before back, and the deferred deletion has taken it out again.
    EXPECT_FALSE(s.ReadDword(Root::UserApp, "Misc", "Before"));
}

TEST_F(SettingsStoreTest, DeferredChangesToAnUnwritableRootAreDroppedAndReported)
{
    WriteFile(root_ + "/machine", "not a folder");
    SettingsStore& s = Store();
    SettingsStore::DeferredSaves deferred;
    s.WriteDword(Root::MachineApp, "Directories", "X", 1);
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Directories", "X", 1));
    // One root that cannot be saved makes the whole result false, yet the user's file is written.
    EXPECT_FALSE(deferred.Finish());
    EXPECT_FALSE(s.ReadDword(Root::MachineApp, "Directories", "X"));
    Reload();
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Directories", "X"), 1u);
}

TEST_F(SettingsStoreTest, KeyPathsNameTheirRoots)
{
    using S = SettingsStore;
    EXPECT_EQ(S::KeyPath(Root::MachineApp), "Software\\Tamsk\\Lumarbo\\6.0");
    EXPECT_EQ(S::KeyPath(Root::UserCommon), "Software\\Tamsk\\Common");
    // The flag chooses the machine roots when true; case and a trailing backslash do not matter.
    EXPECT_EQ(S::FindRoot(false, "software\\tamsk\\lumarbo\\6.0"), Root::UserApp);
    EXPECT_EQ(S::FindRoot(true, "Software\\Tamsk\\Common\\"), Root::MachineCommon);
    EXPECT_FALSE(S::FindRoot(false, "Software\\Tamsk\\Other"));
}

// Sets the three variables itself for each case, so it does without the fixture, and it puts back
// the values found at the start.
TEST(SettingsStoreFolders, FoldersFollowTheEnvironment)
{
    struct Case {
        const char* root;
        const char* xdg;
        const char* home;
        const char* user;
        const char* machine;
    };
    // In order of rank: the explicit root wins, then an absolute XDG_CONFIG_HOME, and a relative
    // or unset one falls back to .config under HOME. Only the explicit root moves the machine
    // folder.
    const Case cases[] = {
        {"/r", "/x", "/h", "/r/user/Lumarbo-6.0.reg", "/r/machine/Lumarbo-6.0.reg"},
        {nullptr, "/x", "/h", "/x/Tamsk/Lumarbo-6.0.reg", "/etc/xdg/Tamsk/Lumarbo-6.0.reg"},
        {nullptr, "relative", "/h", "/h/.config/Tamsk/Lumarbo-6.0.reg", "/etc/xdg/Tamsk/Lumarbo-6.0.reg"},
        {nullptr, nullptr, "/h", "/h/.config/Tamsk/Lumarbo-6.0.reg", "/etc/xdg/Tamsk/Lumarbo-6.0.reg"},
    };
    // Copies the text, since the pointer from getenv may not outlive a later setenv. An unset
    // variable stays distinct from an empty one.
    auto saved = [](const char* n) { const char* v = getenv(n); return v ? std::optional<std::string>(v) : std::nullopt; };
    auto restore = [](const char* n, const std::optional<std::string>& v) {
        if (v) setenv(n, v->c_str(), 1); else unsetenv(n);
    };
    auto root = saved("LUMARBO_SETTINGS_ROOT"), xdg = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        restore("LUMARBO_SETTINGS_ROOT", c.root ? std::optional<std::string>(c.root) : std::nullopt);
        restore("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
        // The store has to work out its folders anew for each case.
        SettingsStore::ResetForTests();
        EXPECT_EQ(SettingsStore::Instance().FilePath(Root::UserApp), c.user);
        EXPECT_EQ(SettingsStore::Instance().FilePath(Root::MachineApp), c.machine);
    }
    restore("LUMARBO_SETTINGS_ROOT", root);
    restore("XDG_CONFIG_HOME", xdg);
    restore("HOME", home);
    SettingsStore::ResetForTests();
}

}  // namespace
