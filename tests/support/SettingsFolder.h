// A private settings folder for each test, through LUMARBO_SETTINGS_ROOT.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/settings/SettingsStore.h"

// Gives a test its own temporary settings directory and removes it afterwards. SetUp and TearDown
// each change the environment variable first and reset the settings store second.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
        setenv("LUMARBO_SETTINGS_ROOT", folder_.c_str(), 1);
        SettingsStore::ResetForTests();
    }

    void TearDown() override
    {
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        // With an error code to fill, remove_all reports a failed delete instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string folder_;
};
