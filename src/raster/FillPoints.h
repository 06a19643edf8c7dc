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
