// The quadrilateral of the deformer and the deform tool: eight doubles, the
// x coordinates of corners P0..P3 followed by their y coordinates. Mapping a
// rectangle onto it, P3 receives the top-left pixel, P2 the top-right, P1 the
// bottom-right and P0 the bottom-left.
#pragma once

#include "platform/framework/WinTypes.h"

class CMatrix;

// Corners given as (x3, y3, x2, y2, x0, y0, x1, y1).
void QuadSetCorners(double quad[8], int x3, int y3, int x2, int y2, int x0, int y0, int x1, int y1);
void QuadCopy(double dst[8], const double src[8]);
// The corners of the rectangle's inclusive pixels: P0 = (left, bottom - 1),
// P1 = (right - 1, bottom - 1), P2 = (right - 1, top), P3 = (left, top).
void QuadFromRect(double quad[8], const RECT& rc);
void QuadSplit(const double quad[8], double xs[4], double ys[4]);
// Each coordinate rounded to the nearest integer, ties to even (and held
// within the int range).
void QuadToPoints(const double quad[8], POINT points[4]);
void QuadSetCorner(double quad[8], int i, double x, double y);
void QuadGetCorner(const double quad[8], int i, double& x, double& y);
// The crossing of the lines joining the midpoints of opposite edges. False
// when the quadrilateral has no such point (the centre is then the mean of
// the corners).
bool QuadCentre(const double quad[8], double& cx, double& cy);
// Floor of the minima; ceiling + 1 of the maxima.
RECT QuadBounds(const double quad[8]);
// Mirror every corner about the centre's vertical (or horizontal) line.
void QuadFlipHorizontal(double quad[8]);
void QuadFlipVertical(double quad[8]);
// Turns every corner about the centre; angle in hundredths of a degree.
void QuadRotate(double quad[8], int angle);
// Every corner through CMatrix::TransformPoint (no homogeneous divide).
void QuadTransform(double quad[8], const CMatrix& m);
