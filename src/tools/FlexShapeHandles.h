// The four handles of a parametric shape being laid out by a tool: each
// slides along a track 7 pixels outside one side of the shape's box, its
// place along the track that of its parameter's value in the parameter's
// range. Shared by the Shape tool and the shape-selection tool.
#pragma once

#include "platform/framework/Rect.h"

class CView;
class T2DFlexShape;

namespace FlexShapeHandles {

constexpr int kTrackOffset = 7;
constexpr int kHitSize = 9;

// The image rectangle in the view's client pixels, normalised; the
// rectangle itself without the view.
CRect ClientRect(CView* view, const CRect& imageRect);
// Handle i's track ends, in client pixels, for the client box.
void Track(const CRect& client, int i, CPoint& a, CPoint& b);
// Handle i's point on its track; the track's start without a shape or when
// its parameter's bounds are equal.
CPoint Point(const CRect& client, const T2DFlexShape* shape, int i);
// The first of `count` handles whose 9 x 9 square holds the point, or -1.
int Hit(const CRect& client, const T2DFlexShape* shape, int count, CPoint point);

}  // namespace FlexShapeHandles
