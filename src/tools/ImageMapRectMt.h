// CImageMapRectMt: one drag draws a rectangular hot spot (Ctrl makes it a
// square). The circle tool shares its steps and draws the circle inscribed
// in a square instead.
#pragma once

#include "tools/ImageMapMt.h"

class CImageMapRectMt : public CBaseImageMapMt {
    DECLARE_DYNAMIC(CImageMapRectMt)
public:
    CImageMapRectMt();

    void ToggleFeedback() override;
    BOOL GetToolCursor(QCursor* cursor) override;

protected:
    CImageMapRectMt(int commandId, int shape);

    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;
    void OnAfterDrag() override;

private:
    int m_nShape;
};
