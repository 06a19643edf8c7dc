// Small rectangle helpers on the Win32 value types.
#pragma once

#include "platform/framework/WinTypes.h"

// The width x height rectangle centred on (cx, cy) (halves truncated).
void RectFromCentre(RECT& out, int cx, int cy, int width, int height);
// Grows the rectangle to hold the pixel (x, y); an empty rectangle becomes
// the 1 x 1 rectangle at it.
void ExtendRectToPoint(RECT& rect, int x, int y);
// The centre with integer halving.
void RectCentre(POINT& out, const RECT& rect);
// True when the interiors meet (touching rectangles do not overlap).
bool RectsOverlap(const RECT& a, const RECT& b);
// The largest rectangle of aspect cx : cy centred in rect; rect unchanged
// when either part of the aspect is not positive.
void FitRectToAspect(RECT& out, const RECT& rect, int cx, int cy);
void FitRectToAspect(RECT& out, const RECT& rect, const SIZE& aspect);
