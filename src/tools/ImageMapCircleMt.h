// CImageMapCircleMt: one drag draws a circular hot spot, the circle
// inscribed in a square that never passes the canvas's left or top edge.
#pragma once

#include "tools/ImageMapRectMt.h"

class CImageMapCircleMt : public CImageMapRectMt {
    DECLARE_DYNAMIC(CImageMapCircleMt)
public:
    CImageMapCircleMt();

protected:
    void OnDragUpdate(UINT keyFlags) override;
};
