/*
 * Sets up a smudging brush on top of CBrushMt, creating its stamper from the first brush in the
 * table and supplying the cursor and undo name.
 */
#include "tools/SmudgeMt.h"

#include "raster/Stamper.h"
#include "tools/BrushTable.h"
#include "tools/ToolCursor.h"

IMPLEMENT_DYNAMIC(CSmudgeMt, CBrushMt)

CSmudgeMt::CSmudgeMt() : CBrushMt(ID_TOOL_SMUDGE, 50)
{
    m_pStamper = std::make_unique<SmudgeStamper>(GetBrushTable()->GetAt(0), false);
    m_pStamper->opacity = 95;
}

BOOL CSmudgeMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(GetCursorId(IDC_TOOL_SMUDGE), cursor) ? TRUE : FALSE;
}

void CSmudgeMt::GetUndoName(CString& name)
{
    name = "Smudge";
}
