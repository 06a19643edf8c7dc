// The tools' cursors by resource number. The pictures are ours; what is
// fixed is their role (332: painting refused here).
#pragma once

class QCursor;

enum : int {
    IDC_TOOL_MOVE_SELECTED = 131,   // over the selection: Ctrl moves its pixels
    IDC_TOOL_HAND = 132,            // grab: panning, or an outline to drag
    IDC_TOOL_HAND_GRIP = 133,       // holding: panning or dragging an outline
    IDC_TOOL_MOVE = 138,
    IDC_TOOL_ZOOM = 139,
    IDC_TOOL_PAINTBRUSH = 140,
    IDC_TOOL_FILL = 141,
    IDC_TOOL_SELECT_RECT = 142,
    IDC_TOOL_SELECT_RECT_ADD = 254,
    IDC_TOOL_SELECT_RECT_SUBTRACT = 255,
    IDC_TOOL_CROP = 269,
    IDC_TOOL_LASSO = 270,
    IDC_TOOL_ERASER = 271,
    IDC_TOOL_SMUDGE = 272,
    IDC_TOOL_CLONE = 273,
    IDC_TOOL_AIRBRUSH = 274,
    IDC_TOOL_SHAPE = 283,
    IDC_TOOL_WAND = 284,
    IDC_TOOL_LASSO_ADD = 294,
    IDC_TOOL_LASSO_SUBTRACT = 295,
    IDC_TOOL_WAND_ADD = 296,
    IDC_TOOL_WAND_SUBTRACT = 297,
    IDC_TOOL_REFUSED = 332,
    IDC_TOOL_DEFORM_MOVE = 382,
    IDC_TOOL_GRADIENT = 408,
    IDC_TOOL_DROPPER = 1015,
};

// The Deform tool's cursors by operation (2 to 7 by the direction class of
// the handle, 1 to 4); 0 where the tool shows the system arrow.
int DeformCursorId(int operation, int directionClass);

// Fills the cursor for the resource number; false for one we do not know.
bool LoadToolCursor(int id, QCursor* cursor);
