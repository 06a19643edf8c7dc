// CRect: the framework's rectangle over RECT, with the Win32 rectangle rules
// (right and bottom are exclusive; empty means no positive width or height).
#pragma once

#include "platform/framework/WinTypes.h"
#include "platform/framework/Point.h"

// Adds only functions to RECT, so it can stand wherever a RECT is taken. Nothing forces left <=
// right or top <= bottom; a rectangle with swapped sides counts as empty until NormalizeRect is
// called.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& srcRect) : RECT(srcRect) {}
    // Reads through the pointer at once, so it must not be null.
    constexpr explicit CRect(const RECT* lpSrcRect) : RECT(*lpSrcRect) {}
    // The size is added to the corner: (10, 20) with size (30, 40) gives right 40 and bottom 60.
    constexpr CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    constexpr CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(right - left, bottom - top); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    // This corner lies just outside the rectangle, so PtInRect is false for it.
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer halving truncates toward zero, as the framework does.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    constexpr bool IsRectEmpty() const { return left >= right || top >= bottom; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    constexpr bool PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
    constexpr bool EqualRect(const RECT& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }

    constexpr void SetRect(int x1, int y1, int x2, int y2) { left = x1; top = y1; right = x2; bottom = y2; }
    constexpr void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    constexpr void CopyRect(const RECT* src) { *static_cast<RECT*>(this) = *src; }
    // Moves one corner and leaves the other, so the size can change; MoveToXY keeps the size.
    constexpr void SetTopLeft(POINT p) { left = p.x; top = p.y; }
    constexpr void SetBottomRight(POINT p) { right = p.x; bottom = p.y; }

    // Pushes each side outwards, so the width grows by 2 * x and the height by 2 * y; negative
    // values shrink it.
    constexpr void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    constexpr void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    constexpr void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // The members of r are four separate amounts for the sides, not a position.
    constexpr void InflateRect(const RECT& r) { InflateRect(r.left, r.top, r.right, r.bottom); }
    constexpr void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    constexpr void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    constexpr void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    constexpr void DeflateRect(const RECT& r) { DeflateRect(r.left, r.top, r.right, r.bottom); }

    constexpr void OffsetRect(int x, int y) { left += x; top += y; right += x; bottom += y; }
    constexpr void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    constexpr void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Right must be set first, since Width still needs the old left: 10..30 moved to 5 becomes
    // 5..25.
    constexpr void MoveToX(int x) { right = Width() + x; left = x; }
    constexpr void MoveToY(int y) { bottom = Height() + y; top = y; }
    constexpr void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    constexpr void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

    // Swaps sides that are in the wrong order; equal sides stay as they are, so an empty rectangle
    // can remain empty.
    constexpr void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }

    // Win32 IntersectRect: no overlap (or an empty input) gives the null
    // rectangle and false.
    constexpr bool IntersectRect(const RECT& r1, const RECT& r2)
    {
        // Work on copies: operator&= passes *this as an input, and writing the result must not
        // change it halfway.
        CRect a(r1), b(r2);
        // The right and bottom sides are exclusive, so rectangles that only touch don't overlap:
        // 0..10 and 10..20 share nothing.
        if (a.IsRectEmpty() || b.IsRectEmpty() || a.left >= b.right || b.left >= a.right ||
            a.top >= b.bottom || b.top >= a.bottom) {
            SetRectEmpty();
            return false;
        }
        SetRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
        return true;
    }
    // Win32 UnionRect: empty inputs are ignored; false when both are empty.
    constexpr bool UnionRect(const RECT& r1, const RECT& r2)
    {
        CRect a(r1), b(r2);
        if (a.IsRectEmpty()) {
            if (b.IsRectEmpty()) {
                SetRectEmpty();
                return false;
            }
            *this = b;
            return true;
        }
        if (b.IsRectEmpty()) {
            *this = a;
            return true;
        }
        // The bounding box of both, including the gap between them: 0..10 and 20..30 give 0..30.
        SetRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
        return true;
    }
    // Win32 SubtractRect: the part of r1 outside r2 when r2 covers r1 fully
    // along one axis, otherwise r1 itself; false when the result is empty.
    constexpr bool SubtractRect(const RECT& r1, const RECT& r2)
    {
        CRect a(r1), cut;
        if (a.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        if (cut.IntersectRect(a, r2)) {
            // The cut spans the full width, so a strip at the top or bottom can go. A strip in the
            // middle would leave two pieces, so a stays whole.
            if (cut.left == a.left && cut.right == a.right) {
                // Taking 0..4 off the top of 0..10 leaves 4..10. When all of a is covered, this
                // branch sets top to bottom, which makes it empty.
                if (cut.top == a.top) a.top = cut.bottom;
                else if (cut.bottom == a.bottom) a.bottom = cut.top;
            } else if (cut.top == a.top && cut.bottom == a.bottom) {
                if (cut.left == a.left) a.left = cut.right;
                else if (cut.right == a.right) a.right = cut.left;
            }
        }
        *this = a;
        if (IsRectEmpty()) {
            // An empty result is stored as all zeros, whatever its former position.
            SetRectEmpty();
            return false;
        }
        return true;
    }

    constexpr bool operator==(const RECT& r) const { return EqualRect(r); }
    constexpr bool operator!=(const RECT& r) const { return !EqualRect(r); }
    constexpr void operator+=(POINT p) { OffsetRect(p); }
    constexpr void operator+=(SIZE s) { OffsetRect(s); }
    // A RECT operand inflates by its four members, while a POINT or SIZE operand moves the
    // rectangle.
    constexpr void operator+=(const RECT& r) { InflateRect(r); }
    constexpr void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    constexpr void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    constexpr void operator-=(const RECT& r) { DeflateRect(r); }
    constexpr void operator&=(const RECT& r) { IntersectRect(*this, r); }
    constexpr void operator|=(const RECT& r) { UnionRect(*this, r); }
    constexpr CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    constexpr CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    constexpr CRect operator+(SIZE s) const { CRect r(*this); r.OffsetRect(s); return r; }
    constexpr CRect operator-(SIZE s) const { CRect r(*this); r.OffsetRect(-s.cx, -s.cy); return r; }
    constexpr CRect operator+(const RECT& o) const { CRect r(*this); r.InflateRect(o); return r; }
    constexpr CRect operator-(const RECT& o) const { CRect r(*this); r.DeflateRect(o); return r; }
    // Without overlap the result is the null rectangle; the bool of IntersectRect is dropped.
    constexpr CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(*this, o); return r; }
    constexpr CRect operator|(const RECT& o) const { CRect r; r.UnionRect(*this, o); return r; }
};

// Four 32-bit sides and nothing more, so CRect keeps the layout of RECT.
static_assert(sizeof(CRect) == 16);

// Defined here because CRect is complete only now; the point shifts the rectangle, as in rect +
// point.
inline CRect CPoint::operator+(const RECT& rect) const { return CRect(rect) + *this; }
inline CRect CPoint::operator-(const RECT& rect) const { return CRect(rect) - *this; }
