// CDragConstraint: one per document view. Tools use it to hold a dragged
// point to an aspect ratio (Ctrl: a square; Shift: free) or, with Shift, to
// angle steps around a centre.
#pragma once

#include <cstdint>

#include "platform/framework/Point.h"
#include "platform/framework/WinTypes.h"

class CDragConstraint {
public:
    // Key flags as the mouse messages carry them.
    enum : UINT { KEY_SHIFT = 0x0004, KEY_CONTROL = 0x0008 };

    void SetAspect(int anchorX, int anchorY, int width, int height);
    // Moves the point so that its offset from the anchor has the ratio.
    void ConstrainAspect(CPoint& point, UINT keyFlags) const;

    // reference: a point on the zero-angle ray from the centre; base and step
    // in hundredths of a degree.
    void SetAngle(CPoint reference, CPoint centre, int baseAngle, int step);
    // angle receives the angle of the point about the centre (0..35999);
    // with Shift the point is moved onto the nearest step ray.
    void ConstrainAngle(CPoint& point, int& angle, UINT keyFlags) const;

    void Reset();

    CPoint GetAnchor() const { return m_ptAnchor; }
    int GetAspectWidth() const { return m_nAspectX; }
    int GetAspectHeight() const { return m_nAspectY; }

private:
    CPoint m_ptAnchor{0, 0};
    int m_nAspectX = -1;
    int m_nAspectY = -1;
    CPoint m_ptReference{0, 0};
    CPoint m_ptCentre{0, 0};
    uint16_t m_wBaseAngle = 0;
    uint16_t m_wAngleStep = 0;
};
