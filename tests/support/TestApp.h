// One QApplication for the whole test program, named after it.
#pragma once

#include <QApplication>

inline QApplication* TestApp()
{
    static int argc = 1;
    static char name[] = LUMARBO_TEST_PROGRAM;
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app ? app : qobject_cast<QApplication*>(QApplication::instance());
}
