// A private settings folder and fresh program keys and preferences for each
// test of the document model.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/General/RegistryKey.h"
#include "document/Preferences.h"
#include "platform/settings/SettingsStore.h"

// Each test gets its own temporary folder, named to the settings store through an environment
// variable, with fresh registry keys and preferences built on it; TearDown undoes this and deletes
// the folder last.
class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumarbo-document-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        setenv("LUMARBO_SETTINGS_ROOT", folder_.c_str(), 1);
        // The reset follows the new variable and precedes the first key, so nothing an earlier
        // test left carries over.
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
        DeletePreferences();
    }

    void TearDown() override
    {
        DeletePreferences();
        DeleteRegistryKeys();
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        // With an error_code, a folder that cannot be removed raises no exception.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    static CRegistryKey& AppKey() { return *GetRegistryKey(0); }

    std::string folder_;
};
