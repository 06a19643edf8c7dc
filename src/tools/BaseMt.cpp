#include "tools/BaseMt.h"

#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CBaseMt, CBaseCt)

namespace {

constexpr UINT kVkShift = 16;
constexpr UINT kVkControl = 17;
constexpr UINT kVkMenu = 18;

}  // namespace

CBaseMt::CBaseMt(int commandId) : m_nCommandId(commandId) {}

void CBaseMt::ToggleFeedback() {}

BOOL CBaseMt::GetToolCursor(QCursor*)
{
    // The standard arrow: the cursor the view shows by itself.
    return TRUE;
}

BOOL CBaseMt::GetPositionText(CString& text)
{
    text.Empty();
    return TRUE;
}

void CBaseMt::Activate()
{
    m_bFirstUsePending = TRUE;
    OnUpdate(nullptr, 0, nullptr);
}

void CBaseMt::Deactivate() {}

void CBaseMt::OnToolMouseMove(UINT flags, int x, int y)
{
    if (m_bDragging)
        DragTo(flags, x, y);
    else
        OnHover(flags, x, y);
}

void CBaseMt::OnToolLButtonDown(UINT flags, int x, int y)
{
    if (m_bDragging)
        return;
    OnHover(flags, x, y);
    BeginDrag(flags, x, y);
}

void CBaseMt::OnToolButtonUp(UINT flags, int x, int y)
{
    // A release without a press on the view (capture lost) does nothing.
    if (!m_bDragging)
        return;
    HideFeedback();
    EndDragAt(flags, x, y);
    m_nDragMode = DRAG_NONE;
    OnHover(flags, x, y);
    ShowFeedback();
}

void CBaseMt::OnToolLButtonDblClk(UINT, int x, int y)
{
    if (CBaseMt* current = GetToolManager()->GetCurrentTool())
        current->OnDoubleClick(x, y);
}

void CBaseMt::OnToolRButtonDown(UINT flags, int x, int y)
{
    if (!m_bDragging)
        OnHover(flags, x, y);
}

void CBaseMt::OnToolKeyDown(UINT key, UINT repeat, UINT flags) { OnToolKey(TRUE, key, repeat, flags); }
void CBaseMt::OnToolKeyUp(UINT key, UINT repeat, UINT flags) { OnToolKey(FALSE, key, repeat, flags); }
BOOL CBaseMt::OnToolSysKeyDown(UINT key, UINT repeat, UINT flags) { return OnToolSysKey(TRUE, key, repeat, flags); }
BOOL CBaseMt::OnToolSysKeyUp(UINT key, UINT repeat, UINT flags) { return OnToolSysKey(FALSE, key, repeat, flags); }
BOOL CBaseMt::OnToolChar(UINT, UINT, UINT) { return FALSE; }

void CBaseMt::OnToolActivateView(BOOL activate, CView*)
{
    ToolManager* manager = GetToolManager();
    if (activate) {
        Activate();
        if (manager->GetHideCount() == 1)
            ShowFeedback();
    } else {
        if (manager->GetHideCount() == 0)
            HideFeedback();
        Deactivate();
    }
}

BOOL CBaseMt::OnToolIdle()
{
    if (m_bFirstUsePending) {
        PrepareFirstUse();
        m_bFirstUsePending = FALSE;
    }
    return FALSE;
}

void CBaseMt::OnHover(UINT, int, int) {}

void CBaseMt::BeginDrag(UINT flags, int x, int y)
{
    BeginDragWithMode(DRAG_DEFAULT, flags, x, y);
}

void CBaseMt::BeginDragWithMode(int mode, UINT flags, int x, int y)
{
    HideFeedback();
    m_nDragMode = mode;
    StartDragAt(flags, x, y);
    ShowFeedback();
}

void CBaseMt::PrepareFirstUse() {}
void CBaseMt::OnDragStart() {}
void CBaseMt::OnDragUpdate(UINT) {}
void CBaseMt::OnDragEnd(UINT) {}
void CBaseMt::OnAfterDrag() {}
void CBaseMt::OnDoubleClick(int, int) {}

BOOL CBaseMt::OnToolKey(BOOL, UINT key, UINT, UINT)
{
    if (key != kVkShift && key != kVkControl && key != kVkMenu)
        return FALSE;
    // Re-apply the drag's constraint at once when a modifier changes.
    if (m_bDragging) {
        const UINT keys = GetToolManager()->GetKeyState() & (ToolManager::KEY_SHIFT | ToolManager::KEY_CONTROL);
        HideFeedback();
        OnDragUpdate(keys);
        ShowFeedback();
    }
    return FALSE;
}

BOOL CBaseMt::OnToolSysKey(BOOL down, UINT key, UINT repeat, UINT flags)
{
    return OnToolKey(down, key, repeat, flags);
}

void CBaseMt::StartDragAt(UINT flags, int x, int y)
{
    HideFeedback();
    m_ptDragStart = m_ptCurrent = CPoint(x, y);
    m_bDragging = TRUE;
    if (m_bFirstUsePending) {
        PrepareFirstUse();
        m_bFirstUsePending = FALSE;
    }
    OnDragStart();
    OnDragUpdate(flags);
    ShowFeedback();
}

void CBaseMt::DragTo(UINT flags, int x, int y)
{
    ToolManager* manager = GetToolManager();
    manager->HideFeedback(1);
    m_ptCurrent = CPoint(x, y);
    OnDragUpdate(flags);
    manager->ShowFeedback(1);
}

void CBaseMt::EndDragAt(UINT flags, int x, int y)
{
    HideFeedback();
    m_ptCurrent = CPoint(x, y);
    OnDragUpdate(flags);
    m_bDragging = FALSE;
    OnDragEnd(flags);
    OnAfterDrag();
    m_bFirstUsePending = TRUE;
    ShowFeedback();
}

void CBaseMt::HideFeedback() { GetToolManager()->HideFeedback(0); }
void CBaseMt::ShowFeedback() { GetToolManager()->ShowFeedback(0); }
