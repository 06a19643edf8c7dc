// CRgn: a set of device pixels, built from rectangles, ellipses and
// polygons with the same scan conversion as drawing, and combined with the
// region operations.
#pragma once

#include "platform/framework/Rect.h"
#include "platform/gdi/GdiObjects.h"

#include <QRegion>

class CRgn : public CGdiObject {
public:
    CRgn() = default;

    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    // nCount must be at least 2; nMode ALTERNATE or WINDING.
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode);
    // Every count must be at least 2; their sum is the number of points.
    BOOL CreatePolyPolygonRgn(const POINT* lpPoints, const int* lpPolyCounts, int nCount, int nPolyFillMode);
    BOOL CreateFromRegion(const QRegion& rgn);

    // Sets this region from one or two others; returns the kind of result or
    // ERROR. This region may be one of the operands. It need not exist yet.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    int CopyRgn(const CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, 5); }
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL EqualRgn(const CRgn* pRgn) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const;
    // NULLREGION, SIMPLEREGION, COMPLEXREGION, or ERROR when not created.
    int GetRegionType() const;

    bool IsCreated() const override { return m_bCreated; }
    int GetObjectType() const override { return OBJ_REGION; }
    BOOL DeleteObject() override;
    const void* GetSafeHandle() const override { return m_bCreated ? this : nullptr; }

    const QRegion& GetRegion() const { return m_rgn; }

    static int RegionType(const QRegion& rgn);

private:
    QRegion m_rgn;
    bool m_bCreated = false;
};
