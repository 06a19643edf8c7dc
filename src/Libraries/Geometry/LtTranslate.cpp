/*
 * Moves integer points by truncated offsets, while the inverse and the archive keep the offsets as
 * doubles.
 */
#include "Libraries/Geometry/LtTranslate.h"

#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Archive.h"

#include <cstring>

IMPLEMENT_SERIAL(CLtTranslate, CLtBase, 1)

bool CLtTranslate::GetInverse(CLtGeneral& inverse) const
{
    inverse.SetCoefficients(1.0f, 0.0f, -m_dx, 0.0f, 1.0f, -m_dy);
    return true;
}

void CLtTranslate::MapPoints(POINT* destination, const POINT* source, int n) const
{
    if (n <= 0)
        return;
    int ix = TruncateToInt(m_dx), iy = TruncateToInt(m_dy);
    // Offsets that truncate to zero reduce the mapping to a copy, with memmove because the arrays
    // may overlap.
    if (ix == 0 && iy == 0) {
        if (destination != source)
            std::memmove(destination, source, size_t(n) * sizeof(POINT));
        return;
    }
    for (int i = n - 1; i >= 0; --i) {
        // The sum is formed in 64 bits, so 2147483647 + 1 is limited to the int range instead of
        // wrapping.
        destination[i].x = SaturateToInt((long long)source[i].x + ix);
        destination[i].y = SaturateToInt((long long)source[i].y + iy);
    }
}

void CLtTranslate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dx << m_dy;
        return;
    }
    ar.EnsureAvailable(16);
    double dx, dy;
    ar >> dx >> dy;
    m_dx = dx;
    m_dy = dy;
}
