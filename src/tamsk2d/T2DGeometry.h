// Free functions on integer points, lines and point runs.
#pragma once

#include "platform/framework/Point.h"

namespace T2DGeometry {

// Whether b lies on the line through a and c, within a tolerance that bounds
// twice the area of the triangle a, b, c.
bool ArePointsCoLinear(const POINT& a, const POINT& b, const POINT& c, int tolerance);

// Removes redundant points from a run (dst and src may be the same run):
// tolerance < 0 drops consecutive duplicates, tolerance > 0 also drops middle
// points collinear with their neighbours and between them. Returns the number
// of points written.
int Clean(POINT* dst, const POINT* src, int n, int tolerance);

} // namespace T2DGeometry
