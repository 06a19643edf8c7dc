/*
 * Holds the six coefficients as plain fields and builds, inverts, composes and splits the matrix.
 * The += overloads multiply the other transform in from the left, each touching only the terms
 * that its kind can change. HasInverse and GetInverse share one inversion routine, and the getters
 * for scale, rotation and shear share one decomposition. Mapping of arrays and curves is inherited
 * from the base, which calls back into ApplyToP here or reads the coefficients.
 */
#include "tamsk2d/T2DLtGeneral.h"

#include "platform/framework/Archive.h"

#include <cmath>

#include "tamsk2d/T2DLtRotate.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtShear.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DRound.h"

IMPLEMENT_SERIAL(T2DLtGeneral, T2DLtBase, 1)

namespace {
constexpr double kDegreesPerRadian = 57.29577951;
}

T2DLtGeneral::T2DLtGeneral(float m11, float m12, double m13, float m21, float m22, double m23)
{
    Set(m11, m12, m13, m21, m22, m23);
}

T2DLtGeneral::T2DLtGeneral(const T2DLtBase& other)
    : T2DLtBase()
{
    *this = other;
}

T2DLtGeneral::T2DLtGeneral(const T2DLtGeneral& other)
    : T2DLtBase()
{
    *this = other;
}

T2DLtGeneral::T2DLtGeneral(const CRect& dst, const CRect& src)
{
    Set(dst, src);
}

T2DLtGeneral& T2DLtGeneral::operator=(const T2DLtBase& other)
{
    Set(other.GetM11(), other.GetM12(), other.GetM13(), other.GetM21(), other.GetM22(), other.GetM23());
    return *this;
}

T2DLtGeneral& T2DLtGeneral::operator=(const T2DLtGeneral& other)
{
    // The cast selects the overload that takes the base class; without it this operator would call
    // itself without end.
    return *this = static_cast<const T2DLtBase&>(other);
}

void T2DLtGeneral::Set(float m11, float m12, double m13, float m21, float m22, double m23)
{
    m_m11 = m11;
    m_m12 = m12;
    m_m13 = m13;
    m_m21 = m21;
    m_m22 = m22;
    m_m23 = m23;
}

// The offset uses the scale already rounded to float, so src's top left corner still lands on
// dst's. From (10, 10, 110, 60) to (50, 30, 250, 130) both scales are 2 and the offsets are 50 -
// 20 = 30 and 30 - 20 = 10.
void T2DLtGeneral::Set(const CRect& dst, const CRect& src)
{
    // Widths are taken in double, as the difference of two far apart ints can overflow int.
    const double srcW = double(src.right) - src.left;
    const double srcH = double(src.bottom) - src.top;
    const float sx = srcW == 0 ? 1.0f : float((double(dst.right) - dst.left) / srcW);
    const float sy = srcH == 0 ? 1.0f : float((double(dst.bottom) - dst.top) / srcH);
    Set(sx, 0, dst.left - double(sx) * src.left, 0, sy, dst.top - double(sy) * src.top);
}

bool T2DLtGeneral::Set(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& q1, const POINT& q2,
                       const POINT& q3)
{
    const double dx = double(p2.x) - p1.x;
    const double dy = double(p3.y) - p1.y;
    if (dx == 0 || dy == 0) {
        SetToIdentity();
        return false;
    }
    // The first column is the image of one unit step in x, the second that of one step in y. With
    // p1 (0, 0), p2 (10, 0), q1 (5, 5) and q2 (5, 25), m11 is 0 and m21 is 2.
    m_m11 = float((double(q2.x) - q1.x) / dx);
    m_m21 = float((double(q2.y) - q1.y) / dx);
    m_m12 = float((double(q3.x) - q1.x) / dy);
    m_m22 = float((double(q3.y) - q1.y) / dy);
    // Solved last, from the stored float coefficients, so that their rounding does not move p1
    // away from q1.
    m_m13 = q1.x - p1.x * double(m_m11) - p1.y * double(m_m12);
    m_m23 = q1.y - p1.x * double(m_m21) - p1.y * double(m_m22);
    return true;
}

bool T2DLtGeneral::IsIdentity() const
{
    return m_m11 == 1.0f && m_m22 == 1.0f && m_m12 == 0 && m_m13 == 0 && m_m21 == 0 && m_m23 == 0;
}

