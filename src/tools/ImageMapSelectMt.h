// CImageMapSelectMt: picks a hot spot by clicking it; dragging its middle
// moves it, dragging a handle (a polygon's vertex, a rectangle's corners
// and sides, a circle's sides) reshapes it, Delete removes it, and a right
// click opens the hot-spot menu. Every change is one undo step.
#pragma once

#include <memory>

#include "tools/ImageMapMt.h"

class CUndoEvent;

class CImageMapSelectMt : public CBaseImageMapMt {
    DECLARE_DYNAMIC(CImageMapSelectMt)
public:
    static constexpr UINT kVkDelete = 46;
    static constexpr int kHandleCount = 8;

    CImageMapSelectMt();
    ~CImageMapSelectMt() override;

    // The current hot spot's handle i in client pixels (a polygon's handles
    // are its stored points, a rectangle's run clockwise from the top-left
    // corner); false when it has no such handle.
    bool GetHandlePoint(int i, CPoint& point) const;
    // The current hot spot's handle whose 8 x 8 square holds the client
    // point, or -1.
    int HitHandle(CPoint client) const;

    void ToggleFeedback() override;
    BOOL GetToolCursor(QCursor* cursor) override;
    void OnToolKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Delete, while a hot spot is picked (rather than Edit > Clear).
    BOOL TakesKey(UINT key) const override;
    void Deactivate() override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;

private:
    void UpdateCircleHandle(const CPoint& d);

    // A polygon's step is taken before its points change.
    std::unique_ptr<CUndoEvent> m_pPendingUndo;
};
