// The lumarbo program: opens the pictures and documents given on the
// command line in one main window, or prints them (-p) and ends.
#include <QApplication>

#include <cstdio>

#include "effects/core/PluginFilter.h"
#include "shell/CrestollApp.h"
#include "warpix/WarpixExports.h"

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumarbo"));
    QApplication::setOrganizationName(QStringLiteral("Tamsk"));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const CCommandLineInfo info = CCommandLineInfo::Parse(arguments);
    if (!info.error.isEmpty()) {
        std::fprintf(stderr, "lumarbo: unknown option %s\nusage: lumarbo [FILE...] | lumarbo -p FILE\n",
                     info.error.toLocal8Bit().constData());
        return 2;
    }

    // The distort filters come from their own library, bound at load time.
    DistortFilterBinding distort;
    distort.getFirst = wx_GetFirstFilterIdentity;
    distort.getNext = wx_GetNextFilterIdentity;
    distort.go = wx_Go;
    SetDistortFilterBinding(distort);

    CCrestollApp app;
    if (!app.InitInstance(arguments))
        return 1;
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result ? result : exitCode;
}
