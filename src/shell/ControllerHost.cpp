/*
 * Casts the main window to CControllerHost on each call; if that fails, the update is dropped.
 */
#include "shell/ControllerHost.h"

#include "platform/ui/TUIMDIFrameWnd.h"
#include "controls/MainWnd.h"

void NotifyControllersOf(CView* view, LPARAM hint, CObject* hintObject)
{
    if (auto* host = dynamic_cast<CControllerHost*>(AfxGetMainWnd()))
        host->NotifyControllers(view, hint, hintObject);
}
