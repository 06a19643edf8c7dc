/*
 * Keeps one process-wide frame pointer, null until set and not owned.
 */
#include "controls/MainWnd.h"

namespace {
TUIMDIFrameWnd* g_mainWnd = nullptr;
}

TUIMDIFrameWnd* AfxGetMainWnd()
{
    return g_mainWnd;
}

void AfxSetMainWnd(TUIMDIFrameWnd* frame)
{
    g_mainWnd = frame;
}