// All values are worked out in locals before inverse is written, so inverse may be this same
// matrix. A diagonal of 2 and 4 with offsets 10 and 20 has determinant 8 and inverts to 0.5 and
// 0.25 with offsets -5 and -5.
bool T2DLtGeneral::GetInverse(T2DLtGeneral& inverse) const
{
    const double det = double(m_m11) * m_m22 - double(m_m21) * m_m12;
    if (det != 0 && std::isfinite(det)) {
        const double e = 1.0 / det;
        const float i11 = float(m_m22 * e);
        const float i12 = float(-m_m12 * e);
        const float i21 = float(-m_m21 * e);
        const float i22 = float(m_m11 * e);
        // The offsets come from the stored single-precision values.
        const double i13 = -double(i11) * m_m13 - double(i12) * m_m23;
        const double i23 = -double(i21) * m_m13 - double(i22) * m_m23;
        // A nearly singular matrix can overflow single precision.
        if (std::isfinite(i11) && std::isfinite(i12) && std::isfinite(i21) && std::isfinite(i22) &&
            std::isfinite(i13) && std::isfinite(i23)) {
            inverse.Set(i11, i12, i13, i21, i22, i23);
            return true;
        }
    }
    inverse.SetToIdentity();
    return false;
}

// An identity result may also mean failure; callers that must tell the two apart need HasInverse
// or the bool overload.
T2DLtGeneral T2DLtGeneral::GetInverse() const
{
    T2DLtGeneral inverse;
    GetInverse(inverse);
    return inverse;
}

bool T2DLtGeneral::HasInverse() const
{
    T2DLtGeneral inverse;
    // Runs the full inversion because a non-zero determinant is not enough: m11 = 1e-39 with m22 =
    // 1 would need 1e39, which a float cannot hold.
    return GetInverse(inverse);
}

void T2DLtGeneral::SetToIdentity()
{
    Set(1, 0, 0, 0, 1, 0);
}

CRect T2DLtGeneral::ApplyToR(const CRect& r) const
{
    return MapRect(r, m_m12 != 0 || m_m21 != 0);
}

// The base formula on the fields directly, without virtual getters. The inherited ApplyToPP calls
// this for each point, so both formulas must stay in step.
CPoint T2DLtGeneral::ApplyToP(const CPoint& p) const
{
    const double x = p.x;
    const double y = p.y;
    return CPoint(T2D::Round(double(m_m11) * x + double(m_m12) * y + m_m13),
                  T2D::Round(double(m_m21) * x + double(m_m22) * y + m_m23));
}

int T2DLtGeneral::ApplyToX(int x) const
{
    return T2D::Round(x * double(m_m11) + m_m13);
}

int T2DLtGeneral::ApplyToY(int y) const
{
    return T2D::Round(y * double(m_m22) + m_m23);
}

T2DLtGeneral& T2DLtGeneral::operator+=(const T2DLtBase& b)
{
    if (b.IsIdentity())
        return *this;
    // Both operands are copied first, since later lines need old values and b may be this matrix.
    // Order matters: scale 2 followed by offset 10 gives m13 = 10, while offset 10 followed by
    // scale 2 gives 20.
    const double a11 = m_m11, a12 = m_m12, a13 = m_m13, a21 = m_m21, a22 = m_m22, a23 = m_m23;
    const double b11 = b.GetM11(), b12 = b.GetM12(), b13 = b.GetM13();
    const double b21 = b.GetM21(), b22 = b.GetM22(), b23 = b.GetM23();
    m_m11 = float(b11 * a11 + b12 * a21);
    m_m12 = float(b11 * a12 + b12 * a22);
    m_m13 = b11 * a13 + b12 * a23 + b13;
    m_m21 = float(b21 * a11 + b22 * a21);
    m_m22 = float(b21 * a12 + b22 * a22);
    m_m23 = b21 * a13 + b22 * a23 + b23;
    return *this;
}

T2DLtGeneral& T2DLtGeneral::operator+=(const T2DLtTranslate& b)
{
    // The translation acts last, so it is added unscaled and the other four coefficients stay as
    // they are.
    m_m13 += b.GetDx();
    m_m23 += b.GetDy();
    return *this;
}

T2DLtGeneral& T2DLtGeneral::operator+=(const T2DLtScale& b)
{
    const double rx = b.GetRx();
    const double ry = b.GetRy();
    // Each factor multiplies a whole row, offset included, because the scale acts on the finished
    // x or y.
    m_m11 = float(m_m11 * rx);
    m_m12 = float(m_m12 * rx);
    m_m13 = m_m13 * rx;
    m_m21 = float(m_m21 * ry);
    m_m22 = float(m_m22 * ry);
    m_m23 = m_m23 * ry;
    return *this;
}

T2DLtGeneral& T2DLtGeneral::operator+=(const T2DLtShearX& b)
{
    const double s = b.Get();
    // Adds s times the second row to the first. The second row is only read, so no copies are
    // needed; the y shear below does the same with the rows swapped.
    m_m11 = float(m_m11 + s * m_m21);
    m_m12 = float(m_m12 + s * m_m22);
    m_m13 = m_m13 + s * m_m23;
    return *this;
}

T2DLtGeneral& T2DLtGeneral::operator+=(const T2DLtShearY& b)
{
    const double s = b.Get();
    m_m21 = float(m_m21 + s * m_m11);
    m_m22 = float(m_m22 + s * m_m12);
    m_m23 = m_m23 + s * m_m13;
    return *this;
}

