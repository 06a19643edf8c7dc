// A rectangle usable as RECT that can grow to hold points and rectangles.
//
// A default TCRect is empty: it reads as (0, 0, 0, 0) but holds nothing yet,
// so the first point it grows by becomes its box: (10, 10) then (20, 20)
// give (10, 10, 20, 20), not (0, 0, 20, 20). An inverted rectangle (such as
// (99999999, 99999999, -99999999, -99999999)) is empty as well. A point box
// (x, y, x, y) is not empty: it grows on from there.
#pragma once

#include "platform/framework/Rect.h"

class TCRect : public CRect {
public:
    TCRect() = default;
    TCRect(int l, int t, int r, int b) : CRect(l, t, r, b), m_bHoldsNothing(false) {}
    TCRect(const RECT& rect) : CRect(rect), m_bHoldsNothing(false) {}
    TCRect(const TCRect&) = default;
    TCRect& operator=(const TCRect&) = default;
    TCRect& operator=(const RECT& rect)
    {
        CRect::operator=(CRect(rect));
        m_bHoldsNothing = false;
        return *this;
    }

    // True while the rectangle holds no point: default-constructed and not
    // written since, or inverted.
    bool IsEmpty() const
    {
        return right < left || bottom < top || (m_bHoldsNothing && IsRectNull());
    }

    // Grows to hold the point; an empty rectangle becomes the point's box.
    TCRect& operator|=(const POINT& pt);
    // The union; an empty rectangle and the null rectangle (0, 0, 0, 0) add
    // nothing, as the system's rectangle union ignores them. Degenerate boxes
    // (a horizontal line's) still count.
    TCRect& operator|=(const TCRect& other);

    CPoint GetCenter() const { return CenterPoint(); }
    // True when the two rectangles share a point, edges included, so that a
    // box of zero width or height (a straight piece of a curve) can still
    // meet a hit region.
    bool Overlaps(const RECT& other) const
    {
        return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
    }

    // The rectangle reaching size.cx and size.cy from the centre point on
    // each side: a hit region of that tolerance around the point.
    static CRect AsCRectC(const POINT& centre, const SIZE& size)
    {
        return CRect(centre.x - size.cx, centre.y - size.cy, centre.x + size.cx, centre.y + size.cy);
    }

private:
    bool m_bHoldsNothing = true;
};
