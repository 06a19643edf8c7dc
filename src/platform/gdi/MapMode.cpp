/*
 * Maps between logical and device units: subtract one origin, scale by the ratio of the extents,
 * add the other origin. The setters maintain those origins and extents, and the conversions only
 * read them. Integer conversions go through GdiScale, so they share its rounding and clamping.
 */
#include "platform/gdi/MapMode.h"

#include "platform/gdi/GdiConstants.h"

#include <climits>
#include <cstdlib>

// Computes v * num / den, rounding halves away from zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3, then
// -3. A zero den returns v itself, clamped to int.
int GdiScale(long long v, long long num, long long den)
{
    if (den == 0)
        return int(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    // |v*num| stays below 2^63 for 32-bit inputs.
    long long p = v * num;
    bool neg = (p < 0) != (den < 0);
    unsigned long long ap = (unsigned long long)(p < 0 ? -p : p);
    unsigned long long ad = (unsigned long long)(den < 0 ? -den : den);
    unsigned long long q = (ap + ad / 2) / ad;
    if (q > (unsigned long long)INT_MAX)
        return neg ? INT_MIN : INT_MAX;
    return neg ? -int(q) : int(q);
}

// Returns the previous mode, or 0 with nothing changed when the mode is out of range. The origins
// survive a mode change.
int CMapMode::SetMapMode(int nMapMode, int nLogPixelsX, int nLogPixelsY)
{
    if (nMapMode < MM_TEXT || nMapMode > MM_ANISOTROPIC)
        return 0;
    int old = m_nMode;
    int dx = nLogPixelsX > 0 ? nLogPixelsX : 96;
    int dy = nLogPixelsY > 0 ? nLogPixelsY : 96;
    // Logical units per inch of the fixed modes.
    int units = 0;
    switch (nMapMode) {
    case MM_TEXT:
        m_wExt = CSize(1, 1);
        m_vExt = CSize(1, 1);
        break;
    case MM_LOMETRIC: units = 254; break;
    case MM_HIMETRIC: units = 2540; break;
    case MM_LOENGLISH: units = 100; break;
    case MM_HIENGLISH: units = 1000; break;
    case MM_TWIPS: units = 1440; break;
    case MM_ISOTROPIC:
        // Keeps the current scale, made equal on both axes.
        m_nMode = nMapMode;
        // Needs m_nMode set first, as it does nothing in other modes.
        AdjustIsotropic();
        return old;
    case MM_ANISOTROPIC:
        break;  // keeps the current extents
    }
    if (units) {
        // One inch of logical units spans one inch of pixels: at 96 dpi, MM_LOMETRIC maps 254
        // units to 96 pixels across and -96 down.
        m_wExt = CSize(units, units);
        m_vExt = CSize(dx, -dy);  // y grows upwards
    }
    m_nMode = nMapMode;
    return old;
}

CPoint CMapMode::SetWindowOrg(int x, int y)
{
    CPoint old = m_wOrg;
    m_wOrg = CPoint(x, y);
    return old;
}

CPoint CMapMode::OffsetWindowOrg(int dx, int dy)
{
    return SetWindowOrg(m_wOrg.x + dx, m_wOrg.y + dy);
}

CPoint CMapMode::SetViewportOrg(int x, int y)
{
    CPoint old = m_vOrg;
    m_vOrg = CPoint(x, y);
    return old;
}

CPoint CMapMode::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_vOrg.x + dx, m_vOrg.y + dy);
}

// pOld receives the previous extent even when the call is ignored or refused. Zero is refused
// because extents serve as divisors.
bool CMapMode::SetWindowExt(int cx, int cy, CSize* pOld)
{
    if (pOld)
        *pOld = m_wExt;
    if (m_nMode != MM_ISOTROPIC && m_nMode != MM_ANISOTROPIC)
        return true;  // ignored, as the platform does
    if (cx == 0 || cy == 0)
        return false;
    m_wExt = CSize(cx, cy);
    AdjustIsotropic();
    return true;
}

bool CMapMode::SetViewportExt(int cx, int cy, CSize* pOld)
{
    if (pOld)
        *pOld = m_vExt;
    if (m_nMode != MM_ISOTROPIC && m_nMode != MM_ANISOTROPIC)
        return true;
    if (cx == 0 || cy == 0)
        return false;
    m_vExt = CSize(cx, cy);
    AdjustIsotropic();
    return true;
}

