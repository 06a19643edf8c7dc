// The text dialog as the document sees it. The dialog itself belongs to the
// shell, which runs it for the model host (ModelHost.h); without a host the
// dialog counts as cancelled.
//
// The dialog keeps its last choices (face, point size, bold, italic,
// anti-alias and alignment) in process-wide values, so that each new dialog
// starts with them: callers preset them before editing a layer and read
// them after OK.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

struct CTextDialogData {
    CString text;
    // The chosen face, weight and style; its height is the dialog's
    // business (callers recompute it from the point size).
    LOGFONT font{};
    COLORREF colour = 0;
    // True when the font, text and alignment are presets of a layer being
    // edited; false for a new text.
    bool editing = false;
};

struct CTextDialogSettings {
    CString faceName;  // empty: the font list's first face
    bool bold = false;
    bool italic = false;
    int lastPointSize = 28;
    bool lastAntiAlias = true;
    int lastAlignment = 0;  // 0 left, 1 centred, 2 right
};

// Runs the dialog with data as presets; on OK returns true with data
// filled. False (cancelled) without a host.
bool RunTextDialog(CTextDialogData& data);

CTextDialogSettings& GetTextDialogSettings();
// Back to the start-up values (tests).
void ResetTextDialogSettings();
