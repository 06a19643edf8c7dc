/*
 * Holds an affine transform as six numbers and builds, combines, inverts and stores it. Copies
 * from any other transform go through its getters in Set. Concatenate, Translate and Scale change
 * the fields in place and act after the mapping already held, so the order of calls matters.
 * Concatenate and Scale round the linear part back to float, while offsets stay in double. Invert
 * computes its result apart from the fields and hands it to its argument.
 */
#include "Libraries/Geometry/LtGeneral.h"

#include "Libraries/Geometry/LtScale.h"
#include "Libraries/Geometry/LtTranslate.h"
#include "platform/framework/Archive.h"

#include <cmath>

IMPLEMENT_SERIAL(CLtGeneral, CLtBase, 1)

CLtGeneral::CLtGeneral() = default;

CLtGeneral::CLtGeneral(float m11, float m12, double dx, float m21, float m22, double dy)
{
    SetCoefficients(m11, m12, dx, m21, m22, dy);
}

CLtGeneral::CLtGeneral(const CLtBase& other)
{
    Set(other);
}

CLtGeneral::CLtGeneral(const CLtGeneral& other) : CLtBase(other)
{
    Set(other);
}

CLtGeneral::CLtGeneral(const RECT& destination, const RECT& source)
{
    SetRectMapping(destination, source);
}

CLtGeneral& CLtGeneral::operator=(const CLtGeneral& other)
{
    Set(other);
    return *this;
}

CLtGeneral& CLtGeneral::operator=(const CLtBase& other)
{
    Set(other);
    return *this;
}

bool CLtGeneral::IsIdentity() const
{
    return m_m11 == 1.0f && m_m12 == 0.0f && m_dx == 0.0 && m_m21 == 0.0f && m_m22 == 1.0f && m_dy == 0.0;
}

bool CLtGeneral::HasRotation() const
{
    return m_m12 != 0.0f || m_m21 != 0.0f;
}

bool CLtGeneral::IsInvertible() const
{
    // Runs the whole inversion and discards the result, because a non-zero determinant alone does
    // not rule out overflowing coefficients.
    CLtGeneral inverse;
    return Invert(inverse);
}

bool CLtGeneral::GetInverse(CLtGeneral& inverse) const
{
    return Invert(inverse);
}

void CLtGeneral::SetIdentity()
{
    SetCoefficients(1.0f, 0.0f, 0.0, 0.0f, 1.0f, 0.0);
}

CPoint CLtGeneral::MapPoint(int x, int y) const
{
    // The factors are widened before multiplying, since a float product would lose units for
    // coordinates above 16777216.
    return CPoint(TruncateToInt(double(m_m11) * x + double(m_m12) * y + m_dx),
                  TruncateToInt(double(m_m21) * x + double(m_m22) * y + m_dy));
}

CRect CLtGeneral::MapRect(const RECT& rect) const
{
    if (m_m12 != 0.0f || m_m21 != 0.0f)
        return CLtBase::MapRect(rect);
    // The identity takes this branch too and gives the rectangle unchanged.
    return MapRectAxes(rect, m_m11, m_dx, m_m22, m_dy);
}

void CLtGeneral::Set(const CLtBase& other)
{
    // The getters are all evaluated before SetCoefficients writes a field, so assigning a
    // transform to itself is harmless.
    SetCoefficients(other.GetM11(), other.GetM12(), other.GetDx(), other.GetM21(), other.GetM22(),
                    other.GetDy());
}

void CLtGeneral::SetCoefficients(float m11, float m12, double dx, float m21, float m22, double dy)
{
    m_m11 = m11;
    m_m12 = m12;
    m_dx = dx;
    m_m21 = m21;
    m_m22 = m22;
    m_dy = dy;
}

void CLtGeneral::SetRectMapping(const RECT& destination, const RECT& source)
{
    // Widths in 64 bits: a rectangle may span more than the int range.
    long long srcWidth = (long long)source.right - source.left;
    long long srcHeight = (long long)source.bottom - source.top;
    long long dstWidth = (long long)destination.right - destination.left;
    long long dstHeight = (long long)destination.bottom - destination.top;
    m_m11 = srcWidth == 0 ? 1.0f : float(double(dstWidth) / double(srcWidth));
    m_m22 = srcHeight == 0 ? 1.0f : float(double(dstHeight) / double(srcHeight));
    m_m12 = 0.0f;
    m_m21 = 0.0f;
    // Uses the factor already rounded to float, so its rounding error does not shift the left
    // edge. Mapping source 10..30 to destination 100..140 gives m11 = 2 and dx = 100 - 2 x 10 =
    // 80, and 30 then maps to 140.
    m_dx = double(destination.left) - double(m_m11) * source.left;
    m_dy = double(destination.top) - double(m_m22) * source.top;
}

