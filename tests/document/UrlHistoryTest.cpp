/*
 * Runs the list of visited addresses against a settings store in a temporary folder. Tests write
 * numbered values (URL0, URL1 and so on) straight through the registry key, let the history load
 * or save, and then compare the list with what the key holds. The key is fetched anew for each
 * test and is shared by the helpers, so the settings root has to be in place before the keys are
 * created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "document/UrlHistory.h"
#include "platform/settings/SettingsStore.h"

namespace {

class UrlHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-url-XXXXXX").string();
        // mkdtemp overwrites the X's in the string it is given, so tmpl must be writable and holds
        // the real folder name only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
        setenv("LUMARBO_SETTINGS_ROOT", folder_.c_str(), 1);
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
        key_ = GetRegistryKey(0);
    }
    void TearDown() override
    {
        // The keys go first, while the folder and the variable naming it still exist; the folder
        // itself is removed last.
        DeleteRegistryKeys();
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    void Store(const std::vector<std::pair<const char*, const char*>>& values)
    {
        // An ASSERT in a helper leaves only the helper, not the test that called it.
        for (const auto& [name, text] : values)
            ASSERT_TRUE(key_->WriteString("Url History", name, text));
    }
    static std::vector<std::string> Entries(const CUrlHistory& history)
    {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < history.GetSize(); ++i)
            out.push_back(history[i].GetString());
        return out;
    }

    std::string folder_;
    CRegistryKey* key_ = nullptr;
};

TEST_F(UrlHistoryTest, LoadStopsAtTheFirstMissingOrNonTextValue)
{
    CUrlHistory history;
    EXPECT_STREQ(history.GetSectionName(), "Url History");
    // An entry that is only in memory shows that Load replaces the list instead of adding to it.
    history.Add("stale");
    history.Load();
    EXPECT_TRUE(Entries(history).empty());

    // URL2 is absent, so loading ends after two entries and URL3 is not reached.
    Store({{"URL0", "http://a.example/"}, {"URL1", "b.html"}, {"URL3", "after-gap.html"}});
    history.Load();
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"http://a.example/", "b.html"}));

    // A number now stands where the text of URL1 was, which ends the list just as a gap does.
    ASSERT_TRUE(key_->WriteDword("Url History", "URL1", 5));
    history.Load();
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"http://a.example/"}));
}

TEST_F(UrlHistoryTest, SaveNumbersNonEmptyEntriesAndDropsTheRest)
{
    Store({{"URL0", "old0"}, {"URL1", "old1"}, {"URL2", "old2"}, {"URL3", "old3"}, {"URL7", "beyond-gap"},
           {"Other", "kept"}, {"URL01", "not ours"}});
    CUrlHistory history;
    history.Add("new.html");
    // The empty entry takes no number, so the address after it is stored as URL1, not URL2.
    history.Add("");
    history.Add("http://x.example/");
    history.Save();

    CString text;
    EXPECT_TRUE(key_->ReadString("Url History", "URL0", text));
    EXPECT_EQ(text, "new.html");
    EXPECT_TRUE(key_->ReadString("Url History", "URL1", text));
    EXPECT_EQ(text, "http://x.example/");
    // Old values go even behind a gap: URL7 is removed although URL4 to URL6 do not exist. Names
    // that are not URL with a plain number, such as URL01, stay.
    for (const char* gone : {"URL2", "URL3", "URL7"})
        EXPECT_FALSE(key_->ReadString("Url History", gone, text)) << gone;
    EXPECT_TRUE(key_->ReadString("Url History", "Other", text));
    EXPECT_TRUE(key_->ReadString("Url History", "URL01", text));

    CUrlHistory back;
    back.Load();
    EXPECT_EQ(Entries(back), (std::vector<std::string>{"new.html", "http://x.example/"}));

    // Emptying the list removes every entry.
    back.RemoveAll();
    back.Save();
    back.Load();
    EXPECT_TRUE(Entries(back).empty());
}

TEST_F(UrlHistoryTest, LengthPreferenceCapsLoadAndSave)
{
    CUrlHistory history;
    history.Load();
    DWORD length = 0;
    // Loading has written the default length, because the preference was missing.
    ASSERT_TRUE(key_->ReadDword("Preferences", "Url History Length", length));
    EXPECT_EQ(length, 100u);

    ASSERT_TRUE(key_->WriteDword("Preferences", "Url History Length", 2));
    Store({{"URL0", "a"}, {"URL1", "b"}, {"URL2", "c"}});
    history.Load();
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"a", "b"}));

    // The dialogs put new addresses in front; the oldest fall off at saving.
    history.InsertAt(0, CString("new"));
    // With a cap of 2 the list new, a, b is cut to new, a, in memory as well as in the settings.
    history.Save();
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"new", "a"}));
    CString text;
    EXPECT_FALSE(key_->ReadString("Url History", "URL2", text));
    history.Load();
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"new", "a"}));
}

TEST_F(UrlHistoryTest, OneProgramWideList)
{
    EXPECT_EQ(&GetUrlHistory(), &GetUrlHistory());
}

}  // namespace
