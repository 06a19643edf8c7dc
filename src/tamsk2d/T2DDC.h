// T2DDC: a device context that maps every coordinate it is given through an
// affine transform before drawing. The transform is the product of a stack
// of world transforms (nested coordinate systems of the drawing code) and one
// view transform (paper units to client pixels, set by the view).
//
// It draws either into itself (after CreateCompatibleDC) or through an
// output DC it does not own (a widget's painter DC, a recording DC).
#pragma once

#include <vector>

#include "platform/gdi/DC.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DLtGeneral.h"

class T2DOutline;
class T2DPolyPolygon;

using DC_DrawMode = int32_t;

class T2DDC : public CDC {
public:
    T2DDC() = default;
    explicit T2DDC(CDC* pOutput) : m_pOutput(pOutput) {}
    ~T2DDC() override = default;

    // The DC the drawing calls go to: the output DC when one is set, else this.
    void SetOutput(CDC* pOutput) { m_pOutput = pOutput; }
    CDC* GetOutput() { return m_pOutput ? m_pOutput : this; }

    // Transform management.
    void SetViewTransform(const T2DLtGeneral& view);
    void PushWorldTransform(const T2DLtBase& world);
    void PopWorldTransform();
    void CalculateTransform();
    const T2DLtGeneral& GetTransform() const { return m_transform; }
    const T2DLtGeneral& GetInverseTransform() const { return m_inverseTransform; }
    const T2DLtGeneral& GetViewTransform() const { return m_viewTransform; }
    int GetWorldTransformCount() const { return int(m_worldTransforms.size()); }

    DC_DrawMode SetDrawMode(DC_DrawMode mode);
    DC_DrawMode GetDrawMode() const { return m_drawMode; }
    UINT SetDPUPI(UINT dpupi);
    UINT GetDPUPI() const { return m_dpupi; }
    // Non-zero: drawing calls map their coordinates; 0: pass-through. This is
    // not the GDI mapping mode and never reaches the output DC.
    int SetMapMode(int nMapMode) override;
    int GetMapMode() const { return m_mapMode; }
    const CRect& GetPaintRect() const { return m_paintRect; }
    void SetPaintRect(const CRect& r) { m_paintRect = r; }

    // Coordinate conversion. Points and sizes convert whatever the map mode;
    // rectangles only when it is on.
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const override;
    void LPtoDP(LPRECT lpRect) const override;
    void LPtoDP(LPSIZE lpSize) const override;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const override;
    void DPtoLP(LPRECT lpRect) const override;
    void DPtoLP(LPSIZE lpSize) const override;
    void DPtoHIMETRIC(LPSIZE) const {}
    void HIMETRICtoDP(LPSIZE) const {}
    void HIMETRICtoLP(LPSIZE) const {}
    void LPtoHIMETRIC(LPSIZE) const {}
    static void ConvertRectToPoints(const CRect& r, CPoint pts[4]);

    // Drawing; each returns the output DC's result.
    CPoint MoveTo(int x, int y) override;
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) override;
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    // Mapped, a rectangle is drawn as a closed 5-point polygon so that a
    // rotation shows.
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    BOOL Polyline(const T2DArrayPoint& points);
    BOOL Polygon(const T2DArrayPoint& points);
    BOOL PolyPolygon(const T2DArrayPoint& points, const T2DArrayInt& counts);
    BOOL PolyPolygon(const T2DPolyPolygon& polyPolygon);
    // Every poly-polygon in order; 0 at the first failure, else 1.
    BOOL Outline(const T2DOutline& outline);
    using CDC::Polygon;
    using CDC::Polyline;
    using CDC::PolyPolygon;

    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) override;
    BOOL TextOut(int x, int y, const CString& str) override;
    // lpSpacing (one width per character, may be null) is rescaled in place
    // by the transform's x scale without accumulating rounding errors.
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, int* lpSpacing);
    // Text too small to render: one light-grey pixel per non-space character.
    BOOL SmallTextOut(int x, int y, const CString& str, const int* lpSpacing);

    // Grown by one unit at the top and bottom, for text ascenders/descenders.
    BOOL RectVisible(LPCRECT lpRect) const override;

    // Clips the output to the union of the outline's (or poly-polygon's)
    // areas, in logical coordinates, alternate fill rule.
    BOOL SetClipRegion(const T2DOutline& outline);
    BOOL SetClipRegion(const T2DPolyPolygon& polyPolygon);

    // A memory DC compatible with pSource's output (the screen when null),
    // taking over its paint rectangle, units, map mode and view transform.
    virtual BOOL CreateCompatibleDC(T2DDC* pSource);
    using CDC::CreateCompatibleDC;

private:
    CPoint Map(int x, int y) const;
    const CDC* Output() const { return m_pOutput ? m_pOutput : this; }

    CDC* m_pOutput = nullptr;
    DC_DrawMode m_drawMode = 0;
    T2DLtGeneral m_viewTransform;
    T2DLtGeneral m_transform;
    T2DLtGeneral m_inverseTransform;
    std::vector<T2DLtGeneral> m_worldTransforms;
    int m_mapMode = 0;
    UINT m_dpupi = 1;
    CRect m_paintRect = CRect(0, 0, 0, 0);
};
