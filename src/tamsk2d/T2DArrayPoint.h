// Point arrays: integer points (CPoint) and 16.16 fixed-point points.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "tamsk2d/T2DArray.h"
#include "tamsk2d/T2DPoint.h"

class CArchive;
class TCAngle;

// Its run-time class is CObject's own; it is archived as the framework's
// array: the count in the framework's count encoding, then x, y of every
// point as 32-bit little-endian integers.
class T2DArrayPoint : public CObject, public T2DArray<CPoint> {
public:
    explicit T2DArrayPoint(int n = 0);
    T2DArrayPoint(const T2DArrayPoint& other);
    T2DArrayPoint& operator=(const T2DArrayPoint& other);
    ~T2DArrayPoint() override;

    // At least 2 points and the first equals the last.
    bool IsClosed() const;
    // Closes the run that began at start by repeating its first point.
    void AddClose(int start);

    CRect GetBBox() const;
    // Bounding box of n points from first; (0, 0, 0, 0) for n = 0.
    CRect GetBBox(int first, int n) const;

    // Removes redundant points in place (see T2DGeometry::Clean).
    void Clean(int tolerance);

    void AppendArray(const POINT* points, int n);
    void AppendReverse(const T2DArrayPoint& other);
    void AppendRect(const CRect& r, int closed);
    // Elliptic arc around (cx, cy). Angles in hundredths of a degree, 0
    // pointing up, growing clockwise on the screen; ry < 0 means ry = rx;
    // n < 0 means one point every 2 degrees.
    void AppendEllipse(int rx, int ry, const TCAngle& start, const TCAngle& sweep, int n, int cx, int cy);

    int operator==(const T2DArrayPoint& other) const;

    void Serialize(CArchive& ar) override;
};

class T2DArrayFPoint : public CObject, public T2DArray<T2DFPoint> {
public:
    explicit T2DArrayFPoint(int n = 0);
    T2DArrayFPoint(const T2DArrayFPoint& other);
    T2DArrayFPoint& operator=(const T2DArrayFPoint& other);
    ~T2DArrayFPoint() override;

    bool IsClosed() const;
    void AddClose(int start);

    int operator==(const T2DArrayFPoint& other) const;

    void Serialize(CArchive& ar) override;
};
