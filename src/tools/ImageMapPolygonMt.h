// CImageMapPolygonMt: each click adds a vertex to a polygonal hot spot
// (Shift snaps the segment to 15-degree steps); a double-click or a right
// click ends it. The hot spot is in the document from the first press on;
// one that ends with all its points on one spot is removed again, since it
// could be neither seen nor picked.
#pragma once

#include "tools/ImageMapMt.h"

class CImageMapPolygonMt : public CBaseImageMapMt {
    DECLARE_DYNAMIC(CImageMapPolygonMt)
public:
    CImageMapPolygonMt();

    BOOL GetToolCursor(QCursor* cursor) override;
    void OnToolLButtonDblClk(UINT flags, int x, int y) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;
    void Deactivate() override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;
    void OnAfterDrag() override;
    bool ShowsEditedRect(int mode) const override;

private:
    void EndPolygon();

    int m_nAngle = 0;
};
