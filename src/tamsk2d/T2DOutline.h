// A list of poly-polygons, each marked open or closed: what shapes and text
// produce and what the document keeps, hit-tests and draws. The outline
// owns its poly-polygons.
#pragma once

#include <memory>
#include <vector>

#include "platform/common/TCRect.h"
#include "platform/framework/WinTypes.h"
#include "tamsk2d/T2DPolyPolygon.h"

class T2DOutline {
public:
    T2DOutline() = default;
    // Deep copies.
    T2DOutline(const T2DOutline& other);
    T2DOutline& operator=(const T2DOutline& other);
    ~T2DOutline();

    // Takes ownership of the poly-polygon.
    void Add(T2DPolyPolygon* polyPolygon, bool closed);
    void Add(std::unique_ptr<T2DPolyPolygon> polyPolygon, bool closed);
    // Appends a copy of every poly-polygon of the other outline.
    void Add(const T2DOutline* other);
    void DeleteAll();
    // Cuts to n, or grows with empty open poly-polygons.
    void SetSize(int n);

    int GetSize() const { return int(m_polyPolygons.size()); }
    bool IsEmpty() const { return m_polyPolygons.empty(); }
    T2DPolyPolygon* GetAt(int i) { return m_polyPolygons[size_t(i)].get(); }
    const T2DPolyPolygon* GetAt(int i) const { return m_polyPolygons[size_t(i)].get(); }
    bool IsClosed(int i) const { return m_closed[size_t(i)] != 0; }
    void SetIsClosed(int i, bool closed) { m_closed[size_t(i)] = closed ? 1 : 0; }

    int GetPointCount() const;
    // Union of the poly-polygons' boxes, empty boxes ignored as the system's
    // rectangle union does; (0, 0, 0, 0) for an empty outline.
    TCRect GetBBox() const;

private:
    std::vector<std::unique_ptr<T2DPolyPolygon>> m_polyPolygons;
    std::vector<BYTE> m_closed;
};
