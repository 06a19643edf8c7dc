// Application state the document reads: the next File New's parameters,
// the machine's GIF setting and the active document (asked of the model
// host, ModelHost.h).
#pragma once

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

