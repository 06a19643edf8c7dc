/*
 * Lays out a parametric shape with the mouse and turns it into a selection at a double click.
 * Hovering finds what lies under the mouse, BeginDrag turns that into a drag mode, and the drag
 * methods then change either the rectangle or one parameter. Moving the existing selection outline
 * is left to the base class throughout. The rectangle is kept in image coordinates, whereas
 * handles are dragged in client pixels. Deactivate serves as the common way to discard the shape,
 * from within the tool as well.
 */
#include "tools/FlexShapeMt.h"

#include <QCursor>

#include <algorithm>
#include <climits>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tools/DragConstraint.h"
#include "tools/FlexShapeHandles.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CFlexShapeMt, CBaseSelectionMt)

CFlexShapeMt::CFlexShapeMt()
    : CBaseSelectionMt(ID_TOOL_FLEX_SHAPE),
      CFlexShapeHandles({MODE_NEW_SHAPE, MODE_OVER_HANDLE, MODE_DRAG_HANDLE, MODE_OVER_SHAPE, MODE_MOVE_SHAPE, true})
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CFlexShapeMt::~CFlexShapeMt()
{
    // Undoes the constructor's registration, so that the preferences do not keep a pointer to a
    // destroyed tool.
    GetPreferences()->UnregisterConfigurable(this);
}

void CFlexShapeMt::SetFeather(int feather)
{
    m_nFeather = std::clamp(feather, 0, kMaxFeather);
}

const char* CFlexShapeMt::GetSectionName() const
{
    return "Preferences\\FlexSelection";
}

void CFlexShapeMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    m_nFeather = std::clamp(int(key->ReadDwordDefault(section, "Feather", 0)), 0, kMaxFeather);
    m_bAntiAlias = key->ReadDwordDefault(section, "Anti-Aliased", 1) != 0;
}

void CFlexShapeMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "Feather", DWORD(m_nFeather));
        key->WriteDword(section, "Anti-Aliased", m_bAntiAlias ? 1 : 0);
    }
}

// --- geometry

int CFlexShapeMt::ShapeModeAt(int x, int y)
{
    // The base class answers first; handles are tried only where it reports idle, and the shape's
    // interior only after the handles. A hit is also stored in m_nHotHandle, which the drag, the
    // status text and the knob drawing read.
    const int base = HoverModeAt(x, y);
    if (base != MODE_IDLE)
        return base;
    const int handle = HitHandle(CPoint(x, y));
    if (handle >= 0) {
        m_nHotHandle = handle;
        return MODE_OVER_HANDLE;
    }
    return IsOverShape(GetActiveDocument(), CPoint(x, y), ClientToImage(CPoint(x, y))) ? int(MODE_OVER_SHAPE)
                                                                                  : int(MODE_IDLE);
}

// --- hover and drag

void CFlexShapeMt::OnHover(UINT flags, int x, int y)
{
    if (!m_pShapeView) {
        CBaseSelectionMt::OnHover(flags, x, y);
        return;
    }
    CView* mouseView = GetMouseView();
    // The shape belongs to the active view, so over another view the tool shows no mode of its
    // own.
    if (mouseView && mouseView != GetActiveView()) {
        m_nDragMode = MODE_IDLE;
        return;
    }
    // Stored before the refreshes, since GetToolCursor and GetPositionText both read it.
    m_nDragMode = ShapeModeAt(x, y);
    if (CToolViewSite* site = GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
}

void CFlexShapeMt::BeginDrag(UINT flags, int x, int y)
{
    // The mode is found again at the point of the press rather than taken from the last hover.
    // Modes not listed below, MODE_ADD and MODE_SUBTRACT among them, start a new shape.
    const int mode = m_pShapeView ? ShapeModeAt(x, y) : HoverModeAt(x, y);
    int drag = MODE_NEW_SHAPE;
    if (mode == MODE_INSIDE)
        drag = MODE_MOVE_OUTLINE;
    else if (mode == MODE_OVER_HANDLE)
        drag = MODE_DRAG_HANDLE;
    else if (mode == MODE_OVER_SHAPE)
        drag = MODE_MOVE_SHAPE;
    BeginDragWithMode(drag, flags, x, y);
}

void CFlexShapeMt::OnDragStart()
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragStart();
        return;
    }
    m_ptAnchor = ClientToImage(m_ptDragStart);
    // Moving works from this copy, not from the rectangle as it changes during the drag.
    m_rcSaved = m_rcShape;
    m_pShapeView = GetActiveView();
    if (m_nDragMode == MODE_NEW_SHAPE) {
        ClampToDocument(m_ptAnchor);
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->SetAspect(m_ptAnchor.x, m_ptAnchor.y, 0, 0);
        // INT_MAX sets no limit, so each parameter of the shape gets a handle.
        StartShape(m_pShapeView, m_nShapeKind, INT_MAX, m_ptAnchor);
        if (m_pShape && m_nShapeKind == 0 && m_nHandleCount > 0) {
            T2DFlexShapeParam p = m_pShape->GetParameter(0);
            // Kind 0 starts a quarter of the way into its range: 25 for 0 to 100.
            p.SetValue(p.GetMin() + (p.GetMax() - p.GetMin()) / 4);
            m_pShape->SetParameter(0, p);
        } else if (m_pShape && m_nShapeKind == 1 && m_nHandleCount > 1) {
            T2DFlexShapeParam p0 = m_pShape->GetParameter(0);
            // For a range of 0 to 60 the two parameters start at 10 and 20. The clamp matters when
            // the minimum is high: from 90 to 100 the first sum is 90 + 31 = 121, which becomes
            // 100.
            p0.SetValue(std::clamp(p0.GetMin() + (p0.GetMin() + p0.GetMax()) / 6, p0.GetMin(), p0.GetMax()));
            m_pShape->SetParameter(0, p0);
            T2DFlexShapeParam p1 = m_pShape->GetParameter(1);
            p1.SetValue(std::clamp(p1.GetMin() + (p1.GetMin() + p1.GetMax()) / 3, p1.GetMin(), p1.GetMax()));
            m_pShape->SetParameter(1, p1);
        }
    } else if (m_nDragMode == MODE_DRAG_HANDLE) {
        // Despite its name this holds the handle's client point at the start of the drag;
        // DragHandle adds the mouse movement to it.
        m_ptHandleOffset = GetHandlePoint(m_nHotHandle);
    }
}

