// The one QApplication of the shell benchmarks, on the offscreen platform,
// with a private settings folder so that nothing reaches the user's.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <string>

inline QApplication& ShellBenchApp()
{
    static int argc = 1;
    static char name[] = "bench_shell";
    static char* argv[] = {name, nullptr};
    // Another benchmark of this program may have made it already.
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *running;
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static std::string root = [] {
            char pattern[] = "/tmp/lumarbo-bench-XXXXXX";
            const char* made = mkdtemp(pattern);
            return std::string(made ? made : "/tmp");
        }();
        setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}
