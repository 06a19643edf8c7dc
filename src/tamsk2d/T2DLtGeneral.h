// The general 2x3 affine matrix.
#pragma once

#include "tamsk2d/T2DLtBase.h"

class T2DLtRotate;
class T2DLtScale;
class T2DLtShearX;
class T2DLtShearY;
class T2DLtTranslate;

class T2DLtGeneral : public T2DLtBase {
    DECLARE_SERIAL(T2DLtGeneral)
public:
    T2DLtGeneral() = default;
    T2DLtGeneral(float m11, float m12, double m13, float m21, float m22, double m23);
    // Copies the six coefficients of any transform.
    T2DLtGeneral(const T2DLtBase& other);
    T2DLtGeneral(const T2DLtGeneral& other);
    // Maps the source rectangle onto the destination rectangle.
    T2DLtGeneral(const CRect& dst, const CRect& src);
    ~T2DLtGeneral() override = default;

    T2DLtGeneral& operator=(const T2DLtBase& other);
    T2DLtGeneral& operator=(const T2DLtGeneral& other);

    void Set(float m11, float m12, double m13, float m21, float m22, double m23);
    // Scale and offset mapping src onto dst; a zero-wide (zero-high) source
    // scales that axis by 1.
    void Set(const CRect& dst, const CRect& src);
    // Maps p1 to q1, a point right of p1 (p2) to q2 and a point below p1 (p3)
    // to q3; only p2.x - p1.x and p3.y - p1.y are read from p2 and p3. When
    // either is 0 there is no such mapping: the matrix becomes the identity
    // and the result is false.
    bool Set(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& q1, const POINT& q2, const POINT& q3);

    float GetM11() const override { return m_m11; }
    float GetM12() const override { return m_m12; }
    double GetM13() const override { return m_m13; }
    float GetM21() const override { return m_m21; }
    float GetM22() const override { return m_m22; }
    double GetM23() const override { return m_m23; }
    void SetM11(float v) { m_m11 = v; }
    void SetM12(float v) { m_m12 = v; }
    void SetM13(double v) { m_m13 = v; }
    void SetM21(float v) { m_m21 = v; }
    void SetM22(float v) { m_m22 = v; }
    void SetM23(double v) { m_m23 = v; }

    bool IsIdentity() const override;
    bool IsRotateOrShear() const override { return m_m12 != 0 || m_m21 != 0; }
    // The determinant is not 0 and the inverse is finite in this precision.
    bool HasInverse() const override;
    // The inverse; the identity when the matrix has none (see the overload).
    T2DLtGeneral GetInverse() const;
    // Sets inverse to the inverse and returns true, or to the identity and
    // returns false when the matrix is singular.
    bool GetInverse(T2DLtGeneral& inverse) const;
    T2DLtGeneral GetInverseAsGeneral() const override { return GetInverse(); }
    void SetToIdentity() override;
    CRect ApplyToR(const CRect& r) const override;
    CPoint ApplyToP(const CPoint& p) const override;

    // Only the diagonal and offset: cross terms are ignored.
    int ApplyToX(int x) const;
    int ApplyToY(int y) const;

    // Composition: A += B makes A map p to B(A(p)).
    T2DLtGeneral& operator+=(const T2DLtBase& b);
    T2DLtGeneral& operator+=(const T2DLtGeneral& b) { return *this += static_cast<const T2DLtBase&>(b); }
    T2DLtGeneral& operator+=(const T2DLtTranslate& b);
    T2DLtGeneral& operator+=(const T2DLtScale& b);
    T2DLtGeneral& operator+=(const T2DLtShearX& b);
    T2DLtGeneral& operator+=(const T2DLtShearY& b);
    T2DLtGeneral& operator+=(const T2DLtRotate& b);

    // Translation, row lengths as scale, and rotation and shear in degrees.
    void Decompose(double& tx, double& ty, double& sx, double& sy, double& rotation, double& shear) const;
    void Decompose(T2DLtTranslate& translate, T2DLtScale& scale, T2DLtRotate& rotate, T2DLtShearX& shear) const;
    T2DLtScale GetScale() const;
    T2DLtRotate GetRotation() const;
    T2DLtTranslate GetTranslation() const;
    T2DLtShearX GetShearX() const;

    void Serialize(CArchive& ar) override;

private:
    float m_m11 = 1;
    float m_m12 = 0;
    double m_m13 = 0;
    float m_m21 = 0;
    float m_m22 = 1;
    double m_m23 = 0;
};