void CFlexShapeMt::OnDragUpdate(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragUpdate(keyFlags);
        return;
    }
    m_ptCurrentImage = ClientToImage(m_ptCurrent);
    ClampToDocument(m_ptCurrentImage);
    switch (m_nDragMode) {
    case MODE_NEW_SHAPE: {
        CPoint constrained = m_ptCurrentImage;
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->ConstrainAspect(constrained, keyFlags);
        m_rcShape = CRect(m_ptAnchor, constrained);
        break;
    }
    case MODE_MOVE_SHAPE:
        // Starting from the saved rectangle each time keeps steps from adding up, and lets the
        // shape follow the pointer again after it was held at the picture's edge. With a saved
        // left of 10, an anchor at 40 and the pointer at 55, left becomes 25.
        m_rcShape = m_rcSaved;
        m_rcShape.OffsetRect(m_ptCurrentImage.x - m_ptAnchor.x, m_ptCurrentImage.y - m_ptAnchor.y);
        KeepRectInDocument(m_rcShape);
        break;
    case MODE_DRAG_HANDLE:
        // Both starting points stay fixed during the drag, so the value depends on the total
        // movement and not on how many updates arrive.
        DragHandle(m_nHotHandle, m_ptHandleOffset, m_ptDragStart, m_ptCurrent);
        break;
    default:
        break;
    }
    // Dragging up or left puts the corners in reverse: an anchor x of 50 and a pointer x of 20
    // become left 20, right 50.
    m_rcShape.NormalizeRect();
}

void CFlexShapeMt::OnDragEnd(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragEnd(keyFlags);
        return;
    }
    if (m_nDragMode == MODE_NEW_SHAPE) {
        // Falling short in one direction is enough to discard the shape, so a plain click leaves
        // nothing behind.
        const CRect drag = GetDragRect();
        if (drag.Width() < kMinShapeSize || drag.Height() < kMinShapeSize)
            Deactivate();
    }
}

void CFlexShapeMt::OnAfterDrag()
{
    // This still holds when OnDragEnd has discarded the shape, because Deactivate leaves
    // m_nDragMode alone.
    if (m_nDragMode == MODE_NEW_SHAPE)
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->Reset();
}