T2DLtGeneral& T2DLtGeneral::operator+=(const T2DLtRotate& b)
{
    const double c = b.GetCos();
    const double s = b.GetSin();
    // Both rows change and each needs the other's old values, hence the copies. At 90 degrees an
    // offset of (10, 0) becomes (0, -10).
    const double a11 = m_m11, a12 = m_m12, a13 = m_m13, a21 = m_m21, a22 = m_m22, a23 = m_m23;
    m_m11 = float(c * a11 + s * a21);
    m_m12 = float(c * a12 + s * a22);
    m_m13 = c * a13 + s * a23;
    m_m21 = float(c * a21 - s * a11);
    m_m22 = float(c * a22 - s * a12);
    m_m23 = c * a23 - s * a13;
    return *this;
}

void T2DLtGeneral::Decompose(double& tx, double& ty, double& sx, double& sy, double& rotation, double& shear) const
{
    tx = m_m13;
    ty = m_m23;
    sx = std::sqrt(double(m_m11) * m_m11 + double(m_m12) * m_m12);
    sy = std::sqrt(double(m_m21) * m_m21 + double(m_m22) * m_m22);
    // Rows scaled to unit length; a zero row stays zero (its angle is 0).
    T2DLtGeneral n(*this);
    n += T2DLtScale(sx == 0 ? 1.0f : float(1.0 / sx), sy == 0 ? 1.0f : float(1.0 / sy));
    // The angles of the two rows, measured so that a pure rotation by v gives a1 = v and a2 = -v.
    // Half the sum is then 0 shear and half the difference is v.
    const double a1 = std::atan2(double(n.m_m12), double(n.m_m11));
    const double a2 = std::atan2(double(n.m_m21), double(n.m_m22));
    shear = (a1 + a2) / 2 * kDegreesPerRadian;
    rotation = (a1 - a2) / 2 * kDegreesPerRadian;

    // Compared in hundredths of a degree, since the computed angles seldom hit 90 or 180 exactly.
    const int rot100 = T2D::Round(rotation * 100);
    int shear100 = T2D::Round(shear * 100);
    // A mirrored axis shows up as a rotation and a shear of 90 degrees. With m11 = 1, m22 = -1 and
    // no cross terms, a1 is 0 and a2 is 180, so rotation is -90 and shear 90; this is reported as
    // a negative sy instead.
    if (rot100 == -9000 && shear100 == 9000) {
        rotation = shear = 0;
        shear100 = 0;
        sy = -sy;
    } else if (rot100 == 9000 && shear100 == 9000) {
        rotation = shear = 0;
        shear100 = 0;
        sx = -sx;
    }
    // Both rows reversed: a1 and a2 are 180, so the rotation is 0 and the half turn is reported as
    // two negative scales.
    if (shear100 == 18000) {
        sx = -sx;
        sy = -sy;
        shear = 0;
    }
}

void T2DLtGeneral::Decompose(T2DLtTranslate& translate, T2DLtScale& scale, T2DLtRotate& rotate,
                             T2DLtShearX& shear) const
{
    double tx, ty, sx, sy, rotation, shearDegrees;
    Decompose(tx, ty, sx, sy, rotation, shearDegrees);
    translate.Set(tx, ty);
    scale.Set(float(sx), float(sy));
    // Angles are rounded to hundredths of a degree here, and the shear is handed over as the sine
    // of its angle, so the parts are less precise than the double overload's.
    rotate.Set(TCAngle(T2D::Round(rotation * 100)));
    shear.Set(float(TCAngle(T2D::Round(shearDegrees * 100)).Sin()));
}

// Carries the mirror signs found by Decompose: m11 = 2 and m22 = -3 without cross terms give (2,
// -3).
T2DLtScale T2DLtGeneral::GetScale() const
{
    T2DLtTranslate t;
    T2DLtScale s;
    T2DLtRotate r;
    T2DLtShearX h;
    Decompose(t, s, r, h);
    return s;
}

T2DLtRotate T2DLtGeneral::GetRotation() const
{
    T2DLtTranslate t;
    T2DLtScale s;
    T2DLtRotate r;
    T2DLtShearX h;
    Decompose(t, s, r, h);
    return r;
}

T2DLtTranslate T2DLtGeneral::GetTranslation() const
{
    return T2DLtTranslate(m_m13, m_m23);
}

T2DLtShearX T2DLtGeneral::GetShearX() const
{
    T2DLtTranslate t;
    T2DLtScale s;
    T2DLtRotate r;
    T2DLtShearX h;
    Decompose(t, s, r, h);
    return h;
}

void T2DLtGeneral::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_m11 << m_m12 << m_m13 << m_m21 << m_m22 << m_m23;
    } else {
        // Four floats and two doubles make the 32 bytes; the number must follow any change to the
        // fields or their order of storage.
        ar.EnsureAvailable(1, 32);
        ar >> m_m11 >> m_m12 >> m_m13 >> m_m21 >> m_m22 >> m_m23;
    }
}
