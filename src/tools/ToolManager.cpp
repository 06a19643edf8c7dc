#include "tools/ToolManager.h"

#include <QGuiApplication>

#include "tools/BaseMt.h"

namespace {

// Returned by reference, so that GetToolManager and ResetToolManager can both replace the pointer.
ToolManager*& Instance()
{
    static ToolManager* manager = nullptr;
    return manager;
}

struct ManagerDeleter {
    ~ManagerDeleter() { ResetToolManager(); }
};

// Asks for the keys held right now, not those of the last event handled. The query needs an
// application object; without one no key counts as held.
UINT KeyboardState()
{
    if (!QGuiApplication::instance())
        return 0;
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    UINT keys = 0;
    if (mods & Qt::ShiftModifier)
        keys |= ToolManager::KEY_SHIFT;
    if (mods & Qt::ControlModifier)
        keys |= ToolManager::KEY_CONTROL;
    if (mods & Qt::AltModifier)
        keys |= ToolManager::KEY_ALT;
    return keys;
}

}  // namespace

ToolManager::ToolManager() = default;

ToolManager::~ToolManager()
{
    // Tools may call back into the manager while they go; empty the map
    // first so that nobody finds a half-destroyed tool.
    auto tools = std::move(m_tools);
    auto spare = std::move(m_spare);
    // A moved-from map is not guaranteed to be empty, hence the clear. The tools themselves die
    // with the locals at the closing brace, after the eraser pointer is gone too.
    m_tools.clear();
    m_pEraserTool = nullptr;
}

// Takes ownership of the tool. The first tool with a command id keeps the slot; another one with
// the same id is only kept alive until the manager goes, and adding the same pointer twice changes
// nothing.
void ToolManager::AddTool(CBaseMt* tool)
{
    if (!tool)
        return;
    auto& slot = m_tools[tool->GetCommandId()];
    if (!slot)
        slot.reset(tool);
    else if (slot.get() != tool)
        m_spare.emplace_back(tool);  // the caller may still use it
}

CBaseMt* ToolManager::GetTool(int id) const
{
    const auto it = m_tools.find(id);
    return it == m_tools.end() ? nullptr : it->second.get();
}

void ToolManager::CancelDrags()
{
    for (auto& [id, tool] : m_tools)
        if (tool && tool->IsDragging())
            tool->CancelDrag();
}

void ToolManager::OnCaptureLost()
{
    CancelDrags();
}

void ToolManager::OnTimer(UINT id)
{
    if (CBaseMt* tool = GetCurrentTool())
        tool->OnToolTimer(id);
}

// The order matters: the old tool's feedback is hidden and the tool deactivated while
// m_nSelectedId still names it, and the new one is activated before its feedback is shown.
void ToolManager::SelectTool(int id)
{
    // A drag in progress ends cleanly before its tool goes.
    CancelDrags();
    if (m_nSelectedId > 0) {
        HideFeedback(0);
        if (CBaseMt* old = GetCurrentTool())
            old->Deactivate();
    }
    m_nSelectedId = id;
    // A new choice starts with the pen, so the eraser tool does not stand in for it at once.
    m_nPointerKind = POINTER_PEN;
    if (CBaseMt* tool = GetCurrentTool())
        tool->Activate();
    ShowFeedback(0);
}

CBaseMt* ToolManager::GetEffectiveTool() const
{
    CBaseMt* tool = GetCurrentTool();
    // No swap during the selected tool's drag: pressing Alt halfway must not send the rest of the
    // drag to another tool.
    if (!tool || tool->IsDragging())
        return tool;
    if (m_nPointerKind == POINTER_ERASER && m_pEraserTool)
        tool = m_pEraserTool;
    // Comes after the eraser swap, so with both in play it is the eraser tool's substitute that
    // counts.
    if ((GetKeyState() & KEY_ALT) && tool->GetAltSubstitute())
        tool = tool->GetAltSubstitute();
    return tool;
}

CBaseMt* ToolManager::GetEffectiveMouseTool() const
{
    CBaseMt* tool = GetEffectiveTool();
    if (tool && tool->IsSelectionTool() && m_bCtrlAtButtonDown && tool->GetDragMode() == 3) {
        if (CBaseMt* move = GetTool(ID_TOOL_MOVE))
            return move;
    }
    return tool;
}

void ToolManager::OnLButtonDown(UINT flags, int x, int y)
{
    // Must be set before the tool is chosen, which reads it. Keeping the state of the press means
    // that letting go of Ctrl during the drag does not change the tool.
    m_bCtrlAtButtonDown = (GetKeyState() & KEY_CONTROL) ? TRUE : FALSE;
    if (CBaseMt* tool = GetEffectiveMouseTool())
        tool->OnToolLButtonDown(flags, x, y);
}

void ToolManager::OnLButtonUp(UINT flags, int x, int y)
{
    CBaseMt* tool = GetEffectiveMouseTool();
    if (tool) {
        tool->OnToolButtonUp(flags, x, y);
        // The Move tool stood in for one drag only.
        if (tool != GetEffectiveTool())
            tool->Deactivate();
    }
    // Cleared last: any earlier, the release would go to the selection tool and not to the Move
    // tool that got the press.
    m_bCtrlAtButtonDown = FALSE;
}

