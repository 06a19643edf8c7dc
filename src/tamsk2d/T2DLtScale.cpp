/*
 * Scales points by two independent factors about the origin, with its own array loop in place of
 * the base one. Inversion is guarded by HasInverse and falls back to the identity.
 */
#include "tamsk2d/T2DLtScale.h"

#include <cmath>

#include "platform/framework/Archive.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DRound.h"

IMPLEMENT_SERIAL(T2DLtScale, T2DLtBase, 1)

T2DLtScale& T2DLtScale::operator=(const T2DLtScale& other)
{
    Set(other.m_rx, other.m_ry);
    return *this;
}

int T2DLtScale::ApplyToX(int x) const
{
    return T2D::Round(x * double(m_rx));
}

int T2DLtScale::ApplyToY(int y) const
{
    return T2D::Round(y * double(m_ry));
}

bool T2DLtScale::HasInverse() const
{
    // Tests the float reciprocals that GetInverse will store: a factor of 1e-39 is not 0, yet its
    // reciprocal overflows.
    return m_rx != 0 && m_ry != 0 && std::isfinite(1.0f / m_rx) && std::isfinite(1.0f / m_ry);
}

T2DLtScale T2DLtScale::GetInverse() const
{
    if (!HasInverse())
        return T2DLtScale();
    return T2DLtScale(1.0f / m_rx, 1.0f / m_ry);
}

T2DLtGeneral T2DLtScale::GetInverseAsGeneral() const
{
    const T2DLtScale inverse = GetInverse();
    return T2DLtGeneral(inverse.m_rx, 0, 0, 0, inverse.m_ry, 0);
}

void T2DLtScale::ApplyToPP(POINT* dst, const POINT* src, int n) const
{
    // Runs from the last point down, so dst may equal src or start further up in the same array. A
    // count of 0 or less does nothing.
    for (int i = n - 1; i >= 0; --i) {
        const POINT p = src[i];
        dst[i].x = T2D::Round(p.x * double(m_rx));
        dst[i].y = T2D::Round(p.y * double(m_ry));
    }
}

T2DLtScale& T2DLtScale::operator+=(const T2DLtScale& other)
{
    m_rx *= other.m_rx;
    m_ry *= other.m_ry;
    return *this;
}

void T2DLtScale::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_rx << m_ry;
    } else {
        // Two floats of 4 bytes each.
        ar.EnsureAvailable(1, 8);
        ar >> m_rx >> m_ry;
    }
}
