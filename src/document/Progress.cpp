#include "document/Progress.h"

namespace {
CProgressHandler* g_progressHandler = nullptr;
}

CProgressHandler* SetProgressHandler(CProgressHandler* handler)
{
    CProgressHandler* previous = g_progressHandler;
    g_progressHandler = handler;
    return previous;
}

void SetProgressText(const char* text)
{
    if (g_progressHandler)
        g_progressHandler->SetProgressText(text ? text : "");
}

void SendProgressMessage(WPARAM step, LPARAM total)
{
    if (g_progressHandler)
        g_progressHandler->SendProgress(step, total);
}

void ShowProgress(int percent)
{
    SendProgressMessage(WPARAM(percent & 0xFF), 100);
}

void EndProgress()
{
    if (g_progressHandler)
        g_progressHandler->EndProgress();
}
