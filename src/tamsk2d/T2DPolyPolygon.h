// One run of points cut into polygons by a list of counts: the form the
// system's poly-polygon drawing and region calls take. A polygon is closed
// when it stores its closing point.
#pragma once

#include "platform/common/TCRect.h"
#include "platform/framework/Object.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DGeometry.h"

class T2DPolyPolygon : public CObject {
    DECLARE_SERIAL(T2DPolyPolygon)
public:
    T2DPolyPolygon() = default;
    T2DPolyPolygon(const T2DPolyPolygon& other);
    // One polygon holding all the points.
    explicit T2DPolyPolygon(const T2DArrayPoint& points);
    ~T2DPolyPolygon() override;

    T2DPolyPolygon& operator=(const T2DPolyPolygon& other);
    T2DPolyPolygon& operator=(const T2DArrayPoint& points);
    // Appends the other's points and counts.
    T2DPolyPolygon& operator+=(const T2DPolyPolygon& other);
    // Appends the points as one more polygon.
    T2DPolyPolygon& operator+=(const T2DArrayPoint& points);

    void RemoveAll();
    void FreeExtra();
    bool IsEmpty() const { return m_Points.GetSize() == 0; }
    // At least one polygon, and every polygon's first point equals its last.
    bool IsClosed() const;
    TCRect GetBBox() const;

    // The points of all polygons, one after another, and the count of each.
    // Whoever appends points appends their count too.
    T2DArrayPoint& GetPoints() { return m_Points; }
    const T2DArrayPoint& GetPoints() const { return m_Points; }
    T2DArrayInt& GetCounts() { return m_Counts; }
    const T2DArrayInt& GetCounts() const { return m_Counts; }
    int GetPolyCount() const { return int(m_Counts.GetSize()); }
    int GetCount(int polygon) const { return m_Counts[polygon]; }
    void AddCount(int n) { m_Counts.Add(n); }

    // Counts, then points; loading checks that the counts are not negative
    // and add up to the number of points.
    void Serialize(CArchive& ar) override;

private:
    T2DArrayPoint m_Points;
    T2DArrayInt m_Counts;
};
