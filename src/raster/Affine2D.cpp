/*
 * Builds, combines and inverts 2x3 matrices and maps integer points and rectangles through them.
 * Points act as row vectors, so in a product the first matrix is applied first. Coefficients are
 * single precision, but points are computed in long double and brought back to 32-bit integers by
 * RoundCoord. Products and inverses are built in a local matrix and then assigned, so a source may
 * be the target itself.
 */
#include "raster/Affine2D.h"

#include <cmath>
#include <limits>

namespace {

// Half away from zero, in extended precision; saturates instead of
// converting an out-of-range value.
int32_t RoundCoord(long double v)
{
    // Only NaN differs from itself; it passes both range tests below, and converting it to an
    // integer would be undefined.
    if (!(v == v))
        return 0;
    if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The cast cuts towards zero, so half is added with the sign of v: 2.5 gives 3 and -2.5 gives
    // -3.
    return v > 0 ? static_cast<int32_t>(v + 0.5L) : static_cast<int32_t>(v - 0.5L);
}

}  // namespace

// The arguments go by output: the three for x', then the three for y'. This is not the order of
// the struct's fields, so brace initialisation and Set take different sequences.
void Affine2D::Set(float a11, float a21, float adx, float a12, float a22, float ady)
{
    m11 = a11;
    m21 = a21;
    dx = adx;
    m12 = a12;
    m22 = a22;
    dy = ady;
}

void Affine2D::CopyFrom(const Affine2D& other)
{
    *this = other;
}

void Affine2D::SetTranslate(float tx, float ty)
{
    m11 = 1;
    m12 = 0;
    m21 = 0;
    m22 = 1;
    dx = tx;
    dy = ty;
}

void Affine2D::SetScale(float sx, float sy)
{
    m11 = sx;
    m12 = 0;
    m21 = 0;
    m22 = sy;
    dx = 0;
    dy = 0;
}

// A quarter turn takes (10, 0) to (0, -10), which is counter-clockwise on a surface whose y runs
// downwards.
void Affine2D::SetRotate(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    m11 = c;
    m12 = -s;
    m21 = s;
    m22 = c;
    dx = 0;
    dy = 0;
}

// Maps p0 to q0, p1 to q1 and p2 to q2, provided p1 lies on p0's row and p2 in p0's column, since
// only p1.x and p2.y are used. Both distances must be non-zero, or coefficients become non-finite.
// With p0 (0, 0), p1 (10, 0), q0 (5, 5) and q1 (25, 5), m11 is 2 and dx is 5.
void Affine2D::SetRectToParallelogram(RasterPoint p0, RasterPoint p1, RasterPoint p2,
                                      RasterPoint q0, RasterPoint q1, RasterPoint q2)
{
    const float w = static_cast<float>(p1.x - p0.x);
    const float h = static_cast<float>(p2.y - p0.y);
    m11 = static_cast<float>(q1.x - q0.x) / w;
    m12 = static_cast<float>(q1.y - q0.y) / w;
    m21 = static_cast<float>(q2.x - q0.x) / h;
    m22 = static_cast<float>(q2.y - q0.y) / h;
    dx = static_cast<float>(q0.x) - m11 * static_cast<float>(p0.x) - m21 * static_cast<float>(p0.y);
    dy = static_cast<float>(q0.y) - m12 * static_cast<float>(p0.x) - m22 * static_cast<float>(p0.y);
}

void Affine2D::SetProduct(const Affine2D& a, const Affine2D& b)
{
    Affine2D r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    // The first offset passes through the second matrix. Scaling by 2 and then moving by 5 takes x
    // = 3 to 11; the opposite order gives 16.
    r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
    r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
    *this = r;
}

void Affine2D::Multiply(const Affine2D& other)
{
    const Affine2D first = *this;
    const Affine2D second = other;
    SetProduct(first, second);
}

bool Affine2D::IsInvertible() const
{
    if (!std::isfinite(m11) || !std::isfinite(m12) || !std::isfinite(m21) || !std::isfinite(m22)
        || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    const float det = m11 * m22 - m12 * m21;
    // A tiny determinant can be non-zero and still have an infinite reciprocal: scales of 1e-20 on
    // both axes give about 1e-40, whose reciprocal exceeds the float range.
    return det != 0 && std::isfinite(1.0f / det);
}

bool Affine2D::SetInverse(const Affine2D& src)
{
    // A singular matrix has no inverse; leave the target as it was rather
    // than fill it with infinities.
    if (!src.IsInvertible())
        return false;
    const float r = 1.0f / (src.m11 * src.m22 - src.m12 * src.m21);
    Affine2D inv;
    inv.m11 = src.m22 * r;
    inv.m12 = -src.m12 * r;
    inv.m21 = -src.m21 * r;
    inv.m22 = src.m11 * r;
    // Undoes the offset in the inverse's own scale. For scale 2 and dx 10, the inverse has m11 0.5
    // and dx -5, so 3 goes to 16 and back to 3.
    inv.dx = -(inv.m11 * src.dx + inv.m21 * src.dy);
    inv.dy = -(inv.m12 * src.dx + inv.m22 * src.dy);
    // The results can overflow or vanish even for an invertible source, so they are tested before
    // the target is changed.
    if (!inv.IsInvertible())
        return false;
    *this = inv;
    return true;
}

void Affine2D::TransformPoint(const Affine2D& m, RasterPoint& p)
{
    // Floats are exact for whole numbers only up to 16777216, so larger coordinates would lose
    // their last digits in single precision.
    const long double x = p.x, y = p.y;
    const long double nx = static_cast<long double>(m.m11) * x + static_cast<long double>(m.m21) * y + m.dx;
    const long double ny = static_cast<long double>(m.m12) * x + static_cast<long double>(m.m22) * y + m.dy;
    p.x = RoundCoord(nx);
    p.y = RoundCoord(ny);
}

void Affine2D::TransformPoints(const Affine2D& m, RasterPoint* out, const RasterPoint* in, int count)
{
    // Without cross terms x and y are independent, which saves two products per point. Both loops
    // read a whole point before writing it, so out may be the same array as in.
    if (m.m12 == 0 && m.m21 == 0) {
        const long double sx = m.m11, sy = m.m22, tx = m.dx, ty = m.dy;
        for (int i = 0; i < count; ++i) {
            const long double x = in[i].x, y = in[i].y;
            out[i].x = RoundCoord(sx * x + tx);
            out[i].y = RoundCoord(sy * y + ty);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        RasterPoint p = in[i];
        TransformPoint(m, p);
        out[i] = p;
    }
}

void Affine2D::TransformRectBounds(const Affine2D& m, RasterRect& out, const RasterRect& in)
{
    // Rotation or skew can make any corner the outermost, so all four are mapped. The minimum and
    // maximum also keep the result ordered under mirroring: a scale of -1 turns left 2, right 5
    // into left -5, right -2.
    RasterPoint c[4] = {{in.left, in.top}, {in.right, in.top}, {in.right, in.bottom}, {in.left, in.bottom}};
    for (auto& p : c)
        TransformPoint(m, p);
    RasterRect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (int i = 1; i < 4; ++i) {
        if (c[i].x < r.left) r.left = c[i].x;
        if (c[i].y < r.top) r.top = c[i].y;
        if (c[i].x > r.right) r.right = c[i].x;
        if (c[i].y > r.bottom) r.bottom = c[i].y;
    }
    out = r;
}
