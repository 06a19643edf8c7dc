// Integer affine transforms: the base of the main program's own transform
// family. A transform maps (x, y) to (m11 x + m12 y + dx, m21 x + m22 y + dy);
// every mapped coordinate is computed in double precision and converted to
// an integer by truncation toward zero (TruncateToInt).
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"

class CLtGeneral;

// Truncates toward zero and saturates: values beyond the int range give
// INT_MIN or INT_MAX, NaN gives 0, so no mapped value is ever undefined.
int TruncateToInt(double value);

// Clamps a 64-bit integer to the int range.
int SaturateToInt(long long value);

class CLtBase : public CObject {
    DECLARE_DYNAMIC(CLtBase)
public:
    ~CLtBase() override = default;

    // The coefficients; the base answers the identity.
    virtual float GetM11() const { return 1.0f; }
    virtual float GetM12() const { return 0.0f; }
    virtual double GetDx() const { return 0.0; }
    virtual float GetM21() const { return 0.0f; }
    virtual float GetM22() const { return 1.0f; }
    virtual double GetDy() const { return 0.0; }

    virtual bool IsIdentity() const { return false; }
    // True when m12 or m21 is non-zero: rectangles then map to the bounding
    // box of their corners.
    virtual bool HasRotation() const;
    virtual bool IsInvertible() const { return true; }
    // The inverse as a general transform. A transform without an inverse
    // leaves the identity in inverse and answers false.
    virtual bool GetInverse(CLtGeneral& inverse) const = 0;
    virtual void SetIdentity() {}
    // Maps n points; destination may be the source itself.
    virtual void MapPoints(POINT* destination, const POINT* source, int n) const;
    virtual CPoint MapPoint(int x, int y) const;
    virtual CRect MapRect(const RECT& rect) const;

    // All six coefficients equal.
    bool IsEqual(const CLtBase& other) const;
    // Mapped (x, y) minus mapped (0, 0): the image of a vector.
    CSize MapDelta(int x, int y) const;
    // The image of a length, taken along y: |sum| when the image lies on an
    // axis, else the truncated Euclidean length.
    int MapLength(int length) const;

protected:
    CLtBase() = default;
    CLtBase(const CLtBase&) = default;
    CLtBase& operator=(const CLtBase&) = default;

    // Maps the rectangle's edges on their own (no rotation or shear): left
    // and right with m11 and dx, top and bottom with m22 and dy, without
    // reordering them.
    static CRect MapRectAxes(const RECT& rect, double m11, double dx, double m22, double dy);
    // Bounding box of the four mapped corners.
    CRect MapRectCorners(const RECT& rect) const;
};
