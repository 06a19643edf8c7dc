/*
 * Applies, combines, inverts and archives a translation. The offsets stay doubles throughout and
 * become integers only while points are being mapped.
 */
#include "tamsk2d/T2DLtTranslate.h"

#include <cstring>

#include "platform/framework/Archive.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DRound.h"

IMPLEMENT_SERIAL(T2DLtTranslate, T2DLtBase, 1)

T2DLtTranslate& T2DLtTranslate::operator=(const T2DLtTranslate& other)
{
    Set(other.m_dx, other.m_dy);
    return *this;
}

T2DLtGeneral T2DLtTranslate::GetInverseAsGeneral() const
{
    return T2DLtGeneral(1, 0, -m_dx, 0, 1, -m_dy);
}

void T2DLtTranslate::ApplyToPP(POINT* dst, const POINT* src, int n) const
{
    if (n <= 0)
        return;
    const int ix = T2D::Round(m_dx);
    const int iy = T2D::Round(m_dy);
    // Offsets such as 0.4 and -0.4 both round to 0, which leaves a plain copy; memmove allows the
    // arrays to overlap.
    if (ix == 0 && iy == 0) {
        if (dst != src)
            std::memmove(dst, src, sizeof(POINT) * static_cast<size_t>(n));
        return;
    }
    // Going from the last point down lets dst lie further along the same array than src.
    for (int i = n - 1; i >= 0; --i) {
        const POINT p = src[i];
        // The 64-bit sum saturates at the int limits instead of wrapping.
        dst[i].x = T2D::SaturateToInt(int64_t(p.x) + ix);
        dst[i].y = T2D::SaturateToInt(int64_t(p.y) + iy);
    }
}

T2DLtTranslate& T2DLtTranslate::operator+=(const T2DLtTranslate& other)
{
    m_dx += other.m_dx;
    m_dy += other.m_dy;
    return *this;
}

void T2DLtTranslate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dx << m_dy;
    } else {
        // The two doubles take 16 bytes.
        ar.EnsureAvailable(1, 16);
        ar >> m_dx >> m_dy;
    }
}
