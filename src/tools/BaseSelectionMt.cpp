/*
 * Turns hovers, presses and drags into changes of the document's selection. Hovering sets
 * m_nDragMode, from which the cursors are chosen; a press works the mode out afresh, and the drag
 * handlers here act on MODE_MOVE_OUTLINE alone, letting other modes pass untouched. For a move,
 * OnDragStart opens an undo group and saves the origin, OnDragUpdate places the outline relative
 * to it, and OnDragEnd closes the group, so a start needs its matching end. A finished shape goes
 * in through ApplyNewSelection, which keeps an undo group of its own.
 */
#include "tools/BaseSelectionMt.h"

#include "document/CrestollDoc.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/gdi/DC.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "raster/Selection.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CBaseSelectionMt, CBaseMt)

CBaseSelectionMt::CBaseSelectionMt(int commandId) : CBaseMt(commandId) {}

// Modes other than these two, MODE_NEW among them, give 0, which ApplyNewSelection takes as a
// replace.
int CBaseSelectionMt::CombineCodeFor(int mode)
{
    if (mode == MODE_ADD)
        return CSelection::combineAdd;
    if (mode == MODE_SUBTRACT)
        return CSelection::combineSubtract;
    return 0;
}

// For callers about to change the selection. HoverModeAt and the drawing code ask the document
// directly instead, so merely looking does not create a selection.
CSelection* CBaseSelectionMt::GetDocSelection(CCrestollDoc* doc)
{
    if (!doc)
        return nullptr;
    if (!doc->GetSelection())
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight()));
    return doc->GetSelection();
}

void CBaseSelectionMt::ApplyNewSelection(CCrestollDoc* doc, const CSelection* shape, int code, int feather)
{
    CSelection* selection = GetDocSelection(doc);
    if (!selection)
        return;
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    // The record is made before the first change, while the selection still holds what undo has to
    // bring back.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit),
                       code == 0 ? "New Selection" : "Modify Selection");
    // A replace becomes an add to an emptied selection, so code 0 without a shape simply
    // deselects.
    if (code == 0) {
        selection->Clear();
        code = CSelection::combineAdd;
    }
    if (shape)
        selection->Combine(*shape, code);
    if (feather != 0 && !selection->IsEmpty())
        selection->Modify(CSelection::modifyFeather, feather, nullptr, nullptr);
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
    doc->EndUndoGroup();
}

int CBaseSelectionMt::HoverModeAt(int x, int y) const
{
    const UINT keys = GetToolManager()->GetKeyState();
    // Keys are tested before the position: Shift over the selected area gives MODE_ADD, so a press
    // there does not move the outline.
    if (keys & ToolManager::KEY_SHIFT)
        return MODE_ADD;
    if (keys & ToolManager::KEY_ALT)
        return MODE_SUBTRACT;
    CCrestollDoc* doc = GetActiveDocument();
    const CSelection* selection = doc ? doc->GetSelection() : nullptr;
    const CPoint p = ClientToImage(CPoint(x, y));
    return selection && selection->Contains(p.x, p.y) ? MODE_INSIDE : MODE_IDLE;
}

void CBaseSelectionMt::DrawSelectionOutline()
{
    CCrestollDoc* doc = GetActiveDocument();
    CToolViewSite* site = GetActiveSite();
    const CSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!site || !selection || selection->IsEmpty())
        return;
    // Since the outline is inverted onto the view, drawing it again at the same place takes it
    // off. The DC must be released on this path only, as it was obtained here.
    if (CDC* dc = GetViewDC()) {
        selection->DrawOutlineInverted(dc, site->GetClientToImageMatrix(), site->GetImageToClientMatrix());
        ReleaseViewDC();
    }
}

void CBaseSelectionMt::ToggleFeedback()
{
    if (IsDragging())
        DrawSelectionOutline();
}

BOOL CBaseSelectionMt::GetToolCursor(QCursor* cursor)
{
    if (m_nDragMode == MODE_INSIDE)
        return LoadToolCursor(CURSOR_INSIDE, cursor) ? TRUE : CBaseMt::GetToolCursor(cursor);
    if (m_nDragMode == MODE_MOVE_OUTLINE)
        return LoadToolCursor(CURSOR_MOVING, cursor) ? TRUE : CBaseMt::GetToolCursor(cursor);
    return CBaseMt::GetToolCursor(cursor);
}

