// CSliceMt: the Image Slice tool. Dragging adds or moves the guides that cut
// the picture into the cells of the web slice table (Shift adds a vertical
// guide instead of a horizontal one); a guide dropped outside the picture
// is deleted. A right click edits the link and alternate text of the cell
// under the pointer. Cells keep their picture areas: a new guide's empty
// cells go in at its sorted place and a deleted guide takes the cells of
// the band below or right of it with it.
#pragma once

#include <memory>

#include "platform/framework/String.h"
#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CDialog;
class CLtGeneral;
class CSlices;
class CUndoEvent;
class QCursor;

class CSliceMt : public CBaseMt {
    DECLARE_DYNAMIC(CSliceMt)
public:
    enum : int {
        MODE_ON_HORIZONTAL = 15,
        MODE_MOVE_HORIZONTAL = 16,
        MODE_NEW_HORIZONTAL = 17,
        MODE_ON_VERTICAL = 18,
        MODE_MOVE_VERTICAL = 19,
        MODE_NEW_VERTICAL = 20,
    };
    // A guide this close to the pointer (client pixels) is grabbed.
    static constexpr int kGuideTolerance = 4;

    CSliceMt();
    ~CSliceMt() override;

    int GetGuideIndex() const { return m_nGuide; }

    void ToggleFeedback() override;
    void DrawFeedback(CDC* dc) override;
    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;
    void Deactivate() override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;

private:
    bool MovesVertical() const;

    BOOL m_bShiftAtHover = FALSE;
    int m_nGuide = -1;
    // The band the dragged guide closed below (or right of) at the press.
    int m_nStartRank = 0;
    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrentImage{0, 0};
    CRect m_rcDrag{0, 0, 0, 0};
    CString m_strStepName;
    CCrestollDoc* m_pDragDoc = nullptr;
    std::unique_ptr<CUndoEvent> m_pUndo;
};
