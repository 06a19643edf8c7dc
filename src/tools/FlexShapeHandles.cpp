#include "tools/FlexShapeHandles.h"

#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DFlexShapeParam.h"
#include "tools/ToolViewSite.h"

namespace FlexShapeHandles {

CRect ClientRect(CView* view, const CRect& imageRect)
{
    CToolViewSite* site = GetToolViewSite(view);
    if (!site)
        return imageRect;
    CRect rect(site->ImageToClient(imageRect.TopLeft()), site->ImageToClient(imageRect.BottomRight()));
    rect.NormalizeRect();
    return rect;
}

void Track(const CRect& r, int i, CPoint& a, CPoint& b)
{
    switch (i) {
    case 0:
        a = CPoint(r.left - kTrackOffset, r.top);
        b = CPoint(r.left - kTrackOffset, r.bottom);
        break;
    case 1:
        a = CPoint(r.left, r.top - kTrackOffset);
        b = CPoint(r.right, r.top - kTrackOffset);
        break;
    case 2:
        a = CPoint(r.right + kTrackOffset, r.top);
        b = CPoint(r.right + kTrackOffset, r.bottom);
        break;
    default:
        a = CPoint(r.left, r.bottom + kTrackOffset);
        b = CPoint(r.right, r.bottom + kTrackOffset);
        break;
    }
}

CPoint Point(const CRect& client, const T2DFlexShape* shape, int i)
{
    CPoint a, b;
    Track(client, i, a, b);
    if (!shape)
        return a;
    const T2DFlexShapeParam& param = shape->GetParameter(i);
    const int range = param.GetMax() - param.GetMin();
    const int along = param.GetValue() - param.GetMin();
    if (range == 0)
        return a;
    return CPoint(a.x + T2DFlexMulDiv(b.x - a.x, along, range), a.y + T2DFlexMulDiv(b.y - a.y, along, range));
}

int Hit(const CRect& client, const T2DFlexShape* shape, int count, CPoint point)
{
    for (int i = 0; i < count; ++i) {
        const CPoint p = Point(client, shape, i);
        const CRect square(p.x - kHitSize / 2, p.y - kHitSize / 2, p.x - kHitSize / 2 + kHitSize,
                           p.y - kHitSize / 2 + kHitSize);
        if (square.PtInRect(point))
            return i;
    }
    return -1;
}

}  // namespace FlexShapeHandles
