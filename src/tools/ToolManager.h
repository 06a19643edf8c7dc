// The tool manager: owns every mouse tool, knows the selected one and routes
// the view's input to the effective tool (the selected tool, or a stand-in
// while Alt is held, the tablet's eraser end is in use, or Ctrl drags a
// selection). It also counts requests to hide and show the current tool's
// XOR feedback, so that every erase is paired with exactly one redraw.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/framework/WinTypes.h"
#include "platform/resources/CommandIds.h"

class CBaseMt;
class CView;
class QCursor;

class ToolManager {
public:
    // Key flags as the messages carry them, plus Alt for the key state.
    enum : UINT { KEY_SHIFT = 0x0004, KEY_CONTROL = 0x0008, KEY_ALT = 0x0020 };
    // Tablet pointer kinds.
    enum : int { POINTER_PEN = 1, POINTER_ERASER = 2 };

    ToolManager();
    ~ToolManager();
    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;

    // Takes the tool under its command id; an id already present keeps its
    // first tool (the newcomer is kept alive, unused, until the manager goes).
    void AddTool(CBaseMt* tool);
    // Null for an id never registered.
    CBaseMt* GetTool(int id) const;
    CBaseMt* GetCurrentTool() const { return GetTool(m_nSelectedId); }
    int GetSelectedId() const { return m_nSelectedId; }
    void SelectTool(int id);

    void SetEraserTool(CBaseMt* tool) { m_pEraserTool = tool; }
    CBaseMt* GetEraserTool() const { return m_pEraserTool; }
    int GetLastFillTool() const { return m_nLastFillTool; }
    void SetLastFillTool(int id) { m_nLastFillTool = id; }
    int GetTabletPressure() const { return m_nTabletPressure; }
    void SetTabletPressure(int pressure) { m_nTabletPressure = pressure; }
    int GetPointerKind() const { return m_nPointerKind; }
    void SetPointerKind(int kind) { m_nPointerKind = kind; }

    // The tool that gets pointer input now, and the one that gets buttons
    // and moves (the Move tool for a Ctrl-press inside a selection).
    CBaseMt* GetEffectiveTool() const;
    CBaseMt* GetEffectiveMouseTool() const;

    // --- events from the view (client coordinates, message key flags)
    void OnLButtonDown(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    void OnLButtonDblClk(UINT flags, int x, int y);
    void OnRButtonDown(UINT flags, int x, int y);
    void OnRButtonUp(UINT flags, int x, int y);
    void OnMouseMove(UINT flags, int x, int y);
    BOOL GetCursor(QCursor* cursor);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    BOOL OnChar(UINT ch, UINT repeat, UINT flags);
    BOOL OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    BOOL OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    BOOL OnIdle();
    void ActivateView(BOOL activate, CView* view, CView* previous);
    // The view lost the mouse grab: any drag ends where it stands.
    void OnCaptureLost();
    // A window timer of the view fired; the selected tool gets it.
    void OnTimer(UINT id);
    // Ends every drag in progress (feedback erased, edit committed).
    void CancelDrags();

    void SetMouseView(CView* view) { m_pMouseView = view; }
    CView* GetMouseView() const { return m_pMouseView; }
    CView* GetOverrideView() const { return m_pOverrideView; }
    // A view going away must not be named any more.
    void ForgetView(CView* view);

    // --- feedback: pass 0 for a full hide or show, 1 for the partial pair
    // around a drag update.
    void HideFeedback(int pass);
    void ShowFeedback(int pass);
    int GetHideCount() const { return m_nHideCount; }
    int GetFeedbackPass() const { return m_nFeedbackPass; }

    // The modifier keys held right now (KEY_SHIFT, KEY_CONTROL, KEY_ALT).
    UINT GetKeyState() const;
    // Replaces where the key state comes from (tests); null restores the
    // keyboard's.
    void SetKeyStateSource(std::function<UINT()> source) { m_keyState = std::move(source); }

private:
    std::map<int, std::unique_ptr<CBaseMt>> m_tools;
    std::vector<std::unique_ptr<CBaseMt>> m_spare;
    int m_nSelectedId = 0;
    int m_nFeedbackPass = 0;
    int m_nHideCount = 1;
    int m_nTabletPressure = 0;
    int m_nPointerKind = POINTER_PEN;
    CBaseMt* m_pEraserTool = nullptr;
    CView* m_pMouseView = nullptr;
    CView* m_pOverrideView = nullptr;
    int m_nLastFillTool = ID_TOOL_FLOODFILL;
    BOOL m_bCtrlAtButtonDown = FALSE;
    std::function<UINT()> m_keyState;
};

// The process-wide manager, created on first use.
ToolManager* GetToolManager();
// Destroys the manager and its tools so that the next call starts afresh
// (tests).
void ResetToolManager();