void CLtGeneral::Concatenate(const CLtBase& other)
{
    if (other.IsIdentity())
        return;
    // Other's values are taken first: other may be this transform.
    double o11 = other.GetM11(), o12 = other.GetM12(), odx = other.GetDx();
    double o21 = other.GetM21(), o22 = other.GetM22(), ody = other.GetDy();
    // The old values are kept because the second row still needs a11 and a12 after the first row
    // has been overwritten.
    double a11 = m_m11, a12 = m_m12, adx = m_dx, a21 = m_m21, a22 = m_m22, ady = m_dy;
    m_m11 = float(o11 * a11 + o12 * a21);
    m_m12 = float(o11 * a12 + o12 * a22);
    // The present offset passes through other's linear part before other's own offset is added:
    // adx = 10 followed by a factor of 2 and an offset of 5 gives 25.
    m_dx = o11 * adx + o12 * ady + odx;
    m_m21 = float(o21 * a11 + o22 * a21);
    m_m22 = float(o21 * a12 + o22 * a22);
    m_dy = o21 * adx + o22 * ady + ody;
}

void CLtGeneral::Translate(const CLtTranslate& translate)
{
    // A shift applied last leaves the linear part alone, so adding the offsets is enough.
    m_dx += translate.GetDx();
    m_dy += translate.GetDy();
}

void CLtGeneral::Scale(const CLtScale& scale)
{
    if (scale.IsIdentity())
        return;
    double sx = scale.GetM11(), sy = scale.GetM22();
    m_m11 = float(m_m11 * sx);
    m_m12 = float(m_m12 * sx);
    // The offset is scaled too, because the scaling follows the shift: dx = 10 with sx = 2 becomes
    // 20.
    m_dx = m_dx * sx;
    m_m21 = float(m_m21 * sy);
    m_m22 = float(m_m22 * sy);
    m_dy = m_dy * sy;
}

bool CLtGeneral::Invert(CLtGeneral& inverse) const
{
    // An infinite or NaN determinant is rejected along with zero, since neither gives a usable
    // reciprocal.
    double det = double(m_m11) * m_m22 - double(m_m21) * m_m12;
    if (det != 0.0 && std::isfinite(det)) {
        double e = 1.0 / det;
        float n11 = float(m_m22 * e);
        float n12 = float(-m_m12 * e);
        float n21 = float(-m_m21 * e);
        float n22 = float(m_m11 * e);
        // The offsets come from the rounded inverse factors, so they match the stored linear part.
        // For m11 = 2, dx = 10 and no rotation, n11 = 0.5 and ndx = -5, which takes 30 back to 10.
        double ndx = -(double(n11) * m_dx) - double(n12) * m_dy;
        double ndy = -(double(n21) * m_dx) - double(n22) * m_dy;
        // A tiny determinant can push the float factors or the offsets to infinity, hence this
        // second test.
        if (std::isfinite(n11) && std::isfinite(n12) && std::isfinite(n21) && std::isfinite(n22) &&
            std::isfinite(ndx) && std::isfinite(ndy)) {
            // Everything was computed in locals first, so inverse may be this very transform.
            inverse.SetCoefficients(n11, n12, ndx, n21, n22, ndy);
            return true;
        }
    }
    // No usable inverse: the identity stands in, so nothing maps to inf or NaN.
    inverse.SetIdentity();
    return false;
}

int CLtGeneral::MapX(int x) const
{
    // Leaves out m12, so the result agrees with MapPoint for every y only when m12 is zero; MapY
    // leaves out m21 in the same way.
    return TruncateToInt(double(m_m11) * x + m_dx);
}

int CLtGeneral::MapY(int y) const
{
    return TruncateToInt(double(m_m22) * y + m_dy);
}

void CLtGeneral::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Loading reads the fields in this same order; four floats and two doubles make up the 32
        // bytes it asks for.
        ar << m_m11 << m_m12 << m_dx << m_m21 << m_m22 << m_dy;
        return;
    }
    // Read whole before anything changes: a short archive leaves the
    // transform as it was.
    ar.EnsureAvailable(32);
    float m11, m12, m21, m22;
    double dx, dy;
    ar >> m11 >> m12 >> dx >> m21 >> m22 >> dy;
    SetCoefficients(m11, m12, dx, m21, m22, dy);
}
