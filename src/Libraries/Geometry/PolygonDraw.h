// Polygon output through a device context within the old drawing
// interface's limits: at most 16383 points per call; larger poly-polygons
// are cleaned and thinned first. Outlines are given as in PointArrayOps.h.
#pragma once

#include "Libraries/Collections/KArray.h"
#include "platform/framework/Point.h"

class CDC;

// The most points one polygon call draws, and the most outlines one thinned
// batch holds (thinning always fits a batch of that many within the points).
constexpr int kMaxPolygonPoints = 16383;
constexpr int kMaxLargeOutlines = 4095;

// One outline with Polygon, several with PolyPolygon, none draws nothing;
// more than kMaxPolygonPoints points go through DrawLargePolyPolygon. When
// the device fails: CKAssertException if an outline repeats a point at
// once, else CResourceException.
void DrawPolyPolygon(CDC* pDC, const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts);

// One outline; more than kMaxPolygonPoints points go through
// DrawLargePolyPolygon.
void DrawPolygon(CDC* pDC, const CKArrayB<CPoint>& points);

// Cleans (repeated and exactly collinear points go), then halves every
// outline until the points fit one call. More than kMaxLargeOutlines
// outlines are drawn in batches of that many.
void DrawLargePolyPolygon(CDC* pDC, const CKArrayB<CPoint>& points, const CKArrayB<LONG>& counts);
