/*
 * Maps logical coordinates to device coordinates and passes the drawing on to another device
 * context, or to this one when no output is set. The view transform and a stack of world
 * transforms are folded into one combined transform and its inverse each time either changes, so
 * drawing calls only apply the result. Map mode 0 means the coordinates passed to the line, shape
 * and text calls are already in device units. The point-array and size conversions, and the clip
 * regions built on them, apply the transform in any mode.
 */
#include "tamsk2d/T2DDC.h"

#include <cmath>

#include "platform/common/TCRect.h"
#include "platform/gdi/Region.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyPolygon.h"

// Calls the output DC's version, or the base CDC's when this DC draws into
// itself (a plain virtual call would come back to the override).
#define T2DDC_OUT(call) (m_pOutput ? m_pOutput->call : CDC::call)

void T2DDC::SetViewTransform(const T2DLtGeneral& view)
{
    m_viewTransform = view;
    CalculateTransform();
}

// Stays in effect for all later drawing until the matching PopWorldTransform.
void T2DDC::PushWorldTransform(const T2DLtBase& world)
{
    m_worldTransforms.emplace_back(world);
    CalculateTransform();
}

// With an empty stack this only recomputes the same transform.
void T2DDC::PopWorldTransform()
{
    if (!m_worldTransforms.empty())
        m_worldTransforms.pop_back();
    CalculateTransform();
}

void T2DDC::CalculateTransform()
{
    // The innermost (last pushed) world transform applies first, the view last.
    m_transform.SetToIdentity();
    for (auto it = m_worldTransforms.rbegin(); it != m_worldTransforms.rend(); ++it)
        m_transform += *it;
    m_transform += m_viewTransform;
    // A singular transform leaves the identity as its inverse.
    m_transform.GetInverse(m_inverseTransform);
}

DC_DrawMode T2DDC::SetDrawMode(DC_DrawMode mode)
{
    DC_DrawMode old = m_drawMode;
    m_drawMode = mode;
    return old;
}

UINT T2DDC::SetDPUPI(UINT dpupi)
{
    UINT old = m_dpupi;
    m_dpupi = dpupi;
    return old;
}

// Only stores the mode and returns the old one for restoring; neither the base class nor the
// output is told.
int T2DDC::SetMapMode(int nMapMode)
{
    int old = m_mapMode;
    m_mapMode = nMapMode;
    return old;
}

// Converts in place and does not look at the map mode, so callers that must respect mode 0 test it
// themselves.
void T2DDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    if (lpPoints && nCount > 0)
        m_transform.ApplyToPP(lpPoints, lpPoints, nCount);
}

void T2DDC::LPtoDP(LPRECT lpRect) const
{
    if (lpRect && m_mapMode != 0)
        *lpRect = m_transform.ApplyToR(CRect(*lpRect));
}

void T2DDC::LPtoDP(LPSIZE lpSize) const
{
    if (lpSize)
        *lpSize = m_transform.ApplyTo(*lpSize);
}

// When the transform is singular the inverse is the identity and the points come back unchanged.
void T2DDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    if (lpPoints && nCount > 0)
        m_inverseTransform.ApplyToPP(lpPoints, lpPoints, nCount);
}

void T2DDC::DPtoLP(LPRECT lpRect) const
{
    if (lpRect && m_mapMode != 0)
        *lpRect = m_inverseTransform.ApplyToR(CRect(*lpRect));
}

void T2DDC::DPtoLP(LPSIZE lpSize) const
{
    if (lpSize)
        *lpSize = m_inverseTransform.ApplyTo(*lpSize);
}

// Goes round the perimeter from the top left, so the points form a polygon that does not cross
// itself. pts needs room for four.
void T2DDC::ConvertRectToPoints(const CRect& r, CPoint pts[4])
{
    pts[0] = CPoint(r.left, r.top);
    pts[1] = CPoint(r.right, r.top);
    pts[2] = CPoint(r.right, r.bottom);
    pts[3] = CPoint(r.left, r.bottom);
}

CPoint T2DDC::Map(int x, int y) const
{
    CPoint p(x, y);
    return m_mapMode != 0 ? m_transform.ApplyToP(p) : p;
}