BOOL CBaseSelectionMt::LoadModeCursor(int plain, int add, int subtract, QCursor* cursor) const
{
    // In the hover and move modes the keys are read now, so the cursor can follow Shift or Alt
    // without waiting for m_nDragMode to change. MODE_ADD and MODE_SUBTRACT keep their cursor
    // whatever is held.
    const UINT keys = GetToolManager()->GetKeyState();
    int id = 0;
    switch (m_nDragMode) {
    case MODE_IDLE:
    case MODE_INSIDE:
    case MODE_MOVE_OUTLINE:
        if (keys & ToolManager::KEY_SHIFT)
            id = add;
        else if (keys & ToolManager::KEY_ALT)
            id = subtract;
        else
            id = m_nDragMode == MODE_IDLE ? plain : IDC_TOOL_MOVE_SELECTED;
        break;
    case MODE_ADD:
        id = add;
        break;
    case MODE_SUBTRACT:
        id = subtract;
        break;
    // MODE_NEW ends up here, so a caller has to choose the cursor for that drag itself.
    default:
        return FALSE;
    }
    return LoadToolCursor(id, cursor) ? TRUE : FALSE;
}

BOOL CBaseSelectionMt::GetPositionText(CString& text)
{
    return CBaseMt::GetPositionText(text);
}

void CBaseSelectionMt::OnToolRButtonDown(UINT, int, int)
{
    if (!GetActiveDocument())
        return;
    if (TUIMDIFrameWnd* frame = GetMainFrame())
        frame->SendCommand(ID_SELECT_NONE);
}

void CBaseSelectionMt::OnHover(UINT, int x, int y)
{
    // Stored before the refreshes, because GetToolCursor and LoadModeCursor choose by it.
    m_nDragMode = HoverModeAt(x, y);
    if (CToolViewSite* site = GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
}

void CBaseSelectionMt::BeginDrag(UINT flags, int x, int y)
{
    int mode = HoverModeAt(x, y);
    if (mode == MODE_INSIDE)
        mode = MODE_MOVE_OUTLINE;
    else if (mode == MODE_IDLE)
        mode = MODE_NEW;
    BeginDragWithMode(mode, flags, x, y);
}

void CBaseSelectionMt::OnDragStart()
{
    if (m_nDragMode != MODE_MOVE_OUTLINE)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    CSelection* selection = GetDocSelection(doc);
    if (!selection)
        return;
    // The group stays open until the drag ends, so that an outline dropped
    // off the canvas (and cleared there) is undone in the same step.
    doc->BeginUndoGroup();
    // A position record is enough while only the origin changes; OnDragEnd adds an edit record if
    // it clears the contents.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionPos), "Move Selection");
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    // Stays stopped for the whole drag; OnDragEnd starts it again.
    if (CToolViewSite* site = GetActiveSite())
        site->StopMarqueeTimer();
    m_ptSavedOrigin = selection->GetOrigin();
}

void CBaseSelectionMt::OnDragUpdate(UINT)
{
    if (m_nDragMode != MODE_MOVE_OUTLINE)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    CSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!selection)
        return;
    const CPoint start = ClientToImage(m_ptDragStart);
    const CPoint now = ClientToImage(m_ptCurrent);
    // Measured from the saved origin, not the last position, so rounding in ClientToImage cannot
    // build up. With origin (40, 30), a drag from image point (50, 50) to (57, 46) gives (47, 26).
    selection->SetOrigin(CPoint(m_ptSavedOrigin.x + (now.x - start.x), m_ptSavedOrigin.y + (now.y - start.y)));
}

void CBaseSelectionMt::OnDragEnd(UINT)
{
    if (m_nDragMode != MODE_MOVE_OUTLINE)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    CSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!doc)
        return;
    if (selection) {
        const CRect bounds = selection->GetBoundsRect();
        CPoint topLeft = bounds.TopLeft();
        CPoint bottomRight = bounds.BottomRight();
        ClampToDocument(topLeft);
        ClampToDocument(bottomRight);
        // The clamped corners serve only as a test and are not written back. Bounds from x 210 to
        // 260 on a canvas 200 wide put both corners on the same x, so the rectangle is empty and
        // the selection is cleared; a partly visible outline keeps its off-canvas part.
        if (CRect(topLeft, bottomRight).IsRectEmpty()) {
            doc->UpdateAllViewsAndItems(kHintOutlineChanging);
            doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit), "Move Selection");
            selection->Clear();
        }
    }
    doc->UpdateAllViewsAndItems(kHintOutlineChanged);
    if (CToolViewSite* site = GetActiveSite())
        site->StartMarqueeTimer();
    doc->EndUndoGroup();
}
