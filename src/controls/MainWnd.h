// The application's main window, as the framework's AfxGetMainWnd gives it:
// set by the application once the main frame exists, cleared when it goes.
#pragma once

class TUIMDIFrameWnd;

TUIMDIFrameWnd* AfxGetMainWnd();
void AfxSetMainWnd(TUIMDIFrameWnd* frame);