CPoint T2DDC::MoveTo(int x, int y)
{
    CPoint p = Map(x, y);
    // The returned position is the output's own, not converted back to logical units.
    return T2DDC_OUT(MoveTo(p.x, p.y));
}

BOOL T2DDC::LineTo(int x, int y)
{
    CPoint p = Map(x, y);
    return T2DDC_OUT(LineTo(p.x, p.y));
}

BOOL T2DDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (m_mapMode == 0)
        return T2DDC_OUT(Rectangle(x1, y1, x2, y2));
    // Under rotation or shear the result is no longer an upright rectangle, so the corners are
    // mapped one by one and drawn as a polygon.
    POINT pts[5];
    CPoint corners[4];
    ConvertRectToPoints(CRect(x1, y1, x2, y2), corners);
    for (int i = 0; i < 4; ++i)
        pts[i] = corners[i];
    pts[4] = corners[0];
    m_transform.ApplyToPP(pts, pts, 5);
    return GetOutput()->Polygon(pts, 5);
}

BOOL T2DDC::Polyline(const T2DArrayPoint& points)
{
    // Mapping works in place, so it is done on a copy and the caller's points stay logical.
    T2DArrayPoint mapped;
    mapped.Copy(points);
    if (m_mapMode != 0)
        m_transform.ApplyToPP(mapped.GetData(), mapped.GetData(), mapped.GetSize());
    return GetOutput()->Polyline(mapped.GetData(), mapped.GetSize());
}

BOOL T2DDC::Polygon(const T2DArrayPoint& points)
{
    T2DArrayPoint mapped;
    mapped.Copy(points);
    if (m_mapMode != 0)
        m_transform.ApplyToPP(mapped.GetData(), mapped.GetData(), mapped.GetSize());
    return GetOutput()->Polygon(mapped.GetData(), mapped.GetSize());
}

BOOL T2DDC::PolyPolygon(const T2DArrayPoint& points, const T2DArrayInt& counts)
{
    T2DArrayPoint mapped;
    mapped.Copy(points);
    if (m_mapMode != 0)
        m_transform.ApplyToPP(mapped.GetData(), mapped.GetData(), mapped.GetSize());
    // The counts need no change, since mapping moves points without adding or removing them.
    return GetOutput()->PolyPolygon(mapped.GetData(), counts.GetData(), int(counts.GetSize()));
}

BOOL T2DDC::PolyPolygon(const T2DPolyPolygon& polyPolygon)
{
    return PolyPolygon(polyPolygon.GetPoints(), polyPolygon.GetCounts());
}

// Stops at the first failure, with the earlier polygons already drawn. An empty outline succeeds.
BOOL T2DDC::Outline(const T2DOutline& outline)
{
    for (int i = 0; i < outline.GetSize(); ++i) {
        if (!PolyPolygon(*outline.GetAt(i)))
            return 0;
    }
    return 1;
}

int T2DDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    if (lpRect && m_mapMode != 0) {
        // The device box around the rectangle's four mapped corners.
        CPoint corners[4];
        ConvertRectToPoints(CRect(*lpRect), corners);
        // Starts inside out so that the first corner sets every side. Corners mapped to (10, 5),
        // (10, 25), (-10, 25) and (-10, 5) give left -10, top 5, right 10, bottom 25.
        TCRect box(99999999, 99999999, -99999999, -99999999);
        for (const CPoint& c : corners)
            box |= m_transform.ApplyToP(c);
        *lpRect = box;
    }
    return T2DDC_OUT(DrawText(str, lpRect, nFormat));
}

BOOL T2DDC::TextOut(int x, int y, const CString& str)
{
    CPoint p = Map(x, y);
    return T2DDC_OUT(TextOut(p.x, p.y, str));
}

