/*
 * Builds and combines pixel sets held in a QRegion, together with a flag telling a region that was
 * created but is empty from one that does not exist. Rectangles are normalised and clamped
 * directly, while ellipses and polygons are scan converted by CCoverage and turned into a region.
 * Failed creations and combinations return before m_rgn is assigned, so the previous contents
 * survive. Edges passed in and out are exclusive at right and bottom, whereas QRect's own are
 * inclusive, which explains the - 1 and + 1 conversions.
 */
#include "platform/gdi/Region.h"

#include "platform/gdi/Coverage.h"

#include <QRect>
#include <climits>
#include <cmath>

namespace {

// Regions live in device space; keep every coordinate well inside the
// range Qt's region arithmetic handles.
constexpr int kLimit = 1 << 27;
// Covers the pixels -kLimit to kLimit - 1. Clamp may return kLimit itself because there it serves
// as an exclusive edge.
const QRect kWorld(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit);

int Clamp(int v) { return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v; }

// Accepts corners in any order: (10,5)-(0,0) covers columns 0 to 9 and rows 0 to 4. Zero width or
// height gives an empty QRect, and so does a rectangle lying wholly beyond the limit, since both
// its edges clamp to the same value.
QRect NormRect(int x1, int y1, int x2, int y2)
{
    int l = Clamp(std::min(x1, x2)), r = Clamp(std::max(x1, x2));
    int t = Clamp(std::min(y1, y2)), b = Clamp(std::max(y1, y2));
    if (l >= r || t >= b)
        return QRect();
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

}  // namespace

// Judges by the number of rectangles the region is made of, so an L shape is already
// COMPLEXREGION.
int CRgn::RegionType(const QRegion& rgn)
{
    if (rgn.isEmpty())
        return NULLREGION;
    return rgn.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    m_rgn = QRegion(NormRect(x1, y1, x2, y2));
    m_bCreated = true;
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    return CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    QRect r = NormRect(x1, y1, x2, y2);
    CCoverage cov(kWorld);
    // An empty rectangle skips the loop but still creates a region, one without pixels.
    if (!r.isEmpty()) {
        // The ellipse inscribed in the rectangle, right and bottom excluded.
        double cx = (r.left() + r.right() + 1) / 2.0, cy = (r.top() + r.bottom() + 1) / 2.0;
        double rx = (r.width()) / 2.0, ry = (r.height()) / 2.0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Rows and columns are tested at pixel centres, hence the 0.5. In a 4 by 4 box at the
            // origin, row 0 has dy = -0.75 and hw = 1.32, giving x0 = 1 and xe = 3, so columns 1
            // and 2 are set; row 1 gets columns 0 to 3.
            double dy = (y + 0.5 - cy) / ry;
            if (dy * dy >= 1)
                continue;
            double hw = rx * std::sqrt(1 - dy * dy);
            int x0 = int(std::ceil(cx - hw - 0.5)), xe = int(std::ceil(cx + hw - 0.5));
            cov.AddSpan(y, x0, xe);
        }
    }
    m_rgn = cov.ToRegion();
    m_bCreated = true;
    return TRUE;
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    return CreateEllipticRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode)
{
    return CreatePolyPolygonRgn(lpPoints, &nCount, 1, nMode);
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* lpPoints, const int* lpPolyCounts, int nCount, int nPolyFillMode)
{
    if (!lpPoints || !lpPolyCounts || nCount <= 0 || (nPolyFillMode != 1 && nPolyFillMode != 2))
        return FALSE;
    std::vector<std::vector<QPointF>> polys;
    // Runs on across the polygons, which lie one after another: with counts 3 and 4 the second
    // polygon takes points 3 to 6.
    size_t at = 0;
    for (int i = 0; i < nCount; ++i) {
        if (lpPolyCounts[i] < 2)
            return FALSE;
        std::vector<QPointF> poly;
        poly.reserve(size_t(lpPolyCounts[i]));
        for (int k = 0; k < lpPolyCounts[i]; ++k, ++at)
            poly.emplace_back(Clamp(lpPoints[at].x), Clamp(lpPoints[at].y));
        polys.push_back(std::move(poly));
    }
    CCoverage cov(kWorld);
    cov.AddPolygons(polys, nPolyFillMode);
    m_rgn = cov.ToRegion();
    m_bCreated = true;
    return TRUE;
}

BOOL CRgn::CreateFromRegion(const QRegion& rgn)
{
    m_rgn = rgn.intersected(kWorld);
    m_bCreated = true;
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (!pRgn1 || !pRgn1->m_bCreated)
        return ERROR;
    if (nCombineMode == 5) {  // RGN_COPY
        m_rgn = pRgn1->m_rgn;
    } else {
        if (!pRgn2 || !pRgn2->m_bCreated)
            return ERROR;
        // The modes are RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF. Each result is computed in full
        // before it is assigned, which is what lets this region be an operand; the difference
        // keeps pixels of the first that are not in the second.
        switch (nCombineMode) {
        case 1: m_rgn = pRgn1->m_rgn.intersected(pRgn2->m_rgn); break;
        case 2: m_rgn = pRgn1->m_rgn.united(pRgn2->m_rgn); break;
        case 3: m_rgn = pRgn1->m_rgn.xored(pRgn2->m_rgn); break;
        case 4: m_rgn = pRgn1->m_rgn.subtracted(pRgn2->m_rgn); break;
        default: return ERROR;
        }
    }
    m_bCreated = true;
    return RegionType(m_rgn);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    m_rgn = QRegion(NormRect(x1, y1, x2, y2));
    m_bCreated = true;
}

// A region that was not created equals nothing, not even another such region.
BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
    return pRgn && m_bCreated && pRgn->m_bCreated && m_rgn == pRgn->m_rgn;
}

int CRgn::OffsetRgn(int x, int y)
{
    if (!m_bCreated)
        return ERROR;
    m_rgn.translate(x, y);
    // Pixels pushed outside kWorld are dropped, and moving the region back does not restore them.
    m_rgn &= QRegion(kWorld);
    return RegionType(m_rgn);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    if (!m_bCreated || !lpRect)
        return ERROR;
    QRect b = m_rgn.boundingRect();
    if (m_rgn.isEmpty())
        *lpRect = RECT{0, 0, 0, 0};
    else
        *lpRect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionType(m_rgn);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_bCreated && m_rgn.contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
    if (!m_bCreated || !lpRect)
        return FALSE;
    QRect r = NormRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    // Merely touching does not count: a region ending at column 9 is not hit by a rectangle
    // starting at 10.
    return !r.isEmpty() && m_rgn.intersects(r);
}

int CRgn::GetRegionType() const
{
    return m_bCreated ? RegionType(m_rgn) : ERROR;
}

// Returns whether there was a region to delete, so a second call returns FALSE. The object can be
// created again afterwards.
BOOL CRgn::DeleteObject()
{
    bool had = m_bCreated;
    m_rgn = QRegion();
    m_bCreated = false;
    return had;
}