void ToolManager::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (CBaseMt* tool = GetEffectiveTool())
        tool->OnToolLButtonDblClk(flags, x, y);
}

void ToolManager::OnRButtonDown(UINT flags, int x, int y)
{
    if (CBaseMt* tool = GetEffectiveTool())
        tool->OnToolRButtonDown(flags, x, y);
}

void ToolManager::OnRButtonUp(UINT flags, int x, int y)
{
    if (CBaseMt* tool = GetEffectiveTool())
        tool->OnToolButtonUp(flags, x, y);
}

void ToolManager::OnMouseMove(UINT flags, int x, int y)
{
    if (CBaseMt* tool = GetEffectiveMouseTool())
        tool->OnToolMouseMove(flags, x, y);
}

BOOL ToolManager::GetCursor(QCursor* cursor)
{
    CBaseMt* tool = GetEffectiveTool();
    return tool && tool->GetToolCursor(cursor);
}

void ToolManager::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (CBaseMt* tool = GetCurrentTool())
        tool->OnToolKeyDown(key, repeat, flags);
}

void ToolManager::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (CBaseMt* tool = GetCurrentTool())
        tool->OnToolKeyUp(key, repeat, flags);
}

BOOL ToolManager::OnChar(UINT ch, UINT repeat, UINT flags)
{
    CBaseMt* tool = GetCurrentTool();
    return tool ? tool->OnToolChar(ch, repeat, flags) : FALSE;
}

BOOL ToolManager::OnSysKeyDown(UINT key, UINT repeat, UINT flags)
{
    CBaseMt* tool = GetCurrentTool();
    return tool ? tool->OnToolSysKeyDown(key, repeat, flags) : FALSE;
}

BOOL ToolManager::OnSysKeyUp(UINT key, UINT repeat, UINT flags)
{
    CBaseMt* tool = GetCurrentTool();
    return tool ? tool->OnToolSysKeyUp(key, repeat, flags) : FALSE;
}

BOOL ToolManager::OnIdle()
{
    CBaseMt* tool = GetCurrentTool();
    return tool ? tool->OnToolIdle() : FALSE;
}

// Tells the selected tool about a change of view, leaving the old one before entering the new.
// Going from A to B sends FALSE for A, then TRUE for B; a later deactivation of A is ignored, as B
// is now the recorded view.
void ToolManager::ActivateView(BOOL activate, CView* view, CView* previous)
{
    CBaseMt* tool = GetCurrentTool();
    if (activate) {
        if (view == m_pOverrideView)
            return;
        if (tool)
            tool->OnToolActivateView(FALSE, m_pOverrideView);
        m_pOverrideView = view;
        if (tool)
            tool->OnToolActivateView(TRUE, view);
    } else if (previous == m_pOverrideView) {
        if (tool)
            tool->OnToolActivateView(FALSE, m_pOverrideView);
        m_pOverrideView = nullptr;
    }
}

void ToolManager::ForgetView(CView* view)
{
    // The tools first, while the view is still the one they act in.
    for (auto& [id, tool] : m_tools)
        if (tool)
            tool->OnViewGone(view);
    if (m_pMouseView == view)
        m_pMouseView = nullptr;
    if (m_pOverrideView == view)
        m_pOverrideView = nullptr;
}

// Hides nest: after two calls with pass 0 the count is 2, but only the first toggled the feedback.
// Pass 1 acts, and counts, only when nothing is hidden yet.
void ToolManager::HideFeedback(int pass)
{
    if (pass == 1 && m_nHideCount != 0)
        return;
    if (m_nHideCount++ != 0)
        return;
    if (CBaseMt* tool = GetCurrentTool()) {
        // The pass is set only for the length of the toggle and then put back, so a nested call
        // leaves the outer value intact.
        const int saved = m_nFeedbackPass;
        m_nFeedbackPass = pass;
        tool->ToggleFeedback();
        m_nFeedbackPass = saved;
    }
}

// The counterpart of HideFeedback: only the step from 1 to 0 toggles. After two hides the first
// show just lowers the count and the second brings the feedback back.
void ToolManager::ShowFeedback(int pass)
{
    if (pass == 1 && m_nHideCount != 1)
        return;
    // An unpaired show must not push the count below "visible".
    if (m_nHideCount == 0)
        return;
    if (--m_nHideCount != 0)
        return;
    if (CBaseMt* tool = GetCurrentTool()) {
        const int saved = m_nFeedbackPass;
        m_nFeedbackPass = pass;
        tool->ToggleFeedback();
        m_nFeedbackPass = saved;
    }
}

// m_keyState, when set, replaces the real keyboard for every modifier check here.
UINT ToolManager::GetKeyState() const
{
    return m_keyState ? m_keyState() : KeyboardState();
}

ToolManager* GetToolManager()
{
    // Made on the first call; its destructor deletes the manager at program exit.
    static ManagerDeleter deleter;
    ToolManager*& manager = Instance();
    if (!manager)
        manager = new ToolManager;
    return manager;
}

void ResetToolManager()
{
    // The pointer is cleared only after the delete, so a tool that asks for the manager while it
    // goes gets the emptied one and does not create a new one. Pointers fetched earlier are
    // invalid afterwards.
    delete Instance();
    Instance() = nullptr;
}
