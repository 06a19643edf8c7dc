// Free functions on integer points, lines, point runs and poly-polygons:
// intersections, angles, distances, point-in-region tests, scan conversion,
// clipping, cleaning and curve fitting.
#pragma once

#include "platform/common/TCAngle.h"
#include "platform/framework/Array.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"

class T2DArrayPoint;
class T2DCurve;
class T2DLine;
class T2DOutline;
class T2DPolyPolygon;

// 32-bit integers in the framework's growable array: polygon counts and
// scan-line crossings.
using T2DArrayInt = CArray<int, int>;

namespace T2DGeometry {

// Whether the segments meet (touching at an end counts; parallel and
// collinear segments never meet here) and where, rounded.
bool Intersection(CPoint* out, const T2DLine& line1, const T2DLine& line2);

// The direction from b to a in radians, 0..2*pi, anticlockwise on the
// screen with 0 pointing right; 0 when a equals b.
double CalcAngle(const POINT& a, const POINT& b);
// The anticlockwise turn at v from the ray v->a to the ray v->c, in
// hundredths of a degree (0..35999); 0 when a or c equals v.
TCAngle CalcAngle(const POINT& a, const POINT& v, const POINT& c);

// Euclidean distance truncated toward zero.
int CalcDist(const POINT& a, const POINT& b);
// Fast approximate distance dx + dy - min(dx, dy) / 2: never below the true
// distance and exact along the axes.
int IDist(const POINT& a, const POINT& b);

// Even-odd rule at the point's row; crossings at x <= p.x count.
bool IsPointInRegion(const POINT& p, const T2DArrayPoint& points, const T2DArrayInt& counts);
bool IsPointInRegion(const POINT& p, const T2DPolyPolygon& region);
// Inside any one of the outline's poly-polygons, each tested on its own.
bool IsPointInRegion(const POINT& p, const T2DOutline& outline);

// Appends the x of every edge crossing row y (min(y0, y1) < y <= max(y0, y1))
// of the first nPolys polygons, then sorts the whole array ascending.
// Polygons are cut where the points run out.
void ScanConvert(T2DArrayInt& out, const T2DArrayPoint& points, const T2DArrayInt& counts, int nPolys, int y);
void ScanConvert(T2DArrayInt& out, const T2DPolyPolygon& region, int y);

// Whether any edge passes through the square of half-size tolerance
// around the point.
bool IsPointNearRegion(const POINT& p, const T2DArrayPoint& points, const T2DArrayInt& counts, int nPolys,
                       int tolerance);
bool IsPointNearRegion(const POINT& p, const T2DPolyPolygon& region, int tolerance);

// Whether the segment meets the rectangle (edges included). Only the start
// is moved onto the rectangle; out receives the moved start and the end.
bool ClipToRect(T2DLine* out, const T2DLine& line, const RECT& rect);

// Whether b lies on the line through a and c, within a tolerance that bounds
// twice the area of the triangle a, b, c.
bool ArePointsCoLinear(const POINT& a, const POINT& b, const POINT& c, int tolerance);

// Removes redundant points from a run (dst and src may be the same run):
// tolerance < 0 drops consecutive duplicates, tolerance > 0 also drops middle
// points collinear with their neighbours and between them. Returns the number
// of points written.
int Clean(POINT* dst, const POINT* src, int n, int tolerance);

// Fits cubic Bezier and straight segments through the points, appending
// them to out: error is the largest accepted distance (IDist) of a point
// from the curve; corners = 0 smooths the joins; cornerAngle (degrees, > 0)
// cuts the run at sharper vertices.
void FitCurve(T2DCurve& out, const T2DArrayPoint& points, bool closed, int error, int corners, int cornerAngle);

} // namespace T2DGeometry
