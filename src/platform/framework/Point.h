// CPoint and CSize: the framework's value classes over POINT and SIZE.
#pragma once

#include "platform/framework/WinTypes.h"

// CSize returns CPoint and CPoint returns CRect before those classes are complete, so the names
// are declared here and the operators concerned are defined further on.
class CPoint;
class CRect;

// Adds only functions to SIZE, so a CSize can stand wherever a SIZE is taken, and a plain SIZE
// converts back implicitly.
class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    constexpr CSize(SIZE initSize) : SIZE(initSize) {}
    // Explicit, so a point doesn't turn into a size unnoticed and pick the wrong overload.
    constexpr explicit CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}
    // Low word is cx, high word cy, both sign-extended.
    constexpr explicit CSize(DWORD dwSize) : SIZE{SHORT(LOWORD(dwSize)), SHORT(HIWORD(dwSize))} {}

    constexpr void SetSize(int CX, int CY) { cx = CX; cy = CY; }

    constexpr bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
    constexpr bool operator!=(const SIZE& s) const { return !(*this == s); }
    constexpr void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
    constexpr void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
    constexpr CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    constexpr CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
    inline CPoint operator+(POINT pt) const;
    inline CPoint operator-(POINT pt) const;
};

class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int initX, int initY) : POINT{initX, initY} {}
    constexpr CPoint(POINT initPt) : POINT(initPt) {}
    constexpr explicit CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
    // Low word is x, high word y, both sign-extended (as from an LPARAM).
    constexpr explicit CPoint(LPARAM dwPoint) : POINT{SHORT(LOWORD(DWORD_PTR(dwPoint))), SHORT(HIWORD(DWORD_PTR(dwPoint)))} {}

    constexpr void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
    constexpr void Offset(POINT point) { x += point.x; y += point.y; }
    constexpr void Offset(SIZE size) { x += size.cx; y += size.cy; }
    constexpr void SetPoint(int X, int Y) { x = X; y = Y; }

    // Takes the base type, so a CPoint compares with a plain POINT too, and both coordinates must
    // match.
    constexpr bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    constexpr bool operator!=(const POINT& p) const { return !(*this == p); }
    constexpr void operator+=(SIZE s) { x += s.cx; y += s.cy; }
    constexpr void operator-=(SIZE s) { x -= s.cx; y -= s.cy; }
    constexpr void operator+=(POINT p) { x += p.x; y += p.y; }
    constexpr void operator-=(POINT p) { x -= p.x; y -= p.y; }
    // Shifting a point by a size gives a point: (10, 20) + (3, 4) is (13, 24).
    constexpr CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    constexpr CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a size.
    constexpr CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    // Defined in Rect.h, which this header includes at its end, since the result needs the
    // complete CRect.
    inline CRect operator+(const RECT& rect) const;
    inline CRect operator-(const RECT& rect) const;
};

inline CPoint CSize::operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
// The size is the left operand: (10, 10) - (3, 4) gives the point (7, 6).
inline CPoint CSize::operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }

// Two 32-bit values and nothing else: a field or virtual function added to either class would
// break its use as a plain POINT or SIZE, for instance in arrays.
static_assert(sizeof(CPoint) == 8 && sizeof(CSize) == 8);

#include "platform/framework/Rect.h"
