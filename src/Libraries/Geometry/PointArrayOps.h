// Point arrays and poly-polygons in integer coordinates: distances, angles
// between segments, collinearity, row crossings, the even-odd inside test,
// point reduction and elliptical arcs. A poly-polygon is a point array and
// an array of point counts, one per outline, in order; outlines are not
// closed implicitly (closed outlines repeat their first point at the end).
// Counts that are negative or run past the points are cut to what is there.
#pragma once

#include "Libraries/Collections/ArrayLong.h"
#include "Libraries/Collections/ArrayPoint.h"
#include "platform/framework/Archive.h"

// Reads a CArrayPoint object (or null) from an archive; anything else is
// badClass. The archive's object rules apply: the caller owns a new object.
CArrayPoint* ReadArrayPoint(CArchive& ar);

// trunc(sqrt(dx^2 + dy^2)).
int PointDistance(POINT p1, POINT p2);

// The angle at vertex p2 from the ray toward p1 to the ray toward p3, in
// hundredths of a degree (0..35999); 0 when p2 equals p1 or p3.
int AngleBetweenSegments(POINT p1, POINT p2, POINT p3);

// Whether p2 lies on the line p1-p3: the unnormalised cross product is
// below the tolerance in magnitude (exact tests on axis-parallel lines).
bool IsCollinear(POINT p1, POINT p2, POINT p3, int tolerance);

// The x positions where the first nOutlines outlines cross row y, sorted
// ascending. An edge crosses when one end has y' >= y and the other y' < y.
void CollectRowCrossings(CKArrayB<LONG>& crossings, const CKArrayB<CPoint>& points,
                         const CKArrayB<LONG>& counts, int nOutlines, int y);

// Even-odd test: an odd number of crossings of row y at or left of x.
bool PointInPolyPolygon(int x, int y, const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts);

// Point reduction of one outline into destination (which may be the source
// or lie before it); returns the new count. Tolerance 0 copies; below 0
// drops repeated points; above 0 also drops inner points that are
// collinear with their neighbours and lie between them.
int CleanOutline(POINT* destination, const POINT* source, int n, int tolerance);

// CleanOutline over every outline in place; an outline reduced to one point
// keeps it twice. Counts and points are cut to the new sizes.
void CleanPolyPolygon(CKArrayB<CPoint>& points, CKArrayB<LONG>& counts, int tolerance);

// Appends `steps` points of an elliptical arc around (cx, cy): angle 0 is
// straight up and angles grow clockwise on a y-down device. ry < 0 means
// ry = rx; steps < 0 means one step per 2 degrees of sweep; at least 2
// steps. A full turn does not repeat its first point, and a point equal to
// the one appended before it is left out.
void AppendEllipseArc(CKArrayB<CPoint>& points, int rx, int ry, int start, int sweep, int steps, int cx,
                      int cy);
