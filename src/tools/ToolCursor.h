// The tools' cursors by resource number. The pictures are ours; what is
// fixed is their role (332: painting refused here).
#pragma once

class QCursor;

enum : int {
    IDC_TOOL_PAINTBRUSH = 140,
    IDC_TOOL_ERASER = 271,
    IDC_TOOL_SMUDGE = 272,
    IDC_TOOL_CLONE = 273,
    IDC_TOOL_AIRBRUSH = 274,
    IDC_TOOL_REFUSED = 332,
};

// Fills the cursor for the resource number; false for one we do not know.
bool LoadToolCursor(int id, QCursor* cursor);
