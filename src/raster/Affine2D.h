// The raster engine's 2x3 single-precision matrix:
//   x' = m11*x + m21*y + dx,  y' = m12*x + m22*y + dy
#pragma once

#include <cstdint>
#include "raster/RasterSurface.h"

struct RasterPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct Affine2D {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    void Set(float m11, float m21, float dx, float m12, float m22, float dy);
    void CopyFrom(const Affine2D& other);
    void SetTranslate(float tx, float ty);
    void SetScale(float sx, float sy);
    void SetRotate(float radians);
    void SetRectToParallelogram(RasterPoint p0, RasterPoint p1, RasterPoint p2,
                                RasterPoint q0, RasterPoint q1, RasterPoint q2);
    void SetProduct(const Affine2D& first, const Affine2D& second);
    void Multiply(const Affine2D& other);
    // Returns false (and leaves this matrix unchanged) for a singular or
    // non-finite source.
    bool SetInverse(const Affine2D& src);
    // True when every coefficient is finite and the determinant is not 0.
    bool IsInvertible() const;

    static void TransformPoint(const Affine2D& m, RasterPoint& p);
    static void TransformPoints(const Affine2D& m, RasterPoint* out, const RasterPoint* in, int count);
    static void TransformRectBounds(const Affine2D& m, RasterRect& out, const RasterRect& in);
};
