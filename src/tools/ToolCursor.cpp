#include "tools/ToolCursor.h"

#include <QCursor>

bool LoadToolCursor(int id, QCursor* cursor)
{
    if (!cursor)
        return false;
    switch (id) {
    case IDC_TOOL_REFUSED:
        *cursor = QCursor(Qt::ForbiddenCursor);
        return true;
    case IDC_TOOL_PAINTBRUSH:
    case IDC_TOOL_ERASER:
    case IDC_TOOL_SMUDGE:
    case IDC_TOOL_CLONE:
    case IDC_TOOL_AIRBRUSH:
        // Painting wants the exact spot under the pointer.
        *cursor = QCursor(Qt::CrossCursor);
        return true;
    default:
        return false;
    }
}
