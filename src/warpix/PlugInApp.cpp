/*
 * Lets a host list the filters by name and number, then run one on its bitmap in a modal dialog.
 * The listing position lives in the single PlugInApp object, so a walk must start with
 * wx_GetFirstFilterIdentity, and two walks at once would disturb each other.
 */
#include "warpix/PlugInApp.h"

#include "warpix/PlugInDialog.h"
#include "warpix/PlugInDib.h"
#include "warpix/WarpixExports.h"

#include <QApplication>
#include <QMainWindow>

namespace {

PlugInApp g_app;

QWidget* MainWindow()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

} // namespace

PlugInApp& PlugInApp::Instance()
{
    return g_app;
}

int wx_GetFirstFilterIdentity(CString* name, int* id)
{
    PlugInApp& app = PlugInApp::Instance();
    app.Counter() = 0;
    CString first;
    const bool any = app.GetFilterList().GetFirstName(first);
    if (name)
        *name = any ? first : CString();
    if (id)
        *id = 0;
    return 1;
}

int wx_GetNextFilterIdentity(CString* name, int* id)
{
    PlugInApp& app = PlugInApp::Instance();
    ++app.Counter();
    CString next;
    const bool any = app.GetFilterList().GetNextName(next);
    if (name)
        *name = any ? next : CString();
    if (id)
        *id = app.Counter();
    // The result is 1 even past the last filter; the empty name is what marks the end.
    return 1;
}

int wx_Go(BITMAPINFOHEADER* dib, int id)
{
    // A host's picture that does not keep the contract, or an id that the
    // enumeration never handed out, gets no dialog.
    if (!warpix::IsUsableDib(dib) || id < 0 || id >= PlugInApp::Instance().GetFilterList().GetCount())
        return 0;
    // Widgets need a QApplication; with no application object, or only a QCoreApplication, the
    // cast gives null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    PlugInDialog dialog(MainWindow());
    dialog.SetDib(dib, id);
    return dialog.DoModal() == QDialog::Accepted ? 1 : 0;
}
