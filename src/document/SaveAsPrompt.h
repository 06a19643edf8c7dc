// The file dialog of Save As. The shell installs the provider; without one
// (tests install their own) Save As is cancelled.
#pragma once

#include <functional>

#include "platform/framework/String.h"

class CCrestollDoc;

// Asks for the path to save `doc` under; `path` comes in holding the
// proposed name. False when the user cancels.
using SaveAsPathProvider = std::function<bool(CCrestollDoc& doc, CString& path)>;

// Installs the provider (empty removes it); returns the previous one.
SaveAsPathProvider SetSaveAsPathProvider(SaveAsPathProvider provider);
bool AskSaveAsPath(CCrestollDoc& doc, CString& path);
