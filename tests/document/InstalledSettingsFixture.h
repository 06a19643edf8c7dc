// A document test with the machine settings an installation has (the filter
// descriptors and GIF support), the filter registry made from them, and the
// messages the document shows collected instead of shown.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "interchange/filters/FilterList.h"
#include "platform/framework/MessageBox.h"
#include "support/ScriptedModelHost.h"

class InstalledSettingsFixture : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        std::ifstream in(std::string(LUMARBO_SOURCE_DIR) + "/scripts/machine-settings/Lumarbo-6.0.reg");
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::create_directories(folder_ + "/machine");
        std::ofstream(folder_ + "/machine/Lumarbo-6.0.reg") << text.str();
        SettingsStore::ResetForTests();
        DeleteRegistryKeys();
        CreateRegistryKeys("Lumarbo", "6.0");
        DestroyFilterList();
        CreateFilterList();
        SetMessageBoxHandler([this](const CString& message, UINT type, UINT) {
            messages_.push_back(message.GetString());
            return answer_ ? answer_ : DefaultMessageBoxAnswer(type);
        });
        host_.Install();
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        host_.Uninstall();
        DestroyFilterList();
        DocumentFixture::TearDown();
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::vector<std::string> messages_;
    // The answer given to every question; 0 takes each box's default.
    int answer_ = 0;
    // Save As and the other services the tests script.
    ScriptedModelHost host_;
};
