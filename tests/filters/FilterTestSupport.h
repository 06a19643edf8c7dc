// A private settings root (LUMARBO_SETTINGS_ROOT) with the program's four
// registry keys, and a folder for picture files, for each test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/General/RegistryKey.h"
#include "interchange/filters/FilterList.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/settings/SettingsStore.h"

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-filters-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
        std::filesystem::create_directories(folder_ + "/pictures");
        setenv("LUMARBO_SETTINGS_ROOT", folder_.c_str(), 1);
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
    }

    void TearDown() override
    {
        DestroyFilterList();
        DeleteRegistryKeys();
        unsetenv("LUMARBO_SETTINGS_ROOT");
        SettingsStore::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string Picture(const std::string& name) const { return folder_ + "/pictures/" + name; }

    // Puts a machine application key file in place (as the installation does).
    void InstallMachineSettings(const std::string& text)
    {
        std::filesystem::create_directories(folder_ + "/machine");
        std::ofstream(folder_ + "/machine/Lumarbo-6.0.reg") << text;
        SettingsStore::ResetForTests();
    }

    // Makes the machine settings folder unwritable, as it is for users.
    void LockMachineSettings()
    {
        std::filesystem::create_directories(folder_ + "/machine");
        std::filesystem::permissions(folder_ + "/machine", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
    }

    void UnlockMachineSettings()
    {
        std::filesystem::permissions(folder_ + "/machine", std::filesystem::perms::owner_all);
    }

    std::string folder_;
};

// A 32-bit blue-first picture: a colour gradient, alpha 255 unless given.
inline KitBitmap MakeGradient(int width, int height)
{
    KitBitmap b;
    KitCreateBitmap(b, width, height, 32);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = uint8_t(x * 255 / std::max(1, width - 1));
            row[x * 4 + 1] = uint8_t(y * 255 / std::max(1, height - 1));
            row[x * 4 + 2] = uint8_t((x + y) * 127 / std::max(1, width + height - 2));
            row[x * 4 + 3] = 255;
        }
    }
    return b;
}

inline const uint8_t* PixelAt(const KitBitmap& b, int x, int y)
{
    return b.Row(y) + size_t(x) * size_t(b.bitsPerPixel / 8);
}
