// Image-map hot spots for web export: rectangles, circles (inscribed in the
// bounds) and polygons, each with a link and an alternate text, and the
// document's list of them.
#pragma once

#include "Libraries/Collections/ArrayPoint.h"
#include "Libraries/Collections/KPtrArray.h"
#include "document/OwnedObjectArray.h"
#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"

#include <memory>

class CImageMap : public CObject {
    DECLARE_SERIAL(CImageMap)
public:
    static constexpr int nSchema = 11;
    static constexpr int kRectangle = 0;
    static constexpr int kCircle = 1;
    static constexpr int kPolygon = 2;

    explicit CImageMap(int shape = kRectangle) : m_nShape(shape) {}
    ~CImageMap() override = default;
    CImageMap(const CImageMap&) = delete;
    CImageMap& operator=(const CImageMap&) = delete;

    // Makes this hot spot equal to other, polygon points included.
    virtual void Copy(const CImageMap& other);
    // Link + alternate text lengths + 10, + 8 per point.
    virtual int GetMemorySize() const;

    CString GetURL() const { return m_strLink; }
    int GetShape() const { return m_nShape; }
    // Polygon points, closed (the first point repeated at the end); null
    // for rectangles and circles.
    const CArrayPoint* GetPoints() const { return m_pPoints.get(); }

    // The first point goes in twice; later points before the closing copy.
    void AddPoint(const POINT& point);
    // Moves the point being placed (the one before the closing copy).
    void SetLastPoint(const POINT& point);
    // Bounds := the smallest rectangle holding every point as a pixel.
    void UpdateBounds();
    // Rectangles and circles scale or move their bounds, polygons their
    // points (bounds follow); results truncate toward zero.
    void Scale(double sx, double sy);
    void Offset(int dx, int dy);

    void Serialize(CArchive& ar) override;

    CString m_strLink;
    CString m_strAltText;
    // Rectangle of shapes 0 and 1; bounding box of the points for shape 2.
    CRect m_rcBounds{0, 0, 0, 0};

private:
    int m_nShape;
    std::unique_ptr<CArrayPoint> m_pPoints;
};

// The document's hot spots, in order; the list owns them.
class CImageMapArray : public COwnedObjectArray<CImageMap> {};
