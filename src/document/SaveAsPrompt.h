// The file dialog of Save As, asked of the model host (ModelHost.h);
// without a host Save As is cancelled.
#pragma once

#include "platform/framework/String.h"

class CCrestollDoc;

// Asks for the path to save `doc` under; `path` comes in holding the
// proposed name. False when the user cancels.
bool AskSaveAsPath(CCrestollDoc& doc, CString& path);
