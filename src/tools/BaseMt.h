// CBaseMt: the base of the mouse tools. The tool manager forwards the view's
// pointer, key, idle and activation events to the effective tool through
// these virtual operations; a tool overrides only the steps it needs. The
// drag state (mode, dragging, start and current point) lives here so that
// the manager can tell a tool in the middle of a drag. A drag captures the
// mouse, is announced to the document's views (hints 0x200 and 0x400), can
// scroll the view, and keeps the tool's XOR feedback in erase and redraw
// pairs through the manager's hide count.
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/String.h"
#include "platform/framework/Rect.h"
#include "tools/BaseCt.h"

class CDC;
class CDragConstraint;
class CToolViewSite;
class QCursor;

class CBaseMt : public CBaseCt {
    DECLARE_DYNAMIC(CBaseMt)
public:
    // Drag modes every tool knows; tools define their own beyond these.
    enum : int { DRAG_NONE = 0, DRAG_DEFAULT = 5 };

    explicit CBaseMt(int commandId);
    ~CBaseMt() override = default;

    int GetCommandId() const { return m_nCommandId; }
    int GetDragMode() const { return m_nDragMode; }
    void SetDragMode(int mode) { m_nDragMode = mode; }
    BOOL IsDragging() const { return m_bDragging; }
    CBaseMt* GetAltSubstitute() const { return m_pAltSubstitute; }
    void SetAltSubstitute(CBaseMt* tool) { m_pAltSubstitute = tool; }
    BOOL GetAutoScroll() const { return m_bAutoScroll; }
    void SetAutoScroll(BOOL on) { m_bAutoScroll = on; }
    BOOL IsFirstUsePending() const { return m_bFirstUsePending; }
    CPoint GetDragStart() const { return m_ptDragStart; }
    CPoint GetCurrentPoint() const { return m_ptCurrent; }

    // Selection tools answer true: a Ctrl-press inside their selection is
    // handed to the Move tool.
    virtual BOOL IsSelectionTool() const { return FALSE; }
    // True while the tool's drag continues between clicks with no button
    // held (the polygon lasso): the view keeps its grab for it.
    virtual BOOL HoldsGrabBetweenClicks() const { return FALSE; }
    // True for a key (virtual-key code) the tool acts on now, which then
    // reaches it instead of a menu shortcut on the same key.
    virtual BOOL TakesKey(UINT) const { return FALSE; }

    // --- operations the tool manager calls
    // Draws or erases the feedback (XOR: the same call does both).
    virtual void ToggleFeedback();
    // Fills the cursor; nonzero when the tool supplied one.
    virtual BOOL GetToolCursor(QCursor* cursor);
    virtual BOOL GetPositionText(CString& text);
    virtual void Activate();
    virtual void Deactivate();
    virtual void OnToolMouseMove(UINT flags, int x, int y);
    virtual void OnToolLButtonDown(UINT flags, int x, int y);
    virtual void OnToolButtonUp(UINT flags, int x, int y);
    virtual void OnToolLButtonDblClk(UINT flags, int x, int y);
    virtual void OnToolRButtonDown(UINT flags, int x, int y);
    virtual void OnToolKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnToolKeyUp(UINT key, UINT repeat, UINT flags);
    virtual BOOL OnToolSysKeyDown(UINT key, UINT repeat, UINT flags);
    virtual BOOL OnToolSysKeyUp(UINT key, UINT repeat, UINT flags);
    virtual BOOL OnToolChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnToolActivateView(BOOL activate, CView* view);
    virtual BOOL OnToolIdle();
    // A window timer of the view fired while this tool is selected.
    virtual void OnToolTimer(UINT id);
    // A view is going away: a tool that remembers it forgets it.
    virtual void OnViewGone(CView* view);

    // Ends a drag in progress at its last point, as a button-up there would:
    // the feedback is erased, the edit committed and every undo group
    // closed. Used when the tool is switched, the view deactivated or the
    // mouse grab lost mid-drag.
    void CancelDrag();

    // The view calls it after painting the document, so that the feedback
    // is part of every repaint.
    virtual void DrawFeedback(CDC* dc);

    // The tool-facing side of the active view, or null.
    static CToolViewSite* GetActiveSite();
    // The active view's shared client DC, use-counted: each GetViewDC is
    // paired with a ReleaseViewDC. Null without a view.
    static CDC* GetViewDC();
    static void ReleaseViewDC();
    // True when dc is the active view's: the view being painted is the one
    // a tool's figure is drawn on.
    static bool PaintsActiveView(CDC* dc);
    // The active view's constraint object, or null.
    static CDragConstraint* GetDragConstraint();
    // Client to image coordinates through the active view (unchanged
    // without one).
    static CPoint ClientToImage(CPoint point);
    // Clamps to 0..width and 0..height of the active document.
    static void ClampToDocument(CPoint& point);
    // Shifts the rectangle back inside the active document, keeping its size.
    static void KeepRectInDocument(CRect& rect);
    // hint (and object) to the active document's views, inside an undo
    // group.
    static void SendDocumentHint(DWORD hint, CObject* object = nullptr);

protected:
    // --- steps of the drag machine
    virtual void OnHover(UINT flags, int x, int y);
    virtual void BeginDrag(UINT flags, int x, int y);
    virtual void PrepareFirstUse();
    virtual void OnDragStart();
    virtual void OnDragUpdate(UINT keyFlags);
    virtual void OnDragEnd(UINT keyFlags);
    virtual void OnAfterDrag();
    virtual void OnDoubleClick(int x, int y);
    virtual BOOL OnToolKey(BOOL down, UINT key, UINT repeat, UINT flags);
    virtual BOOL OnToolSysKey(BOOL down, UINT key, UINT repeat, UINT flags);

    // The drag core.
    void StartDragAt(UINT flags, int x, int y);
    void DragTo(UINT flags, int x, int y);
    void EndDragAt(UINT flags, int x, int y);
    void BeginDragWithMode(int mode, UINT flags, int x, int y);

    // The manager's full hide and show (pass 0).
    static void HideFeedback();
    static void ShowFeedback();

    // The rectangle from drag start to current point (client coordinates).
    CRect GetDragRect(BOOL normalise = TRUE) const;


    int m_nCommandId;
    int m_nDragMode = DRAG_NONE;
    BOOL m_bDragging = FALSE;
    CPoint m_ptDragStart{0, 0};
    CPoint m_ptCurrent{0, 0};
    CBaseMt* m_pAltSubstitute = nullptr;
    BOOL m_bAutoScroll = FALSE;
    BOOL m_bFirstUsePending = TRUE;
};
