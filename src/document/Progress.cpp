/*
 * Hands progress reports to the model host; null text becomes an empty string, and a percent keeps
 * only its low byte.
 */
#include "document/Progress.h"

#include "document/ModelHost.h"

void SetProgressText(const char* text)
{
    GetModelHost().SetProgressText(text ? text : "");
}

void SendProgressMessage(WPARAM step, LPARAM total)
{
    GetModelHost().SendProgress(step, total);
}

void ShowProgress(int percent)
{
    SendProgressMessage(WPARAM(percent & 0xFF), 100);
}

void EndProgress()
{
    GetModelHost().EndProgress();
}
