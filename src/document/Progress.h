// The status-bar progress of long document operations, shown by the model
// host (ModelHost.h); without one every call does nothing.
#pragma once

#include "platform/framework/WinTypes.h"

// The progress message to the main window: wParam step or percent, lParam
// total.
constexpr UINT kProgressMessage = 32930;

void SetProgressText(const char* text);
// Sends kProgressMessage with (step, total).
void SendProgressMessage(WPARAM step, LPARAM total);
// Sends kProgressMessage with the percent in the low byte and total 100.
void ShowProgress(int percent);
void EndProgress();
