/*
 * Stores one hot spot and edits its geometry. For rectangles and circles m_rcBounds is the
 * geometry itself; for polygons the point list is, and Scale and Offset derive the bounds from it
 * again through UpdateBounds. AddPoint and SetLastPoint leave the bounds alone, so call
 * UpdateBounds after placing points.
 */
#include "document/ImageMap.h"

#include "Libraries/Collections/SerializeHelpers.h"
#include "Libraries/General/RectHelpers.h"
#include "Libraries/Geometry/LtBase.h"
#include "document/ReadOwnedObject.h"
#include "platform/common/TCFF.h"

#include <vector>

IMPLEMENT_SERIAL(CImageMap, CObject, VERSIONABLE_SCHEMA | CImageMap::nSchema)

void CImageMap::Copy(const CImageMap& other)
{
    if (&other == this)
        return;
    m_strLink = other.m_strLink;
    m_strAltText = other.m_strAltText;
    m_nShape = other.m_nShape;
    m_rcBounds = other.m_rcBounds;
    // An exact copy: a polygon's points never linger on a copied rectangle.
    m_pPoints = other.m_pPoints ? std::make_unique<CArrayPoint>(*other.m_pPoints) : nullptr;
}

int CImageMap::GetMemorySize() const
{
    const int points = m_pPoints ? m_pPoints->GetSize() : 0;
    return m_strLink.GetLength() + m_strAltText.GetLength() + 10 + 8 * points;
}

void CImageMap::AddPoint(const POINT& point)
{
    const CPoint p(point);
    if (!m_pPoints) {
        m_pPoints = std::make_unique<CArrayPoint>();
        m_pPoints->Add(p);
        m_pPoints->Add(p);
        return;
    }
    // Inserting at the last index pushes the closing copy back: adding A, B, C gives A A, then A B
    // A, then A B C A. SetLastPoint(D) then turns that into A B D A.
    m_pPoints->InsertAt(m_pPoints->GetSize() - 1, p);
}

void CImageMap::SetLastPoint(const POINT& point)
{
    // A list always holds at least the first point and its closing copy.
    if (!m_pPoints || m_pPoints->GetSize() < 2)
        return;
    m_pPoints->SetAt(m_pPoints->GetSize() - 2, CPoint(point));
}

void CImageMap::UpdateBounds()
{
    // Without points the bounds become 0, 0, 0, 0.
    RECT bounds{0, 0, 0, 0};
    if (m_pPoints) {
        for (const CPoint& p : *m_pPoints)
            ExtendRectToPoint(bounds, p.x, p.y);
    }
    m_rcBounds = bounds;
}

void CImageMap::Scale(double sx, double sy)
{
    if (m_nShape == kRectangle || m_nShape == kCircle) {
        // Edges scale from the origin, so the hot spot moves as well as changing size: left 10 and
        // right 21 at 0.5 become 5 and 10.
        m_rcBounds.left = TruncateToInt(m_rcBounds.left * sx);
        m_rcBounds.right = TruncateToInt(m_rcBounds.right * sx);
        m_rcBounds.top = TruncateToInt(m_rcBounds.top * sy);
        m_rcBounds.bottom = TruncateToInt(m_rcBounds.bottom * sy);
    } else if (m_nShape == kPolygon) {
        if (m_pPoints) {
            // The closing copy is an element like the others, so it is scaled along with the first
            // point and still matches it.
            for (CPoint& p : *m_pPoints) {
                p.x = TruncateToInt(p.x * sx);
                p.y = TruncateToInt(p.y * sy);
            }
        }
        UpdateBounds();
    }
}

void CImageMap::Offset(int dx, int dy)
{
    // The sum is formed in 64 bits, so it cannot overflow before SaturateToInt brings it back into
    // int range.
    auto add = [](LONG v, int d) { return SaturateToInt((long long)v + d); };
    if (m_nShape == kRectangle || m_nShape == kCircle) {
        m_rcBounds.left = add(m_rcBounds.left, dx);
        m_rcBounds.right = add(m_rcBounds.right, dx);
        m_rcBounds.top = add(m_rcBounds.top, dy);
        m_rcBounds.bottom = add(m_rcBounds.bottom, dy);
    } else if (m_nShape == kPolygon) {
        if (m_pPoints) {
            for (CPoint& p : *m_pPoints) {
                p.x = add(p.x, dx);
                p.y = add(p.y, dy);
            }
        }
        UpdateBounds();
    }
}

void CImageMap::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << m_strLink << m_strAltText;
        ar << m_nShape;
        SerializeRect16(ar, &m_rcBounds);
        // Written for every shape, even when null, because loading reads an object here before it
        // looks at whether the shape needs one.
        ar << static_cast<const CObject*>(m_pPoints.get());
        return;
    }

    // Read into locals and checked first, so a record that throws midway leaves the hot spot as it
    // was.
    CString link, altText;
    int shape = 0;
    RECT bounds{};
    ar >> link >> altText >> shape;
    SerializeRect16(ar, &bounds);
    if (shape < kRectangle || shape > kPolygon)
        ar.ThrowException(CArchiveException::genericException);
    std::unique_ptr<CArrayPoint> points = ReadOwnedObject<CArrayPoint>(ar);
    // Placing a point needs the first point and its closing copy.
    if (shape == kPolygon && (!points || points->GetSize() < 2))
        ar.ThrowException(CArchiveException::genericException);

    m_strLink = link;
    m_strAltText = altText;
    m_nShape = shape;
    m_rcBounds = bounds;
    m_pPoints = std::move(points);
}

