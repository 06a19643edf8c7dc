// The set of device pixels one drawing call touches, as sorted row spans.
// Shapes are scan-converted here with the platform's conventions: pixel
// centres sit on integer coordinates, a fill takes a pixel when its centre
// lies inside or on a top or left edge (never on a bottom or right edge), no
// anti-aliasing; lines are Bresenham lines without their last pixel. Every
// span is clipped to a limit rectangle, so nothing outside the device is
// ever produced.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>

#include <functional>
#include <vector>

struct GdiSpan {
    int y;
    int x0;  // first pixel
    int x1;  // one past the last pixel
};

// Dash state of a cosmetic pen; it runs on across the segments of a figure.
struct GdiDashState {
    const int* pattern = nullptr;  // on, off, on, off... lengths; null: solid
    int count = 0;
    int index = 0;
    int left = 0;

    void Reset(const int* p, int n);
    // Whether the next pixel is drawn; advances the state.
    bool Next();
};

class CCoverage {
public:
    explicit CCoverage(const QRect& limit = QRect());

    const QRect& Limit() const { return m_limit; }

    void AddSpan(int y, int x0, int x1);
    void AddPixel(int x, int y) { AddSpan(y, x, x + 1); }
    // [left, right) x [top, bottom)
    void AddRect(int left, int top, int right, int bottom);
    void AddRegion(const QRegion& rgn);
    // Closed polygons filled together under ALTERNATE (1) or WINDING (2).
    void AddPolygons(const std::vector<std::vector<QPointF>>& polygons, int nFillMode);
    // A one-pixel line from a to b; the last pixel only when bLast. Pixels
    // that fall in a dash gap go to pGaps when given.
    void AddLine(int x0, int y0, int x1, int y1, bool bLast, GdiDashState* pDash = nullptr,
                 CCoverage* pGaps = nullptr);
    // A wide line along the polyline, as the platform's geometric pen draws
    // it (round joins and caps).
    void AddWidePolyline(const std::vector<QPointF>& points, bool bClosed, double width);

    // Sorted, merged spans (done lazily).
    const std::vector<GdiSpan>& Spans() const;
    bool IsEmpty() const { return Spans().empty(); }
    bool Contains(int x, int y) const;
    QRect BoundingRect() const;

    void Subtract(const CCoverage& other);
    void Intersect(const CCoverage& other);
    void IntersectRegion(const QRegion& rgn);
    void Unite(const CCoverage& other);
    QRegion ToRegion() const;

private:
    void Normalize() const;

    QRect m_limit;
    mutable std::vector<GdiSpan> m_spans;
    mutable bool m_sorted = true;
};