void CFlexShapeMt::OnDoubleClick(int, int)
{
    // The feedback is XOR'd, so it has to be erased while the shape that drew it is unchanged.
    HideFeedback();
    CCrestollDoc* doc = GetActiveDocument();
    const int mode = m_nDragMode;
    if (m_pShape && doc && (mode == MODE_ADD || mode == MODE_SUBTRACT || mode == MODE_OVER_SHAPE)) {
        CSelection* selection = GetDocSelection(doc);
        int code = CombineCodeFor(mode);
        doc->BeginUndoGroup();
        doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
        // The undo event is created before the selection is first touched, so that it can still
        // find the old state.
        doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit),
                           code == 0 ? "New Selection" : "Modify Selection");
        // Code 0 means replace: the old selection is cleared and the shape added to the empty one.
        if (code == 0) {
            selection->Clear();
            code = CSelection::combineAdd;
        }
        // The outline is built enlarged and CombineOutline gets the same factor as its divisor.
        // With m_nOversampling at 4, an edge at 10 is laid out at 40 and comes back to 10, with
        // finer steps between pixels.
        const CRect fine(m_rcShape.left * m_nOversampling, m_rcShape.top * m_nOversampling,
                         m_rcShape.right * m_nOversampling, m_rcShape.bottom * m_nOversampling);
        m_outline.DeleteAll();
        m_pShape->GetOutline(&m_outline, &fine);
        FlexShapeHandles::CombineOutline(selection, m_outline, code, m_bAntiAlias != FALSE, m_nOversampling,
                                         doc->GetWidth(), doc->GetHeight());
        m_outline.DeleteAll();
        // Feathering applies to the whole combined selection, including parts that were there
        // before this shape.
        if (m_nFeather != 0 && !selection->IsEmpty())
            selection->Modify(CSelection::modifyFeather, m_nFeather, nullptr, nullptr);
        doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
        doc->EndUndoGroup();
    }
    // The shape is discarded whether or not it was used, and before the feedback is shown again.
    Deactivate();
    ShowFeedback();
}

// --- feedback, cursor, status

void CFlexShapeMt::DrawFeedback(CDC* dc)
{
    if (PaintsActiveView(dc))
        ToggleFeedback();
}

void CFlexShapeMt::ToggleFeedback()
{
    if (!m_pShape) {
        CBaseSelectionMt::ToggleFeedback();
        return;
    }
    // Only the view the shape was drawn in shows it.
    if (m_pShapeView != GetActiveView())
        return;
    CToolViewSite* site = GetActiveSite();
    CXorFeedbackDC dc;
    if (!site || !dc)
        return;
    // While a new shape is being drawn only its outline appears; tracks and knobs follow after the
    // drag.
    DrawShapeFeedback(dc.Get(), m_nDragMode == MODE_NEW_SHAPE, GetToolManager()->GetFeedbackPass(),
                      m_nDragMode == MODE_MOVE_SHAPE);
}

BOOL CFlexShapeMt::GetToolCursor(QCursor* cursor)
{
    const UINT keys = GetToolManager()->GetKeyState();
    const bool shift = keys & ToolManager::KEY_SHIFT;
    const bool alt = keys & ToolManager::KEY_ALT;
    int id = 0;
    switch (m_nDragMode) {
    case MODE_IDLE:
    case MODE_NEW_SHAPE:
        // Shift takes precedence over Alt when both are held.
        id = shift ? IDC_TOOL_SELECT_RECT_ADD : alt ? IDC_TOOL_SELECT_RECT_SUBTRACT : IDC_TOOL_SELECT_RECT;
        break;
    case MODE_ADD:
        id = IDC_TOOL_SELECT_RECT_ADD;
        break;
    case MODE_SUBTRACT:
        id = IDC_TOOL_SELECT_RECT_SUBTRACT;
        break;
    case MODE_INSIDE:
    case MODE_MOVE_OUTLINE:
        id = shift ? IDC_TOOL_SELECT_RECT_ADD : alt ? IDC_TOOL_SELECT_RECT_SUBTRACT : IDC_TOOL_MOVE_SELECTED;
        break;
    default:
        // The handle and shape modes have cursors of their own; whatever GetShapeCursor declines
        // goes to the base class.
        if (GetShapeCursor(m_nDragMode, cursor))
            return TRUE;
        return CBaseSelectionMt::GetToolCursor(cursor);
    }
    return LoadToolCursor(id, cursor) ? TRUE : FALSE;
}

BOOL CFlexShapeMt::GetPositionText(CString& text)
{
    // The base class is asked only if the shape has no text for this mode.
    return GetShapeText(m_nDragMode, text) || CBaseSelectionMt::GetPositionText(text);
}

// --- lifetime of the shape

void CFlexShapeMt::Deactivate()
{
    m_ptAnchor = m_ptCurrentImage = m_ptHandleOffset = CPoint(0, 0);
    m_rcSaved.SetRectEmpty();
    DropShape();
}

void CFlexShapeMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (hint == kHintRect)
        Deactivate();
}

void CFlexShapeMt::OnViewGone(CView* view)
{
    if (IsShapeView(view)) {
        // The drag is cancelled while the shape still exists; Deactivate then clears m_pShapeView,
        // so no pointer to the closed view remains.
        CancelDrag();
        Deactivate();
    }
}
