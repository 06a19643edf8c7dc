// A clean process state for shell tests: settings in a temporary folder,
// fresh preferences, tool manager and registry keys, no main window.
#pragma once

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "GuiTestApp.h"
#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "platform/common/TCAppRegistry.h"
#include "platform/framework/MessageBox.h"
#include "platform/settings/SettingsStore.h"
#include "controls/MainWnd.h"
#include "tools/BrushTable.h"
#include "tools/ToolManager.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(m_dir.isValid());
        setenv("LUMARBO_SETTINGS_ROOT", m_dir.path().toUtf8().constData(), 1);
        Reset();
        CreateRegistryKeys("Lumarbo", "6.0");
        // Prompts answer with their first button.
        SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            m_messages.push_back(text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        AfxSetMainWnd(nullptr);
        Reset();
        unsetenv("LUMARBO_SETTINGS_ROOT");
    }
    static void Reset()
    {
        ResetToolManager();
        ResetBrushTable();
        DeletePreferences();
        DeleteRegistryKeys();
        TCAppRegistry::ResetInstance();
        SettingsStore::ResetForTests();
    }

    // A picture file of the given pixels (0xAARRGGBB), for opening.
    QString WritePicture(const QImage& image, const char* name = "picture.png")
    {
        const QString path = m_dir.path() + "/" + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir m_dir;
    std::vector<std::string> m_messages;
};
