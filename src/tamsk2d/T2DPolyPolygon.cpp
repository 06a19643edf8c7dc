/*
 * Keeps a run of points and the list of counts that divides it, and changes the two together so
 * that the counts add up to the number of points. Appending copes with its own data as the source.
 * Loading checks the counts before accepting them.
 */
#include "tamsk2d/T2DPolyPolygon.h"

#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(T2DPolyPolygon, CObject, 1)

T2DPolyPolygon::T2DPolyPolygon(const T2DPolyPolygon& other)
    : CObject(), m_Points(other.m_Points)
{
    m_Counts.Copy(other.m_Counts);
}

T2DPolyPolygon::T2DPolyPolygon(const T2DArrayPoint& points)
    : m_Points(points)
{
    // An empty array still makes one polygon, with a count of 0.
    m_Counts.Add(points.GetSize());
}

T2DPolyPolygon::~T2DPolyPolygon() = default;

T2DPolyPolygon& T2DPolyPolygon::operator=(const T2DPolyPolygon& other)
{
    if (this != &other) {
        m_Points = other.m_Points;
        m_Counts.Copy(other.m_Counts);
    }
    return *this;
}

T2DPolyPolygon& T2DPolyPolygon::operator=(const T2DArrayPoint& points)
{
    m_Points = points;
    m_Counts.RemoveAll();
    m_Counts.Add(m_Points.GetSize());
    return *this;
}

T2DPolyPolygon& T2DPolyPolygon::operator+=(const T2DPolyPolygon& other)
{
    // Appending from arrays that are growing would read moving data. The copy has another address,
    // so the nested call goes no deeper.
    if (&other == this) {
        const T2DPolyPolygon copy(other);
        return *this += copy;
    }
    m_Points.AppendData(other.m_Points.GetData(), other.m_Points.GetSize());
    m_Counts.Append(other.m_Counts);
    return *this;
}

T2DPolyPolygon& T2DPolyPolygon::operator+=(const T2DArrayPoint& points)
{
    // Read before appending: when points is this object's own array of 5, the new count must be 5,
    // not 10.
    const int n = points.GetSize();
    if (&points == &m_Points) {
        const T2DArrayPoint copy(points);
        m_Points.AppendData(copy.GetData(), n);
    } else {
        m_Points.AppendData(points.GetData(), n);
    }
    m_Counts.Add(n);
    return *this;
}

void T2DPolyPolygon::RemoveAll()
{
    m_Points.RemoveAll();
    m_Counts.RemoveAll();
}

void T2DPolyPolygon::FreeExtra()
{
    m_Points.FreeExtra();
    m_Counts.FreeExtra();
}

bool T2DPolyPolygon::IsClosed() const
{
    if (m_Counts.GetSize() == 0)
        return false;
    int first = 0;
    for (INT_PTR k = 0; k < m_Counts.GetSize(); ++k) {
        const int n = m_Counts[k];
        // An empty polygon, or a count running past the stored points, makes the whole result
        // false before any point is read. A single point passes, being both first and last.
        if (n <= 0 || first + int64_t(n) > m_Points.GetSize())
            return false;
        const CPoint a = m_Points[first];
        const CPoint b = m_Points[first + n - 1];
        if (a.x != b.x || a.y != b.y)
            return false;
        first += n;
    }
    return true;
}

TCRect T2DPolyPolygon::GetBBox() const
{
    return TCRect(m_Points.GetBBox());
}

void T2DPolyPolygon::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        m_Counts.Serialize(ar);
        m_Points.Serialize(ar);
        return;
    }
    // Reads into locals, so data that fails the checks leaves the current contents unchanged.
    T2DArrayInt counts;
    counts.Serialize(ar);
    T2DArrayPoint points;
    points.Serialize(ar);
    int64_t total = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); ++k) {
        if (counts[k] < 0)
            ar.ThrowException(CArchiveException::badIndex);
        // Added in 64 bits, so huge counts cannot wrap round to match the number of points.
        total += counts[k];
    }
    if (total != points.GetSize())
        ar.ThrowException(CArchiveException::badIndex);
    m_Counts.Copy(counts);
    m_Points = points;
}