BOOL T2DDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, int* lpSpacing)
{
    CPoint p(x, y);
    CRect clip;
    if (m_mapMode != 0) {
        p = m_transform.ApplyToP(p);
        if (lpRect) {
            // Mapped in a local copy, so unlike in DrawText the caller's rectangle is kept.
            clip = *lpRect;
            LPtoDP(&clip);
            lpRect = &clip;
        }
        if (lpSpacing) {
            // Each width from the rounded running sums, so that rounding
            // errors do not add up along the string.
            const double s = m_transform.GetScale().GetRx();
            long long sum = 0;
            long long prev = 0;
            for (int i = 0; i < str.GetLength(); ++i) {
                sum += lpSpacing[i];
                // With s = 0.5 and widths 3, 3, 3 the sums 3, 6, 9 become 1, 3, 4 and the widths
                // 1, 2, 1. Truncating each width alone would give 1, 1, 1 and lose a unit. The
                // results replace the caller's array, which needs an entry for each character.
                long long cur = (long long)std::trunc(s * double(sum));
                lpSpacing[i] = int(cur - prev);
                prev = cur;
            }
        }
    }
    return GetOutput()->ExtTextOut(p.x, p.y, nOptions, lpRect, str, lpSpacing);
}

// Stands in for text too small to read with one grey pixel per character other than a space.
// Offsets add up in logical units before mapping, and spaces advance them too. Without spacing all
// pixels fall on the same spot, and in map mode 0 nothing is drawn.
BOOL T2DDC::SmallTextOut(int x, int y, const CString& str, const int* lpSpacing)
{
    if (m_mapMode == 0)
        return 1;
    int offset = 0;
    for (int i = 0; i < str.GetLength(); ++i) {
        if (str[i] != ' ') {
            CPoint p = m_transform.ApplyToP(CPoint(x + offset, y));
            GetOutput()->SetPixelV(p.x, p.y, RGB(0xC0, 0xC0, 0xC0));
        }
        if (lpSpacing)
            offset += lpSpacing[i];
    }
    return 1;
}

BOOL T2DDC::RectVisible(LPCRECT lpRect) const
{
    if (!lpRect)
        return FALSE;
    CRect r(*lpRect);
    if (m_mapMode != 0)
        r = m_transform.ApplyToR(r);
    // Widened after mapping, in device units, so a rectangle of no height still covers something:
    // top and bottom 10 become 9 and 11.
    r.top -= 1;
    r.bottom += 1;
    return m_pOutput ? m_pOutput->RectVisible(&r) : CDC::RectVisible(&r);
}

// Clips to the union of all polygons in the outline. An empty outline leaves the current clipping
// as it is.
BOOL T2DDC::SetClipRegion(const T2DOutline& outline)
{
    for (int i = 0; i < outline.GetSize(); ++i) {
        const T2DPolyPolygon& pp = *outline.GetAt(i);
        T2DArrayPoint pts;
        pts.Copy(pp.GetPoints());
        // GDI takes clip regions in device units, so the points must be mapped before the region
        // is built.
        LPtoDP(pts.GetData(), pts.GetSize());
        CRgn rgn;
        rgn.CreatePolyPolygonRgn(pts.GetData(), pp.GetCounts().GetData(), pp.GetPolyCount(), ALTERNATE);
        // The first region replaces the old clipping and later ones are added to it. GDI keeps its
        // own copy, so rgn may be destroyed at the end of each pass.
        GetOutput()->SelectClipRgn(&rgn, i == 0 ? RGN_COPY : RGN_OR);
    }
    return 1;
}

BOOL T2DDC::SetClipRegion(const T2DPolyPolygon& polyPolygon)
{
    T2DArrayPoint pts;
    pts.Copy(polyPolygon.GetPoints());
    LPtoDP(pts.GetData(), pts.GetSize());
    CRgn rgn;
    rgn.CreatePolyPolygonRgn(pts.GetData(), polyPolygon.GetCounts().GetData(), polyPolygon.GetPolyCount(), ALTERNATE);
    GetOutput()->SelectClipRgn(&rgn, RGN_COPY);
    return 1;
}

// Makes this a memory DC that draws into itself, taking over the source's paint rectangle,
// resolution value, map mode and view. The source's world transforms are not taken over; any on
// this DC's own stack still apply.
BOOL T2DDC::CreateCompatibleDC(T2DDC* pSource)
{
    BOOL ok = CDC::CreateCompatibleDC(pSource ? pSource->GetOutput() : nullptr);
    m_pOutput = nullptr;
    if (pSource) {
        m_paintRect = pSource->m_paintRect;
        m_dpupi = pSource->m_dpupi;
        SetMapMode(pSource->m_mapMode);
        SetViewTransform(pSource->m_viewTransform);
    }
    return ok;
}
