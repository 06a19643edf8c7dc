/*
 * Holds a dragged point to a shape set beforehand: SetAspect or SetAngle stores the geometry, and
 * the const Constrain methods then rewrite the caller's point in place. The two halves share no
 * fields, so either can be set without disturbing the other. Reset drops both.
 */
#include "tools/DragConstraint.h"

#include <cmath>
#include <cstdlib>

#include "Libraries/Geometry/AngleSine.h"
#include "Libraries/Geometry/PointArrayOps.h"
#include "platform/framework/MulDiv.h"

void CDragConstraint::SetAspect(int anchorX, int anchorY, int width, int height)
{
    m_ptAnchor = CPoint(anchorX, anchorY);
    m_nAspectX = width;
    m_nAspectY = height;
}

void CDragConstraint::ConstrainAspect(CPoint& point, UINT keyFlags) const
{
    // Shift wins over Ctrl. The initial -1:-1 passes the zero test and acts as a square.
    if (keyFlags & KEY_SHIFT)
        return;
    int w = m_nAspectX;
    int h = m_nAspectY;
    if (keyFlags & KEY_CONTROL)
        w = h = 1;
    else if (w == 0 || h == 0)
        return;
    const int dx = std::abs(point.x - m_ptAnchor.x);
    const int dy = std::abs(point.y - m_ptAnchor.y);
    const int allowedWidth = MulDiv(dy, w, h);
    const int allowedHeight = MulDiv(dx, h, w);
    // Only the side that is too long shrinks. At 4:3, offsets 100,60 allow width 80, so x shrinks;
    // with 100,90 the width 120 suffices and y becomes 75.
    if (allowedWidth < dx)
        point.x = point.x < m_ptAnchor.x ? m_ptAnchor.x - allowedWidth : m_ptAnchor.x + allowedWidth;
    else
        point.y = point.y < m_ptAnchor.y ? m_ptAnchor.y - allowedHeight : m_ptAnchor.y + allowedHeight;
}

void CDragConstraint::SetAngle(CPoint reference, CPoint centre, int baseAngle, int step)
{
    m_ptReference = reference;
    m_ptCentre = centre;
    m_wBaseAngle = static_cast<uint16_t>(baseAngle);
    m_wAngleStep = static_cast<uint16_t>(step);
}

void CDragConstraint::ConstrainAngle(CPoint& point, int& angle, UINT keyFlags) const
{
    angle = AngleBetweenSegments(m_ptReference, m_ptCentre, point);
    // A step of 0 would divide by zero: there is nothing to snap to.
    if (!(keyFlags & KEY_SHIFT) || m_wAngleStep == 0)
        return;
    const int step = m_wAngleStep;
    const int r = m_wBaseAngle % step;
    // Makes snapped plus base a multiple of step: base 1000, step 1500 gives offset 500.
    const int offset = r > step / 2 ? step - r : -r;
    const int snapped = NormaliseAngle(((angle + step / 2) / step) * step % 36000 + offset);
    const double dx = double(point.x) - m_ptCentre.x;
    const double dy = double(point.y) - m_ptCentre.y;
    const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    const int cosine = AngleSine(snapped + 9000);
    const int sine = AngleSine(snapped);
    // The distance from the centre is kept; angle still holds the measured value.
    point.x = m_ptCentre.x + MulDiv(cosine, distance, 32767);
    point.y = m_ptCentre.y - MulDiv(sine, distance, 32767);
}

void CDragConstraint::Reset()
{
    *this = CDragConstraint();
}
