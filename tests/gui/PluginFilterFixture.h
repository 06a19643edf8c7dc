// A document with one gradient layer in its view, a plug-in manager with no
// modules yet, and the messages users would see recorded instead of shown:
// the ground for running plug-in filters through the Filters command.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/FilterCt.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginManager.h"
#include "platform/framework/MessageBox.h"

class PluginFilterFixture : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
        DestroyPluginManager();
        CreatePluginManager("None", "Default", 32930);
        layer = AddLayer(false, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Pixel(layer, x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t(x ^ y);
        manager->ActivateView(TRUE, &view, nullptr);
        SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            messages.push_back(text.GetStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        DestroyPluginManager();
        ToolFixture::TearDown();
    }
    // Runs the named filter through the Filters command; 1 when it is not
    // there.
    int RunNamed(const char* category, const char* name, bool repeat)
    {
        CAdobePlugin* entry = GetPluginManager()->FindPlugin(category, name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry)
            return 1;
        CPluginFilter filter(entry);
        filter.SetRepeat(repeat);
        return ct.RunFilter(filter);
    }

    CFilterCt ct{nullptr};
    CLayer* layer = nullptr;
    std::vector<std::string> messages;
};
