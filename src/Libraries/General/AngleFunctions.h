// Directions between two points in degrees, as the angle controls, the
// lighting handles and the blur effects measure them.
#pragma once

// The direction of (x, y) seen from (cx, cy) in window coordinates, in
// degrees clockwise from straight down: right 90, up 180, left 270,
// down 360; 0 when the points are equal.
float AngleBetweenPoints(float x, float y, float cx, float cy);

// The direction from (x2, y2) to (x1, y1) in degrees clockwise from the
// positive x axis (window coordinates, y down), 0..360; 0 when the points
// are equal.
float AngleFromPoints(float x1, float y1, float x2, float y2);
