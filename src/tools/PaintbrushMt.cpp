/*
 * Supplies the cursor, undo name and paint colour for strokes run by CBrushMt. A derived tool can
 * pass its own command id and default opacity and still start with the same stamper.
 */
#include "tools/PaintbrushMt.h"

#include "document/Preferences.h"
#include "raster/Stamper.h"
#include "tools/BrushTable.h"
#include "tools/ToolCursor.h"

IMPLEMENT_DYNAMIC(CPaintbrushMt, CBrushMt)

CPaintbrushMt::CPaintbrushMt() : CPaintbrushMt(ID_TOOL_PAINTBRUSH, 100) {}

CPaintbrushMt::CPaintbrushMt(int commandId, int defaultOpacity) : CBrushMt(commandId, defaultOpacity)
{
    m_pStamper = std::make_unique<BrushStamper>(GetBrushTable()->GetAt(0), false);
}

BOOL CPaintbrushMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(GetCursorId(IDC_TOOL_PAINTBRUSH), cursor) ? TRUE : FALSE;
}

void CPaintbrushMt::GetUndoName(CString& name)
{
    name = "Paint";
}

void CPaintbrushMt::ApplyPaintColour(BrushStamper* stamper)
{
    // Read from the preferences at each call, so a changed foreground colour is picked up.
    stamper->SetColour(GetPreferences()->GetForeColour());
}