// A scaled extent that rounds to 0 is refused too: 1 * 1 / 3 gives 0, and the old extent stays.
bool CMapMode::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom, CSize* pOld)
{
    if (xDenom == 0 || yDenom == 0) {
        if (pOld)
            *pOld = m_wExt;
        return false;
    }
    return SetWindowExt(GdiScale(m_wExt.cx, xNum, xDenom), GdiScale(m_wExt.cy, yNum, yDenom), pOld);
}

bool CMapMode::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom, CSize* pOld)
{
    if (xDenom == 0 || yDenom == 0) {
        if (pOld)
            *pOld = m_vExt;
        return false;
    }
    return SetViewportExt(GdiScale(m_vExt.cx, xNum, xDenom), GdiScale(m_vExt.cy, yNum, yDenom), pOld);
}

// Only the viewport shrinks, keeping its signs: window 100x100 with viewport 200x100 becomes
// viewport 100x100. The larger value is lost, so set the window extent before the viewport extent.
void CMapMode::AdjustIsotropic()
{
    if (m_nMode != MM_ISOTROPIC)
        return;
    long long vx = std::llabs(m_vExt.cx), vy = std::llabs(m_vExt.cy);
    long long wx = std::llabs(m_wExt.cx), wy = std::llabs(m_wExt.cy);
    if (!vx || !vy || !wx || !wy)
        return;
    // The smaller of the two scales wins; the other viewport extent shrinks.
    if (vx * wy < vy * wx) {
        int ny = GdiScale(vx, wy, wx);
        m_vExt.cy = m_vExt.cy < 0 ? -ny : ny;
    } else if (vx * wy > vy * wx) {
        int nx = GdiScale(vy, wx, wy);
        m_vExt.cx = m_vExt.cx < 0 ? -nx : nx;
    }
}

CPoint CMapMode::LPtoDP(POINT pt) const
{
    // Widened first so the subtraction can't overflow. With origins 10 and 5 and extents 100 and
    // 200, x = 30 gives 20 * 200 / 100 + 5 = 45.
    return CPoint(GdiScale((long long)pt.x - m_wOrg.x, m_vExt.cx, m_wExt.cx) + m_vOrg.x,
                  GdiScale((long long)pt.y - m_wOrg.y, m_vExt.cy, m_wExt.cy) + m_vOrg.y);
}

CPoint CMapMode::DPtoLP(POINT pt) const
{
    return CPoint(GdiScale((long long)pt.x - m_vOrg.x, m_wExt.cx, m_vExt.cx) + m_wOrg.x,
                  GdiScale((long long)pt.y - m_vOrg.y, m_wExt.cy, m_vExt.cy) + m_wOrg.y);
}

// Sizes ignore the origins and use absolute extents, so a flipped y axis doesn't turn a height
// negative.
CSize CMapMode::LPtoDP(SIZE size) const
{
    return CSize(GdiScale(size.cx, std::llabs(m_vExt.cx), std::llabs(m_wExt.cx)),
                 GdiScale(size.cy, std::llabs(m_vExt.cy), std::llabs(m_wExt.cy)));
}

CSize CMapMode::DPtoLP(SIZE size) const
{
    return CSize(GdiScale(size.cx, std::llabs(m_wExt.cx), std::llabs(m_vExt.cx)),
                 GdiScale(size.cy, std::llabs(m_wExt.cy), std::llabs(m_vExt.cy)));
}

// Keeps the fraction that the integer version rounds off; x and y being double, no step divides
// integers.
QPointF CMapMode::LPtoDPF(double x, double y) const
{
    return QPointF((x - m_wOrg.x) * m_vExt.cx / m_wExt.cx + m_vOrg.x,
                   (y - m_wOrg.y) * m_vExt.cy / m_wExt.cy + m_vOrg.y);
}

// Device pixels per logical unit, without the axis direction.
double CMapMode::ScaleX() const { return std::abs(double(m_vExt.cx) / m_wExt.cx); }
double CMapMode::ScaleY() const { return std::abs(double(m_vExt.cy) / m_wExt.cy); }
