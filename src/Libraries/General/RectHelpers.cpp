#include "Libraries/General/RectHelpers.h"

#include <cstdint>

namespace {

// a * b / c rounded half away from zero, as MulDiv, but in 64 bits so that
// a quotient too large for an int stays comparable instead of becoming -1.
// a fits 33 bits and b 31, so the product cannot overflow.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const uint64_t absProduct = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t absDivisor = c < 0 ? uint64_t(-c) : uint64_t(c);
    const uint64_t q = (absProduct + absDivisor / 2) / absDivisor;
    return negative ? -int64_t(q) : int64_t(q);
}

} // namespace

void RectFromCentre(RECT& out, int cx, int cy, int width, int height)
{
    out.left = cx - width / 2;
    out.top = cy - height / 2;
    out.right = out.left + width;
    out.bottom = out.top + height;
}

void ExtendRectToPoint(RECT& rect, int x, int y)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        rect = RECT{x, y, x + 1, y + 1};
        return;
    }
    if (x < rect.left)
        rect.left = x;
    else if (x >= rect.right)
        rect.right = x + 1;
    if (y < rect.top)
        rect.top = y;
    else if (y >= rect.bottom)
        rect.bottom = y + 1;
}

void RectCentre(POINT& out, const RECT& rect)
{
    out.x = rect.left + (rect.right - rect.left) / 2;
    out.y = rect.top + (rect.bottom - rect.top) / 2;
}

bool RectsOverlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void FitRectToAspect(RECT& out, const RECT& rect, int cx, int cy)
{
    out = rect;
    if (cx <= 0 || cy <= 0)
        return;
    // In 64 bits: the sides of an extreme rectangle do not fit an int.
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    const int64_t fittedWidth = MulDiv64(height, cx, cy);
    if (width < fittedWidth) {
        const int64_t fittedHeight = MulDiv64(width, cy, cx);
        out.top = LONG(rect.top + (height - fittedHeight) / 2);
        out.bottom = LONG(out.top + fittedHeight);
    } else {
        out.left = LONG(rect.left + (width - fittedWidth) / 2);
        out.right = LONG(out.left + fittedWidth);
    }
}

void FitRectToAspect(RECT& out, const RECT& rect, const SIZE& aspect)
{
    FitRectToAspect(out, rect, aspect.cx, aspect.cy);
}
