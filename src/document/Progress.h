// The status-bar progress of long document operations. The main frame
// installs a handler; without one every call does nothing.
#pragma once

#include "platform/framework/WinTypes.h"

// The progress message to the main window: wParam step or percent, lParam
// total.
constexpr UINT kProgressMessage = 32930;

class CProgressHandler {
public:
    virtual ~CProgressHandler() = default;
    virtual void SetProgressText(const char* text) = 0;
    // Message kProgressMessage sent to the main window, which is then
    // updated.
    virtual void SendProgress(WPARAM step, LPARAM total) = 0;
    virtual void EndProgress() = 0;
};

// Installs the handler (not owned; null removes it). Returns the previous one.
CProgressHandler* SetProgressHandler(CProgressHandler* handler);

void SetProgressText(const char* text);
// Sends kProgressMessage with (step, total).
void SendProgressMessage(WPARAM step, LPARAM total);
// Sends kProgressMessage with the percent in the low byte and total 100.
void ShowProgress(int percent);
void EndProgress();
