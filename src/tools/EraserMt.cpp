/*
 * A brush whose stamper either erases or paints the background colour; ApplyPaintColour picks
 * which from the current layer.
 */
#include "tools/EraserMt.h"

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "raster/Stamper.h"
#include "tools/BrushTable.h"
#include "tools/ToolCursor.h"

IMPLEMENT_DYNAMIC(CEraserMt, CBrushMt)

CEraserMt::CEraserMt() : CBrushMt(ID_TOOL_ERASER, 100)
{
    m_pStamper = std::make_unique<EraserStamper>(GetBrushTable()->GetAt(0), false);
    m_pStamper->opacity = 100;
}

BOOL CEraserMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(GetCursorId(IDC_TOOL_ERASER), cursor) ? TRUE : FALSE;
}

void CEraserMt::GetUndoName(CString& name)
{
    name = "Erase";
}

void CEraserMt::ApplyPaintColour(BrushStamper* stamper)
{
    // Set in both cases, though it is meant for painting instead of erasing.
    stamper->SetColour(GetPreferences()->GetBackColour());
    auto* eraser = dynamic_cast<EraserStamper*>(stamper);
    if (!eraser)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // A non-null layer implies a document. Opaque layers and mask editing get paint, as does
    // having no layer.
    const bool erase = layer && layer->IsTransparent() && !doc->IsEditingMask();
    eraser->paintInstead = erase ? 0 : 1;
}
