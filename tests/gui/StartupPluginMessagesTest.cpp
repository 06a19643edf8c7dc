// What the plug-in scan at start-up has to say is shown once the main window
// exists, not lost while the scan runs before it.
#include <QDir>
#include <QFile>

#include <cstdlib>

#include "ShellFixture.h"
#include "controls/MainWnd.h"
#include "effects/core/PluginManager.h"
#include "shell/CrestollApp.h"

namespace {

class StartupPluginMessages : public ShellTest {};

TEST_F(StartupPluginMessages, AModuleThatCrashedTheScanIsNamedOverTheMainWindow)
{
    setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
    const QString folder = m_dir.path() + "/Plugins";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(LUMARBO_TEST_HOSTILE_LOAD_DIR "/LoadCrashHostile.8bf", folder + "/crash.8bf"));
    GetRegistryKey(2)->WriteString("Directories", "PluginRootDir", folder.toUtf8().constData());
    std::vector<std::pair<std::string, bool>> shown; // text, over the main window
    SetMessageBoxHandler([&](const CString& text, UINT, UINT) {
        shown.emplace_back(text.GetStdString(), AfxGetMainWnd() != nullptr);
        return IDOK;
    });

    DestroyPluginManager();
    for (const char* said : {"crashed while it was being loaded", "was skipped"}) {
        SCOPED_TRACE(said);
        shown.clear();
        auto app = std::make_unique<CCrestollApp>();
        app->SetShowMainWindow(false);
        ASSERT_TRUE(app->InitInstance({}));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].first.find(said), std::string::npos) << shown[0].first;
        EXPECT_NE(shown[0].first.find("crash.8bf"), std::string::npos) << shown[0].first;
        EXPECT_TRUE(shown[0].second);
        app.reset();
        DestroyPluginManager();
    }
}

} // namespace
