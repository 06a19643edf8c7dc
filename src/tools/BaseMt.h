// CBaseMt: the base of the mouse tools. The tool manager forwards the view's
// pointer, key, idle and activation events to the effective tool through
// these virtual operations; a tool overrides only the steps it needs. The
// drag state (mode, dragging, start and current point) lives here so that
// the manager can tell a tool in the middle of a drag.
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/String.h"
#include "tools/BaseCt.h"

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
    BOOL IsFirstUsePending() const { return m_bFirstUsePending; }
    CPoint GetDragStart() const { return m_ptDragStart; }
    CPoint GetCurrentPoint() const { return m_ptCurrent; }

    // Selection tools answer true: a Ctrl-press inside their selection is
    // handed to the Move tool.
    virtual BOOL IsSelectionTool() const { return FALSE; }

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

    int m_nCommandId;
    int m_nDragMode = DRAG_NONE;
    BOOL m_bDragging = FALSE;
    CPoint m_ptDragStart{0, 0};
    CPoint m_ptCurrent{0, 0};
    CBaseMt* m_pAltSubstitute = nullptr;
    BOOL m_bAutoScroll = FALSE;
    BOOL m_bFirstUsePending = TRUE;
};
