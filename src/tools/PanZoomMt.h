// The view tools: CPanMt drags the picture with the pointer, CZoomMt zooms
// in (left click) or out (right click) through the view commands and brings
// the clicked image point to the middle of the view. Neither changes the
// document.
#pragma once

#include "tools/BaseMt.h"

class CPanMt : public CBaseMt {
    DECLARE_DYNAMIC(CPanMt)
public:
    static constexpr int ID_TOOL_PAN = 32822;
    CPanMt();

    BOOL GetToolCursor(QCursor* cursor) override;

protected:
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;

private:
    CPoint m_ptLast{0, 0};
};

class CZoomMt : public CBaseMt {
    DECLARE_DYNAMIC(CZoomMt)
public:
    static constexpr int ID_TOOL_ZOOM = 32823;
    static constexpr UINT ID_VIEW_ZOOM_NEXT = 32830;
    static constexpr UINT ID_VIEW_ZOOM_PREVIOUS = 32831;
    CZoomMt();

    BOOL GetToolCursor(QCursor* cursor) override;
    void OnToolLButtonDown(UINT flags, int x, int y) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;

private:
    void ZoomAt(UINT command, int x, int y);
};
