// Affine transforms of the geometry library:
//   x' = m11*x + m12*y + m13
//   y' = m21*x + m22*y + m23
// with m11, m12, m21, m22 single precision and m13, m23 double precision.
// Every integer result is rounded half away from zero and saturates.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "tamsk2d/T2DPoint.h"

class T2DLtGeneral;
class T2DArrayPoint;
class T2DArrayFPoint;
class T2DCurve;
class T2DOutline;
class T2DPolyCurve;
class T2DPolyPolygon;

class T2DLtBase : public CObject {
    DECLARE_DYNAMIC(T2DLtBase)
public:
    ~T2DLtBase() override = default;

    virtual float GetM11() const { return 1; }
    virtual float GetM12() const { return 0; }
    virtual double GetM13() const { return 0; }
    virtual float GetM21() const { return 0; }
    virtual float GetM22() const { return 1; }
    virtual double GetM23() const { return 0; }
    virtual bool IsIdentity() const { return false; }
    virtual bool IsRotateOrShear() const;
    virtual bool HasInverse() const { return true; }
    virtual T2DLtGeneral GetInverseAsGeneral() const = 0;
    virtual void SetToIdentity() {}
    virtual CRect ApplyToR(const CRect& r) const;
    // Maps n points from src to dst; dst may equal src.
    virtual void ApplyToPP(POINT* dst, const POINT* src, int n) const;
    virtual CPoint ApplyToP(const CPoint& p) const;

    CPoint ApplyTo(const CPoint& p) const { return ApplyToP(p); }
    CRect ApplyTo(const CRect& r) const { return ApplyToR(r); }
    void ApplyTo(POINT* dst, const POINT* src, int n) const { ApplyToPP(dst, src, n); }
    // The fixed-point value is converted exactly, mapped and rounded.
    CPoint ApplyTo(const T2DFPoint& p) const;
    // Unrounded.
    DPoint ApplyTo(const DPoint& p) const;
    // Each mapped value becomes 16.16 fixed point truncated toward zero.
    void ApplyTo(T2DFPoint* dst, const T2DFPoint* src, int n) const;
    // dst takes src's count; dst may be src.
    void ApplyTo(T2DArrayPoint* dst, const T2DArrayPoint* src) const;
    void ApplyTo(T2DArrayFPoint* dst, const T2DArrayFPoint* src) const;
    // dst takes src's counts (when they differ) and the mapped points.
    void ApplyTo(T2DPolyPolygon* dst, const T2DPolyPolygon* src) const;
    // dst takes src's size, each poly-polygon mapped, and the closed flags.
    void ApplyTo(T2DOutline* dst, const T2DOutline* src) const;
    // dst becomes a copy of src (when they differ) with mapped points.
    void ApplyTo(T2DCurve* dst, const T2DCurve* src) const;
    void ApplyTo(T2DPolyCurve* dst, const T2DPolyCurve* src) const;
    // dst becomes the closed quadrilateral image of the rectangle (5 points).
    void ApplyTo(T2DArrayPoint* dst, const CRect& r) const;
    // A size: translation cancels.
    CSize ApplyTo(const SIZE& s) const;
    // A length (pen width, tolerance) carried into the target space.
    int ApplyTo(int d) const;
    // m22*d + m23.
    double ApplyTo(double d) const;

    // All six coefficients equal.
    bool operator==(const T2DLtBase& other) const;
    bool operator!=(const T2DLtBase& other) const { return !(*this == other); }

protected:
    T2DLtBase() = default;
    T2DLtBase(const T2DLtBase&) = default;
    T2DLtBase& operator=(const T2DLtBase&) = default;

    // The rectangle rule shared by the base and the general matrix.
    CRect MapRect(const CRect& r, bool rotateOrShear) const;
};
