#pragma once

#include <QApplication>

// One QApplication for the whole test program.
inline QApplication* TestApp()
{
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app ? app : qobject_cast<QApplication*>(QApplication::instance());
}
