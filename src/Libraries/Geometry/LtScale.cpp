/*
 * Scales integer points by two float factors, inverts the scale into a general transform and
 * archives the factors.
 */
#include "Libraries/Geometry/LtScale.h"

#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Archive.h"

#include <cmath>
#include <cstring>

IMPLEMENT_SERIAL(CLtScale, CLtBase, 1)

bool CLtScale::IsInvertible() const
{
    // A tiny factor can be non-zero and still have no float reciprocal: 1e-39 would give 1e39,
    // which overflows to infinity.
    return m_sx != 0.0f && m_sy != 0.0f && std::isfinite(1.0f / m_sx) && std::isfinite(1.0f / m_sy);
}

bool CLtScale::GetInverse(CLtGeneral& inverse) const
{
    if (!IsInvertible()) {
        inverse.SetIdentity();
        return false;
    }
    inverse.SetCoefficients(1.0f / m_sx, 0.0f, 0.0, 0.0f, 1.0f / m_sy, 0.0);
    return true;
}

void CLtScale::MapPoints(POINT* destination, const POINT* source, int n) const
{
    if (n <= 0)
        return;
    if (m_sx == 0.0f && m_sy == 0.0f) {
        if (destination != source)
            std::memmove(destination, source, size_t(n) * sizeof(POINT));
        return;
    }
    double sx = m_sx, sy = m_sy;
    // Running backwards lets destination overlap source at a higher address without overwriting
    // points still to be read.
    for (int i = n - 1; i >= 0; --i) {
        double x = source[i].x, y = source[i].y;
        destination[i].x = TruncateToInt(x * sx);
        destination[i].y = TruncateToInt(y * sy);
    }
}

void CLtScale::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_sx << m_sy;
        return;
    }
    // Both 4-byte floats must be there before either is read.
    ar.EnsureAvailable(8);
    float sx, sy;
    ar >> sx >> sy;
    m_sx = sx;
    m_sy = sy;
}
