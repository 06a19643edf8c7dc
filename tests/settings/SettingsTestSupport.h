// A private settings folder per test, through LUMARBO_SETTINGS_ROOT.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/settings/SettingsStore.h"

// Each test gets an empty folder and a store that has read nothing, so neither the user's real
// settings nor another test can show through.
class SettingsFolderTest : public ::testing::Test {
protected:
    using Root = SettingsStore::Root;

    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-settings-XXXXXX").string();
        // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        setenv("LUMARBO_SETTINGS_ROOT", root_.c_str(), 1);
        // Comes after setenv, so the store finds the new folder when it next looks for its files.
        SettingsStore::ResetForTests();
    }

    void TearDown() override
    {
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        // With an error code, remove_all reports a failure here and does not throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    SettingsStore& Store() { return SettingsStore::Instance(); }

    // Forgets what the store holds, so the next read comes from disk.
    void Reload() { SettingsStore::ResetForTests(); }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string root_;
};
