// Control-point arithmetic shared by fills and transparencies: the two
// coordinate conventions (target pixels, or thousandths of the filled box)
// and transforms. Which points a class has, and where they go when fitted
// to a box, stay with each class.
#pragma once

#include "platform/framework/WinTypes.h"
#include "raster/Affine2D.h"

namespace fillpoints {

// (x - left) * 1000 / width per coordinate, truncating. A box without width
// or height leaves the points as they are.
void ToThousandths(POINT* points, int count, const RECT& box);
// left + width * x / 1000 per coordinate, truncating.
void ToAbsolute(POINT* points, int count, const RECT& box);
// Every point through the matrix, rounding half away from zero.
void Transform(POINT* points, int count, const Affine2D& matrix);
// The texture frame P0 (origin), P1, P2 through the matrix, kept only when
// both axes stay at least 50 units long and the angle between them stays
// clear of 0 and 180 degrees by more than 2 degrees; otherwise unchanged.
void TransformTextureFrame(POINT points[3], const Affine2D& matrix);

// Where a texture of tw x th pixels goes on a w x h target without points
// of its own: the largest rectangle of its aspect centred on the target,
// moved right by half its width and up by half its height; P0 its centre,
// P1 and P2 the ends of its half-axes.
void DefaultTextureFrame(int w, int h, int tw, int th, RasterPoint& p0, RasterPoint& p1, RasterPoint& p2);

// The box's centre with truncating halves.
inline LONG CentreX(const RECT& box) { return (box.left + box.right) / 2; }
inline LONG CentreY(const RECT& box) { return (box.top + box.bottom) / 2; }

inline RasterPoint ToRaster(const POINT& p) { return RasterPoint{p.x, p.y}; }
inline RasterPoint Mapped(const Affine2D& matrix, const POINT& p)
{
    RasterPoint r{p.x, p.y};
    Affine2D::TransformPoint(matrix, r);
    return r;
}

} // namespace fillpoints
