// Logical-to-device mapping of a device context: the mapping mode with its
// window and viewport origins and extents, converted with the platform's
// integer rules (products in 64 bits, quotients rounded half away from zero).
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"

#include <QPointF>

class CMapMode {
public:
    // Returns the previous mode, or 0 for an unknown mode (nothing changes).
    // The fixed modes scale by the device's logical pixels per inch.
    int SetMapMode(int nMapMode, int nLogPixelsX, int nLogPixelsY);
    int GetMapMode() const { return m_nMode; }

    // Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; a zero extent
    // is refused. Each returns the previous value.
    CPoint SetWindowOrg(int x, int y);
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint SetViewportOrg(int x, int y);
    CPoint OffsetViewportOrg(int dx, int dy);
    bool SetWindowExt(int cx, int cy, CSize* pOld);
    bool SetViewportExt(int cx, int cy, CSize* pOld);
    bool ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom, CSize* pOld);
    bool ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom, CSize* pOld);

    CPoint GetWindowOrg() const { return m_wOrg; }
    CPoint GetViewportOrg() const { return m_vOrg; }
    CSize GetWindowExt() const { return m_wExt; }
    CSize GetViewportExt() const { return m_vExt; }

    CPoint LPtoDP(POINT pt) const;
    CPoint DPtoLP(POINT pt) const;
    // Sizes scale by the extents' magnitudes (no origin, no flip).
    CSize LPtoDP(SIZE size) const;
    CSize DPtoLP(SIZE size) const;
    // Exact mapping for curves and paths, in device pixels.
    QPointF LPtoDPF(double x, double y) const;
    // Device distance of one logical unit along x (for pen widths).
    double ScaleX() const;
    double ScaleY() const;

    bool operator==(const CMapMode&) const = default;

private:
    void AdjustIsotropic();

    int m_nMode = 1;  // MM_TEXT
    CPoint m_wOrg{0, 0};
    CPoint m_vOrg{0, 0};
    CSize m_wExt{1, 1};
    CSize m_vExt{1, 1};
};

// v * num / den in 64 bits, rounded half away from zero and saturated to
// the 32-bit range; a zero divisor leaves v unchanged.
int GdiScale(long long v, long long num, long long den);
