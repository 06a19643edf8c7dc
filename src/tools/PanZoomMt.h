// The view tools: CPanMt drags the picture with the pointer, CZoomMt zooms
// in (left click) or out (right click) through the view commands and brings
// the clicked image point to the middle of the view. Neither changes the
// document.
#pragma once

#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CPanMt : public CBaseMt {
    DECLARE_DYNAMIC(CPanMt)
public:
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
    CZoomMt();

    BOOL GetToolCursor(QCursor* cursor) override;
    void OnToolLButtonDown(UINT flags, int x, int y) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;

private:
    void ZoomAt(UINT command, int x, int y);
};
