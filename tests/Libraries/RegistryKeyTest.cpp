/*
 * Exercises typed settings access: CRegistryKey objects read and write values that SettingsStore
 * keeps, and tests compare what a key reports with what the store holds. The fixture creates the
 * four application keys afresh around each test, inside the folder that SettingsFolder provides.
 * Further tests cover objects stored as binary values, folder variables looked up in the machine
 * key, and the section names used by CConfigurable. The last test writes a settings file by hand
 * and makes the store load it.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Libraries/General/Configurable.h"
#include "Libraries/General/FileName.h"
#include "Libraries/General/RegistryKey.h"
#include "support/SettingsFolder.h"
#include "TestObjects.h"
#include "platform/framework/ValueArrays.h"

namespace {

using Root = SettingsStore::Root;

class RegistryKeyTest : public SettingsFolder {
protected:
    void SetUp() override
    {
        SettingsFolder::SetUp();
        // Creating keys leaves existing ones in place, so leftovers must be deleted first or the
        // name and version given here would have no effect.
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
    }
    void TearDown() override
    {
        // Teardown runs in reverse: the keys go before the settings folder they were set up in.
        DeleteRegistryKeys();
        SettingsFolder::TearDown();
    }
    SettingsStore& Store() { return SettingsStore::Instance(); }
    // Index 0 is the current user's key for this application; it exists only between SetUp and
    // TearDown.
    CRegistryKey& User() { return *GetRegistryKey(0); }
};

}  // namespace

TEST_F(RegistryKeyTest, TheFourKeys)
{
    // The table follows the key indexes: user before machine, and within each the versioned
    // application key before the common one.
    const struct {
        HKEY root;
        const char* path;
    } expected[] = {
        {HKEY_CURRENT_USER, "Software\\Tamsk\\Lumarbo\\6.0"},
        {HKEY_CURRENT_USER, "Software\\Tamsk\\Common"},
        {HKEY_LOCAL_MACHINE, "Software\\Tamsk\\Lumarbo\\6.0"},
        {HKEY_LOCAL_MACHINE, "Software\\Tamsk\\Common"},
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(GetRegistryKey(i), nullptr);
        EXPECT_EQ(GetRegistryKey(i)->GetRoot(), expected[i].root);
        EXPECT_EQ(GetRegistryKey(i)->GetKeyPath(), expected[i].path);
        EXPECT_EQ(GetRegistryKey(i)->GetDefaultSubkey(), "Misc");
    }
    CRegistryKey* first = GetRegistryKey(0);
    CreateRegistryKeys("Other", "9.9");  // a second call keeps the first keys
    EXPECT_EQ(GetRegistryKey(0), first);
    EXPECT_EQ(GetRegistryKey(0)->GetKeyPath(), "Software\\Tamsk\\Lumarbo\\6.0");

    // Each key writes to its own root.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(GetRegistryKey(i)->WriteDword(nullptr, "Index", DWORD(i)));
    // The Root values run in the same order as the key indexes, so each root must hold its own
    // number. A null subkey put them all under Misc.
    for (Root r : {Root::UserApp, Root::UserCommon, Root::MachineApp, Root::MachineCommon})
        EXPECT_EQ(Store().ReadDword(r, "Misc", "Index"), DWORD(r));
}

TEST_F(RegistryKeyTest, SubkeyNullIsTheDefaultAndEmptyIsTheKeyItself)
{
    // The same value name is written in three places; if two of them were mixed up, one text would
    // overwrite another.
    EXPECT_TRUE(User().WriteString(nullptr, "A", "default section"));
    EXPECT_TRUE(User().WriteString("", "A", "key itself"));
    EXPECT_TRUE(User().WriteString("Preferences", "A", "own section"));
    EXPECT_EQ(Store().ReadString(Root::UserApp, "Misc", "A"), "default section");
    EXPECT_EQ(Store().ReadString(Root::UserApp, "", "A"), "key itself");
    EXPECT_EQ(Store().ReadString(Root::UserApp, "Preferences", "A"), "own section");
}

TEST_F(RegistryKeyTest, TypedReadsTreatOtherTypesAsMissing)
{
    ASSERT_TRUE(User().WriteDword("S", "Number", 42));
    ASSERT_TRUE(User().WriteString("S", "Text", "hello"));
    ASSERT_TRUE(User().WriteBinary("S", "Bytes", "\x01\x02", 2));

    DWORD number = 7;
    CString text = "unchanged";
    EXPECT_TRUE(User().ReadDword("S", "Number", number));
    EXPECT_EQ(number, 42u);
    // A read of the wrong type returns false and leaves the output variable alone, so number still
    // holds 42 from the read before.
    EXPECT_FALSE(User().ReadDword("S", "Text", number));
    EXPECT_EQ(number, 42u);
    EXPECT_TRUE(User().ReadString("S", "Text", text));
    EXPECT_EQ(text, "hello");
    EXPECT_FALSE(User().ReadString("S", "Bytes", text));
    EXPECT_FALSE(User().ReadString("S", "Number", text));
    EXPECT_FALSE(User().ReadString("S", "Missing", text));
    EXPECT_EQ(text, "hello");

    // Deliberately bogus start values: unlike the other reads, a failed ReadBinary resets both the
    // pointer and the size.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    DWORD size = 99;
    EXPECT_FALSE(User().ReadBinary("S", "Text", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(User().ReadBinary("S", "Bytes", &data, &size));
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 2);
    // ReadBinary hands over an array that the caller must release with delete[].
    delete[] data;
}

TEST_F(RegistryKeyTest, ReadsWithADefaultWriteItBack)
{
    CString text = "x";
    // A null default stands for an empty text, and it is stored too: the query below finds a value
    // of text type.
    User().ReadStringDefault(text, "S", "Empty", nullptr);
    EXPECT_EQ(text, "");
    const auto info = Store().QueryValue(Root::UserApp, "S", "Empty");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, SettingsStore::kTypeString);

    // The first read stores 5, so the later default of 9 is not used.
    EXPECT_EQ(User().ReadDwordDefault("S", "Count", 5), 5u);
    EXPECT_EQ(Store().ReadDword(Root::UserApp, "S", "Count"), 5u);
    EXPECT_EQ(User().ReadDwordDefault("S", "Count", 9), 5u);  // stored wins

    // A number stored as text counts as missing and is replaced.
    ASSERT_TRUE(User().WriteString("S", "Level", "12"));
    EXPECT_EQ(User().ReadDwordDefault("S", "Level", 3), 3u);
    EXPECT_EQ(Store().ReadDword(Root::UserApp, "S", "Level"), 3u);

    EXPECT_TRUE(User().ReadBoolDefault("S", "Flag", true));
    EXPECT_EQ(Store().ReadDword(Root::UserApp, "S", "Flag"), 1u);
    // Any non-zero number reads as true: the 7 wins over the default of false.
    ASSERT_TRUE(User().WriteDword("S", "Flag", 7));
    EXPECT_TRUE(User().ReadBoolDefault("S", "Flag", false));
    ASSERT_TRUE(User().WriteBool("S", "Flag", false));
    EXPECT_EQ(Store().ReadDword(Root::UserApp, "S", "Flag"), 0u);

    User().ReadStringDefault(text, "S", "Name", "Lumarbo");
    EXPECT_EQ(text, "Lumarbo");
    EXPECT_EQ(Store().ReadString(Root::UserApp, "S", "Name"), "Lumarbo");
}

TEST_F(RegistryKeyTest, EnumValueNames)
{
    CStringArray names;
    // The old entry shows that the array is cleared even when the subkey does not exist and the
    // call fails.
    names.Add("stale");
    EXPECT_FALSE(User().EnumValueNames("Nowhere", names));
    EXPECT_EQ(names.GetSize(), 0);

    // Names come back in the order they were written, not sorted: URL1 stays ahead of URL0.
    for (const char* n : {"URL1", "URL0", "Zed"})
        User().WriteString("Url History", n, "x");
    // The 300-character name is left out of the list without making the enumeration fail.
    User().WriteString("Url History", std::string(300, 'n').c_str(), "too long a name");
    ASSERT_TRUE(User().EnumValueNames("Url History", names));
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "URL1");
    EXPECT_EQ(names[1], "URL0");
    EXPECT_EQ(names[2], "Zed");

    // Opening for writing creates the subkey. An existing subkey without values succeeds with no
    // names, while a missing one fails; opening for reading creates nothing.
    ASSERT_TRUE(User().OpenForWrite("Empty"));
    EXPECT_TRUE(User().EnumValueNames("Empty", names));
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_FALSE(User().OpenForRead("Nowhere"));
    EXPECT_TRUE(User().OpenForRead("Empty"));
}

TEST_F(RegistryKeyTest, AKeyTheStoreDoesNotKeepFailsQuietly)
{
    const CRegistryKey other(HKEY_CURRENT_USER, "Software\\Someone\\Else", "Misc");
    EXPECT_FALSE(other.WriteDword(nullptr, "A", 1));
    // The default is still returned although it cannot be written back.
    EXPECT_EQ(other.ReadDwordDefault(nullptr, "A", 4), 4u);
    CStringArray names;
    EXPECT_FALSE(other.EnumValueNames(nullptr, names));
    EXPECT_FALSE(other.OpenForWrite(nullptr));
}

TEST_F(RegistryKeyTest, ObjectsAsBinaryValues)
{
    CTestSettingsV1 saved;
    saved.m_nValue = 42;
    ASSERT_TRUE(User().SaveObject("Preferences", "Snap Grid", &saved));
    // The stored bytes are the schema number in 2 bytes and then the value in 4, both
    // little-endian: 1 and 0x2A, which is 42.
    EXPECT_EQ(Store().ReadBinary(Root::UserApp, "Preferences", "Snap Grid"),
              (std::vector<uint8_t>{0x01, 0x00, 0x2A, 0x00, 0x00, 0x00}));

    CTestSettingsV1 loaded;
    EXPECT_TRUE(User().LoadObject("Preferences", "Snap Grid", &loaded));
    EXPECT_EQ(loaded.m_nValue, 42);

    CTestSettingsV2 newer;  // schema 2 refuses schema 1
    EXPECT_FALSE(User().LoadObject("Preferences", "Snap Grid", &newer));
    CTestVersioned versioned;  // versionable: reads it as schema 1
    EXPECT_TRUE(User().LoadObject("Preferences", "Snap Grid", &versioned));
    EXPECT_EQ(versioned.m_nLoadedSchema, 1u);
    EXPECT_EQ(versioned.m_nValue, 42);
    // Data of schema 1 carries no extra field, so the object ends up with -1 there.
    EXPECT_EQ(versioned.m_nExtra, -1);

    EXPECT_FALSE(User().LoadObject("Preferences", "Missing", &loaded));
    // The schema is complete, but only 1 of the 4 value bytes follows, so loading must fail.
    ASSERT_TRUE(User().WriteBinary("Preferences", "Short", "\x01\x00\x2A", 3));
    EXPECT_FALSE(User().LoadObject("Preferences", "Short", &loaded));
    ASSERT_TRUE(User().WriteDword("Preferences", "Number", 1));
    EXPECT_FALSE(User().LoadObject("Preferences", "Number", &loaded));
}

TEST_F(RegistryKeyTest, FolderVariablesResolveThroughTheMachineKey)
{
    CFileName name;
    // An absolute path needs no variable and succeeds although none is defined yet.
    EXPECT_TRUE(name.ResolvePath("BrushTipsDir", "/abs/file"));
    EXPECT_EQ(name, "/abs/file");

    // An unknown variable makes the call return false, but the name still receives the unresolved
    // form with the variable in front.
    EXPECT_FALSE(name.ResolvePath("BrushTipsDir", "BrushTips"));
    EXPECT_EQ(name, "%BrushTipsDir%/BrushTips");
    EXPECT_FALSE(name.ResolvePath("Def", "%Missing%/file"));
    EXPECT_EQ(name, "%Missing%//file");  // the rest keeps its own separator

    // Index 2 is the machine's application key, whose Directories section defines the variables.
    CRegistryKey& machine = *GetRegistryKey(2);
    ASSERT_TRUE(machine.WriteString("Directories", "BrushTipsDir", "/data"));
    // The trailing separator is intended: joined with "/sub/f.bin" the result must contain just
    // one at the seam.
    ASSERT_TRUE(machine.WriteString("Directories", "Shared", "/opt/shared/"));
    ASSERT_TRUE(machine.WriteDword("Directories", "Numeric", 3));

    const struct {
        const char* variable;
        const char* path;
        bool resolved;
        const char* result;
    } cases[] = {
        {"BrushTipsDir", "BrushTips", true, "/data/BrushTips"},
        {"Def", "%Shared%/sub/f.bin", true, "/opt/shared/sub/f.bin"},
        {"BrushTipsDir", "%Unclosed/x", true, "/data/%Unclosed/x"},  // no second '%': the default variable
        {"BrushTipsDir", "C:file", true, "/data/C:file"},             // ':' marks nothing
        {"Def", "%Numeric%/x", false, "%Numeric%//x"},                // a number is not a folder
    };
    // The same name object is reused, so each call must replace the previous result completely. A
    // variable at the start of the path takes precedence over the one passed in.
    for (const auto& c : cases) {
        EXPECT_EQ(name.ResolvePath(c.variable, c.path), c.resolved) << c.path;
        EXPECT_EQ(name, c.result) << c.path;
    }
    // The user's key does not name folders.
    ASSERT_TRUE(User().WriteString("Directories", "UserOnly", "/home"));
    EXPECT_FALSE(name.ResolvePath("UserOnly", "x"));
}

namespace {

// Records the section names it is given instead of storing settings, which shows what Save and
// Load pass on.
class CTestConfigurable : public CObject, public CConfigurable {
public:
    CString m_strSaved, m_strLoaded;
    void SaveSection(const char* section) override { m_strSaved = section; }
    void LoadSection(const char* section) override { m_strLoaded = section; }
};

// Overrides the name only, leaving the recording to the base class.
class CTestOwnSection : public CTestConfigurable {
public:
    const char* GetSectionName() const override { return "Url History"; }
};

}  // namespace

TEST(Configurable, SaveAndLoadUseTheSectionName)
{
    CTestConfigurable plain;
    plain.Save();
    plain.Load();
    EXPECT_EQ(plain.m_strSaved, "Misc");
    EXPECT_EQ(plain.m_strLoaded, "Misc");

    CTestOwnSection own;
    // Calling through the interface shows that the overridden section name is found by virtual
    // dispatch.
    CConfigurable& asInterface = own;
    asInterface.Save();
    asInterface.Load();
    EXPECT_EQ(own.m_strSaved, "Url History");
    EXPECT_EQ(own.m_strLoaded, "Url History");
}

TEST_F(RegistryKeyTest, HandEditedValuesAreCheckedForTypeAndSize)
{
    // The file name joins application and version, and its section header repeats the path of key
    // 0 plus the subkey S.
    const std::string path = folder_ + "/user/Lumarbo-6.0.reg";
    std::filesystem::create_directories(folder_ + "/user");
    // Type 2 is an expandable text and type 4 a number, which needs 4 bytes but gets 2 here.
    std::ofstream(path) << "Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0\\S]\n"
                           "\"Expand\"=hex(2):41,00,00,00\n"
                           "\"Bad\"=hex(4):01,02\n"
                           "\"Max\"=dword:ffffffff\n";
    // The store must drop its present state, or the values written behind its back would not be
    // seen. The key objects stay usable across the reset.
    SettingsStore::ResetForTests();

    CString text = "unchanged";
    EXPECT_FALSE(User().ReadString("S", "Expand", text));  // an expandable text is not a text
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(User().ReadDwordDefault("S", "Bad", 3), 3u);  // a two-byte number counts as missing
    // The largest number is a valid value and must not be confused with a failed read.
    EXPECT_EQ(User().ReadDwordDefault("S", "Max", 3), 0xFFFFFFFFu);
}
