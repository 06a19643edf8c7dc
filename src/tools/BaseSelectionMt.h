// CBaseSelectionMt: what the Lasso, the Magic Wand and the shape selection
// share. Shift adds to the selection and Alt subtracts (Shift wins when
// both are held); a press inside the selection drags its outline to a new
// place as one "Move Selection" step; a right-click deselects. A Ctrl-press
// inside the selection is the tool manager's: it lends the Move tool.
#pragma once

#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CSelection;

class CBaseSelectionMt : public CBaseMt {
    DECLARE_DYNAMIC(CBaseSelectionMt)
public:
    // Drag and hover modes.
    enum : int {
        MODE_IDLE = 0,
        MODE_INSIDE = 3,
        MODE_NEW = 5,
        MODE_MOVE_OUTLINE = 10,
        MODE_ADD = 15,
        MODE_SUBTRACT = 16,
    };
    // Cursor resources of the outline states.
    enum : int { CURSOR_INSIDE = 132, CURSOR_MOVING = 133 };
    explicit CBaseSelectionMt(int commandId);
    ~CBaseSelectionMt() override = default;

    BOOL IsSelectionTool() const override { return TRUE; }

    void ToggleFeedback() override;
    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;

    // The combine code of a finished drag: 1 adds, 2 subtracts, 0 replaces.
    static int CombineCodeFor(int mode);
    // The document's selection, made (empty, over the canvas) when missing.
    static CSelection* GetDocSelection(CCrestollDoc* doc);
    // Builds the document's new selection in one undo group: hint 0x10, an
    // undo record ("New Selection" for a replace, which clears first,
    // "Modify Selection" otherwise), the shape combined in (none: nothing
    // added), the feather applied when set and something is selected, hint
    // 0x20.
    static void ApplyNewSelection(CCrestollDoc* doc, const CSelection* shape, int code, int feather);

protected:
    // The cursor for the drag mode and the held keys, from the tool's plain,
    // adding and subtracting cursors.
    BOOL LoadModeCursor(int plain, int add, int subtract, QCursor* cursor) const;

    // Shift, Alt or inside the selection (3) or outside (0), at client (x, y).
    int HoverModeAt(int x, int y) const;

    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;

    // The outline drawn inverted at its present place.
    static void DrawSelectionOutline();

    CPoint m_ptSavedOrigin{0, 0};
};
