/*
 * Grows a rectangle in place to take in a point or another rectangle.
 */
#include "platform/common/TCRect.h"

#include <algorithm>

TCRect& TCRect::operator|=(const POINT& pt)
{
    if (IsEmpty()) {
        SetRect(pt.x, pt.y, pt.x, pt.y);
    } else {
        left = std::min(left, pt.x);
        top = std::min(top, pt.y);
        right = std::max(right, pt.x);
        bottom = std::max(bottom, pt.y);
    }
    // Needed in both cases: a first point (0, 0) gives the box (0, 0, 0, 0), which would otherwise
    // still count as empty.
    m_bHoldsNothing = false;
    return *this;
}

TCRect& TCRect::operator|=(const TCRect& other)
{
    if (other.IsEmpty() || other.IsRectNull())
        return *this;
    if (IsEmpty() || IsRectNull()) {
        *this = other;
        return *this;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}
