// Services of the application shell that the document calls. The shell lives
// above the document, so it installs its side here at start-up; without a
// shell (tests, tools) each service has a quiet default.
#pragma once

#include <functional>

#include "platform/framework/WinTypes.h"

class CCrestollDoc;
class CDocParams;

// The parameters of the next File New, kept for the application
// (CCrestollApp::SetNewDocParams/GetNewDocParams forward here).
void SetNewDocParams(const CDocParams& params);
void GetNewDocParams(CDocParams& params);

// "GIF Support" in section "Install" of the machine's application key; 0
// when absent.
DWORD IsGifSupportInstalled();

// The active MDI child's document; null without a shell or without one.
CCrestollDoc* GetActiveMDIDocument();
using ActiveDocumentProvider = std::function<CCrestollDoc*()>;
// Installs (or with an empty function removes) the shell's provider.
void SetActiveDocumentProvider(ActiveDocumentProvider provider);

